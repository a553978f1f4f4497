#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Texts of this program are UTF-8 ("VAIVÉN"); juce::String (const char*) takes
// only ASCII, so every literal with other characters goes through here.
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace tavo
