/*
 * Unpacks the framework's binary state frame, checking each header field against the bytes really
 * given before the text goes to the safe XML parser.
 */
#include "common/StateFrame.h"

#include "common/SafeXml.h"

#include <cstring>

namespace tavo
{
std::unique_ptr<juce::XmlElement> xmlFromStateFrame (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < stateFrameHeaderBytes + 1)
        return nullptr;
    if (juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return nullptr;

    // A length above the int range turns negative here and is refused with zero.
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + stateFrameHeaderBytes;
    // The stated length is never trusted beyond the block: with 13 bytes and a length of 6, 5 are
    // searched, and a zero at offset 4 leaves 4 bytes of text.
    const auto available = (size_t) juce::jmin (length, sizeInBytes - stateFrameHeaderBytes);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));
    const auto count = end != nullptr ? (size_t) (end - text) : available;

    if (count > (size_t) maxXmlBytes || ! juce::CharPointer_UTF8::isValidString (text, (int) count))
        return nullptr;

    return parseXmlSafely (text, count);
}
} // namespace tavo
