#include "processor/Ferry.h"
#include "tests/support/FerryProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <atomic>
#include <cstring>
#include <thread>

using tavo::test::FerryProbe;

namespace
{
using tavo::brum::ParamValues;
using tavo::brum::getParamRange;
using tavo::vaiven::CarryMode;
using tavo::vaiven::Ferry;
using Vector = Ferry::Vector;
namespace param = tavo::brum::param;

constexpr double rate = 48000.0;

Vector normalise (const ParamValues& plain)
{
    Vector v {};
    for (int i = 0; i < tavo::brum::numParams; ++i)
        v[(size_t) i] = getParamRange (i).convertTo0to1 (plain[(size_t) i]);
    return v;
}

float normalised (int index, float plain) { return getParamRange (index).convertTo0to1 (plain); }

// Knobs away from the defaults, with VAIVÉN on and the point following the
// hand at once ("CUT").
ParamValues knobs()
{
    auto v = tavo::brum::getDefaultValues();
    v[param::spaceType] = 1.0f;
    v[param::preDelay] = 35.0f;
    v[param::decay] = 1.3f;
    v[param::cold] = 4200.0f;
    v[param::lightOn] = 1.0f;
    v[param::bloom] = 0.25f;
    v[param::mix] = 0.45f;
    v[param::output] = -3.5f;
    v[param::vaivenOn] = 1.0f;
    v[param::vaivenCrossing] = 0.0f;
    return v;
}

// A shore that differs from the knobs in every kind of row.
ParamValues shore (float type, float decay)
{
    auto v = knobs();
    v[param::spaceType] = type;
    v[param::decay] = decay;
    v[param::lightOn] = 0.0f;
    v[param::freeze] = 1.0f;  // kept: must never travel
    v[param::mix] = 0.95f;    // kept
    v[param::vaivenPos] = 0.9f;
    return v;
}

struct Rig
{
    Ferry ferry;
    ParamValues in = knobs();
    ParamValues a {}, b {};
    Vector live {}, blendA {}, blendB {};
    float w = -1.0f;

    void put (int slot, const ParamValues& v) { ferry.putShore (slot, normalise (v)); }

    float run (double seconds = 0.01, Ferry::Clock clock = {})
    {
        clock.sampleRate = rate;
        clock.numSamples = (int) std::lround (seconds * rate);
        a = in;
        w = ferry.blend (a, b, live, blendA, blendB, clock);
        return w;
    }

    // Runs blocks of 10 ms for the given time, the hand-driven way.
    void runFor (double seconds, Ferry::Clock clock = {})
    {
        for (int i = 0; i < (int) std::lround (seconds / 0.01); ++i)
            run (0.01, clock);
    }
};

TEST (Ferry, CarryModesFollowTheTable)
{
    const Ferry ferry;
    ASSERT_EQ (ferry.modes.size(), (size_t) tavo::brum::numParams);
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        const auto kind = tavo::brum::getParamSpec (i).kind;
        auto expected = kind == tavo::brum::ParamKind::Real ? CarryMode::Blended : CarryMode::Switched;
        if (i == param::freeze || i >= param::mix)
            expected = CarryMode::Kept;
        EXPECT_EQ (ferry.modes[(size_t) i], (int) expected) << "row " << i;
    }
    EXPECT_EQ (ferry.modes[param::spaceType], (int) CarryMode::Switched);
    EXPECT_EQ (ferry.modes[param::gateLength], (int) CarryMode::Switched);
    EXPECT_EQ (ferry.modes[param::duck], (int) CarryMode::Blended);
}

// With no shore every station and corner is the knobs.
TEST (Ferry, WithoutShoresBothEnginesGetTheKnobs)
{
    struct Case { const char* name; bool padMode; float route; float pos; float padX; float padY; };
    const Case cases[] = { { "route 2 at 0.37", false, 0.0f, 0.37f, 0.0f, 0.0f },
                           { "route 8 at 1", false, 6.0f, 1.0f, 0.0f, 0.0f },
                           { "pad off centre", true, 0.0f, 0.0f, 0.3f, 0.8f } };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.in[param::vaivenPad] = c.padMode ? 1.0f : 0.0f;
        rig.in[param::vaivenRoute] = c.route;
        rig.in[param::vaivenPos] = c.pos;
        rig.in[param::vaivenPadX] = c.padX;
        rig.in[param::vaivenPadY] = c.padY;
        rig.run();
        for (int i = 0; i < tavo::brum::numParams; ++i)
        {
            const auto mode = (CarryMode) rig.ferry.modes[(size_t) i];
            const float snap = rig.in[(size_t) i];
            if (mode == CarryMode::Kept)
            {
                EXPECT_EQ (std::memcmp (&rig.a[(size_t) i], &snap, sizeof (float)), 0) << c.name << " row " << i;
                EXPECT_EQ (std::memcmp (&rig.b[(size_t) i], &snap, sizeof (float)), 0) << c.name << " row " << i;
                continue;
            }
            // Equal up to the trip into the normalised domain and back.
            EXPECT_NEAR (normalised (i, rig.a[(size_t) i]), normalised (i, snap), 1.0e-6f) << c.name << " row " << i;
            EXPECT_NEAR (normalised (i, rig.b[(size_t) i]), normalised (i, snap), 1.0e-6f) << c.name << " row " << i;
            const auto& spec = tavo::brum::getParamSpec (i);
            if (spec.kind != tavo::brum::ParamKind::Real)
            {
                EXPECT_EQ (rig.a[(size_t) i], snap) << c.name << ": a choice must keep its exact index, row " << i;
                EXPECT_EQ (rig.b[(size_t) i], snap) << c.name << " row " << i;
            }
        }
    }
}

TEST (Ferry, TwoShoresHalfwaySplitTheEnginesAndBlendInTheSkewedDomain)
{
    Rig rig;
    const auto shoreB = shore (4.0f, 40.0f);
    rig.put (1, shoreB);
    rig.in[param::vaivenPos] = 0.5f;
    EXPECT_FLOAT_EQ (rig.run(), 0.5f);

    // Switched: engine A holds the knobs (station 0), engine B shore B.
    EXPECT_EQ (rig.a[param::spaceType], 1.0f);
    EXPECT_EQ (rig.b[param::spaceType], 4.0f);
    EXPECT_EQ (rig.a[param::lightOn], 1.0f);
    EXPECT_EQ (rig.b[param::lightOn], 0.0f);
    // Blended: halfway in the normalised (skewed) domain, not in seconds.
    const float halfway = 0.5f * (normalised (param::decay, 1.3f) + normalised (param::decay, 40.0f));
    EXPECT_NEAR (normalised (param::decay, rig.a[param::decay]), halfway, 1.0e-6f);
    EXPECT_EQ (rig.a[param::decay], rig.b[param::decay]);
    EXPECT_LT (rig.a[param::decay], 0.5f * (1.3f + 40.0f) - 5.0f);
    // Kept: the knobs, whatever the shore holds.
    EXPECT_EQ (rig.a[param::freeze], 0.0f);
    EXPECT_EQ (rig.b[param::mix], 0.45f);
    EXPECT_EQ (rig.a[param::vaivenPos], 0.5f);
}

// At the far end of the route the engine that holds the last station by its
// parity takes the whole weight.
TEST (Ferry, RouteEndsAndParity)
{
    for (int route = 0; route <= 6; ++route)
    {
        const int stations = route + 2;
        Rig rig;
        for (int k = 1; k < stations; ++k)
        {
            auto v = shore (2.0f, 2.0f + (float) k);
            v[param::lightPitch] = (float) k; // tells the stations apart
            rig.put (k, v);
        }
        rig.in[param::vaivenRoute] = (float) route;

        rig.in[param::vaivenPos] = 0.0f;
        EXPECT_EQ (rig.run(), 0.0f) << stations;
        EXPECT_EQ (rig.a[param::lightPitch], 0.0f) << stations << " stations: engine A holds the knobs at 0";

        rig.in[param::vaivenPos] = 1.0f;
        const float w = rig.run();
        const int last = stations - 1;
        const bool lastIsOdd = (last % 2) == 1;
        EXPECT_EQ (w, lastIsOdd ? 1.0f : 0.0f) << stations << " stations";
        EXPECT_EQ ((lastIsOdd ? rig.b : rig.a)[param::lightPitch], (float) last) << stations;
        EXPECT_NEAR (rig.a[param::decay], 2.0f + (float) last, 1.0e-4f) << stations;
    }
}

TEST (Ferry, MidRouteSegmentsPairEvenWithA)
{
    // 4 stations, position 0.5: segment 1 (B to C), halfway; C is even.
    Rig rig;
    rig.put (1, shore (3.0f, 5.0f));
    rig.put (2, shore (5.0f, 9.0f));
    rig.in[param::vaivenRoute] = 2.0f;
    rig.in[param::vaivenPos] = 0.5f;
    EXPECT_NEAR (rig.run(), 0.5f, 1.0e-6f);
    EXPECT_EQ (rig.a[param::spaceType], 5.0f);
    EXPECT_EQ (rig.b[param::spaceType], 3.0f);

    // Nearer to B (odd): engine B's weight grows.
    rig.in[param::vaivenPos] = 0.4f;
    EXPECT_NEAR (rig.run(), 0.8f, 1.0e-5f);
}

TEST (Ferry, PadCornersKeepWhatTheEnginesHold)
{
    Rig rig;
    rig.put (1, shore (2.0f, 3.0f)); // X
    rig.put (2, shore (3.0f, 4.0f)); // Y
    rig.put (3, shore (4.0f, 5.0f)); // Z
    rig.in[param::vaivenPad] = 1.0f;

    struct Step { float x, y; int cornerA, cornerB; float w; };
    const Step steps[] = {
        { 0.5f, 0.5f, 0, 1, 0.5f },      // centre: ties go to W then X, which they already hold
        { 0.875f, 0.875f, 3, 1, 0.125f }, // Z best, X second held by B: A takes Z
        { 0.125f, 0.875f, 0, 2, 0.875f }, // Y best, W second held by none: B's corner weighs less
        { 0.5f, 0.5f, 0, 1, 0.5f },      // A holds W (best), B leaves Y for X
        { 1.0f, 0.0f, 0, 1, 1.0f },      // exactly on X: B alone
    };
    const float typeOf[] = { 1.0f, 2.0f, 3.0f, 4.0f };
    for (const auto& s : steps)
    {
        rig.in[param::vaivenPadX] = s.x;
        rig.in[param::vaivenPadY] = s.y;
        const float w = rig.run();
        EXPECT_EQ (FerryProbe::engineCorner (rig.ferry)[0], s.cornerA) << s.x << "," << s.y;
        EXPECT_EQ (FerryProbe::engineCorner (rig.ferry)[1], s.cornerB) << s.x << "," << s.y;
        EXPECT_NEAR (w, s.w, 1.0e-5f) << s.x << "," << s.y;
        EXPECT_EQ (rig.a[param::spaceType], typeOf[s.cornerA]);
        EXPECT_EQ (rig.b[param::spaceType], typeOf[s.cornerB]);
    }

    // Blended rows are the bilinear mix of all four corners.
    rig.in[param::vaivenPadX] = 0.25f;
    rig.in[param::vaivenPadY] = 0.5f;
    rig.run();
    const float n[] = { normalised (param::decay, 1.3f), normalised (param::decay, 3.0f),
                        normalised (param::decay, 4.0f), normalised (param::decay, 5.0f) };
    const float mix = 0.375f * n[0] + 0.125f * n[1] + 0.375f * n[2] + 0.125f * n[3];
    EXPECT_NEAR (normalised (param::decay, rig.a[param::decay]), mix, 1.0e-6f);
}

TEST (Ferry, EmptiedShoreFallsBackToTheKnobs)
{
    Rig rig;
    rig.put (3, shore (4.0f, 5.0f));
    rig.in[param::vaivenPad] = 1.0f;
    rig.in[param::vaivenPadX] = 1.0f;
    rig.in[param::vaivenPadY] = 1.0f;
    rig.run();
    EXPECT_NEAR (rig.a[param::decay], 5.0f, 1.0e-4f);

    rig.ferry.emptyShore (3);
    rig.run();
    EXPECT_NEAR (rig.a[param::decay], 1.3f, 1.0e-4f);
    EXPECT_EQ (rig.b[param::spaceType] + rig.a[param::spaceType], 2.0f); // both engines: the knobs' type
}

TEST (Ferry, BusyLockKeepsTheOldShoresForThatBlock)
{
    Rig rig;
    rig.in[param::vaivenPos] = 1.0f;
    rig.put (1, shore (2.0f, 7.0f));
    rig.run();
    EXPECT_EQ (rig.b[param::spaceType], 2.0f);

    rig.put (1, shore (5.0f, 7.0f));
    FerryProbe::lock (rig.ferry).enter(); // the message thread is in the middle of a hand-off
    rig.run();
    EXPECT_EQ (rig.b[param::spaceType], 2.0f);
    FerryProbe::lock (rig.ferry).exit();

    rig.run();
    EXPECT_EQ (rig.b[param::spaceType], 5.0f);
}

// Shores handed over while the audio thread blends arrive whole: a block
// sees one shore or the other, never half of each.
TEST (Ferry, HandOffNeverTearsAShore)
{
    Rig rig;
    rig.in[param::vaivenPos] = 1.0f;
    Vector low {}, high {};
    low.fill (0.2f);
    high.fill (0.8f);

    // Every carried row of shore B is one of the two hand-offs, never a mix.
    const auto wholly = [&rig] (float value)
    {
        for (int i = 0; i < tavo::brum::numParams; ++i)
            if (rig.ferry.modes[(size_t) i] != (int) CarryMode::Kept
                && std::abs (rig.blendB[(size_t) i] - value) >= 1.0e-5f)
                return false;
        return true;
    };

    // The audio side holds a whole shore before the race starts: a block that
    // loses the lock keeps it.
    rig.ferry.putShore (1, low);
    rig.run (0.001);
    ASSERT_TRUE (wholly (0.2f));

    // Both sides do their share beside each other however the machine
    // schedules them; the last hand-off is the low shore.
    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    std::thread messageThread ([&]
    {
        for (int i = 0; i < 2000 || blocks.load() < 200; ++i)
            rig.ferry.putShore (1, (i % 2) == 0 ? high : low);
        rig.ferry.putShore (1, low);
        done = true;
    });
    int torn = 0;
    while (! done)
    {
        rig.run (0.001);
        torn += wholly (0.2f) || wholly (0.8f) ? 0 : 1;
        ++blocks;
    }
    messageThread.join();
    EXPECT_EQ (torn, 0);
    rig.run();
    EXPECT_NEAR (rig.blendB[param::decay], 0.2f, 1.0e-5f); // the last hand-off arrived
}

// "1 BAR" is four beats: at 120 BPM one hop of the route, or one side of the
// pad, takes two seconds; "CUT" lands within the block.
TEST (Ferry, CrossingGlidesAtTheTempoAndCutJumps)
{
    Ferry::Clock clock;
    clock.transport.bpm = 120.0;

    Rig route;
    route.in[param::vaivenRoute] = 1.0f; // 3 stations: two hops
    route.in[param::vaivenCrossing] = 4.0f;
    route.in[param::vaivenPos] = 1.0f;
    route.runFor (1.0, clock);
    EXPECT_NEAR (FerryProbe::position (route.ferry), 0.25f, 1.0e-4f);
    route.runFor (1.0, clock);
    EXPECT_NEAR (FerryProbe::position (route.ferry), 0.5f, 1.0e-4f);
    EXPECT_NEAR (route.w, 1.0f, 1.0e-3f);
    route.runFor (2.5, clock);
    EXPECT_EQ (FerryProbe::position (route.ferry), 1.0f); // lands without passing the target
    EXPECT_EQ (route.ferry.shownPosition.load(), 1.0f);

    route.in[param::vaivenCrossing] = 0.0f; // CUT
    route.in[param::vaivenPos] = 0.2f;
    route.run (0.001, clock);
    EXPECT_EQ (FerryProbe::position (route.ferry), 0.2f);

    Rig pad;
    pad.in[param::vaivenPad] = 1.0f;
    pad.in[param::vaivenCrossing] = 4.0f;
    pad.in[param::vaivenPadX] = 1.0f;
    pad.runFor (1.0, clock);
    EXPECT_NEAR (FerryProbe::pad (pad.ferry).x, 0.5f, 1.0e-4f);
    EXPECT_EQ (FerryProbe::pad (pad.ferry).y, 0.0f);
    pad.runFor (1.5, clock);
    EXPECT_EQ (FerryProbe::pad (pad.ferry).x, 1.0f);
    EXPECT_EQ (pad.ferry.shownPad.x.load(), 1.0f);

    // A slow bar moves the route exactly one hop per bar, whatever the route length.
    Rig longRoute;
    longRoute.in[param::vaivenRoute] = 6.0f; // 8 stations
    longRoute.in[param::vaivenCrossing] = 4.0f;
    longRoute.in[param::vaivenPos] = 1.0f;
    longRoute.runFor (2.0, clock);
    EXPECT_NEAR (FerryProbe::position (longRoute.ferry), 1.0f / 7.0f, 1.0e-4f);
}

TEST (Ferry, TideShapesFollowAPlayingHost)
{
    Ferry::Clock host;
    host.transport.hostSync = true;
    host.positionKnown = true;
    host.transport.isPlaying = true;

    // TIDE RATE "1 BAR": f = ppq / 4 modulo 1.
    struct Case { const char* name; float shape; float route; double ppq; float expected; };
    const Case cases[] = {
        { "sine, half cycle", 0.0f, 0.0f, 6.0, 1.0f },
        { "sine, quarter", 0.0f, 0.0f, 1.0, 0.5f },
        { "ramp", 1.0f, 0.0f, 5.0, 0.25f },
        { "step, 4 stations", 2.0f, 2.0f, 2.4, 2.0f / 3.0f },
        { "step, last station", 2.0f, 2.0f, 3.96, 1.0f },
        { "hold, resting on a station", 3.0f, 1.0f, 1.0, 0.5f },
        { "hold, gliding", 3.0f, 1.0f, 0.8, 0.324f },
        { "shape out of range is sine", 7.0f, 0.0f, 6.0, 1.0f },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.in[param::vaivenTide] = 1.0f;
        rig.in[param::vaivenTideRate] = 2.0f;
        rig.in[param::vaivenTideShape] = c.shape;
        rig.in[param::vaivenRoute] = c.route;
        host.transport.ppqPosition = c.ppq;
        rig.run (0.01, host);
        EXPECT_NEAR (FerryProbe::position (rig.ferry), c.expected, 1.0e-5f) << c.name;
    }

    struct PadCase { const char* name; float shape; double ppq; float x, y; };
    const PadCase padCases[] = {
        { "circle", 0.0f, 0.0, 0.8f, 0.5f },
        { "eight", 1.0f, 0.5, 0.5f + 0.3f * std::sqrt (0.5f), 0.68f },
        { "step: Z in the third quarter", 2.0f, 2.4, 1.0f, 1.0f },
        { "hold: resting on X", 3.0f, 1.5, 1.0f, 0.0f },
        { "hold: halfway from X to Z", 3.0f, 1.75, 1.0f, 0.5f },
    };
    for (const auto& c : padCases)
    {
        Rig rig;
        rig.in[param::vaivenPad] = 1.0f;
        rig.in[param::vaivenPadX] = 0.5f;
        rig.in[param::vaivenPadY] = 0.5f;
        rig.in[param::vaivenTide] = 1.0f;
        rig.in[param::vaivenTideRate] = 2.0f;
        rig.in[param::vaivenTideShape] = c.shape;
        host.transport.ppqPosition = c.ppq;
        rig.run (0.01, host);
        EXPECT_NEAR (FerryProbe::pad (rig.ferry).x, c.x, 1.0e-5f) << c.name;
        EXPECT_NEAR (FerryProbe::pad (rig.ferry).y, c.y, 1.0e-5f) << c.name;
    }
}

TEST (Ferry, TideRunsOnItsOwnWithoutAPlayingHost)
{
    Ferry::Clock clock;
    clock.transport.bpm = 120.0;
    clock.transport.hostSync = true;
    clock.positionKnown = true;
    clock.transport.isPlaying = false; // stopped: the host's position is not followed
    clock.transport.ppqPosition = 2.0;

    Rig rig;
    rig.in[param::vaivenTide] = 1.0f;
    rig.in[param::vaivenTideRate] = 2.0f; // 4 beats = 2 s at 120 BPM
    rig.in[param::vaivenTideShape] = 1.0f; // RAMP: position = f
    rig.runFor (0.5, clock);
    EXPECT_NEAR (FerryProbe::position (rig.ferry), 0.25f, 1.0e-4f);
    rig.runFor (2.0, clock);
    EXPECT_NEAR (FerryProbe::position (rig.ferry), 0.25f, 1.0e-4f);

    // Switched off and on again: it goes on from where it stopped.
    rig.in[param::vaivenTide] = 0.0f;
    rig.runFor (0.3, clock);
    rig.in[param::vaivenTide] = 1.0f;
    rig.run (0.5, clock);
    EXPECT_NEAR (FerryProbe::position (rig.ferry), 0.5f, 1.0e-4f);

    // A host position that is no number, or too large to keep a fraction of
    // a turn, counts as the start of the cycle.
    clock.transport.isPlaying = true;
    for (const double ppq : { std::numeric_limits<double>::quiet_NaN(), 1.0e308, -1.0e308, 1.0e20 })
    {
        clock.transport.ppqPosition = ppq;
        rig.run (0.01, clock);
        EXPECT_EQ (FerryProbe::position (rig.ferry), 0.0f) << ppq;
        EXPECT_TRUE (std::isfinite (rig.a[param::decay])) << ppq;
    }
}

TEST (Ferry, ParkingPutsThePointOnTheKnobs)
{
    Rig rig;
    auto off = rig.in;
    off[param::vaivenOn] = 0.0f;
    off[param::vaivenPos] = 0.7f;
    off[param::vaivenPadX] = 2.0f; // clamped
    off[param::vaivenPadY] = 0.25f;
    rig.ferry.park (off);
    EXPECT_EQ (FerryProbe::position (rig.ferry), 0.7f);
    EXPECT_EQ (rig.ferry.shownPosition.load(), 0.7f);
    EXPECT_EQ (FerryProbe::pad (rig.ferry).x, 1.0f);
    EXPECT_EQ (rig.ferry.shownPad.x.load(), 1.0f);
    EXPECT_EQ (rig.ferry.shownPad.y.load(), 0.25f);

    // Switched on with a slow crossing: the glide starts from the parked point.
    Ferry::Clock clock;
    clock.transport.bpm = 120.0;
    rig.in[param::vaivenCrossing] = 8.0f; // 16 bars
    rig.in[param::vaivenPos] = 0.0f;
    rig.run (0.01, clock);
    EXPECT_NEAR (FerryProbe::position (rig.ferry), 0.7f, 1.0e-3f);
    EXPECT_LT (FerryProbe::position (rig.ferry), 0.7f);
}

// Every blended value the ferry hands on is a normalised value the host
// parameter converts back, which asserts outside 0..1. With every row at the
// top of its range, four rounded corner weights sum to 1.00000012 at these pad
// points (and the editor's KEEP sums the same); at the bottom nothing may dip
// below 0 either, and the route's ends are checked alike.
TEST (Ferry, BlendStaysInTheNormalisedRange)
{
    struct Case { const char* name; bool padMode; float pos, x, y; };
    const Case cases[] = {
        { "pad, weights over 1 (a)", true, 0.0f, 0.547505379f, 0.0639087409f },
        { "pad, weights over 1 (b)", true, 0.0f, 0.848699927f, 0.362255633f },
        { "pad, weights over 1 (c)", true, 0.0f, 0.109017834f, 0.32460466f },
        { "pad, weights over 1 (d)", true, 0.0f, 0.0446495488f, 0.200616136f },
        { "route near its end", false, 0.999999f, 0.0f, 0.0f },
        { "route a third in", false, 0.3333333f, 0.0f, 0.0f },
    };
    for (const bool top : { true, false })
        for (const auto& c : cases)
        {
            Rig rig;
            for (int i = 0; i < tavo::brum::numParams; ++i)
                if ((CarryMode) rig.ferry.modes[(size_t) i] == CarryMode::Blended)
                {
                    const auto& spec = tavo::brum::getParamSpec (i);
                    rig.in[(size_t) i] = top ? spec.max : spec.min;
                }
            for (int k = 1; k <= 3; ++k)
                rig.put (k, rig.in);
            rig.in[param::vaivenPad] = c.padMode ? 1.0f : 0.0f;
            rig.in[param::vaivenPos] = c.pos;
            rig.in[param::vaivenPadX] = c.x;
            rig.in[param::vaivenPadY] = c.y;
            rig.run();
            for (int i = 0; i < tavo::brum::numParams; ++i)
            {
                const auto& row = tavo::brum::getParamSpec (i).id;
                EXPECT_TRUE (rig.blendA[(size_t) i] >= 0.0f && rig.blendA[(size_t) i] <= 1.0f)
                    << c.name << (top ? " at the top: " : " at the bottom: ") << row << " A "
                    << std::setprecision (9) << rig.blendA[(size_t) i];
                EXPECT_TRUE (rig.blendB[(size_t) i] >= 0.0f && rig.blendB[(size_t) i] <= 1.0f)
                    << c.name << (top ? " at the top: " : " at the bottom: ") << row << " B "
                    << std::setprecision (9) << rig.blendB[(size_t) i];
            }
        }
}

// A landing puts the point down in the next block, however slow the crossing
// (KEEP rests the ferry at A; its undo puts it back); a preview leaves it
// waiting for the block that plays.
TEST (Ferry, LandingPutsThePointDownAtOnce)
{
    Ferry::Clock clock;
    clock.transport.bpm = 120.0;

    Rig route;
    route.put (1, shore (2.0f, 9.0f));
    route.in[param::vaivenPos] = 0.48f;
    route.run (0.01, clock);
    route.in[param::vaivenCrossing] = 8.0f; // 16 bars a hop
    route.in[param::vaivenPos] = 0.0f;
    route.ferry.land ({ 0.0f, {}, true });
    auto previewed = route.in;
    ParamValues previewB {};
    route.ferry.preview (previewed, previewB, route.live, route.blendA, route.blendB, clock);
    EXPECT_EQ (FerryProbe::position (route.ferry), 0.48f) << "a preview lands nothing";
    route.run (0.01, clock);
    EXPECT_EQ (FerryProbe::position (route.ferry), 0.0f);
    EXPECT_EQ (route.ferry.shownPosition.load(), 0.0f);
    EXPECT_EQ (route.w, 0.0f);
    EXPECT_NEAR (normalised (param::decay, route.a[param::decay]), normalised (param::decay, route.in[param::decay]),
                 1.0e-6f) << "at A the knobs alone are heard";

    route.in[param::vaivenPos] = 0.48f;
    route.ferry.land ({ 0.48f, {}, false });
    route.run (0.01, clock);
    EXPECT_EQ (FerryProbe::position (route.ferry), 0.48f) << "and back, without a glide";

    Rig pad;
    pad.in[param::vaivenPad] = 1.0f;
    pad.in[param::vaivenPadX] = 0.7f;
    pad.in[param::vaivenPadY] = 0.4f;
    pad.run (0.01, clock);
    pad.in[param::vaivenCrossing] = 8.0f;
    pad.in[param::vaivenPadX] = 0.0f;
    pad.in[param::vaivenPadY] = 0.0f;
    pad.ferry.land ({ 0.0f, {}, true });
    pad.run (0.01, clock);
    EXPECT_EQ (FerryProbe::pad (pad.ferry).x, 0.0f);
    EXPECT_EQ (FerryProbe::pad (pad.ferry).y, 0.0f);
    EXPECT_EQ (pad.ferry.shownPad.x.load(), 0.0f);
}

// A running tide that lands with a restart begins its cycle where it comes
// nearest A, then moves on at its pace: on its own clock and on a playing
// host's, for every route shape; on the pad STEP and HOLD begin on corner W,
// and the circle and the eight at their point nearest W.
TEST (Ferry, RestartedTideMovesOnFromA)
{
    Ferry::Clock own;
    own.transport.bpm = 120.0;
    Ferry::Clock host = own;
    host.transport.hostSync = true;
    host.positionKnown = true;
    host.transport.isPlaying = true;
    host.transport.ppqPosition = 6.0; // halfway through a 1 BAR cycle

    // TIDE RATE "1 BAR", 2 s at 120 BPM; half a second on, f = 0.25.
    struct Case { const char* name; float shape; float later; };
    const Case cases[] = {
        { "sine", 0.0f, 0.5f }, { "ramp", 1.0f, 0.25f }, { "step", 2.0f, 0.0f }, { "hold", 3.0f, 0.5f },
    };
    for (const auto& c : cases)
        for (const bool followHost : { false, true })
        {
            const auto trace = std::string (c.name) + (followHost ? " with a host" : " on its own");
            auto clock = followHost ? host : own;
            Rig rig;
            rig.in[param::vaivenTide] = 1.0f;
            rig.in[param::vaivenTideRate] = 2.0f;
            rig.in[param::vaivenTideShape] = c.shape;
            rig.in[param::vaivenRoute] = 1.0f; // 3 stations
            rig.runFor (0.7, clock);
            rig.ferry.land ({ 0.0f, {}, true });
            rig.run (0.01, clock);
            EXPECT_NEAR (FerryProbe::position (rig.ferry), 0.0f, 1.0e-6f) << trace;
            if (followHost)
            {
                clock.transport.ppqPosition += 1.0;
                rig.run (0.01, clock);
            }
            else
            {
                rig.runFor (0.5, clock);
            }
            EXPECT_NEAR (FerryProbe::position (rig.ferry), c.later, 1.0e-4f) << trace;
        }

    struct PadCase { const char* name; float shape; float weightW; };
    const PadCase padCases[] = {
        { "circle", 0.0f, 0.83f }, { "eight", 1.0f, 0.82f }, { "step", 2.0f, 1.0f }, { "hold", 3.0f, 1.0f },
    };
    for (const auto& c : padCases)
    {
        Rig rig;
        rig.in[param::vaivenPad] = 1.0f;
        rig.in[param::vaivenTide] = 1.0f;
        rig.in[param::vaivenTideRate] = 2.0f;
        rig.in[param::vaivenTideShape] = c.shape;
        rig.runFor (0.7, own);
        rig.ferry.land ({ 0.0f, {}, true });
        rig.run (0.01, own);
        const auto point = FerryProbe::pad (rig.ferry);
        EXPECT_GE ((1.0f - point.x) * (1.0f - point.y), c.weightW - 1.0e-3f) << c.name;
    }
}
} // namespace
