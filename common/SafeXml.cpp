#include "common/SafeXml.h"

#include <cstring>
#include <string>

namespace tavo
{
namespace
{
// Skips past the first occurrence of `end` at or after `from`; npos when absent.
size_t skipPast (const std::string& text, size_t from, const char* end)
{
    const auto at = text.find (end, from);
    return at == std::string::npos ? at : at + std::strlen (end);
}

// The deepest element nesting of the text, counted as the parser will meet
// it: comments, CDATA, processing instructions and quoted attribute values
// open nothing. Stops counting as soon as the limit is passed.
int nestingDepth (const std::string& text, int limit)
{
    int depth = 0;
    size_t i = 0;

    while ((i = text.find ('<', i)) != std::string::npos)
    {
        if (text.compare (i, 4, "<!--") == 0)
            i = skipPast (text, i + 4, "-->");
        else if (text.compare (i, 9, "<![CDATA[") == 0)
            i = skipPast (text, i + 9, "]]>");
        else if (text.compare (i, 2, "<?") == 0)
            i = skipPast (text, i + 2, "?>");
        else if (text.compare (i, 2, "</") == 0 || text.compare (i, 2, "<!") == 0)
        {
            if (text[i + 1] == '/' && depth > 0)
                --depth;
            i = skipPast (text, i + 2, ">");
        }
        else
        {
            // An opening tag: find its end outside quotes, note whether it closes itself.
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j)
            {
                const char c = text[j];
                if (quote != 0)
                    quote = (c == quote) ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j >= text.size())
                return depth;
            if (text[j - 1] != '/' && ++depth > limit)
                return depth;
            i = j + 1;
        }

        if (i == std::string::npos)
            break;
    }
    return depth;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxXmlBytes)
        return nullptr;
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;
    if (nestingDepth (text.toStdString(), maxXmlDepth) > maxXmlDepth)
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readXmlSafely (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxXmlBytes)
        return nullptr;

    juce::MemoryBlock bytes;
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
