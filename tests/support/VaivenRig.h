#pragma once

#include "tests/support/ProcessorFixture.h"

#include <cmath>
#include <memory>
#include <vector>

// Shores, processors and signals for the VAIVÉN tests.
namespace tavo::test::vaiven
{
namespace param = tavo::brum::param;
using Shore = TavoBrumProcessor::Shore;
using Shores = TavoBrumProcessor::Shores;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Plain values the tests start from: the knobs of the processor.
inline tavo::brum::ParamValues knobValues()
{
    auto v = tavo::brum::getDefaultValues();
    v[param::preDelay] = 0.0f; // the cloud is heard from the first block on
    v[param::decay] = 1.5f;
    v[param::mix] = 0.6f;
    return v;
}

// A shore that differs from the knobs only in switched rows, so that each
// engine's sound is the same whatever the crossing weight.
inline tavo::brum::ParamValues switchedShore()
{
    auto v = knobValues();
    v[param::spaceType] = 3.0f; // SPRING
    v[param::lightOn] = 1.0f;
    v[param::stormOn] = 1.0f;
    v[param::rainOn] = 1.0f;
    return v;
}

inline Shores oneShore (const tavo::brum::ParamValues& values)
{
    Shores shores;
    shores[1] = Shore { "B", values };
    return shores;
}

inline std::unique_ptr<TavoBrumProcessor> preparedProcessor (const tavo::brum::ParamValues& knobs)
{
    auto p = tavo::test::makeStandaloneProcessor();
    p->stopTimer();
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        auto* parameter = p->params[(size_t) i];
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (knobs[(size_t) i]));
    }
    return p;
}

inline void setPlainOn (TavoBrumProcessor& p, int index, float plain)
{
    auto* parameter = p.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The same noise for every processor: block k of a deterministic stream.
inline void fillNoise (juce::AudioBuffer<float>& buffer, int block, float amplitude = 0.3f)
{
    juce::Random random (1234 + block);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// A 110 Hz tone, continuous across blocks: its own sample-to-sample change is small.
inline void fillTone (juce::AudioBuffer<float>& buffer, int block, float amplitude = 0.3f)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = (double) (block * buffer.getNumSamples() + i) / rate;
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
        }
}

inline std::vector<float> channel0 (const juce::AudioBuffer<float>& buffer)
{
    const auto* p = buffer.getReadPointer (0);
    return { p, p + buffer.getNumSamples() };
}

inline float rms (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += (double) s * s;
    return samples.empty() ? 0.0f : (float) std::sqrt (sum / (double) samples.size());
}

// Runs `blocks` blocks of input through the processor; `beforeBlock` may
// change parameters before each one; the input is noise, or a tone when asked,
// and silence from block `silentFrom` on. Returns channel 0 of every block.
template <typename Hook>
inline std::vector<std::vector<float>> render (TavoBrumProcessor& p, int blocks, Hook&& beforeBlock,
                                               int silentFrom = 1 << 30, bool tone = false)
{
    std::vector<std::vector<float>> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        beforeBlock (block);
        const float amplitude = block < silentFrom ? 0.3f : 0.0f;
        if (tone)
            fillTone (buffer, block, amplitude);
        else
            fillNoise (buffer, block, amplitude);
        p.processBlock (buffer, midi);
        out.push_back (channel0 (buffer));
    }
    return out;
}

} // namespace tavo::test::vaiven
