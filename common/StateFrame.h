#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tavo
{
// The framework's frame for XML plug-in state: the magic "VC2!", the text's
// length (little-endian, 32 bits), the UTF-8 text and a zero byte.
inline constexpr juce::uint32 xmlStateMagic = 0x21324356;
inline constexpr int stateFrameHeaderBytes = 8;

// The XML inside a state frame, or nothing when the frame is short, has
// another magic or an empty length, or its text is no UTF-8 XML we accept.
std::unique_ptr<juce::XmlElement> xmlFromStateFrame (const void* data, int sizeInBytes);
} // namespace tavo
