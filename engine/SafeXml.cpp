/*
 * Turns a text or a file into an XML element tree, or returns null when the input is refused or
 * malformed. The file route checks the raw bytes first and then goes through the text route, so
 * both apply the same refusals.
 */
#include "engine/SafeXml.h"

namespace tavo
{
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxXmlBytes)
        return nullptr;
    // Matches anywhere in the text, so even a mention inside a comment is refused.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readXmlSafely (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxXmlBytes)
        return nullptr;

    juce::MemoryBlock bytes;
    // The size is checked again because the file may have grown since the first look.
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxXmlBytes)
        return nullptr;

    // Text with NULs or invalid UTF-8 is not an XML file of ours.
    const auto* data = static_cast<const char*> (bytes.getData());
    if (std::memchr (data, 0, bytes.getSize()) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return nullptr;

    return parseXmlSafely (juce::String::fromUTF8 (data, (int) bytes.getSize()));
}
} // namespace tavo
