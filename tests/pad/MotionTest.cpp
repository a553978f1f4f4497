/*
 * Follows a move of the axis parameters through the engine to the targets. A move only leaves a
 * mark; the next tick opens a touch, with one gesture per target and the starting values
 * remembered, and writes the targets. The touch then ends in one of several ways: 400 ms without a
 * move, a release that springs back unless hold is on, or a request from another thread. Most
 * checks read the parameter values together with the gesture counts of a ParameterWatch, which
 * counts from its own construction onward.
 */
#include "tests/pad/PadRig.h"
#include "tests/support/PadEngineProbe.h"

#include <atomic>
#include <thread>

using tavo::test::PadEngineProbe;

using namespace tavo;
using tavo::test::PadRig;
using tavo::test::ParameterWatch;
namespace param = tavo::brum::param;

namespace
{
// These are positions in the engine's axes and in the template's t array, so with the rig's
// template X moves size, Y decay, Z cold and W mix.
constexpr int padX = 0, padY = 1, padZ = 2, padW = 3;
}

TEST (PadMotion, AxisMoveReachesItsTargetInsideOneGestureThatEndsAfter400ms)
{
    PadRig rig;   // X moves BODY (size)
    ParameterWatch watch (rig.processor);

    rig.moveAxis (padX, 0.8f);
    EXPECT_NE (rig.value (param::size), 0.8f);   // nothing before the tick
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::size), 0.8f);
    // All four targets are in the touch, each with one open gesture.
    EXPECT_EQ (watch.of (param::size).begun, 1);
    // The touch covers what the slots name, not just what moved: X alone moved, yet decay, cold
    // and mix have open gestures too, without a write.
    EXPECT_EQ (watch.openGestures(), 4);
    EXPECT_EQ (watch.of (param::decay).writes, 0);

    const auto revision = rig.engine->revision.load();
    // The limit is exclusive: at exactly 400 ms after the move the touch is still open, and one
    // more millisecond ends it.
    rig.tick (400.0);
    EXPECT_TRUE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_EQ (watch.openGestures(), 4);

    rig.tick (1.0);
    EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_EQ (watch.openGestures(), 0);
    EXPECT_EQ (watch.of (param::size).ended, 1);
    EXPECT_GT (rig.engine->revision.load(), revision);
}

TEST (PadMotion, HandOnThePadKeepsTheGestureOpen)
{
    PadRig rig;
    rig.engine->touching = true;
    rig.engine->beginTouch();
    rig.moveAxis (padY, 0.1f);
    rig.tick();
    // Five seconds is far past the 400 ms limit, so only the hand on the pad can be keeping the
    // gesture open.
    rig.tick (5000.0);
    EXPECT_TRUE (PadEngineProbe::gestureOpen (*rig.engine));
}

TEST (PadMotion, TinyChangesAreNotMoves)
{
    PadRig rig;
    const auto revision = rig.engine->revision.load();
    // Floats near 0.5 lie about 6e-8 apart, so a step of 1e-7 from the middle is a real change of
    // value. It must still fall under the engine's threshold for a move.
    rig.moveAxis (padX, rig.axis (padX).getValue() + 1.0e-7f);
    rig.tick();
    EXPECT_EQ (rig.engine->revision.load(), revision);
    EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
}

TEST (PadMotion, CornerPullsFromTheValueAtTouchStart)
{
    struct Case { float x, y; bool down; float expected; };
    const Case cases[] = {
        { 0.0f, 1.0f, false, 1.0f },    // on corner W
        { 0.0f, 1.0f, true, 0.0f },
        { 0.5f, 0.5f, false, 0.4f },    // 0.2 + 0.8 x 0.25
        { 0.5f, 0.5f, true, 0.15f },    // 0.2 - 0.2 x 0.25
        { 1.0f, 0.0f, false, 0.2f },    // the far corner: no pull at all
    };
    // Corner W sits at x 0, y 1 and its weight is (1 - x) * y. An upward pull covers that share of
    // the way to 1, a downward pull the same share of the way to 0.
    for (const auto& c : cases)
    {
        PadRig rig;
        rig.setPad ("corners", true);
        rig.setPad ("c0", "size");
        rig.setPad ("d0", c.down);
        rig.param (param::size).setValueNotifyingHost (0.2f);

        // The first move opens the touch at 0.2; the second must still pull from 0.2.
        rig.moveAxis (padX, 0.3f);
        // This tick already moves the target: weight 0.7 x 0.5 = 0.35 gives 0.2 + 0.8 x 0.35 =
        // 0.48 upward. Pulling on from there would end at 0.61 in the middle instead of 0.4.
        rig.tick();
        rig.moveAxis (padX, c.x);
        rig.moveAxis (padY, c.y);
        rig.tick();
        EXPECT_NEAR (rig.value (param::size), c.expected, 1.0e-6f) << c.x << "," << c.y << " down " << c.down;
    }
}

TEST (PadMotion, ParameterOnSeveralCornersIsWrittenOnceAsTheSum)
{
    PadRig rig;
    rig.setPad ("corners", true);
    rig.setPad ("c0", "size");
    rig.setPad ("c1", "size");
    rig.setPad ("d1", true);
    rig.setPad ("c2", "decay");
    rig.param (param::size).setValueNotifyingHost (0.2f);
    ParameterWatch watch (rig.processor);

    rig.moveAxis (padX, 0.25f);
    rig.moveAxis (padY, 1.0f);
    rig.tick();
    // W pulls up with 0.75, X pulls down with 0.25: 0.2 + 0.8 x 0.75 - 0.2 x 0.25.
    EXPECT_NEAR (rig.value (param::size), 0.75f, 1.0e-6f);
    // Both axis moves come before one tick and both corners are summed first, so the host sees a
    // single write and no value in between.
    EXPECT_EQ (watch.of (param::size).writes, 1);
    EXPECT_EQ (watch.of (param::size).begun, 1);
    // At y = 1 the lower corners weigh nothing, but decay still belongs to the touch and gets its
    // gesture.
    EXPECT_EQ (watch.of (param::decay).begun, 1);
}

TEST (PadMotion, CornerModeIgnoresZAndWButStillOpensTheTouch)
{
    PadRig rig;
    rig.setPad ("corners", true);
    rig.setPad ("c0", "size");
    ParameterWatch watch (rig.processor);

    const auto revision = rig.engine->revision.load();
    rig.moveAxis (padZ, 0.7f);
    rig.moveAxis (padW, 0.2f);
    rig.tick();
    EXPECT_TRUE (PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_GT (rig.engine->revision.load(), revision);
    // The dot rests in the middle, where corner W has weight 0.25. Recomputing the corners for a Z
    // or W move would therefore write size.
    EXPECT_EQ (watch.of (param::size).writes, 0);
}

TEST (PadMotion, LettingGoSpringsBackUnlessHold)
{
    for (const bool hold : { false, true })
    {
        PadRig rig;
        rig.setPad ("hold", hold);
        const auto bodyStart = rig.value (param::size);
        const auto coldStart = rig.value (param::cold);

        rig.engine->touching = true;
        rig.engine->beginTouch();
        rig.moveAxis (padX, 0.9f);
        rig.moveAxis (padY, 0.1f);
        rig.moveAxis (padZ, 0.6f);
        rig.tick();
        ASSERT_FLOAT_EQ (rig.value (param::size), 0.9f);

        // Built after the move, this watch sees the release alone: the gesture ends count, their
        // begins do not.
        ParameterWatch watch (rig.processor);
        rig.engine->touching = false;
        rig.engine->letGo();
        // The release moves X and Y back to the middle. This tick would write the targets again if
        // those axis changes had been flagged as moves.
        rig.tick();

        EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
        EXPECT_FLOAT_EQ (rig.value (param::size), hold ? 0.9f : bodyStart) << hold;
        // The target springs back although its axis stays at 0.6: the value is restored from the
        // touch's start, not worked out from the dot.
        EXPECT_FLOAT_EQ (rig.value (param::cold), hold ? 0.6f : coldStart) << hold;
        EXPECT_FLOAT_EQ (rig.axis (padX).getValue(), hold ? 0.9f : 0.5f) << hold;
        EXPECT_FLOAT_EQ (rig.axis (padY).getValue(), hold ? 0.1f : 0.5f) << hold;
        EXPECT_FLOAT_EQ (rig.axis (padZ).getValue(), 0.6f) << hold;   // Z and W stay
        // The dot's return is not taken for a move: BODY is written once, by the restore.
        EXPECT_EQ (watch.of (param::size).writes, hold ? 0 : 1) << hold;
        EXPECT_EQ (watch.of (param::size).ended, 1) << hold;
    }
}

TEST (PadMotion, PadOffTakesMovesInButWritesNothing)
{
    PadRig rig;
    rig.setPad ("on", false);
    const auto body = rig.value (param::size);
    rig.moveAxis (padX, 0.9f);
    // The tick with the pad off still consumes the move. Left pending, it would fire as soon as
    // the pad came back on.
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::size), body);
    EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));

    rig.setPad ("on", true);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::size), body);   // the old move is not replayed
    rig.moveAxis (padX, 0.3f);
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::size), 0.3f);
}

TEST (PadMotion, MoveFromAnotherThreadIsTakenByTheNextTick)
{
    PadRig rig;
    std::thread midi ([&] { rig.moveAxis (padW, 0.65f); });
    // Joining first makes sure the move has been flagged before the tick looks for it.
    midi.join();
    rig.tick();
    EXPECT_FLOAT_EQ (rig.value (param::mix), 0.65f);
}

// A host's program change or state restore may ask, from a thread of its own,
// for the touch to end. The touch is the message thread's: its gestures end
// there, at the next tick, or at a release that comes before it, which then
// springs back nothing over what the host loaded.
TEST (PadMotion, TouchEndAskedFromAnotherThreadIsTakenByTheNextTickOrRelease)
{
    struct EndsElsewhere : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> count { 0 };
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            // Counts gesture ends that arrive on any thread but the message thread. The counter is
            // atomic because the callback runs on whichever thread ends the gesture.
            if (! starting && ! juce::MessageManager::existsAndIsCurrentThread())
                ++count;
        }
    };

    for (const bool releaseFirst : { false, true })
    {
        SCOPED_TRACE (releaseFirst ? "released before the tick" : "ticked");
        PadRig rig;
        ParameterWatch watch (rig.processor);
        EndsElsewhere elsewhere;
        for (auto* p : rig.processor.getParameters())
            p->addListener (&elsewhere);

        rig.engine->touching = true;
        rig.engine->beginTouch();
        rig.moveAxis (padX, 0.9f);
        rig.tick();
        ASSERT_EQ (watch.openGestures(), 4);

        std::thread host ([&] { rig.engine->endTouch(); });
        host.join();
        // The request by itself ends nothing: after the host thread has finished, all four
        // gestures are still open.
        EXPECT_TRUE (PadEngineProbe::gestureOpen (*rig.engine));
        EXPECT_EQ (watch.openGestures(), 4);

        if (releaseFirst)
        {
            rig.engine->touching = false;
            rig.engine->letGo();
        }
        else
        {
            // The hand is still down here, so a pending request ends the touch even while touching
            // is true.
            rig.tick();
        }
        EXPECT_FALSE (PadEngineProbe::gestureOpen (*rig.engine));
        EXPECT_TRUE (PadEngineProbe::touched (*rig.engine).empty());
        EXPECT_EQ (watch.openGestures(), 0);
        EXPECT_EQ (elsewhere.count.load(), 0);
        // Hold is off, so an ordinary release would bring back the old value. Here the request has
        // already settled the touch and 0.9 stays.
        EXPECT_FLOAT_EQ (rig.value (param::size), 0.9f);

        // The listener is destroyed before the rig, so it has to leave the parameters while both
        // exist.
        for (auto* p : rig.processor.getParameters())
            p->removeListener (&elsewhere);
    }
}
