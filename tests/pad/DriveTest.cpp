#include "tests/pad/PadRig.h"
#include "tests/support/PadEngineProbe.h"

#include <cmath>

using tavo::test::PadEngineProbe;

using namespace tavo;
using tavo::test::PadRig;
using tavo::test::ParameterWatch;
namespace param = tavo::brum::param;

TEST (PadDrive, TablesClampTheirIndex)
{
    EXPECT_STREQ (pad::driveShapeName (-3), "CIRCLE");
    EXPECT_STREQ (pad::driveShapeName (5), "DRIFT");
    EXPECT_STREQ (pad::driveShapeName (9), "DRIFT");
    EXPECT_STREQ (pad::driveRateName (2), "1 BAR");
    EXPECT_EQ (pad::driveBeats (0), 1.0);
    EXPECT_EQ (pad::driveBeats (5), 32.0);
    EXPECT_EQ (pad::driveBeats (40), 32.0);
    EXPECT_STREQ (pad::axisLetter (0), "X");
    EXPECT_STREQ (pad::axisLetter (3), "W");
    EXPECT_STREQ (pad::cornerLetter[0], "W");
    EXPECT_STREQ (pad::cornerLetter[3], "Z");
}

TEST (PadDrive, ShapesAtChosenPhases)
{
    // With size 1 around the middle the point is 0.5 + offset / 2.
    struct Case { int shape; double phase; double dx, dy; };
    const double ease = 0.5 - 0.5 * std::cos (0.2 * juce::MathConstants<double>::pi);
    const Case cases[] = {
        { 0, 0.0, 1.0, 0.0 },              // CIRCLE
        { 0, 0.25, 0.0, 1.0 },
        { 1, 0.125, std::sqrt (0.5), 0.5 },// FIGURE 8
        { 2, 0.75, -1.0, 0.0 },            // SWEEP
        { 3, 0.0, -1.0, 0.0 },             // BOUNCE: tri (0), tri (0.25)
        { 3, 0.5, 1.0, -1.0 },             // tri (0.5), tri (1.0)
        { 4, 0.3, 1.0, 1.0 },              // SQUARE: glide to top right just complete
        { 4, 0.26, -1.0 + 2.0 * ease, 1.0 },
        { 4, 0.0, -1.0, -1.0 },            // a turn starts leaving bottom left ...
        { 4, 0.1, -1.0, 1.0 },             // ... and rests on top left
        { 4, 0.95, -1.0, -1.0 },           // back on bottom left
        { 17, 0.25, 0.0, 1.0 },            // any other value is a circle
    };
    for (const auto& c : cases)
    {
        const auto p = pad::drivePoint (c.shape, c.phase, 1.0f, 0.5f, 0.5f);
        EXPECT_NEAR (p.x, 0.5 + 0.5 * c.dx, 1.0e-5) << c.shape << " @ " << c.phase;
        EXPECT_NEAR (p.y, 0.5 + 0.5 * c.dy, 1.0e-5) << c.shape << " @ " << c.phase;
    }
    EXPECT_NEAR (ease, 0.095, 1.0e-3);

    // Size reaches size / 2 from the centre and the point stays on the pad.
    const auto small = pad::drivePoint (0, 0.0, 0.7f, 0.5f, 0.5f);
    EXPECT_NEAR (small.x, 0.85f, 1.0e-6f);
    const auto edge = pad::drivePoint (0, 0.0, 1.0f, 0.9f, 0.1f);
    EXPECT_EQ (edge.x, 1.0f);
    const auto low = pad::drivePoint (0, 0.75, 1.0f, 0.9f, 0.1f);
    EXPECT_EQ (low.y, 0.0f);
}

namespace
{
// A rig with DRIVE running a given shape at rate 1 BAR and size 0.7.
struct DriveRig : PadRig
{
    explicit DriveRig (int shape)
    {
        setPad ("shape", shape);
        engine->setDrive (true);
        engine->bpm = 120.0;
    }
    juce::Point<float> dot() { return { axis (0).getValue(), axis (1).getValue() }; }
};
} // namespace

TEST (PadDrive, OwnClockRunsOneBarInTwoSecondsAt120)
{
    DriveRig rig (2);   // SWEEP: x = 0.5 + 0.35 sin a
    rig.tick();         // first tick: no time step yet
    for (int i = 0; i < 25; ++i)
        rig.tick (20.0);   // half a second: a quarter turn
    EXPECT_NEAR (PadEngineProbe::phase (*rig.engine), 0.25, 1.0e-9);
    EXPECT_NEAR (rig.dot().x, 0.85f, 1.0e-5f);

    // A stalled message thread advances the drive by a quarter second only.
    rig.tick (5000.0);
    EXPECT_NEAR (PadEngineProbe::phase (*rig.engine), 0.25 + 0.125, 1.0e-9);
    // A clock that steps back counts as no time at all.
    rig.tick (-100.0);
    EXPECT_NEAR (PadEngineProbe::phase (*rig.engine), 0.375, 1.0e-9);
}

TEST (PadDrive, HostClockFollowsThePlayPositionAndOwnPhaseResumesWhenItStops)
{
    DriveRig rig (2);
    rig.tick();
    rig.tick (250.0);   // own phase: an eighth of a turn
    const auto ownPhase = PadEngineProbe::phase (*rig.engine);

    rig.engine->isPlaying = true;
    rig.engine->ppqPosition = 6.0;   // 1.5 turns of 4 beats
    rig.tick (250.0);
    EXPECT_NEAR (rig.dot().x, 0.5f, 1.0e-5f);   // sin (3 pi)
    rig.engine->ppqPosition = 5.0;               // 1.25 turns
    rig.tick (250.0);
    EXPECT_NEAR (rig.dot().x, 0.85f, 1.0e-5f);
    EXPECT_EQ (PadEngineProbe::phase (*rig.engine), ownPhase);

    // A position that is no number must not reach the axes.
    rig.engine->ppqPosition = std::numeric_limits<double>::quiet_NaN();
    rig.tick();
    EXPECT_TRUE (std::isfinite (rig.dot().x));

    rig.engine->isPlaying = false;
    rig.tick (250.0);
    EXPECT_NEAR (PadEngineProbe::phase (*rig.engine), ownPhase + 0.125, 1.0e-9);
}

// A host far out (or lying) about its position: SQUARE at 1/4 once made a
// corner index of NaN and read outside its table.
TEST (PadDrive, HugePlayPositionsCountAsTheStart)
{
    for (int shape = 0; shape <= pad::driftShape; ++shape)
        for (int rate = 0; rate <= 5; ++rate)
        {
            DriveRig rig (shape);
            rig.setPad ("rate", rate);
            rig.engine->isPlaying = true;
            rig.engine->ppqPosition = 0.0;
            rig.tick();
            const auto start = rig.dot();
            for (const double ppq : { 1.0e308, 4.5e307, -1.0e308, 1.0e20, std::numeric_limits<double>::infinity() })
            {
                rig.engine->ppqPosition = ppq;
                rig.tick();
                const auto dot = rig.dot();
                SCOPED_TRACE (juce::String (shape) + " " + juce::String (rate) + " " + juce::String (ppq));
                if (shape != pad::driftShape) // DRIFT's legs are random
                {
                    EXPECT_EQ (dot, start);
                }
                EXPECT_TRUE (dot.x >= 0.0f && dot.x <= 1.0f && dot.y >= 0.0f && dot.y <= 1.0f);
            }
        }

    for (const double phase : { 1.0e308, -1.0e308, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ (pad::drivePoint (4, phase, 1.0f, 0.5f, 0.5f), pad::drivePoint (4, 0.0, 1.0f, 0.5f, 0.5f)) << phase;
}

TEST (PadDrive, DriveMovesTargetsAndKeepsTheTouchOpen)
{
    DriveRig rig (0);   // AXES: X on BODY, Y on DECAY
    ParameterWatch watch (rig.processor);
    rig.tick();
    for (int i = 0; i < 100; ++i)   // 1.6 s: well past the 400 ms rule
        rig.tick();
    EXPECT_TRUE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_EQ (watch.of (param::size).begun, 1);
    EXPECT_EQ (watch.of (param::size).ended, 0);
    // The target follows the dot one tick behind: after a last tick it matches.
    rig.engine->touching = true;
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::size), rig.dot().x);

    // Switching off ends the touch and leaves targets and dot where they are.
    const auto body = rig.value (param::size);
    rig.engine->touching = false;
    rig.engine->setDrive (false);
    EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_EQ (watch.openGestures(), 0);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::size), body);
}

TEST (PadDrive, SwitchingOnAnchorsAtTheDotAndIsUndoable)
{
    PadRig rig;
    rig.moveAxis (0, 0.2f);
    rig.moveAxis (1, 0.7f);
    PadEngineProbe::phase (*rig.engine) = 3.3;
    rig.processor.undoManager.beginNewTransaction ("drive");
    rig.engine->setDrive (true);
    EXPECT_FLOAT_EQ (rig.engine->anchor[0], 0.2f);
    EXPECT_FLOAT_EQ (rig.engine->anchor[1], 0.7f);
    EXPECT_EQ (PadEngineProbe::phase (*rig.engine), 0.0);
    EXPECT_TRUE (rig.engine->isDriveOn());
    rig.processor.undoManager.undo();
    EXPECT_FALSE (rig.engine->isDriveOn());
}

TEST (PadDrive, LettingGoUnderDriveRestartsFromTheReleasePoint)
{
    DriveRig rig (0);
    rig.tick();
    rig.tick (300.0);
    rig.engine->touching = true;
    rig.engine->beginTouch();
    rig.moveAxis (0, 0.1f);
    rig.moveAxis (1, 0.2f);
    rig.tick();
    const auto body = rig.value (param::size);

    rig.engine->touching = false;
    rig.engine->letGo();
    EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_FLOAT_EQ (rig.engine->anchor[0], 0.1f);
    EXPECT_FLOAT_EQ (rig.engine->anchor[1], 0.2f);
    EXPECT_EQ (PadEngineProbe::phase (*rig.engine), 0.0);
    EXPECT_FLOAT_EQ (rig.value (param::size), body);   // nothing springs back
}

TEST (PadDrive, DriftGlidesFromTheAnchorToRandomSpotsNearIt)
{
    DriveRig rig (pad::driftShape);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.dot().x, 0.5f);   // the first leg starts at the anchor
    EXPECT_FLOAT_EQ (rig.dot().y, 0.5f);

    float furthest = 0.0f;
    for (int i = 0; i < 500; ++i)   // 8 s: 4 turns, 16 legs
    {
        rig.tick();
        const auto d = rig.dot();
        furthest = std::max ({ furthest, std::abs (d.x - 0.5f), std::abs (d.y - 0.5f) });
    }
    EXPECT_GT (furthest, 0.05f);
    EXPECT_LE (furthest, 0.35f + 1.0e-6f);

    // A new shape from the menu forgets the leg: the next one starts at the anchor.
    rig.engine->anchor = { 0.2f, 0.8f };
    rig.engine->driftStep = -1;
    PadEngineProbe::phase (*rig.engine) = 0.0;
    rig.tick (0.0);
    EXPECT_FLOAT_EQ (rig.dot().x, 0.2f);
    EXPECT_FLOAT_EQ (rig.dot().y, 0.8f);
}

TEST (PadDrive, PausesWhileThePadIsOffOrHeld)
{
    DriveRig rig (2);
    rig.tick();
    rig.engine->set ("on", false);
    rig.tick (500.0);
    EXPECT_EQ (PadEngineProbe::phase (*rig.engine), 0.0);
    rig.engine->set ("on", true);
    rig.engine->touching = true;
    rig.tick (500.0);
    EXPECT_EQ (PadEngineProbe::phase (*rig.engine), 0.0);
}
