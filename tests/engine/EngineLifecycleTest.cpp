#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace tavo::brum
{
namespace
{
struct RingLengths
{
    double rate;
    size_t line, lineDiffuser, preDelay, early, diffuser, earlyDiffuser, shifter, rain;
};

size_t sizeOf (const Engine::Ring& ring) { return ring.buffer.size(); }

void expectLengths (const Engine& engine, const RingLengths& expected)
{
    for (const auto& line : engine.lines)
    {
        EXPECT_EQ (line.buffer.size(), expected.line);
        EXPECT_EQ (line.mask, static_cast<int> (expected.line) - 1);
        EXPECT_EQ (line.diffuser.size(), expected.lineDiffuser);
        EXPECT_EQ (line.diffuserMask, static_cast<int> (expected.lineDiffuser) - 1);
    }
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ (sizeOf (engine.preDelay[side]), expected.preDelay);
        EXPECT_EQ (sizeOf (engine.early[side]), expected.early);
        for (const auto& allpass : engine.diffusers[side])
            EXPECT_EQ (sizeOf (allpass), expected.diffuser);
        for (const auto& allpass : engine.earlyDiffusers[side])
            EXPECT_EQ (sizeOf (allpass), expected.earlyDiffuser);
        EXPECT_EQ (sizeOf (engine.shifters[side].ring), expected.shifter);
        EXPECT_EQ (sizeOf (engine.rainRings[side]), expected.rain);
        EXPECT_EQ (engine.rainRings[side].mask, static_cast<int> (expected.rain) - 1);
    }
}

const RingLengths at44 { 44100.0, 65536, 1024, 65536, 16384, 8192, 512, 16384, 131072 };
const RingLengths at48 { 48000.0, 65536, 1024, 65536, 32768, 8192, 512, 16384, 131072 };
const RingLengths at96 { 96000.0, 131072, 2048, 131072, 65536, 16384, 1024, 32768, 262144 };

TEST (EngineLifecycle, RingLengthsFollowTheRate)
{
    auto engine = std::make_unique<Engine>();
    expectLengths (*engine, at48); // a new engine is ready for 48 kHz

    for (const auto& expected : { at44, at96, at48 })
    {
        SCOPED_TRACE (expected.rate);
        engine->prepare (expected.rate, 512);
        EXPECT_EQ (engine->sampleRate, expected.rate);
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
        EXPECT_EQ (engine->sampleRate, 48000.0);
        expectLengths (*engine, at48);
    }

    engine->prepare (1.0, 512);
    EXPECT_EQ (engine->sampleRate, 8000.0);
    engine->prepare (1.0e9, 512);
    EXPECT_EQ (engine->sampleRate, 768000.0);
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
} // namespace
} // namespace tavo::brum
