#pragma once

#include "engine/Engine.h"
#include "tests/support/Signals.h"

namespace tavo::test
{
// Renders the input through the engine in blocks of blockSize, with denormals
// flushed as the processor does, and returns the output.
inline juce::AudioBuffer<float> render (brum::Engine& engine, const brum::ParamValues& values,
                                        const juce::AudioBuffer<float>& input, int blockSize,
                                        const brum::Transport& transport = {})
{
    juce::ScopedNoDenormals noDenormals;
    auto output = input;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto count = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, count);
        engine.process (values, block, transport);
    }
    return output;
}

// The default vector with the wet signal alone at full level.
inline brum::ParamValues wetOnly (brum::ParamValues values = brum::getDefaultValues())
{
    values[brum::param::mix] = 1.0f;
    values[brum::param::dryOn] = 0.0f;
    return values;
}

inline int seconds (double s, double sampleRate) { return static_cast<int> (s * sampleRate); }
} // namespace tavo::test
