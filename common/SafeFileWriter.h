#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Writes the whole text to a temporary file beside the target, then renames it
// over the target, so a crash mid-write never leaves half a file. Creates the
// parent folder when needed. True when the target now holds the text.
bool writeFileSafely (const juce::File& target, const juce::String& text);
} // namespace tavo
