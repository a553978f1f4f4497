#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tavo
{
// The one reader for XML from outside. libexpat parses it (streaming, no
// recursion, strict UTF-8) and the element tree is built from its events
// without recursion. Refused, as nullptr: anything not well-formed, more than
// maxXmlBytes, a DOCTYPE or entity declaration, elements nesting deeper than
// any file of ours does (ValueTree and the element's destructor recurse once
// per level) and elements with more attributes than ours have (each one added
// is checked against all before it: a few hundred thousand take minutes).
inline constexpr juce::int64 maxXmlBytes = 4 * 1024 * 1024;
inline constexpr int maxXmlDepth = 64;
inline constexpr int maxXmlAttributes = 256;

// Files read from outside are opened through readRegularFile: a FIFO, a
// device or a folder gives nullptr at once.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);
std::unique_ptr<juce::XmlElement> parseXmlSafely (const char* utf8, size_t numBytes);
std::unique_ptr<juce::XmlElement> readXmlSafely (const juce::File& file);

// The same, also refusing processing instructions (the XML declaration is
// none): for a file the framework's own reader reads after us, which loops
// for good on an instruction before text.
std::unique_ptr<juce::XmlElement> parsePlainXmlSafely (const char* utf8, size_t numBytes);
std::unique_ptr<juce::XmlElement> readPlainXmlSafely (const juce::File& file);

// True when the file is missing, blank or readable by readXmlSafely: writing
// over it loses nothing that could have been read back. A file that holds
// something else may be the user's work in a form we cannot read; it stays.
bool xmlFileMayBeReplaced (const juce::File& file);
} // namespace tavo
