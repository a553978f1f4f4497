#include "bench/JuceRuntime.h"
#include "bench/Yardstick.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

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

// A standalone processor prepared for the rate and block size, with shore B a
// CLOUD of long DECAY with THE LIGHT on: the two engines hold different spaces.
std::unique_ptr<TavoBrumProcessor> makeProcessor (double rate, int blockSize)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TavoBrumProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->stopTimer();
    processor->setPlayConfigDetails (2, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    TavoBrumProcessor::Shores shores;
    auto far = tavo::brum::getDefaultValues();
    far[param::spaceType] = 5.0f;
    far[param::decay] = 12.0f;
    far[param::lightOn] = 1.0f;
    shores[1] = TavoBrumProcessor::Shore { "B", far };
    processor->putShores (shores);
    return processor;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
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

    auto processor = makeProcessor (benchRate, blockSize);
    if (vaiven)
    {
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

// The block in which VAIVÉN comes on, against the blocks with VAIVÉN on that
// follow it (the same two engines without the start). Each iteration plays a
// second with VAIVÉN off, then switches it on with the point halfway between
// the shores, so both engines are heard. Counters, medians over iterations:
// worst_over_normal, the switch-on block's time over the median of the
// normal blocks after it; over_budget, its time over the block's real time;
// over_off_blocks, its time over the median of the blocks with VAIVÉN off
// before it (engine A alone).
// Arguments: the sample rate and the block size.
void vaivenSwitchOn (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    ensureJuce();
    const auto rate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    auto processor = makeProcessor (rate, blockSize);
    setPlain (*processor, param::vaivenPos, 0.5f);

    const auto noise = tavo::bench::makeBenchInput (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto timeBlock = [&]
    {
        block.makeCopyOf (noise, true);
        const auto start = Clock::now();
        processor->processBlock (block, midi);
        const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
        benchmark::DoNotOptimize (block.getReadPointer (0));
        return seconds;
    };

    const int offBlocks = std::max (1, static_cast<int> (rate) / blockSize);
    constexpr int normalBlocks = 31;
    const double budget = blockSize / rate;
    std::vector<double> overNormal, overBudget, overOff, normal, off;
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        setPlain (*processor, param::vaivenOn, 0.0f);
        off.clear();
        for (int i = 0; i < offBlocks; ++i)
        {
            const auto seconds = timeBlock();
            if (i >= offBlocks - normalBlocks)
                off.push_back (seconds);
        }
        setPlain (*processor, param::vaivenOn, 1.0f);
        const auto switchOn = timeBlock();
        normal.clear();
        for (int i = 0; i < normalBlocks; ++i)
            normal.push_back (timeBlock());
        state.SetIterationTime (switchOn);
        overNormal.push_back (switchOn / median (normal));
        overBudget.push_back (switchOn / budget);
        overOff.push_back (switchOn / median (off));
    }
    state.counters["worst_over_normal"] = median (overNormal);
    state.counters["over_budget"] = median (overBudget);
    state.counters["over_off_blocks"] = median (overOff);
    processor->releaseResources();
}

double mebibytes (double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Resident bytes of the whole process.
double residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return static_cast<double> (resident) * 4096.0;
}

// Bytes the allocator has handed out, touched or not.
double heapBytes()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks) + static_cast<double> (info.hblkhd);
}

// The bytes of one engine's rings at the rate: each the smallest power of two
// at least its length, a line's ring with its three mirrored samples.
double engineRingBytes (double sr)
{
    const auto length = [] (double atLeast) { return std::exp2 (std::ceil (std::log2 (atLeast))); };
    const auto floats = 16.0 * (length (std::ceil (1.05 * sr) + 4096.0) + 3.0 + length (std::trunc (0.02 * sr) + 8.0))
                        + 2.0 * length (std::trunc (1.05 * sr) + 8.0) + 2.0 * length (std::trunc (0.35 * sr) + 8.0)
                        + 8.0 * length (std::trunc (0.13 * sr) + 8.0) + 6.0 * length (std::trunc (0.01 * sr) + 8.0)
                        + 2.0 * length (std::trunc (0.25 * sr) + 8.0) + 2.0 * length (std::trunc (2.6 * sr) + 8.0);
    return floats * sizeof (float);
}

// What a processor prepared at the rate holds: rss_mib, the resident memory it
// added; heap_mib, what the allocator handed out for it, touched or not;
// rings_mib, the two engines' rings. Run it alone: the counters are the
// process's own. Argument: the sample rate.
void memoryAfterPrepare (benchmark::State& state)
{
    ensureJuce();
    const auto rate = static_cast<double> (state.range (0));
    for (auto _ : state)
    {
        const auto residentBefore = residentBytes();
        const auto heapBefore = heapBytes();
        auto processor = makeProcessor (rate, 256);
        state.counters["rss_mib"] = mebibytes (residentBytes() - residentBefore);
        state.counters["heap_mib"] = mebibytes (heapBytes() - heapBefore);
        state.counters["rings_mib"] = mebibytes (2.0 * engineRingBytes (rate));
    }
}
} // namespace

BENCHMARK (memoryAfterPrepare)->Arg (48000)->Arg (192000)->Iterations (1);
BENCHMARK (vaivenSwitchOn)
    ->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 16, 64, 256, 1024 } })
    ->Iterations (16)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlock)->ArgsProduct ({ { 0, 1 }, { 256, 16 } })->UseManualTime()->Unit (benchmark::kMicrosecond);
