/*
 * Checks that the processor's actions land in the undo history as named steps, and that undo and
 * redo restore parameter values, preset identity and shores. A test builds a Rig, brings it to a
 * starting state, calls the processor and compares live values or Snapshots with what it expects.
 * Parameter changes reach the history only when the value tree is flushed, so copyState() calls
 * stand wherever a late flush could add a step or drop the redo. The later tests cover the random
 * blend, values that are tiny or not finite, and how many steps the history keeps.
 */
#include "processor/TavoBrumProcessor.h"

#include "engine/FactoryPresets.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/stepnames/HistoryPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

namespace
{
using tavo::brum::ParamValues;
using tavo::brum::ui::HistoryPanel;
namespace param = tavo::brum::param;
constexpr int numParams = tavo::brum::numParams;

// A plain value after its trip through the parameter's normalised form.
float roundTrip (int index)
{
    const auto& spec = tavo::brum::getParamSpec (index);
    // What comes back is a tolerance, not a converted value: two millionths of the row's range. A
    // row running from 0 to 100 may thus be off by 0.0002.
    return 2.0e-6f * (spec.max - spec.min);
}

// A processor as the standalone builds it, with HOME in a private folder.
struct Rig
{
    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the processor is made and outlives it. The reference below needs owner to be set
    // first.
    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> owner = tavo::test::makeStandaloneProcessor();
    TavoBrumProcessor& processor = *owner;

    // Takes a plain value and moves the parameter by its 0 to 1 form, so the value read back may
    // differ slightly from the one passed in. Tests that need exact equality read it back with
    // live().
    void set (int index, float plain)
    {
        auto& p = *processor.params[(size_t) index];
        tavo::test::setByHand (p, p.convertTo0to1 (plain));
    }

    // Lets the tree take every pending value and starts from an empty history.
    void settle()
    {
        // The flush has to come first: it may itself record changes, and clearing afterwards
        // removes them. In the other order the history would start with a leftover step.
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
    }

    ParamValues live() const
    {
        // Reads the raw plain values, not the tree, so a change shows here even before it has been
        // flushed.
        ParamValues v {};
        for (size_t i = 0; i < (size_t) numParams; ++i)
            v[i] = processor.rawValues[i]->load();
        return v;
    }

    juce::StringArray labels() const
    {
        // The undo manager lists the newest step first, and the expected arrays follow that order.
        // Redoable steps are not in the list.
        juce::StringArray result;
        for (const auto& stepName : processor.undoManager.getUndoDescriptions())
            result.add (HistoryPanel::labelOf (stepName));
        return result;
    }
};

TavoBrumProcessor::Shores shoresWith (int slot, const juce::String& name, float decay)
{
    // Fills one slot and leaves the others empty. The shore holds the default values except for
    // DECAY, so two calls with the same arguments compare equal.
    TavoBrumProcessor::Shores shores;
    auto values = tavo::brum::getDefaultValues();
    values[param::decay] = decay;
    shores[(size_t) slot] = TavoBrumProcessor::Shore { name, values };
    return shores;
}

bool sameShores (const TavoBrumProcessor::Shores& a, const TavoBrumProcessor::Shores& b)
{
    // Slots must agree on being filled before their contents are read; two empty slots count as
    // equal. Values are compared exactly, without a tolerance.
    for (size_t k = 0; k < a.size(); ++k)
    {
        if (a[k].has_value() != b[k].has_value())
            return false;
        if (a[k].has_value() && (a[k]->name != b[k]->name || a[k]->values != b[k]->values))
            return false;
    }
    return true;
}

// Everything a program step may change.
struct Snapshot
{
    ParamValues values {};
    juce::String presetName;
    int factoryIndex = 0;
    TavoBrumProcessor::Shores shores;

    // Copies everything, so a snapshot stays as it was while the rig moves on.
    static Snapshot of (const Rig& rig)
    {
        return { rig.live(), rig.processor.presetName, rig.processor.factoryIndex, rig.processor.shores };
    }

    bool operator== (const Snapshot& other) const
    {
        return values == other.values && presetName == other.presetName
            && factoryIndex == other.factoryIndex && sameShores (shores, other.shores);
    }
};

void expectSame (const Snapshot& actual, const Snapshot& expected)
{
    // Compares row by row so that a failure names the parameter, which a single comparison of
    // whole snapshots could not do. Equality is exact: undo must not leave even a rounding error.
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (actual.values[(size_t) i], expected.values[(size_t) i]) << tavo::brum::getParamSpec (i).id;
    EXPECT_EQ (actual.presetName, expected.presetName);
    EXPECT_EQ (actual.factoryIndex, expected.factoryIndex);
    EXPECT_TRUE (sameShores (actual.shores, expected.shores));
}

// One row of the table below: arrange runs before the history is cleared, act is the step under
// test, and label is the only entry the history may then show.
struct ActionCase
{
    juce::String label;
    std::function<void (Rig&)> arrange;
    std::function<void (Rig&)> act;
};

TEST (ProcessorUndo, EachProgramActionIsOneNamedStepThatUndoesAndRedoesWhole)
{
    const auto nothing = [] (Rig&) {};
    const ActionCase cases[] = {
        { "MY STEP", nothing,
          [] (Rig& r)
          {
              // Starts from the live values so that just the four rows set here differ, among them
              // a switch and a choice next to continuous ones.
              auto v = r.live();
              v[param::decay] = 9.0f;
              v[param::freeze] = 1.0f;
              v[param::spaceType] = 4.0f;
              v[param::mix] = 0.6f;
              r.processor.setValues (v, HistoryPanel::name ("MY STEP"));
          } },
        { "PRESET  Cathedral Stone", nothing, [] (Rig& r) { r.processor.loadFactoryPreset (12); } },
        // Values already live: the step holds the preset identity alone.
        { "PRESET  INIT",
          [] (Rig& r)
          {
              // The name must differ from INIT here, or the load would change nothing and the
              // check that before and after differ would fail.
              r.processor.presetName = "Mine";
              r.processor.factoryIndex = 0;
          },
          [] (Rig& r) { r.processor.loadFactoryPreset (0); } },
        { "HIELO  ON", nothing, [] (Rig& r) { r.processor.toggleFreeze(); } },
        { "HIELO  OFF", [] (Rig& r) { r.set (param::freeze, 1.0f); }, [] (Rig& r) { r.processor.toggleFreeze(); } },
        { "RESET  CLOUD MIXER",
          [] (Rig& r)
          {
              r.set (param::decay, 9.0f);
              r.set (param::freeze, 1.0f);
              r.set (param::output, -6.0f);
              r.set (param::windRate, 2.0f);
          },
          [] (Rig& r) { r.processor.applyReset ({ "CLOUD", "MIXER" }); } },
        { "RESET  SHORES",
          [] (Rig& r) { r.processor.putShores (shoresWith (2, "C", 12.0f)); },
          [] (Rig& r) { r.processor.applyReset ({ "SHORES" }); } },
        { "RESET  WIND SHORES",
          [] (Rig& r)
          {
              r.set (param::windDepth, 0.9f);
              r.processor.putShores (shoresWith (5, "F", 7.0f));
          },
          [] (Rig& r) { r.processor.applyReset ({ "WIND", "SHORES" }); } },
        { "SHORE B  KNOBS", nothing,
          [] (Rig& r)
          {
              // swapShoresInStep() records into the transaction that is open and does not name
              // one, so the case opens it first. The blendLive() case below does the same.
              r.processor.undoManager.beginNewTransaction (HistoryPanel::name ("SHORE B  KNOBS"));
              r.processor.swapShoresInStep (shoresWith (1, "KNOBS", 3.0f));
          } },
        { "RANDOM  CLOUD  (BOLD)",
          [] (Rig& r)
          {
              TavoBrumProcessor::RollBlend blend;
              // All three sets start equal, so only the rows changed in "to" can move. With
              // thresholds at 0.5 and an amount of 0.7, the space type has passed its switching
              // point and becomes 3, while DECAY is still on its way to 30.
              blend.from = blend.written = blend.to = r.live();
              blend.to[param::decay] = 30.0f;
              blend.to[param::spaceType] = 3.0f;
              blend.thresholds.fill (0.5f);
              r.processor.rollBlend = blend;
          },
          [] (Rig& r)
          {
              r.processor.undoManager.beginNewTransaction (HistoryPanel::name ("RANDOM  CLOUD  (BOLD)"));
              r.processor.blendLive (0.7f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        c.arrange (rig);
        // Takes the arranging out of the history, so the label check sees the action alone.
        rig.settle();
        const auto before = Snapshot::of (rig);

        c.act (rig);
        const auto after = Snapshot::of (rig);
        // Guards against a case that does nothing, for which the undo and redo checks would prove
        // nothing.
        EXPECT_FALSE (after == before);
        EXPECT_EQ (rig.labels(), juce::StringArray (c.label));

        ASSERT_TRUE (rig.processor.undoManager.undo());
        expectSame (Snapshot::of (rig), before);

        // The tree's next flush must not turn the undone values into a new step.
        rig.processor.apvts.copyState();
        // An entry here would mean that the flush recorded the undone values as a new action. That
        // would also discard the redo needed on the next line.
        EXPECT_TRUE (rig.processor.undoManager.getUndoDescriptions().isEmpty());
        ASSERT_TRUE (rig.processor.undoManager.redo());
        expectSame (Snapshot::of (rig), after);
    }
}

TEST (ProcessorUndo, PresetKeepsPerformanceSettingsInitKeepsLessMixLockKeepsTheMixer)
{
    // Three sets of rows that a load may leave alone: these under every tested preset, the
    // performance rows under presets other than 0, and the mixer rows only while the lock is on.
    const std::set<int> always { param::tempo, param::mixLock };
    std::set<int> performance { param::freeze };
    // Relies on the order of the parameter indices, both ends included. A parameter added between
    // these two joins the set by itself, and the same goes for the mixer range below.
    for (int i = param::vaivenOn; i <= param::mixLock; ++i)
        performance.insert (i);
    std::set<int> mixer;
    for (int i = param::mix; i <= param::output; ++i)
        mixer.insert (i);

    struct Case
    {
        int preset;
        bool mixLock;
    };
    // Preset 0 and preset 12 each run with and without the lock, so both conditions are seen on
    // their own and together.
    for (const auto c : { Case { 0, false }, Case { 0, true }, Case { 12, false }, Case { 12, true }, Case { 105, true } })
    {
        SCOPED_TRACE ("preset " + juce::String (c.preset) + (c.mixLock ? " under MIX LOCK" : ""));
        Rig rig;
        // A live sound that differs from every preset in every kept setting.
        const float liveSettings[][2] = {
            { param::decay, 50.0f }, { param::freeze, 1.0f }, { param::vaivenOn, 1.0f }, { param::vaivenPos, 0.7f },
            { param::vaivenRoute, 3.0f }, { param::vaivenTide, 1.0f }, { param::vaivenTideRate, 1.0f },
            { param::vaivenTideShape, 2.0f }, { param::vaivenCrossing, 6.0f }, { param::tempo, 133.0f },
            { param::vaivenPad, 1.0f }, { param::vaivenPadX, 0.3f }, { param::vaivenPadY, 0.8f },
            { param::mix, 0.93f }, { param::dryOn, 0.0f }, { param::early, 0.05f }, { param::cloudLevel, 0.1f },
            { param::rainLevel, 0.2f }, { param::thunderLevel, 0.9f }, { param::lowCut, 500.0f },
            { param::highCut, 2000.0f }, { param::width, 1.9f }, { param::output, -9.0f },
            { param::mixLock, c.mixLock ? 1.0f : 0.0f },
        };
        // The index travels as a float to share an array with its value; whole numbers this small
        // are exact in a float, so the cast back is too.
        for (const auto& s : liveSettings)
            rig.set ((int) s[0], s[1]);
        auto& padZ = *rig.processor.apvts.getParameter ("padZ");
        padZ.setValueNotifyingHost (0.6f);
        rig.settle();
        // Read after the moves, so kept rows are compared with what the parameter really holds and
        // not with the table's figures.
        const auto live = rig.live();

        rig.processor.loadFactoryPreset (c.preset);

        const auto& presetValues = tavo::brum::getFactoryPresets()[(size_t) c.preset].values;
        const auto now = rig.live();
        for (int i = 0; i < numParams; ++i)
        {
            // With preset 12 the freeze row is kept at 1; with preset 0 it takes the preset's
            // value. The mix row stays at 0.93 in either case under the lock and follows the
            // preset without it.
            const bool kept = always.count (i) > 0 || (c.preset != 0 && performance.count (i) > 0)
                           || (c.mixLock && mixer.count (i) > 0);
            EXPECT_NEAR (now[(size_t) i], kept ? live[(size_t) i] : presetValues[(size_t) i], roundTrip (i))
                << tavo::brum::getParamSpec (i).id << (kept ? " kept" : " from the preset");
        }
        // The pad's Z value is reached by its id and checked in normalised form; no load in the
        // table may move it.
        EXPECT_FLOAT_EQ (padZ.getValue(), 0.6f);
    }
}

TEST (ProcessorUndo, PresetIdentityFollowsUndoAndRedo)
{
    Rig rig;
    // Two loads give three identities to walk through: INIT at the start, then 12, then 22.
    rig.processor.loadFactoryPreset (12);
    rig.processor.loadFactoryPreset (22);
    EXPECT_EQ (rig.labels(), juce::StringArray ("PRESET  Vocal Plate", "PRESET  Cathedral Stone"));

    rig.processor.undoManager.undo();
    EXPECT_EQ (rig.processor.presetName, "Cathedral Stone");
    EXPECT_EQ (rig.processor.factoryIndex, 12);
    EXPECT_EQ (rig.processor.getCurrentProgram(), 12);
    rig.processor.undoManager.undo();
    EXPECT_EQ (rig.processor.presetName, "INIT");
    EXPECT_EQ (rig.processor.factoryIndex, 0);
    rig.processor.undoManager.redo();
    rig.processor.undoManager.redo();
    EXPECT_EQ (rig.processor.presetName, "Vocal Plate");
    EXPECT_EQ (rig.processor.factoryIndex, 22);

    // Outside the list, or the program already current: nothing at all.
    const auto before = Snapshot::of (rig);
    for (const int index : { -1, 115, 22 })
    {
        // Asking for the current program again is tested through setCurrentProgram(), the call a
        // host uses; the two indices outside the list go straight to the loader.
        if (index == 22)
            rig.processor.setCurrentProgram (index);
        else
            rig.processor.loadFactoryPreset (index);
        // Still the two loads from above. A refused index must not leave an empty or repeated
        // step.
        EXPECT_EQ (rig.processor.undoManager.getUndoDescriptions().size(), 2) << index;
        expectSame (Snapshot::of (rig), before);
    }

    // Unlike 22 this is not the current program, so it does load, and its step comes first in the
    // list.
    rig.processor.setCurrentProgram (30);
    EXPECT_EQ (rig.labels()[0], "PRESET  Mailbox");
}

TEST (ProcessorUndo, LoadingAPresetEndsTheRandomSession)
{
    Rig rig;
    // The session is set up by hand, without a roll. A default blend is enough because only its
    // presence is checked.
    rig.processor.randomSession.original = rig.live();
    rig.processor.randomSession.showingOriginal = true;
    rig.processor.rollBlend = TavoBrumProcessor::RollBlend {};
    rig.processor.loadFactoryPreset (3);
    EXPECT_FALSE (rig.processor.randomSession.original.has_value());
    EXPECT_FALSE (rig.processor.randomSession.showingOriginal);
    EXPECT_FALSE (rig.processor.rollBlend.has_value());
}

// The tree takes a parameter value over only when it is flushed; HIELO's
// change must be in its own step, not in whichever step opens next.
TEST (ProcessorUndo, HieloStepHoldsHieloAndNothingElse)
{
    Rig rig;
    // DECAY gets its own flushed step, so a freeze change that leaked into a neighbour would show
    // up in the undos below.
    rig.processor.undoManager.beginNewTransaction (HistoryPanel::name ("DECAY"));
    rig.set (param::decay, 9.0f);
    rig.processor.apvts.copyState();
    const auto beforeHielo = rig.live();

    rig.processor.toggleFreeze();
    rig.processor.loadFactoryPreset (12); // keeps HIELO
    EXPECT_EQ (rig.labels(), juce::StringArray ("PRESET  Cathedral Stone", "HIELO  ON", "DECAY"));

    rig.processor.undoManager.undo();
    // The first undo takes back only the preset. Freeze must still be on; had its change been
    // recorded late, inside the preset's step, it would have gone off here.
    EXPECT_EQ (rig.live()[param::freeze], 1.0f);
    rig.processor.undoManager.undo();
    // The second undo removes the freeze alone, so DECAY keeps the value set by hand.
    EXPECT_EQ (rig.live(), beforeHielo);
}

TEST (ProcessorUndo, ResetPutsItsGroupsBackAndNothingElse)
{
    struct Case
    {
        juce::StringArray keys;
        std::set<int> reset;
        juce::String label; // empty: nothing done
    };
    // Both ends are included: run (9, 12) gives 9, 10, 11 and 12.
    const auto run = [] (int first, int last)
    {
        std::set<int> s;
        for (int i = first; i <= last; ++i)
            s.insert (i);
        return s;
    };
    // The groups are written as plain index ranges that join up without gaps from 0 to 39, so
    // inserting or moving a parameter means changing these rows. In the row with three keys only
    // MIXER resets anything: the lower-case and the unknown key match no group, yet they stay in
    // the label and in the returned list.
    const Case cases[] = {
        { { "CLOUD" }, run (0, 8), "RESET  CLOUD" },
        { { "WIND" }, run (9, 12), "RESET  WIND" },
        { { "LIGHT" }, run (13, 16), "RESET  LIGHT" },
        { { "RAIN" }, run (17, 21), "RESET  RAIN" },
        { { "STORM" }, run (22, 24), "RESET  STORM" },
        { { "SHAPE" }, run (25, 29), "RESET  SHAPE" },
        { { "MIXER" }, run (30, 39), "RESET  MIXER" },
        { { "MIXER", "cloud", "FOO" }, run (30, 39), "RESET  MIXER cloud FOO" },
        { { "SHORES" }, {}, "" }, // no shore is filled
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys.joinIntoString (","));
        Rig rig;
        // Every parameter away from its default.
        ParamValues moved {};
        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = tavo::brum::getParamSpec (i);
            // A row whose default is its maximum goes to its minimum, any other to its maximum.
            // Each row thus leaves its default, and a reset that misses one is noticed.
            moved[(size_t) i] = spec.def == spec.max ? spec.min : spec.max;
        }
        rig.processor.setValues (moved, "SETUP");
        rig.processor.rollBlend = TavoBrumProcessor::RollBlend {};
        rig.settle();
        const auto before = rig.live();

        const auto applied = rig.processor.applyReset (c.keys);

        // Holds for the SHORES case too: the roll is dropped even when the reset finds nothing to
        // do and records no step.
        EXPECT_FALSE (rig.processor.rollBlend.has_value());
        const auto now = rig.live();
        for (int i = 0; i < numParams; ++i)
        {
            // Reset rows may be off by the conversion; rows outside the group must not have been
            // written at all, hence the exact comparison.
            if (c.reset.count (i) > 0)
                EXPECT_NEAR (now[(size_t) i], tavo::brum::getParamSpec (i).def, roundTrip (i)) << tavo::brum::getParamSpec (i).id;
            else
                EXPECT_EQ (now[(size_t) i], before[(size_t) i]) << tavo::brum::getParamSpec (i).id;
        }
        if (c.label.isEmpty())
        {
            EXPECT_TRUE (applied.isEmpty());
            EXPECT_TRUE (rig.labels().isEmpty());
        }
        else
        {
            EXPECT_EQ (applied, c.keys);
            EXPECT_EQ (rig.labels(), juce::StringArray (c.label));
        }
    }
}

struct BlendRig : Rig
{
    BlendRig()
    {
        // DECAY 0.2 s to 60 s (skewed, centre 4 s); TYPE HALL to SPRING with the
        // switching point at 0.4; BODY stays.
        set (param::decay, 0.2f);
        settle();
        TavoBrumProcessor::RollBlend blend;
        // "written" starts equal to the live values, so no row looks moved by hand when the first
        // blend comes.
        blend.from = blend.written = blend.to = live();
        blend.to[param::decay] = 60.0f;
        blend.to[param::spaceType] = 3.0f;
        blend.to[param::mix] = 0.9f;
        blend.thresholds.fill (0.9f);
        blend.thresholds[param::spaceType] = 0.4f;
        processor.rollBlend = blend;
    }

    // Returns a copy, which stays valid after the roll is gone. A roll must be present when this
    // is called.
    ParamValues from() const { return processor.rollBlend->from; }
    ParamValues to() const { return processor.rollBlend->to; }
};

TEST (ProcessorUndo, RandomBlendRunsFromTheRollsStartToItsEnd)
{
    BlendRig rig;
    const auto from = rig.from();
    const auto to = rig.to();

    // Amounts beyond either end act like the end itself: 1.7 gives the same as 1, and -0.3 the
    // same as 0. Both ends must be hit exactly, without a conversion error.
    for (const float amount : { 1.0f, 1.7f })
    {
        rig.processor.blendLive (amount);
        EXPECT_EQ (rig.live(), to) << amount;
    }
    for (const float amount : { 0.0f, -0.3f })
    {
        rig.processor.blendLive (amount);
        EXPECT_EQ (rig.live(), from) << amount;
    }

    rig.processor.blendLive (0.4f);
    EXPECT_EQ (rig.live()[param::spaceType], 0.0f); // not above its switching point
    // 0.5 is above the switching point of 0.4, so the type jumps straight to 3 with no values in
    // between. DECAY blends in normalised form: halfway between 0.2 and 60 is the skew's centre of
    // 4, where averaging the plain values would give 30.1.
    rig.processor.blendLive (0.5f);
    const auto half = rig.live();
    EXPECT_EQ (half[param::spaceType], 3.0f);
    EXPECT_NEAR (half[param::decay], 4.0f, roundTrip (param::decay)); // the middle of the knob's travel
    EXPECT_NEAR (half[param::mix], 0.6f, 1.0e-6f);
    EXPECT_EQ (half[param::size], from[param::size]);
    // The roll has to remember what the blend last put live, the values a later blend can hold
    // against the knobs to see which were moved.
    EXPECT_EQ (rig.processor.rollBlend->written, half);
}

TEST (ProcessorUndo, RandomBlendKeepsAKnobMovedByHand)
{
    BlendRig rig;
    rig.processor.blendLive (1.0f);
    rig.set (param::decay, 7.5f);
    // Takes the value as the parameter holds it, since 7.5 may not survive the conversion exactly
    // and the checks below are exact.
    const auto hand = rig.live()[param::decay];

    // Runs over both ends and the middle: even a full return to the start or the end of the roll
    // must not take the knob back.
    for (const float amount : { 0.0f, 0.5f, 1.0f })
    {
        rig.processor.blendLive (amount);
        EXPECT_EQ (rig.live()[param::decay], hand) << amount;
    }
    EXPECT_EQ (rig.live()[param::spaceType], 3.0f); // the others still blend
}

TEST (ProcessorUndo, EndRandomSessionForgetsTheOriginalAndTheRoll)
{
    BlendRig rig;
    // A reference into the processor, so the checks after the call see the session as it was left.
    auto& session = rig.processor.randomSession;
    session.original = rig.live();
    session.originalHeld = TavoBrumProcessor::Held { "Dub Tank", 32 };
    session.rolled[param::decay] = 11.0f;
    session.rolledHeld = TavoBrumProcessor::Held { "Mine", 0 };
    session.showingOriginal = true;

    rig.processor.endRandomSession();

    EXPECT_FALSE (session.original.has_value());
    EXPECT_FALSE (session.showingOriginal);
    EXPECT_FALSE (rig.processor.rollBlend.has_value());
    EXPECT_EQ (session.rolled[param::decay], 11.0f); // read only while a session exists
    EXPECT_EQ (session.rolledHeld.name, "Mine");

    const auto before = rig.live();
    // With the roll gone this must do nothing. The live values still stand at the roll's start, so
    // a blend that did run would move DECAY to 60.
    rig.processor.blendLive (1.0f);
    EXPECT_EQ (rig.live(), before);
}

TEST (ProcessorUndo, ChangesOfAtMostOneMillionthTouchNoParameter)
{
    Rig rig;
    // Counts value notifications, which also catches a parameter written with the value it already
    // had; comparing values would miss that.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;
    for (auto* p : rig.processor.params)
        p->addListener (&counter);

    auto v = rig.live();
    // Both shifts lie under one millionth, one upwards and one downwards. The NaN stands for a
    // value that must be skipped instead of written.
    v[param::size] += 5.0e-7f;
    v[param::mix] -= 9.0e-7f;
    v[param::drift] = std::numeric_limits<float>::quiet_NaN();
    rig.processor.setValues (v, HistoryPanel::name ("NOTHING"));
    EXPECT_EQ (counter.changes, 0);
    // A transaction that was opened but holds no action does not appear in the history.
    EXPECT_TRUE (rig.labels().isEmpty());

    // The opened name waits for the next action.
    rig.processor.addHeldStep ({ "INIT", 0 });
    EXPECT_EQ (rig.labels(), juce::StringArray ("NOTHING"));

    // The counter is declared after the rig and so is destroyed before it. Left registered, it
    // would leave the parameters with dangling pointers.
    for (auto* p : rig.processor.params)
        p->removeListener (&counter);
}

TEST (ProcessorUndo, UnchangedShoresRecordNothingAnyChangedValueRecordsASwap)
{
    Rig rig;
    rig.processor.putShores (shoresWith (1, "B", 5.0f));
    rig.settle();

    // A separate object with equal contents: what counts is the values, not which object holds
    // them.
    rig.processor.swapShoresInStep (shoresWith (1, "B", 5.0f));
    EXPECT_TRUE (rig.labels().isEmpty());

    auto changed = shoresWith (1, "B", 5.0f);
    // Moves the width by the smallest step a float allows. Shores have no tolerance of one
    // millionth as parameters do, so even this must be recorded.
    changed[1]->values[param::width] = std::nextafter (changed[1]->values[param::width], 2.0f);
    rig.processor.undoManager.beginNewTransaction ("SHORE");
    rig.processor.swapShoresInStep (changed);
    EXPECT_EQ (rig.labels(), juce::StringArray ("SHORE"));
    EXPECT_TRUE (sameShores (rig.processor.shores, changed));
}

// On a skewed row the trip of a plain value through its normalised form can
// end one float step away; undo and redo must still put back the very value
// recorded, so that the tree's next flush finds nothing new to record (which
// would drop the redo).
TEST (ProcessorUndo, UndoAndRedoPutBackTheRecordedValueOnEveryRow)
{
    Rig rig;
    // A fixed seed gives the same sequence on each run, so the round number in a failure message
    // is enough to find the case again.
    juce::Random random (22);
    auto& undo = rig.processor.undoManager;
    for (int round = 0; round < 4000; ++round)
    {
        const int index = random.nextInt (numParams);
        auto& p = *rig.processor.params[(size_t) index];
        const auto before = rig.live();
        undo.beginNewTransaction (HistoryPanel::name ("STEP"));
        p.beginChangeGesture();
        p.setValueNotifyingHost (random.nextFloat());
        p.endChangeGesture();
        // The flush puts the change into the step opened above. Without it there might be nothing
        // to undo yet.
        rig.processor.apvts.copyState();
        const auto after = rig.live();
        // On a row with few positions the random value can land on the current one. Nothing is
        // recorded then, and an undo would take back an earlier round's step.
        if (after == before)
            continue;

        SCOPED_TRACE (tavo::brum::getParamSpec (index).id + " round " + juce::String (round));
        ASSERT_TRUE (undo.undo());
        rig.processor.apvts.copyState();
        // This fails if the flush after the undo recorded something, because a new action clears
        // the redo.
        ASSERT_TRUE (undo.canRedo());
        ASSERT_EQ (rig.live(), before);
        ASSERT_TRUE (undo.redo());
        rig.processor.apvts.copyState();
        ASSERT_EQ (rig.live(), after);
        // The second pass starts from values that undo and redo have already written, so a drift
        // that builds up would show. It ends on a redo, leaving the new value in place for the
        // next round.
        ASSERT_TRUE (undo.undo());
        rig.processor.apvts.copyState();
        ASSERT_TRUE (undo.canRedo());
        ASSERT_TRUE (undo.redo());
    }
}

// A host may write a value that is not a number into a parameter, with or
// without telling its listeners. A step on that parameter (a hand's move, a
// preset load) then starts from that value; undoing and redoing it must end,
// and leave every parameter and the tree finite and in range: NaN comes back
// as the row's default, an infinity as the end of the range it points to.
TEST (ProcessorUndo, AHostsNonFiniteValueUndoesAndRedoesToFiniteValues)
{
    const auto& decay = tavo::brum::getParamSpec (param::decay);
    // NaN compares unequal even to itself, so code that repeats until a value stops changing might
    // never finish. That is why ending at all is part of the check.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float written;
        bool notifying;
        float undoneTo;
    } writes[] = {
        { "NaN, notifying", nan, true, decay.def },
        { "NaN, unannounced", nan, false, decay.def },
        { "+inf, notifying", inf, true, decay.max },
        { "+inf, unannounced", inf, false, decay.max },
        { "-inf, notifying", -inf, true, decay.min },
        { "-inf, unannounced", -inf, false, decay.min },
    };
    const struct
    {
        const char* what;
        float decayAfter;
        std::function<void (Rig&)> make;
    } steps[] = {
        { "a hand's move", 9.0f, [] (Rig& r)
          {
              r.processor.undoManager.beginNewTransaction (HistoryPanel::name ("DECAY"));
              r.set (param::decay, 9.0f);
          } },
        { "a preset load", 6.5f, [] (Rig& r) { r.processor.loadFactoryPreset (12); } },
    };

    const auto expectFiniteAndInRange = [] (Rig& r)
    {
        // Covers all the processor's parameters in normalised form; the second loop looks at the
        // numbered rows in plain form, both live and in the tree.
        for (int i = 0; i < r.processor.getParameters().size(); ++i)
        {
            auto& p = *r.processor.getParameters()[i];
            // Written as a condition that must hold, because each comparison with NaN is false.
            // Asking whether the value is outside the range would let NaN through.
            EXPECT_TRUE (p.getValue() >= 0.0f && p.getValue() <= 1.0f) << p.getName (32) << " " << p.getValue();
        }
        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = tavo::brum::getParamSpec (i);
            const float raw = r.processor.rawValues[(size_t) i]->load();
            EXPECT_TRUE (raw >= spec.min && raw <= spec.max) << spec.id << " " << raw;
            const auto node = r.processor.apvts.state.getChildWithProperty ("id", spec.id);
            const double stored = node.getProperty ("value");
            EXPECT_TRUE (stored >= spec.min && stored <= spec.max) << spec.id << " in the tree " << stored;
        }
    };

    for (const auto& write : writes)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (write.what) + ", then " + step.what);
            Rig rig;
            rig.settle();
            auto& p = *rig.processor.params[param::decay];
            // setValueNotifyingHost() tells the listeners and setValue() does not, so in the
            // second case the bad value can sit in the parameter without the tree having heard of
            // it.
            if (write.notifying)
                p.setValueNotifyingHost (write.written);
            else
                p.setValue (write.written);
            rig.processor.apvts.copyState();

            step.make (rig);
            rig.processor.apvts.copyState();
            EXPECT_NEAR (rig.processor.rawValues[param::decay]->load(), step.decayAfter, 1.0e-3f);

            auto& undo = rig.processor.undoManager;
            // The first undo meets the bad value, the second starts from what the first round left
            // behind. Both must end on the same finite values.
            for (int round = 0; round < 2; ++round)
            {
                ASSERT_TRUE (undo.undo());
                rig.processor.apvts.copyState();
                expectFiniteAndInRange (rig);
                EXPECT_NEAR (rig.processor.rawValues[param::decay]->load(), write.undoneTo, 1.0e-3f);
                ASSERT_TRUE (undo.redo());
                rig.processor.apvts.copyState();
                expectFiniteAndInRange (rig);
                EXPECT_NEAR (rig.processor.rawValues[param::decay]->load(), step.decayAfter, 1.0e-3f);
            }
        }
    }
}

TEST (ProcessorUndo, HistoryKeepsAtLeastFiftyLargeSteps)
{
    // Steps far over the unit budget: only the minimum count keeps them.
    struct Large : juce::UndoableAction
    {
        // An action whose perform() returns false is not kept by the undo manager, so this must
        // report success although it does nothing.
        bool perform() override { return true; }
        bool undo() override { return true; }
        int getSizeInUnits() override { return 5000; }
    };
    Rig rig;
    for (int step = 0; step < 60; ++step)
    {
        rig.processor.undoManager.beginNewTransaction (HistoryPanel::name ("STEP " + juce::String (step)));
        // The undo manager takes ownership of the action. Each one has its own transaction, so the
        // count below is a count of steps.
        rig.processor.undoManager.perform (new Large());
    }
    EXPECT_GE (rig.processor.undoManager.getUndoDescriptions().size(), 50);
}
} // namespace
