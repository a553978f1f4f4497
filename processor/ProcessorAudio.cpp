#include "processor/TavoBrumProcessor.h"

#include "common/Finite.h"

#include <cstring>

namespace
{
using tavo::brum::numParams;
namespace param = tavo::brum::param;

// Infinite or not a number: the magnitude bits lie above those of the largest finite float.
bool isNonFinite (float sample) noexcept
{
    juce::uint32 bits;
    std::memcpy (&bits, &sample, sizeof (bits));
    return (bits & 0x7fffffffu) > 0x7f7fffffu;
}

void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (isNonFinite (samples[i]))
            samples[i] = 0.0f;
}

// Bytes a MidiBuffer stores for one event besides its data: position and size.
constexpr int midiEventHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

// Copies the event only into the storage reserved in preparation, so that the
// audio thread never grows the buffer; an event beyond the reserve is dropped.
void appendWithoutGrowing (juce::MidiBuffer& target, const juce::MidiMessageMetadata& event)
{
    if (target.data.size() + midiEventHeaderBytes + event.numBytes <= TavoBrumProcessor::midiScratchBytes)
        target.addEvent (event.data, event.numBytes, event.samplePosition);
}

bool isDataByte (juce::uint8 byte) noexcept
{
    return byte < 0x80;
}
} // namespace

bool TavoBrumProcessor::passesMidiFilter (const juce::uint8* data, int numBytes, int channel, bool programChanges) noexcept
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

void TavoBrumProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Flush-to-zero for the block; the caller's mode comes back on every way out.
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // Snapshot: one load per parameter, kept within its row; a host that wrote
    // NaN or inf gets the row's default. A controller that moves a parameter
    // below is heard from the next block on.
    for (int i = 0; i < numParams; ++i)
        if (const auto* raw = rawValues[(size_t) i])
        {
            const auto& row = tavo::brum::getParamSpec (i);
            values[(size_t) i] = juce::jlimit (row.min, row.max, tavo::finiteOr (raw->load (std::memory_order_relaxed), row.def));
        }

    // MIDI filter: the events that pass are copied into the reserved scratch.
    const int channel = midiChannel.load (std::memory_order_relaxed);
    const bool programChanges = midiProgramChange.load (std::memory_order_relaxed);
    const juce::MidiBuffer* passed = &midi;
    if (channel != 0 || ! programChanges)
    {
        midiScratch.clear();
        for (const auto event : midi)
            if (passesMidiFilter (event.data, event.numBytes, channel, programChanges))
                appendWithoutGrowing (midiScratch, event);
        passed = &midiScratch;
    }

    // Controllers and program changes; events too short or with a status byte
    // where a data byte belongs are malformed and skipped.
    for (const auto event : *passed)
    {
        const auto* bytes = event.data;
        if (event.numBytes < 2 || ! isDataByte (bytes[1]))
            continue;
        const int status = bytes[0] & 0xf0;
        if (status == 0xb0 && event.numBytes >= 3 && isDataByte (bytes[2]))
        {
            midiMap->handleController ((bytes[0] & 0x0f) + 1, bytes[1], bytes[2]);
        }
        else if (status == 0xc0)
        {
            midiMap->handleProgram (bytes[1]);
        }
    }

    // Transport. The standalone application has no host clock: TEMPO sets the pace.
    tavo::brum::Transport transport;
    transport.hostSync = wrapperType != wrapperType_Standalone;
    transport.isPlaying = false;
    transport.bpm = 120.0;
    transport.ppqPosition = 0.0;
    transport.numerator = 4;
    bool positionKnown = false;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
                transport.bpm = tavo::finiteOr (*bpm, 120.0f);
            if (const auto ppq = position->getPpqPosition())
            {
                transport.ppqPosition = tavo::usablePosition (*ppq);
                positionKnown = true;
            }
            if (const auto signature = position->getTimeSignature())
                transport.numerator = signature->numerator >= 2 ? signature->numerator : 1;
            transport.isPlaying = position->getIsPlaying();
        }
    if (! transport.hostSync)
        transport.bpm = values[param::tempo];

    padEngine->bpm.store (transport.bpm > 1.0 ? transport.bpm : 120.0, std::memory_order_relaxed);
    padEngine->ppqPosition.store (transport.ppqPosition, std::memory_order_relaxed);
    padEngine->isPlaying.store (transport.isPlaying, std::memory_order_relaxed);

    // VAIVÉN: the blend rewrites values and valuesB and gives engine B's target
    // weight; while VAIVÉN is off the ferry is parked on the knobs.
    float engineBWeight = 0.0f;
    bool engineBEligible = false;
    if (values[param::vaivenOn] >= 0.5f)
    {
        tavo::vaiven::Ferry::Clock clock;
        clock.bpm = transport.bpm;
        clock.ppqPosition = transport.ppqPosition;
        clock.isPlaying = transport.isPlaying;
        clock.hostSync = transport.hostSync;
        clock.positionKnown = positionKnown;
        clock.numSamples = numSamples;
        clock.sampleRate = sampleRate;
        engineBWeight = ferry.blend (values, valuesB, liveNormalised, blendA, blendB, clock);
        engineBEligible = numSamples <= scratch.getNumSamples()
                          && buffer.getNumChannels() <= scratch.getNumChannels();
    }
    else
    {
        ferry.park (values);
    }

    // Channels that carry no input are cleared; bad input samples become 0.
    const int numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    for (int c = numInputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);
    for (int c = 0; c < numInputs; ++c)
        replaceNonFinite (buffer.getWritePointer (c), numSamples);

    if (! signalSeen.load (std::memory_order_relaxed) && numSamples > 0
        && buffer.getMagnitude (0, numSamples) > 1.0e-4f)
        signalSeen.store (true, std::memory_order_relaxed);

    if (engineBEligible)
    {
        runBothEngines (buffer, transport, engineBWeight);
    }
    else
    {
        // Engine B stops at once, without a fade.
        if (engineBRunning && crossfade > 0.0f)
            crossfade = 0.0f;
        engineBRunning = false;
        engineA.process (values, buffer, transport);
    }

    for (size_t i = 0; i < values.size(); ++i)
        heardValues[i].store (values[i], std::memory_order_relaxed);
    heardTimeMs.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);

    // Nothing is passed on.
    midi.clear();
}
