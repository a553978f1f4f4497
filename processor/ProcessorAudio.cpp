#include "processor/TavoBrumProcessor.h"

#include "common/Finite.h"
#include "processor/MidiInput.h"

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

// One load per parameter, kept within its row; a host that wrote NaN gets the
// row's default.
void takeSnapshot (tavo::brum::ParamValues& values,
                   const std::array<std::atomic<float>*, numParams>& rawValues) noexcept
{
    for (int i = 0; i < numParams; ++i)
        if (const auto* raw = rawValues[(size_t) i])
        {
            const auto& row = tavo::brum::getParamSpec (i);
            values[(size_t) i] = juce::jlimit (row.min, row.max, tavo::finiteOr (raw->load (std::memory_order_relaxed), row.def));
        }
}

// The host's timing, where it gives one. The standalone application has no
// host clock: TEMPO sets the pace.
tavo::brum::Transport readTransport (juce::AudioPlayHead* head, bool hostSync, float tempo, bool& positionKnown)
{
    tavo::brum::Transport transport;
    transport.hostSync = hostSync;
    positionKnown = false;
    if (head != nullptr)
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
        transport.bpm = tempo;
    return transport;
}

// Channels that carry no input are cleared; bad input samples become 0.
void cleanInput (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numInputs = juce::jmin (numInputChannels, buffer.getNumChannels());
    for (int c = numInputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);
    for (int c = 0; c < numInputs; ++c)
        replaceNonFinite (buffer.getWritePointer (c), numSamples);
}
} // namespace

void TavoBrumProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Flush-to-zero for the block; the caller's mode comes back on every way out.
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // Snapshot: a controller that moves a parameter below is heard from the next block on.
    takeSnapshot (values, rawValues);

    // MIDI: the events that pass the filter reach the map.
    tavo::readMidi (tavo::filterMidi (midi, midiScratch, midiChannel.load (std::memory_order_relaxed),
                                      midiProgramChange.load (std::memory_order_relaxed)),
                    *midiMap);

    bool positionKnown = false;
    const auto transport = readTransport (getPlayHead(), wrapperType != wrapperType_Standalone,
                                          values[param::tempo], positionKnown);
    padEngine->bpm.store (transport.bpm > 1.0 ? transport.bpm : 120.0, std::memory_order_relaxed);
    padEngine->ppqPosition.store (transport.ppqPosition, std::memory_order_relaxed);
    padEngine->isPlaying.store (transport.isPlaying, std::memory_order_relaxed);

    // VAIVÉN: the blend rewrites values and valuesB and gives engine B's target
    // weight; while VAIVÉN is off the ferry is parked on the knobs.
    tavo::vaiven::Ferry::Clock clock;
    clock.transport = transport;
    clock.positionKnown = positionKnown;
    clock.numSamples = numSamples;
    clock.sampleRate = sampleRate;
    float engineBWeight = 0.0f;
    bool engineBEligible = false;
    if (tavo::brum::isOn (values[param::vaivenOn]))
    {
        engineBWeight = ferry.blend (values, valuesB, liveNormalised, blendA, blendB, clock);
        // The engines' sets of settings now hold what VAIVÉN played.
        aheadKey.forget();
        engineBEligible = numSamples <= scratch.getNumSamples()
                          && buffer.getNumChannels() <= scratch.getNumChannels();
    }
    else
    {
        ferry.park (values);
        prepareVaivenStart (clock);
    }

    // While engine B does not run, each block clears a share of what it still
    // holds, so that the block it starts in only sets its small state. Called
    // back before that is done, it starts once the clearing ends.
    bool clearingStepTaken = false;
    if (engineBEligible && ! engineBRunning)
    {
        clearingStepTaken = true;
        engineBEligible = engineB.resetInSteps (numSamples);
    }

    cleanInput (buffer, getTotalNumInputChannels());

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
        // Once clear, engine B keeps the memory it starts with at hand.
        if (! clearingStepTaken && engineB.resetInSteps (numSamples))
            warmVaiven (clock);
    }

    for (size_t i = 0; i < values.size(); ++i)
        heardValues[i].store (values[i], std::memory_order_relaxed);
    heardTimeMs.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);

    // Nothing is passed on.
    midi.clear();
}
