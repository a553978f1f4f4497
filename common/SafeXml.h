#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tavo
{
// The one reader for XML from outside: files and texts are capped in size,
// refused when they declare a DOCTYPE or entities (JUCE's parser would follow
// them to other files or loop on them), refused when their elements nest
// deeper than any file of ours does (JUCE's parser, ValueTree and the
// element's destructor all recurse once per level, so a few hundred kilobytes
// of "<a>" would overflow the stack), and parsed from text.
inline constexpr juce::int64 maxXmlBytes = 4 * 1024 * 1024;
inline constexpr int maxXmlDepth = 64;

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);
std::unique_ptr<juce::XmlElement> readXmlSafely (const juce::File& file);
} // namespace tavo
