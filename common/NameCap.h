#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Names read from outside (preset, shore and template names) are shown on one
// line: a megabyte-long one only costs memory and time in every menu and
// repaint. Longer ones are cut after this many characters, at a character
// boundary (juce::String counts code points, never bytes).
inline constexpr int maxNameLength = 64;

inline juce::String cappedName (const juce::String& name)
{
    return name.length() > maxNameLength ? name.substring (0, maxNameLength) : name;
}
} // namespace tavo
