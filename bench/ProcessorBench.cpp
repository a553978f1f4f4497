#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
namespace param = tavo::brum::param;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using tavo::bench::ensureJuce;

void setPlain (TavoBrumProcessor& p, int index, float plain)
{
    auto* parameter = p.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The whole audio block (snapshot, MIDI, transport, VAIVÉN, engines) with
// VAIVÉN off (engine A alone) or on (both engines and the crossfade, the
// tide sweeping the point between two shores).
void processBlock (benchmark::State& state)
{
    ensureJuce();
    const bool vaiven = state.range (0) != 0;

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TavoBrumProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->stopTimer();
    processor->setPlayConfigDetails (2, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    if (vaiven)
    {
        TavoBrumProcessor::Shores shores;
        auto far = tavo::brum::getDefaultValues();
        far[param::spaceType] = 5.0f;
        far[param::decay] = 12.0f;
        far[param::lightOn] = 1.0f;
        shores[1] = TavoBrumProcessor::Shore { "B", far };
        processor->putShores (shores);
        setPlain (*processor, param::vaivenOn, 1.0f);
        setPlain (*processor, param::vaivenTide, 1.0f);
        setPlain (*processor, param::vaivenTideRate, 2.0f);
    }

    juce::Random random (11);
    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["core_percent"] = benchmark::Counter (samples / rate * 1.0e-2,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (vaiven ? "VAIVEN on: two engines" : "VAIVEN off: engine A");
    processor->releaseResources();
}
} // namespace

BENCHMARK (processBlock)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
