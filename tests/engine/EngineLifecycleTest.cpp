#include "tests/engine/EngineRender.h"
#include "tests/engine/EngineTestValues.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

using tavo::test::EngineProbe;

namespace tavo::brum
{
namespace
{
using test::render;

struct RingLengths
{
    double rate;
    size_t line, lineDiffuser, preDelay, early, diffuser, earlyDiffuser, shifter, rain;
};

// The ring's length, after checking that its storage holds no more than that.
size_t sizeOf (const std::vector<float>& buffer)
{
    EXPECT_EQ (buffer.capacity(), buffer.size());
    return buffer.size();
}

size_t sizeOf (const Engine::Ring& ring) { return sizeOf (ring.buffer); }

void expectLengths (const Engine& engine, const RingLengths& expected)
{
    for (const auto& line : EngineProbe::lines (engine))
    {
        // The lines' rings carry their mirror after the power of two.
        EXPECT_EQ (sizeOf (line.buffer), expected.line + tavo::brum::dsp::MirroredRing::mirror);
        EXPECT_EQ (line.mask, static_cast<int> (expected.line) - 1);
        EXPECT_EQ (sizeOf (line.diffuser), expected.lineDiffuser);
        EXPECT_EQ (line.diffuserMask, static_cast<int> (expected.lineDiffuser) - 1);
    }
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ (sizeOf (EngineProbe::preDelay (engine)[side]), expected.preDelay);
        EXPECT_EQ (sizeOf (EngineProbe::early (engine)[side]), expected.early);
        for (const auto& allpass : EngineProbe::diffusers (engine)[side])
            EXPECT_EQ (sizeOf (allpass), expected.diffuser);
        for (const auto& allpass : EngineProbe::earlyDiffusers (engine)[side])
            EXPECT_EQ (sizeOf (allpass), expected.earlyDiffuser);
        EXPECT_EQ (sizeOf (EngineProbe::shifters (engine)[side].ring), expected.shifter);
        EXPECT_EQ (sizeOf (EngineProbe::rainRings (engine)[side]), expected.rain);
        EXPECT_EQ (EngineProbe::rainRings (engine)[side].mask, static_cast<int> (expected.rain) - 1);
    }
}

bool everyRingSilent (const Engine& engine)
{
    const auto silent = [] (const std::vector<float>& b)
    { return std::all_of (b.begin(), b.end(), [] (float v) { return v == 0.0f; }); };
    bool result = true;
    for (const auto& line : EngineProbe::lines (engine))
        result = result && silent (line.buffer) && silent (line.diffuser);
    for (int side = 0; side < 2; ++side)
    {
        result = result && silent (EngineProbe::preDelay (engine)[side].buffer) && silent (EngineProbe::early (engine)[side].buffer)
              && silent (EngineProbe::shifters (engine)[side].ring.buffer) && silent (EngineProbe::rainRings (engine)[side].buffer);
        for (const auto& ap : EngineProbe::diffusers (engine)[side])
            result = result && silent (ap.buffer);
        for (const auto& ap : EngineProbe::earlyDiffusers (engine)[side])
            result = result && silent (ap.buffer);
    }
    return result;
}

// The first sample in which two renders differ, or -1.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return i;
    return -1;
}

const RingLengths at44 { 44100.0, 65536, 1024, 65536, 16384, 8192, 512, 16384, 131072 };
const RingLengths at48 { 48000.0, 65536, 1024, 65536, 32768, 8192, 512, 16384, 131072 };
const RingLengths at96 { 96000.0, 131072, 2048, 131072, 65536, 16384, 1024, 32768, 262144 };

static_assert (! std::is_copy_constructible_v<Engine> && ! std::is_copy_assignable_v<Engine>);

TEST (EngineLifecycle, RingLengthsFollowTheRate)
{
    auto engine = std::make_unique<Engine>();
    expectLengths (*engine, at48); // a new engine is ready for 48 kHz

    // Growing and shrinking alike, the storage is the ring's length and no more.
    for (const auto& expected : { at44, at96, at48 })
    {
        SCOPED_TRACE (expected.rate);
        engine->prepare (expected.rate, 512);
        EXPECT_EQ (EngineProbe::sampleRate (*engine), expected.rate);
        expectLengths (*engine, expected);
    }
}

TEST (EngineLifecycle, UnusableRatesCountAs48kAndOthersAreHeldInRange)
{
    auto engine = std::make_unique<Engine>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double rate : { 0.0, -1.0, nan, inf, -inf })
    {
        SCOPED_TRACE (rate);
        engine->prepare (96000.0, 512);
        engine->prepare (rate, 512);
        EXPECT_EQ (EngineProbe::sampleRate (*engine), 48000.0);
        expectLengths (*engine, at48);
    }

    engine->prepare (1.0, 512);
    EXPECT_EQ (EngineProbe::sampleRate (*engine), 8000.0);
    engine->prepare (1.0e9, 512);
    EXPECT_EQ (EngineProbe::sampleRate (*engine), 768000.0);
}

TEST (EngineLifecycle, LookupsClampTheirIndex)
{
    EXPECT_EQ (getSyncBeats (-3), 0.0);
    EXPECT_EQ (getSyncBeats (1), 0.0625);
    EXPECT_EQ (getSyncBeats (5), 1.0);
    EXPECT_EQ (getSyncBeats (6), 2.0);
    EXPECT_EQ (getSyncBeats (99), 2.0);

    EXPECT_FLOAT_EQ (getLightRatio (0, false), 2.0f);
    EXPECT_FLOAT_EQ (getLightRatio (1, false), std::pow (2.0f, 7.0f / 12.0f));
    EXPECT_FLOAT_EQ (getLightRatio (6, true), 0.25f);
    EXPECT_FLOAT_EQ (getLightRatio (7, false), 2.0f);
    EXPECT_FLOAT_EQ (getLightRatio (7, true), 0.5f);
    EXPECT_FLOAT_EQ (getLightRatio (-5, true), 2.0f);
    EXPECT_FLOAT_EQ (getLightRatio (50, true), 0.5f);

    EXPECT_EQ (getGateBeats (0, 4), 0.25);
    EXPECT_EQ (getGateBeats (2, 4), 1.0);
    EXPECT_EQ (getGateBeats (4, 3), 3.0);
    EXPECT_EQ (getGateBeats (4, 0), 1.0);
    EXPECT_EQ (getGateBeats (4, -7), 1.0);
    EXPECT_EQ (getGateBeats (-1, 4), 0.25);
    EXPECT_EQ (getGateBeats (9, 7), 7.0);
}

TEST (EngineLifecycle, PrepareAgainLeavesEveryRingSilentAndSnapsTheNextBlock)
{
    auto engine = std::make_unique<Engine>();
    const auto values = test::everyModuleOn();
    render (*engine, values, test::makeNoise (2, 24000, 0.5f), 512);
    ASSERT_FALSE (everyRingSilent (*engine));
    ASSERT_FALSE (EngineProbe::firstBlock (*engine));

    engine->prepare (44100.0, 512);
    EXPECT_TRUE (everyRingSilent (*engine));
    EXPECT_TRUE (EngineProbe::firstBlock (*engine));
    EXPECT_EQ (EngineProbe::quietCount (*engine), 44100);

    auto body = values;
    body[param::size] = 0.9f;
    render (*engine, body, test::makeSilence (2, 64), 64);
    for (int k = 0; k < Engine::numLines; ++k)
        EXPECT_EQ (EngineProbe::lineStates (*engine).delay[k], EngineProbe::lineTargets (*engine)[k]) << k;
    EXPECT_FLOAT_EQ (EngineProbe::sizeSmoothed (*engine), 0.9f);
}

TEST (EngineLifecycle, ResetForgetsTheSoundAndTheNextSoundSwellsIn)
{
    auto engine = std::make_unique<Engine>();
    auto values = test::everyModuleOn();
    values[param::gateOn] = 0.0f;
    values[param::bloom] = 2.0f;
    render (*engine, values, test::makeNoise (2, 48000, 0.5f), 512);

    const auto spawnsBefore = EngineProbe::spawnCount (*engine);
    engine->reset();
    EXPECT_TRUE (everyRingSilent (*engine));
    EXPECT_TRUE (EngineProbe::firstBlock (*engine));
    EXPECT_EQ (EngineProbe::quietCount (*engine), 48000);
    EXPECT_EQ (EngineProbe::tankGain (*engine), 1.0f);
    EXPECT_EQ (EngineProbe::spawnCount (*engine), spawnsBefore); // the view's history stays

    // No trace of the earlier input: silence in, silence out.
    const auto quiet = render (*engine, values, test::makeSilence (2, 4096), 512);
    EXPECT_EQ (test::peak (quiet), 0.0f);

    // The first sound after a reset enters the cloud from silence.
    engine->reset();
    render (*engine, values, test::makeNoise (2, 480, 0.5f), 480);
    EXPECT_LT (EngineProbe::swell (*engine), 0.05f);
}

// Reset a share at a time, the engine ends where reset() ends: every ring
// silent, and the next sound rendered bit for bit alike, warmed or not. The rings are
// cleared as far as they were written: a short sound, one as long as the
// longest ring, and a clearing that a block interrupts and starts over.
TEST (EngineLifecycle, ResetInStepsEndsWhereResetEnds)
{
    struct Case { const char* name; double rate; int heard; int step; bool interrupted; };
    const Case cases[] {
        { "a short sound, small steps", 48000.0, 300, 16, false },
        { "past the longest ring", 48000.0, 140000, 256, false },
        { "at 96 kHz, interrupted", 96000.0, 30000, 64, true },
    };
    auto values = test::everyModuleOn();
    values[param::drift] = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto whole = std::make_unique<Engine>();
        auto stepped = std::make_unique<Engine>();
        whole->prepare (c.rate, 512);
        stepped->prepare (c.rate, 512);
        const auto input = test::makeNoise (2, c.heard, 0.5f, 4);
        render (*whole, values, input, 512);
        render (*stepped, values, input, 512);
        if (c.interrupted)
        {
            EXPECT_FALSE (stepped->resetInSteps (c.step));
            render (*stepped, values, test::makeNoise (2, 700, 0.5f, 5), 100);
            render (*whole, values, test::makeNoise (2, 700, 0.5f, 5), 100);
        }

        whole->reset();
        int calls = 1;
        while (! stepped->resetInSteps (c.step) && calls < 100000)
            ++calls;
        EXPECT_GT (calls, 1);
        EXPECT_TRUE (stepped->resetInSteps (c.step)); // and nothing left to do
        EXPECT_TRUE (everyRingSilent (*stepped));
        for (int block = 0; block < 4; ++block)
            stepped->warm (512); // only reads
        EXPECT_TRUE (EngineProbe::firstBlock (*stepped));

        const auto next = test::makeNoise (2, 9000, 0.5f, 6);
        EXPECT_EQ (firstDifference (render (*whole, values, next, 512), render (*stepped, values, next, 512)), -1);
    }
}

TEST (EngineLifecycle, EmptyBuffersAreLeftAloneAndChangeNothing)
{
    auto engine = std::make_unique<Engine>();
    const auto values = test::everyModuleOn();
    const auto viewBefore = engine->readView();

    juce::AudioBuffer<float> noChannels (0, 512);
    engine->process (values, noChannels, {});
    juce::AudioBuffer<float> noSamples (2, 0);
    engine->process (values, noSamples, {});

    EXPECT_TRUE (EngineProbe::firstBlock (*engine));
    EXPECT_EQ (engine->readView().bpm, viewBefore.bpm);
    EXPECT_EQ (engine->readView().playing, viewBefore.playing);

    // It renders exactly as an engine that never saw the empty blocks.
    auto fresh = std::make_unique<Engine>();
    const auto input = test::makeNoise (2, 4096, 0.5f);
    const auto a = render (*engine, values, input, 512);
    const auto b = render (*fresh, values, input, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i));
}

TEST (EngineLifecycle, TwoEnginesRenderBitForBitAlike)
{
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    auto values = test::everyModuleOn (5);
    values[param::drift] = 1.0f;
    const auto input = test::makeNoise (2, 48000, 0.4f, 3);
    EXPECT_EQ (firstDifference (render (*a, values, input, 333), render (*b, values, input, 333)), -1);
    EXPECT_GT (EngineProbe::spawnCount (*a), 0);
    EXPECT_EQ (EngineProbe::spawnCount (*a), EngineProbe::spawnCount (*b));
}

TEST (EngineLifecycle, MonoAndWideBuffers)
{
    const auto values = test::everyModuleOn (4);
    const auto mono = test::makeNoise (1, 9000, 0.4f, 5);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    auto monoEngine = std::make_unique<Engine>();
    auto stereoEngine = std::make_unique<Engine>();
    const auto monoOut = render (*monoEngine, values, mono, 512);
    const auto stereoOut = render (*stereoEngine, values, stereo, 512);
    // Mono is the stereo engine's two sides averaged: the right input is the left one.
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (monoOut.getSample (0, i), (stereoOut.getSample (0, i) + stereoOut.getSample (1, i)) * 0.5f) << i;

    // Channels from the third on are not touched; the first two render as stereo.
    auto wide = test::makeNoise (4, stereo.getNumSamples(), 0.3f, 9);
    wide.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    wide.copyFrom (1, 0, stereo, 1, 0, stereo.getNumSamples());
    const auto untouched = test::slice (wide, 0, wide.getNumSamples());
    auto wideEngine = std::make_unique<Engine>();
    const auto wideOut = render (*wideEngine, values, wide, 512);
    for (int i = 0; i < wide.getNumSamples(); ++i)
    {
        ASSERT_EQ (wideOut.getSample (0, i), stereoOut.getSample (0, i));
        ASSERT_EQ (wideOut.getSample (1, i), stereoOut.getSample (1, i));
        ASSERT_EQ (wideOut.getSample (2, i), untouched.getSample (2, i));
        ASSERT_EQ (wideOut.getSample (3, i), untouched.getSample (3, i));
    }
}

TEST (EngineLifecycle, ProcessAndResetNeverAllocate)
{
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        auto engine = std::make_unique<Engine>();
        const auto values = test::everyModuleOn (type);
        auto input = test::makeNoise (2, 4096, 0.5f);
        juce::AudioBuffer<float> mono (1, 256);
        mono.clear();

        juce::ScopedNoDenormals noDenormals;
        test::AllocationScope scope;
        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, block * 512, 512);
            engine->process (values, view, {});
        }
        engine->process (values, mono, {});
        engine->reset();
        engine->process (values, mono, {});
        while (! engine->resetInSteps (16)) {}
        engine->process (values, mono, {});
        EXPECT_EQ (scope.count(), 0u);
    }
}
} // namespace
} // namespace tavo::brum
