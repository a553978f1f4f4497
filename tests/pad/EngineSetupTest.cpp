/*
 * Checks how the pad engine reads and fills the PAD tree inside the processor's state: what it
 * writes on a fresh pad, what its getters answer when a property is absent, textual or out of
 * range, and how identifiers become positions in the target list. The later tests follow the
 * signals that changes leave behind: the revision counter that pad changes raise, the per-axis
 * flags set by the parameter listener, and the rehome flag that a state restore leaves for the
 * next tick. The rig stops the engine's timer, so deferred work happens only when a test ticks.
 */
#include "tests/pad/PadRig.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/PadEngineProbe.h"

using tavo::test::PadEngineProbe;

using namespace tavo;
using tavo::test::PadRig;
namespace param = tavo::brum::param;

TEST (PadSetup, FreshPadTakesTheFirstTemplateWithoutAnUndoStep)
{
    PadRig rig;
    const auto pad = rig.engine->padTree();

    // The template goes in as corners first, then t, c and d slot by slot, then its name: 1 + 4 x
    // 3 + 1 = 14 properties. The check is by index, so a reordered write fails even when the
    // values are right.
    const char* expectedOrder[] = { "corners", "t0", "c0", "d0", "t1", "c1", "d1",
                                    "t2", "c2", "d2", "t3", "c3", "d3", "template" };
    ASSERT_EQ (pad.getNumProperties(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (pad.getPropertyName (i).toString(), expectedOrder[i]);

    EXPECT_FALSE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->templateName(), "FIRST");
    const int expectedTargets[] = { 1, 2, 4, 18 };   // size, decay, cold, mix in the target list
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ (rig.engine->axisTarget (slot), expectedTargets[slot]);
        // The template names axis targets only, so the corner slots are written empty and resolve
        // to -1.
        EXPECT_EQ (rig.engine->cornerTarget (slot), -1);
        EXPECT_FALSE (rig.engine->cornerDown (slot));
    }
    // Were the set-up recorded, the first undo in a new session would empty the pad.
    EXPECT_FALSE (rig.processor.undoManager.canUndo());
    EXPECT_EQ (rig.processor.numTransactions(), 0);
}

TEST (PadSetup, GettersGiveDefaultsWithoutWritingThem)
{
    PadRig rig;
    // A getter that stored its default would add a property and raise this count.
    const auto before = rig.engine->padTree().getNumProperties();

    EXPECT_TRUE (rig.engine->isOn());
    EXPECT_FALSE (rig.engine->isHold());
    EXPECT_FALSE (rig.engine->isDriveOn());
    EXPECT_EQ (rig.engine->driveShape(), 0);
    EXPECT_EQ (rig.engine->driveRate(), 2);
    EXPECT_FLOAT_EQ (rig.engine->driveSize(), 0.7f);

    EXPECT_EQ (rig.engine->padTree().getNumProperties(), before);
}

TEST (PadSetup, RestoredTextPropertiesReadWithTheTreesConversions)
{
    PadRig rig;
    // State restored from XML holds its properties as text, so "0" has to read as false and "4" as
    // the number 4.
    rig.setPad ("on", "0");
    rig.setPad ("corners", "1");
    rig.setPad ("rate", "4");
    rig.setPad ("size", "0.25");
    EXPECT_FALSE (rig.engine->isOn());
    EXPECT_TRUE (rig.engine->isCorners());
    EXPECT_EQ (rig.engine->driveRate(), 4);
    EXPECT_FLOAT_EQ (rig.engine->driveSize(), 0.25f);

    // A size that is no number falls back to the default, so it can never carry
    // a NaN into the axes.
    for (const char* bad : { "nan", "inf", "-inf" })
    {
        rig.setPad ("size", bad);
        EXPECT_FLOAT_EQ (rig.engine->driveSize(), 0.7f) << bad;
    }
}

TEST (PadSetup, AnEmptiedFirstSlotIsLeftAloneButAMissingOneIsSetUp)
{
    // The two cases differ only in whether c0 exists. Its presence, not its content, marks the pad
    // as set up: an emptied pad keeps its blank template name and target -1, while a bare PAD gets
    // FIRST.
    for (const bool emptySlotPresent : { true, false })
    {
        tavo::test::ParamTreeProcessor processor;
        juce::ValueTree pad ("PAD");
        if (emptySlotPresent)
            pad.setProperty ("c0", "", nullptr);
        // PAD has to be in the state before the engine is built, since the constructor decides
        // about the template. A PadRig builds its engine too early for that.
        processor.apvts.state.appendChild (pad, nullptr);

        pad::Engine::Setup setup;
        setup.targets = processor.padTargets();
        setup.templates = { tavo::test::firstTemplate() };
        pad::Engine engine (processor.apvts, std::move (setup));

        EXPECT_EQ (engine.templateName(), emptySlotPresent ? "" : "FIRST");
        EXPECT_EQ (engine.axisTarget (0), emptySlotPresent ? -1 : 1);
        EXPECT_EQ (processor.numTransactions(), 0);
    }
}

TEST (PadSetup, SlotIdentifiersResolveToTargetPositionsOnly)
{
    PadRig rig;
    struct Case { const char* id; int slot; int expected; };
    const Case cases[] = {
        { "size", 0, 1 },
        { "output", 0, 26 },            // the last target
        { "preDelay", 3, 0 },           // the first target
        { "Size", 0, -1 },              // case matters
        { "spaceType", 0, -1 },         // a choice, not a target
        { "vaivenPos", 0, -1 },         // a real row inside 40..50
        { "", 0, -1 },
    };
    for (const auto& c : cases)
    {
        rig.setPad ("t" + juce::String (c.slot), c.id);
        EXPECT_EQ (rig.engine->axisTarget (c.slot), c.expected) << c.id;
    }
    // Slots outside 0..3 answer -1, or false for the corner direction, instead of indexing past
    // the four slots.
    EXPECT_EQ (rig.engine->axisTarget (4), -1);
    EXPECT_EQ (rig.engine->axisTarget (-1), -1);
    EXPECT_FALSE (rig.engine->cornerDown (7));

    rig.setPad ("c2", "decay");
    rig.setPad ("corners", true);
    // target() follows the mode. With corners on, slot 2 reads c2, which is decay at 2; with
    // corners off it reads t2, still cold at 4 from the template. The two differ, so mixing up the
    // modes shows.
    EXPECT_EQ (rig.engine->target (2), 2);
    rig.setPad ("corners", false);
    EXPECT_EQ (rig.engine->target (2), rig.engine->axisTarget (2));
}

TEST (PadSetup, SetIsUndoableAndAnEqualValueRecordsNothing)
{
    PadRig rig;
    auto& undo = rig.processor.undoManager;

    undo.beginNewTransaction ("hold");
    auto revision = rig.engine->revision.load();
    rig.engine->set ("hold", true);
    EXPECT_TRUE (rig.engine->isHold());
    EXPECT_GT (rig.engine->revision.load(), revision);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    revision = rig.engine->revision.load();
    rig.engine->set ("hold", true);
    // Setting an equal value leaves the tree as it is, so this single step comes from set() itself
    // and not from the tree's listener.
    EXPECT_EQ (rig.engine->revision.load(), revision + 1);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    undo.undo();
    EXPECT_FALSE (rig.engine->isHold());
}

TEST (PadSetup, ValueTextAddsTheUnitOnlyWhenTheTextLacksIt)
{
    PadRig rig;
    struct Case { int target; float normalised; const char* expected; };
    const Case cases[] = {
        { 2, 0.5f, "4.00 s" },      // decay: skew centre 4 s at the middle
        { 4, 1.0f, "20.00 kHz" },   // cold: the text already ends in "Hz"
        { 5, 1.0f, "x 2.00" },      // ground: the text starts with its unit "x"
        { 1, 0.25f, "0.25" },       // size: no unit
        { -1, 0.5f, "" },
        { 27, 0.5f, "" },
    };
    // Target positions run from 0 to 26, so -1 and 27 lie just outside the list and must give
    // empty text.
    for (const auto& c : cases)
        EXPECT_EQ (rig.engine->valueText (c.target, c.normalised), c.expected) << c.target;
}

TEST (PadSetup, AxisListenerOnlyRaisesFlagsAndNeverAllocates)
{
    PadRig rig;
    // These strings are made before the counting scope opens, because building a juce::String from
    // text allocates by itself.
    const juce::String padX ("padX"), padW ("padW"), other ("decay");
    {
        tavo::test::AllocationScope allocations;
        rig.engine->parameterChanged (padX, 0.3f);
        rig.engine->parameterChanged (padW, 0.3f);
        rig.engine->parameterChanged (other, 0.3f);
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_TRUE (PadEngineProbe::axisMoved (*rig.engine)[0].load());
    EXPECT_FALSE (PadEngineProbe::axisMoved (*rig.engine)[1].load());
    EXPECT_FALSE (PadEngineProbe::axisMoved (*rig.engine)[2].load());
    EXPECT_TRUE (PadEngineProbe::axisMoved (*rig.engine)[3].load());

    PadEngineProbe::axisMoved (*rig.engine)[0] = false;
    // This flag is up while the engine moves the axes itself. The listener must then ignore the
    // calls, or the engine's own writes would come back as a user's move.
    PadEngineProbe::writingAxes (*rig.engine) = true;
    rig.engine->parameterChanged (padX, 0.3f);
    EXPECT_FALSE (PadEngineProbe::axisMoved (*rig.engine)[0].load());
}

TEST (PadSetup, TreeChangesToPadBumpTheRevision)
{
    PadRig rig;
    auto revision = rig.engine->revision.load();
    rig.setPad ("hold", true);
    EXPECT_GT (rig.engine->revision.load(), revision);

    // Parameter values flowing into the state are not pad changes.
    revision = rig.engine->revision.load();
    // The flush copies the new decay value into another child of the same state tree. The engine
    // has to tell that from a change to PAD, so the revision must stay exactly equal.
    rig.param (param::decay).setValueNotifyingHost (0.9f);
    rig.processor.flushParametersToTree();
    EXPECT_EQ (rig.engine->revision.load(), revision);

    rig.processor.apvts.state.removeChild (rig.engine->padTree(), nullptr);
    EXPECT_GT (rig.engine->revision.load(), revision);
}

TEST (PadSetup, RestoringAStateRehomesWithoutMovingTargets)
{
    PadRig rig;
    rig.tick();

    // A saved state whose dot sits far from where BODY stands, with a PAD
    // that names no targets and a size that is no number.
    auto saved = rig.processor.apvts.copyState();
    // The state keeps a parameter as a child with an id and a value, so the saved dot is edited
    // there and the live axis stays untouched until the restore.
    for (auto child : saved)
        if (child.getProperty ("id") == "padX")
            child.setProperty ("value", 0.9f, nullptr);
    auto restoredPad = saved.getChildWithName ("PAD");
    restoredPad.removeAllProperties (nullptr);
    restoredPad.setProperty ("size", "nan", nullptr);
    restoredPad.setProperty ("drive", "1", nullptr);

    const auto bodyBefore = rig.value (param::size);
    const auto revision = rig.engine->revision.load();
    rig.processor.apvts.replaceState (saved);
    // The restore itself leaves a flag; the dot's new position is taken over by the tick below.
    EXPECT_TRUE (PadEngineProbe::rehome (*rig.engine).load());
    EXPECT_GT (rig.engine->revision.load(), revision);

    rig.engine->touching = true;   // keep the drive still for this tick
    rig.tick();
    // X drives BODY, so taking the jump to 0.9 for a move would write 0.9 here. Rehoming makes the
    // restored position the new starting point instead.
    EXPECT_FLOAT_EQ (rig.value (param::size), bodyBefore);
    EXPECT_FLOAT_EQ (PadEngineProbe::axisValue (*rig.engine)[0], 0.9f);
    EXPECT_FLOAT_EQ (rig.engine->anchor[0], 0.9f);
    // Clearing PAD's properties removed its slots as well, so the restored pad counts as fresh and
    // gets the first template.
    EXPECT_EQ (rig.engine->templateName(), "FIRST");

    // The drive runs on the restored pad with finite values only.
    rig.engine->touching = false;
    // 40 ticks of 16 ms make 640 ms of drive. Checking inside the loop stops at the first tick
    // that lets the "nan" size through.
    for (int i = 0; i < 40; ++i)
    {
        rig.tick();
        ASSERT_TRUE (std::isfinite (rig.axis (0).getValue()));
        ASSERT_TRUE (std::isfinite (rig.value (param::size)));
    }
}
