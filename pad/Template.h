#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tavo::pad
{
// A ready-made pad setup: the mode, the parameter of each slot and, for the
// corners, which of them pull toward 0.
struct Template
{
    juce::String name;
    bool corners = false;
    std::array<juce::String, 4> t;   // parameter IDs moved by axes X, Y, Z, W
    std::array<juce::String, 4> c;   // parameter IDs of corners W, X, Y, Z
    std::array<bool, 4> d { { false, false, false, false } };   // corner pulls down
};

// The user's templates as the file holds them, in file order. A missing,
// empty or unreadable file gives none.
std::vector<Template> readTemplateFile (const juce::File& file);

// Replaces the file with the list. Refuses (false) when the file holds
// something that cannot be read: that content may be the user's templates, and
// the save must not destroy them. False too when the file cannot be written.
bool writeTemplateFile (const juce::File& file, const std::vector<Template>& templates);

// True when the file is missing, empty, blank or readable as XML: writing over
// it loses nothing that could have been read back.
bool templateFileMayBeReplaced (const juce::File& file);
} // namespace tavo::pad
