// The engine keeps a block's settings while the values and the transport stay
// the same; a block that keeps them must render what a block that works them
// out anew renders, whatever changed before it.

#include "engine/Engine.h"
#include "tests/engine/EngineRender.h"
#include "tests/engine/EngineTestValues.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace tavo::brum;
using namespace tavo::test;

namespace
{
struct Step
{
    const char* change;
    int firstBlock;
    void (*apply) (ParamValues&, Transport&);
};

// From its first block on, each step's change holds for the blocks after it.
const Step steps[] {
    { "DECAY", 6, [] (ParamValues& v, Transport&) { v[param::decay] = 9.0f; } },
    { "the host leads the tempo", 10, [] (ParamValues& v, Transport& t) { t.hostSync = true; t.bpm = 100.0; v[param::preSync] = 3.0f; } },
    { "the host's tempo", 14, [] (ParamValues&, Transport& t) { t.bpm = 140.0; } },
    { "the host stops", 18, [] (ParamValues&, Transport& t) { t.isPlaying = ! t.isPlaying; } },
    { "a bar of three, gated by the bar", 22, [] (ParamValues& v, Transport& t) { t.numerator = 3; v[param::shapeOn] = 1.0f; v[param::gateOn] = 1.0f; v[param::gateLength] = 4.0f; } },
    { "a value that is not a number", 26, [] (ParamValues& v, Transport&) { v[param::mix] = std::numeric_limits<float>::quiet_NaN(); } },
    { "the number again", 30, [] (ParamValues& v, Transport&) { v[param::mix] = 0.7f; } },
    { "TEMPO leads again", 34, [] (ParamValues& v, Transport& t) { t.hostSync = false; v[param::tempo] = 90.0f; } },
};

TEST (BlockSettings, KeptSettingsRenderWhatFreshOnesRender)
{
    constexpr int blockSize = 64, blocks = 40;
    const auto input = makeNoise (2, blockSize * blocks, 0.5f, 21);
    Engine kept, fresh;
    kept.prepare (48000.0, blockSize);
    fresh.prepare (48000.0, blockSize);

    auto values = getDefaultValues();
    Transport transport;
    auto keptOut = input, freshOut = input;
    juce::ScopedNoDenormals noDenormals;
    int mismatches = 0;
    for (int block = 0; block < blocks; ++block)
    {
        for (const auto& step : steps)
            if (step.firstBlock == block)
                step.apply (values, transport);
        transport.ppqPosition += 0.1; // the engine reads no beat position

        juce::AudioBuffer<float> a (keptOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        juce::AudioBuffer<float> b (freshOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        kept.process (values, a, transport);
        EngineProbe::settingsKept (fresh) = false;
        fresh.process (values, b, transport);
        for (int c = 0; c < 2; ++c)
            mismatches += std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * blockSize) != 0 ? 1 : 0;
        EXPECT_EQ (mismatches, 0) << "block " << block;
        if (mismatches != 0)
            break;
    }
}
// Every value and every part of the transport the engine reads makes the
// settings stale; the beat position, which it does not read, leaves them.
TEST (BlockSettings, EveryValueAndTheTransportMakeThemStale)
{
    struct Change
    {
        juce::String name;
        std::function<void (ParamValues&, Transport&)> apply;
        bool stale;
    };
    std::vector<Change> changes {
        { "nothing", [] (ParamValues&, Transport&) {}, false },
        { "the beat position", [] (ParamValues&, Transport& t) { t.ppqPosition += 1.0; }, false },
        { "the host leading", [] (ParamValues&, Transport& t) { t.hostSync = ! t.hostSync; }, true },
        { "the play state", [] (ParamValues&, Transport& t) { t.isPlaying = ! t.isPlaying; }, true },
        { "the tempo", [] (ParamValues&, Transport& t) { t.bpm += 1.0; }, true },
        { "the bar", [] (ParamValues&, Transport& t) { t.numerator += 1; }, true },
        { "a NaN for a NaN", [] (ParamValues& v, Transport&) { v[param::mix] = std::numeric_limits<float>::quiet_NaN(); }, false },
    };
    for (int i = 0; i < numParams; ++i)
        changes.push_back ({ getParamSpec (i).id, [i] (ParamValues& v, Transport&) { v[(size_t) i] = std::nextafter (v[(size_t) i], 1.0e9f); }, true });

    juce::AudioBuffer<float> block (2, 16);
    for (const auto& change : changes)
    {
        Engine engine;
        engine.prepare (48000.0, 16);
        auto values = getDefaultValues();
        if (change.name.startsWith ("a NaN"))
            values[param::mix] = std::numeric_limits<float>::quiet_NaN(); // the same bits before and after
        Transport transport;
        block.clear();
        engine.process (values, block, transport);

        // A mark that only working the settings out again removes.
        EngineProbe::blockSettings (engine).decay = -1.0f;
        change.apply (values, transport);
        engine.process (values, block, transport);
        EXPECT_EQ (EngineProbe::blockSettings (engine).decay != -1.0f, change.stale) << change.name;
    }
}
} // namespace

// While VAIVÉN crosses, a few values change at every block and the pieces of
// the settings whose inputs stayed are kept. A walk that moves one
// row in four blocks, DECAY at every block as a crossing does, and the
// transport now and then, renders bit for bit what settings worked out anew render.
TEST (BlockSettings, PiecesKeptThroughAWalkRenderWhatFreshOnesRender)
{
    constexpr int blockSize = 32, blocks = 1000;
    // A pause longer than BLOOM's, so that the swell starts again.
    auto input = makeNoise (2, blockSize * blocks, 0.5f, 8);
    input.clear (10000, 16000);
    Engine kept, fresh;
    kept.prepare (44100.0, blockSize);
    fresh.prepare (44100.0, blockSize);

    juce::Random random (36);
    auto values = getDefaultValues();
    Transport transport;
    auto keptOut = input, freshOut = input;
    juce::ScopedNoDenormals noDenormals;
    for (int block = 0; block < blocks; ++block)
    {
        values[param::decay] = 1.0f + 10.0f * random.nextFloat();
        if (random.nextInt (4) == 0)
        {
            const int row = random.nextInt (numParams);
            const auto& spec = getParamSpec (row);
            const auto v = spec.min + (spec.max - spec.min) * random.nextFloat();
            values[(size_t) row] = spec.kind == ParamKind::Real ? v : std::round (v);
        }
        if (random.nextInt (20) == 0)
        {
            transport.hostSync = random.nextBool();
            transport.bpm = 60.0 + 120.0 * random.nextDouble();
            transport.numerator = 1 + random.nextInt (7);
        }

        juce::AudioBuffer<float> a (keptOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        juce::AudioBuffer<float> b (freshOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        kept.process (values, a, transport);
        EngineProbe::settingsKept (fresh) = false;
        fresh.process (values, b, transport);
        bool same = true;
        for (int c = 0; c < 2; ++c)
            same = same && std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * blockSize) == 0;
        ASSERT_TRUE (same) << "block " << block;
    }
}

// Each row moved alone (with DECAY, as a crossing moves it) reaches the piece
// of the settings it belongs to: rendered through a pause long enough for
// BLOOM to swell again, the kept settings render what fresh ones render.
TEST (BlockSettings, EachRowMovedAloneRendersWhatFreshSettingsRender)
{
    constexpr double rate = 8000.0; // BLOOM's pause is short in samples
    constexpr int blockSize = 50, blocks = 120;
    auto input = makeNoise (2, blockSize * blocks, 0.5f, 9);
    input.clear (1500, 3000);
    auto start = tavo::test::everyModuleOn();
    start[param::bloom] = 0.5f;

    for (int row = 0; row < numParams; ++row)
    {
        const auto& spec = getParamSpec (row);
        auto moved = start;
        if (spec.kind == ParamKind::Real)
            moved[(size_t) row] = spec.min + 0.37f * (spec.max - spec.min);
        else
            moved[(size_t) row] = moved[(size_t) row] < spec.max ? moved[(size_t) row] + 1.0f : spec.min;

        Engine kept, fresh;
        kept.prepare (rate, blockSize);
        fresh.prepare (rate, blockSize);
        auto keptOut = input, freshOut = input;
        juce::ScopedNoDenormals noDenormals;
        bool same = true;
        for (int block = 0; block < blocks && same; ++block)
        {
            auto values = block < 4 ? start : moved;
            values[param::decay] = 2.0f + 0.01f * (float) block;
            juce::AudioBuffer<float> a (keptOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            juce::AudioBuffer<float> b (freshOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            kept.process (values, a, {});
            EngineProbe::settingsKept (fresh) = false;
            fresh.process (values, b, {});
            for (int c = 0; c < 2; ++c)
                same = same && std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * blockSize) == 0;
        }
        EXPECT_TRUE (same) << spec.id;
    }
}

// VAIVÉN's engines while it is off: an engine plays one vector while the
// other is worked out ahead, then switches to it, and back; rows move on
// either side between. Every block renders bit for bit what settings worked
// out anew render, and a switch to the vector worked out ahead (unmoved
// since) takes those settings instead of working them out.
TEST (BlockSettings, SettingsWorkedOutAheadRenderWhatFreshOnesRender)
{
    constexpr int blockSize = 32, blocks = 800;
    const auto input = makeNoise (2, blockSize * blocks, 0.5f, 12);
    Engine kept, fresh;
    kept.prepare (44100.0, blockSize);
    fresh.prepare (44100.0, blockSize);

    juce::Random random (361);
    std::array<ParamValues, 2> sides { getDefaultValues(), tavo::test::everyModuleOn() };
    sides[1][param::decay] = 7.0f;
    int side = 0;
    ParamValues aheadFor {};
    double aheadTempo = 0.0;
    bool worked = false;
    int takenAhead = 0, takenFromBefore = 0;
    Transport transport;
    auto keptOut = input, freshOut = input;
    juce::ScopedNoDenormals noDenormals;
    for (int block = 0; block < blocks; ++block)
    {
        if (random.nextInt (3) == 0)
        {
            auto& values = sides[(size_t) random.nextInt (2)];
            const int row = random.nextInt (numParams);
            const auto& spec = getParamSpec (row);
            const auto v = spec.min + (spec.max - spec.min) * random.nextFloat();
            values[(size_t) row] = spec.kind == ParamKind::Real ? v : std::round (v);
        }
        if (random.nextInt (30) == 0)
            transport.bpm = 60.0 + 120.0 * random.nextDouble();

        const int playingBefore = EngineProbe::settingsPlaying (kept);
        bool expectTaken = false;
        if (random.nextInt (6) == 0)
        {
            side = 1 - side;
            expectTaken = worked && aheadTempo == transport.bpm
                          && std::memcmp (&aheadFor, &sides[(size_t) side], sizeof (ParamValues)) == 0;
            worked = false;
        }

        juce::AudioBuffer<float> a (keptOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        juce::AudioBuffer<float> b (freshOut.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        kept.process (sides[(size_t) side], a, transport);
        if (expectTaken)
        {
            ++takenAhead;
            EXPECT_NE (EngineProbe::settingsPlaying (kept), playingBefore) << "block " << block;
        }
        else if (EngineProbe::settingsPlaying (kept) != playingBefore)
        {
            ++takenFromBefore; // the set played before the last switch, back again
        }
        EngineProbe::settingsKept (fresh) = false;
        fresh.process (sides[(size_t) side], b, transport);
        bool same = true;
        for (int c = 0; c < 2; ++c)
            same = same && std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * blockSize) == 0;
        ASSERT_TRUE (same) << "block " << block;

        if (random.nextInt (4) == 0)
        {
            aheadFor = sides[(size_t) (1 - side)];
            aheadTempo = transport.bpm;
            kept.settleAhead (aheadFor, transport);
            worked = true;
        }
    }
    // Both kinds of switch happened.
    EXPECT_GT (takenAhead, 10);
    EXPECT_GT (takenFromBefore, 3);
}
