#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Names read from outside (preset, shore and template names) are shown on one
// line: a megabyte-long one only costs memory and time in every menu and
// repaint. Longer ones are cut to this many characters, at a character
// boundary (juce::String counts code points, never bytes), and end in an
// ellipsis as every text cut short in the window does, so the status line,
// the menus and the keys never show a cut name as if it were whole.
inline constexpr int maxNameLength = 64;

inline juce::String cappedName (const juce::String& name)
{
    if (name.length() <= maxNameLength)
        return name;
    const juce::String ellipsis ("...");
    return name.substring (0, maxNameLength - ellipsis.length()) + ellipsis;
}
} // namespace tavo
