#include "processor/TavoBrumProcessor.h"

#include "common/Finite.h"
#include "engine/dsp/Prefetch.h"

#include <cstring>

namespace
{
using tavo::brum::numParams;
using tavo::vaiven::Ferry;

// The point put down where a step leaves it, and back where it was on undo,
// so that the step's knobs are heard at the point they were made for.
struct FerryLanding : juce::UndoableAction
{
    FerryLanding (Ferry& f, const Ferry::Landing& b, const Ferry::Landing& a) : ferry (f), before (b), after (a) {}

    bool perform() override
    {
        ferry.land (after);
        return true;
    }

    bool undo() override
    {
        ferry.land (before);
        return true;
    }

    Ferry& ferry;
    Ferry::Landing before;
    Ferry::Landing after;
};

template <typename T>
bool sameBits (const T& a, const T& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}
} // namespace

void TavoBrumProcessor::putShores (const Shores& newShores)
{
    shores = newShores;

    // Normalising happens here, outside the lock, so the audio thread only
    // ever copies finished vectors.
    for (int k = 1; k < Ferry::numShores; ++k)
    {
        const auto& slot = shores[(size_t) k];
        if (! slot.has_value())
        {
            ferry.emptyShore (k);
            continue;
        }
        Ferry::Vector normalised {};
        for (int i = 0; i < numParams; ++i)
        {
            // A shore comes from a saved state or a file: a value that is not
            // a number must never reach an engine.
            const float plain = tavo::finiteOr (slot->values[(size_t) i], tavo::brum::getParamSpec (i).def);
            normalised[(size_t) i] = params[(size_t) i] != nullptr
                                         ? params[(size_t) i]->convertTo0to1 (plain)
                                         : tavo::brum::getParamRange (i).convertTo0to1 (plain);
        }
        ferry.putShore (k, normalised);
    }
}

void TavoBrumProcessor::landFerryInStep (const Ferry::Landing& from, const Ferry::Landing& to)
{
    undoManager.perform (new FerryLanding (ferry, from, to));
}

void TavoBrumProcessor::runBothEngines (juce::AudioBuffer<float>& buffer, const tavo::brum::Transport& transport,
                                        float weightB) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // Engine B starts from silence (processBlock lets it start only once it
    // is clear) and at its target weight: a ramp from 0 would dip the sound
    // while the point sits on B's shore.
    if (! engineBRunning)
    {
        crossfade = weightB;
        engineBRunning = true;
    }

    for (int c = 0; c < numChannels; ++c)
        scratch.copyFrom (c, 0, buffer, c, 0, numSamples);

    engineA.process (values, buffer, transport);
    // Refers to scratch's storage: nothing is copied or allocated.
    juce::AudioBuffer<float> bufferB (scratch.getArrayOfWritePointers(), numChannels, numSamples);
    engineB.process (valuesB, bufferB, transport);

    const float start = crossfade;
    const float step = (weightB - start) / (float) juce::jmax (numSamples, 1);
    for (int c = 0; c < numChannels; ++c)
    {
        float* out = buffer.getWritePointer (c);
        const float* b = scratch.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
            out[i] += (b[i] - out[i]) * (start + (float) (i + 1) * step);
    }
    crossfade = weightB;
}

bool TavoBrumProcessor::AheadKey::matches (const tavo::brum::ParamValues& v, const tavo::brum::Transport& t,
                                           int s) const noexcept
{
    // Bit patterns, as the engines compare them; the engines read no beat position.
    return sameBits (values, v) && hostSync == t.hostSync && isPlaying == t.isPlaying && numerator == t.numerator
           && sameBits (bpm, t.bpm) && shores == s;
}

void TavoBrumProcessor::AheadKey::take (const tavo::brum::ParamValues& v, const tavo::brum::Transport& t, int s) noexcept
{
    values = v;
    hostSync = t.hostSync;
    isPlaying = t.isPlaying;
    numerator = t.numerator;
    bpm = t.bpm;
    shores = s;
}

void TavoBrumProcessor::prepareVaivenStart (const Ferry::Clock& clock) noexcept
{
    const auto& transport = clock.transport;
    const int shoresTaken = ferry.shoresTaken();

    // Values that move are left alone until they rest a block: a knob turned
    // while VAIVÉN is off costs nothing more. Engine B with no settings was
    // prepared since.
    if (! lastOffKey.matches (values, transport, shoresTaken))
    {
        lastOffKey.take (values, transport, shoresTaken);
        return;
    }
    if (aheadKey.matches (values, transport, shoresTaken) && engineB.hasSettings())
        return;
    aheadKey.take (values, transport, shoresTaken);

    previewVaivenStart (clock);
    engineA.settleAhead (aheadValues, transport);
    engineB.settleAhead (valuesB, transport);
}

void TavoBrumProcessor::previewVaivenStart (const Ferry::Clock& clock) noexcept
{
    aheadValues = values;
    aheadValues[(size_t) tavo::brum::param::vaivenOn] = 1.0f;
    ferry.preview (aheadValues, valuesB, liveNormalised, blendA, blendB, clock);
}

void TavoBrumProcessor::warmVaiven (const Ferry::Clock& clock) noexcept
{
    if (! engineB.warm (clock.numSamples))
        return;
    ferry.warm();
    // The blend's own code and work arrays go cold too.
    previewVaivenStart (clock);
    const auto used = (size_t) juce::jmin (clock.numSamples, scratch.getNumSamples());
    for (int c = 0; c < scratch.getNumChannels(); ++c)
        tavo::brum::dsp::touchAll (scratch.getReadPointer (c), sizeof (float) * used);
}
