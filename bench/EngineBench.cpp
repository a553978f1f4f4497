/*
 * Times the engine's block processing with the default settings, with a heavily loaded set, and
 * with space types 0 to 5 over the defaults. Each benchmark only builds its parameter values;
 * runEngine prepares a fresh engine, warms it up and hands the yardstick a callback that renders
 * one round block by block.
 */
#include "bench/Yardstick.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace
{
using namespace tavo::brum;
using tavo::bench::benchRate;

// The engine at the given block size, timed beside the reference; the
// argument is the block size.
void runEngine (benchmark::State& state, const ParamValues& values)
{
    const auto blockSize = static_cast<int> (state.range (0));
    auto engine = std::make_unique<Engine>();
    engine->prepare (benchRate, blockSize);
    const Transport transport;
    const auto render = [&] (juce::AudioBuffer<float>& round)
    {
        tavo::bench::inBlocks (round, blockSize, [&] (juce::AudioBuffer<float>& block)
                               { engine->process (values, block, transport); });
    };

    // Let the cloud fill before timing: four seconds of noise.
    {
        juce::ScopedNoDenormals noDenormals;
        const auto input = tavo::bench::makeBenchInput (tavo::bench::roundFrames);
        auto round = input;
        // Whole rounds only: the division drops a part round, so the fill lasts at most four
        // seconds.
        for (int i = 0; i < static_cast<int> (4.0 * benchRate) / tavo::bench::roundFrames; ++i)
        {
            // Rendering overwrites the round, so without a fresh copy the engine would be fed its
            // own output.
            round.makeCopyOf (input, true);
            render (round);
        }
    }

    tavo::bench::Yardstick yardstick;
    yardstick.run (state, render);
}

ParamValues everyModuleOn()
{
    // A parameter not named here, the space type among them, keeps its default.
    auto values = getDefaultValues();
    values[param::lightOn] = 1.0f;
    values[param::rainOn] = 1.0f;
    values[param::rainDensity] = 1.0f;
    values[param::stormOn] = 1.0f;
    values[param::shapeOn] = 1.0f;
    values[param::bloom] = 0.8f;
    values[param::duck] = 0.5f;
    values[param::gateOn] = 1.0f;
    return values;
}

void defaultVector (benchmark::State& state)
{
    runEngine (state, getDefaultValues());
}

void everyModule (benchmark::State& state)
{
    runEngine (state, everyModuleOn());
}

// Each SPACE TYPE at block 256; the second argument is the type.
void spaceType (benchmark::State& state)
{
    auto values = getDefaultValues();
    values[param::spaceType] = static_cast<float> (state.range (1));
    // The same number indexes the choices, so the range registered below must stay within them.
    state.SetLabel (getParamSpec (param::spaceType).choices[(int) state.range (1)].toStdString());
    runEngine (state, values);
}
} // namespace

// With manual time the library counts what the timed loop reports, not its own clock.
BENCHMARK (defaultVector)->Arg (256)->Arg (16)->UseManualTime();
BENCHMARK (everyModule)->Arg (256)->Arg (16)->UseManualTime();
BENCHMARK (spaceType)->ArgsProduct ({ { 256 }, benchmark::CreateDenseRange (0, 5, 1) })->UseManualTime();
