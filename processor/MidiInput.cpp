#include "processor/MidiInput.h"

namespace tavo
{
namespace
{
// Bytes a MidiBuffer stores for one event besides its data: position and size.
constexpr int midiEventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

// Copies the event only into the storage reserved in preparation, so that the
// audio thread never grows the buffer; an event beyond the reserve is dropped.
void appendWithoutGrowing (juce::MidiBuffer& target, const juce::MidiMessageMetadata& event)
{
    if (target.data.size() + midiEventHeaderBytes + event.numBytes <= midiScratchBytes)
        target.addEvent (event.data, event.numBytes, event.samplePosition);
}

bool isDataByte (juce::uint8 byte) noexcept
{
    return byte < 0x80;
}
} // namespace

bool passesMidiFilter (const juce::uint8* data, int numBytes, int channel, bool programChanges) noexcept
{
    if (data == nullptr || numBytes < 1)
        return false;
    const int status = data[0];
    if (status >= 0xf0 || status < 0x80)
        return true;
    if ((status & 0xf0) == 0xc0 && ! programChanges)
        return false;
    return channel == 0 || channel == (status & 0x0f) + 1;
}

const juce::MidiBuffer& filterMidi (const juce::MidiBuffer& midi, juce::MidiBuffer& scratch,
                                    int channel, bool programChanges) noexcept
{
    if (channel == 0 && programChanges)
        return midi;

    scratch.clear();
    for (const auto event : midi)
        if (passesMidiFilter (event.data, event.numBytes, channel, programChanges))
            appendWithoutGrowing (scratch, event);
    return scratch;
}

void readMidi (const juce::MidiBuffer& events, MidiMap& map) noexcept
{
    for (const auto event : events)
    {
        const auto* bytes = event.data;
        if (event.numBytes < 2 || ! isDataByte (bytes[1]))
            continue;
        const int status = bytes[0] & 0xf0;
        if (status == 0xb0 && event.numBytes >= 3 && isDataByte (bytes[2]))
            map.handleController ((bytes[0] & 0x0f) + 1, bytes[1], bytes[2]);
        else if (status == 0xc0)
            map.handleProgram (bytes[1]);
    }
}
} // namespace tavo
