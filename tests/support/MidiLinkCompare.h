#pragma once

#include "processor/MidiMap.h"

#include <ostream>

namespace tavo
{
// Lets tests compare and print MIDI links (found by argument lookup).
inline bool operator== (const MidiMap::Link& a, const MidiMap::Link& b)
{
    return a.channel == b.channel && a.cc == b.cc && a.target == b.target;
}

inline void PrintTo (const MidiMap::Link& link, std::ostream* os)
{
    *os << "{channel " << link.channel << ", cc " << link.cc << ", target " << link.target << "}";
}
} // namespace tavo
