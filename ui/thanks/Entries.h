#pragma once

#include <array>

namespace tavo::thanks
{
// One record of the thanks page: kind 0 heading, 1 name, 3 closing entry,
// 4 featured entry (2 is not used). Texts are UTF-8 bytes; note may be empty.
struct Entry
{
    int kind;
    const char* name;
    const char* note;
};

// The page's records in order: the featured entry, four headed groups of
// names (32, 20, 3, 19) and the closing entry.
extern const std::array<Entry, 80> entries;
} // namespace tavo::thanks
