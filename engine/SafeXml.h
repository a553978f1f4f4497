#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tavo
{
// The one reader for XML from outside: files and texts are capped in size,
// refused when they declare a DOCTYPE or entities (JUCE's parser would follow
// them to other files or loop on them), and parsed from text.
inline constexpr juce::int64 maxXmlBytes = 4 * 1024 * 1024;

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);
std::unique_ptr<juce::XmlElement> readXmlSafely (const juce::File& file);
} // namespace tavo
