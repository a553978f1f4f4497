#include "bench/JuceRuntime.h"
#include "bench/Yardstick.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
namespace param = tavo::brum::param;

using tavo::bench::benchRate;

using tavo::bench::ensureJuce;

void setPlain (TavoBrumProcessor& p, int index, float plain)
{
    auto* parameter = p.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The whole audio block (snapshot, MIDI, transport, VAIVÉN, engines) with
// VAIVÉN off (engine A alone) or on (both engines and the crossfade, the
// tide sweeping the point between two shores); the second argument is the
// block size.
void processBlock (benchmark::State& state)
{
    ensureJuce();
    const bool vaiven = state.range (0) != 0;
    const auto blockSize = static_cast<int> (state.range (1));

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TavoBrumProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->stopTimer();
    processor->setPlayConfigDetails (2, 2, benchRate, blockSize);
    processor->prepareToPlay (benchRate, blockSize);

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

    juce::MidiBuffer midi;
    const auto render = [&] (juce::AudioBuffer<float>& round)
    {
        tavo::bench::inBlocks (round, blockSize, [&] (juce::AudioBuffer<float>& block)
                               { processor->processBlock (block, midi); });
    };
    tavo::bench::Yardstick yardstick;
    yardstick.run (state, render);
    state.SetLabel (vaiven ? "VAIVEN on: two engines" : "VAIVEN off: engine A");
    processor->releaseResources();
}
} // namespace

BENCHMARK (processBlock)->ArgsProduct ({ { 0, 1 }, { 256, 16 } })->UseManualTime()->Unit (benchmark::kMicrosecond);
