#include "engine/Engine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
using namespace tavo::brum;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A block of noise at a moderate level, the same for every case.
juce::AudioBuffer<float> makeInput()
{
    juce::Random random (11);
    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);
    return input;
}

void setCounters (benchmark::State& state)
{
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    // Time per stereo sample, and seconds of processing per second of audio as a share of one core.
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_percent"] = benchmark::Counter (samples / rate * 1.0e-2,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runEngine (benchmark::State& state, const ParamValues& values)
{
    juce::ScopedNoDenormals noDenormals;
    auto engine = std::make_unique<Engine>();
    engine->prepare (rate, blockSize);
    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    const Transport transport;

    // Let the cloud fill before timing.
    for (int i = 0; i < 400; ++i)
    {
        buffer.makeCopyOf (input, true);
        engine->process (values, buffer, transport);
    }
    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input, 0, 0, blockSize);
        buffer.copyFrom (1, 0, input, 1, 0, blockSize);
        engine->process (values, buffer, transport);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCounters (state);
}

void defaultVector (benchmark::State& state)
{
    runEngine (state, getDefaultValues());
}

void spaceType (benchmark::State& state)
{
    auto values = getDefaultValues();
    values[param::spaceType] = static_cast<float> (state.range (0));
    state.SetLabel (getParamSpec (param::spaceType).choices[(int) state.range (0)].toStdString());
    runEngine (state, values);
}

void everyModule (benchmark::State& state)
{
    auto values = getDefaultValues();
    values[param::lightOn] = 1.0f;
    values[param::rainOn] = 1.0f;
    values[param::rainDensity] = 1.0f;
    values[param::stormOn] = 1.0f;
    values[param::shapeOn] = 1.0f;
    values[param::bloom] = 0.8f;
    values[param::duck] = 0.5f;
    values[param::gateOn] = 1.0f;
    runEngine (state, values);
}

// The framework's own reverb on the same input, as a yardstick.
void frameworkReverb (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    juce::Reverb reverb;
    reverb.setSampleRate (rate);
    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input, 0, 0, blockSize);
        buffer.copyFrom (1, 0, input, 1, 0, blockSize);
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    setCounters (state);
}
} // namespace

BENCHMARK (defaultVector);
BENCHMARK (spaceType)->DenseRange (0, 5);
BENCHMARK (everyModule);
BENCHMARK (frameworkReverb);
