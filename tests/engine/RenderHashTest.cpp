// Bit-exact guard for changes of structure or speed that must not move the sound:
// every factory preset and the default vector, rendered from three inputs at three
// rates and two block sizes, hashed sample by sample, through both builds of the
// block loop (baseline x86-64 and AVX2).

#include "engine/Engine.h"
#include "engine/FactoryPresets.h"
#include "tests/engine/EngineRender.h"
#include "tests/engine/RenderHashes.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace tavo::brum;
using namespace tavo::test;

namespace
{
constexpr double renderSeconds = 0.3;
constexpr double rates[] { 44100.0, 48000.0, 96000.0 };
constexpr int blockSizes[] { 37, 512 };

// A decaying noise hit every 90 ms, loud enough to drive STORM and trip the gate.
juce::AudioBuffer<float> makeDrumTrain (int samples, double sampleRate)
{
    auto noise = makeNoise (2, samples, 0.8f, 5);
    const auto period = static_cast<int> (0.09 * sampleRate);
    const auto fall = static_cast<float> (1.0 / (0.012 * sampleRate));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            noise.setSample (c, i, noise.getSample (c, i) * std::exp (-fall * static_cast<float> (i % period)));
    return noise;
}

// 40 ms of noise, then the tail.
juce::AudioBuffer<float> makeNoiseBurst (int samples, double sampleRate)
{
    auto noise = makeNoise (2, samples, 0.5f, 3);
    for (int c = 0; c < 2; ++c)
        for (int i = static_cast<int> (0.04 * sampleRate); i < samples; ++i)
            noise.setSample (c, i, 0.0f);
    return noise;
}

void mix (std::uint64_t& hash, const juce::AudioBuffer<float>& buffer)
{
    // FNV-1a over the bit patterns of every sample.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const auto v = buffer.getSample (c, i);
            std::memcpy (&bits, &v, sizeof (bits));
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
}

// wide false renders through the baseline build of the block loop; true
// through the AVX2 one where the processor has it.
std::uint64_t renderHash (const ParamValues& values, bool wide)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const auto rate : rates)
    {
        const auto samples = seconds (renderSeconds, rate);
        const juce::AudioBuffer<float> inputs[] { makeImpulse (2, samples, 7, 0.9f), makeNoiseBurst (samples, rate),
                                                  makeDrumTrain (samples, rate) };
        for (const auto blockSize : blockSizes)
            for (const auto& input : inputs)
            {
                auto engine = std::make_unique<Engine>();
                engine->prepare (rate, blockSize);
                EngineProbe::wide (*engine) = wide && EngineProbe::wide (*engine);
                mix (hash, render (*engine, values, input, blockSize));
            }
    }
    return hash;
}

juce::String hex (std::uint64_t v)
{
    return "0x" + juce::String::toHexString (static_cast<juce::int64> (v)).paddedLeft ('0', 16) + "ull";
}

// Row 0 is the default vector, row k the factory preset k - 1. The rows are
// dealt out to a few shards so that CTest spreads the renders over the cores.
constexpr int shards = 8;

class RenderHash : public ::testing::TestWithParam<int>
{
};

TEST (RenderHashTable, HasARowForTheDefaultVectorAndEveryPreset)
{
    EXPECT_EQ (std::size (expectedRenderHashes), getFactoryPresets().size() + 1);
}

TEST_P (RenderHash, DefaultVectorAndEveryFactoryPresetRenderBitForBit)
{
    const auto& presets = getFactoryPresets();
    juce::String actualTable;
    int mismatches = 0;
    for (size_t row = (size_t) GetParam(); row <= presets.size(); row += shards)
    {
        const auto name = row == 0 ? juce::String ("default vector") : presets[row - 1].name;
        const auto& values = row == 0 ? getDefaultValues() : presets[row - 1].values;
        const auto actual = renderHash (values, true);
        const auto baseline = renderHash (values, false);
        EXPECT_EQ (hex (baseline), hex (actual)) << name << ": the baseline build renders other bits";
        actualTable << "    row " << (int) row << ": " << hex (actual) << ", // " << name << "\n";
        if (row >= std::size (expectedRenderHashes) || actual != expectedRenderHashes[row])
        {
            ++mismatches;
            ADD_FAILURE() << name << " renders differently: " << hex (actual);
        }
    }
    if (mismatches > 0)
        std::cout << "Hashes of this build:\n" << actualTable;
}

INSTANTIATE_TEST_SUITE_P (Shards, RenderHash, ::testing::Range (0, shards));

// Three seconds at 48 kHz, sound and silence in turns: long enough for DRIFT to
// draw new segments, RAIN to fall, WIND to wrap and the longest pre-delays to
// reach the cloud, none of which the short renders above hear. The hashes come
// from the engine as it was before its loops were made faster, rendered in blocks
// of 256: WIND's phasors are set again every 256 samples, once at every block of
// that engine, so blocks of 37 now render what blocks of 256 did.
TEST (LongRenderHash, ModulesThatTakeTheirTimeRenderBitForBit)
{
    struct Row
    {
        const char* name;
        std::uint64_t hash;
    };
    static constexpr Row rows[] {
        { "default vector", 0x9f3880bd2a69fd05ull }, { "Loose Coil", 0x09d3b3e22a936875ull },
        { "Aurora", 0x8e3ac76d40a62209ull },         { "Monsoon Front", 0x5dcecc0fb2ab3e59ull },
        { "Fog Bank", 0xba3eb253fbb2ffb5ull },       { "Seasick", 0xbb32606840ed2c49ull },
        { "Sixty Seconds", 0x74d1806d872b340dull },  { "Hielo", 0x100ff5947f91ec99ull },
        { "Distant Thunder", 0x6cdd60227363e5a5ull }, { "Haboob", 0x5f9d2cb51165f7a5ull },
    };

    auto input = makeNoise (2, seconds (3.0, 48000.0), 0.5f, 3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            if ((i / 4800) % 7 > 2)
                input.setSample (c, i, 0.0f);

    for (const auto& row : rows)
    {
        auto values = getDefaultValues();
        const auto& presets = getFactoryPresets();
        const auto found = std::find_if (presets.begin(), presets.end(), [&] (const auto& p) { return p.name == row.name; });
        if (juce::String (row.name) != "default vector")
        {
            ASSERT_NE (found, presets.end()) << row.name;
            values = found->values;
        }
        for (const bool wide : { true, false })
        {
            std::uint64_t hash = 0xcbf29ce484222325ull;
            for (const auto blockSize : { 37, 256 })
            {
                auto engine = std::make_unique<Engine>();
                engine->prepare (48000.0, blockSize);
                EngineProbe::wide (*engine) = wide && EngineProbe::wide (*engine);
                mix (hash, render (*engine, values, input, blockSize));
            }
            EXPECT_EQ (hex (hash), hex (row.hash)) << row.name << (wide ? "" : ", baseline build");
        }
    }
}
} // namespace
