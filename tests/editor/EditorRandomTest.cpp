#include "tests/support/EditorFixture.h"

#include "common/Utf8.h"
#include "engine/ParamTable.h"

namespace tavo::test
{
namespace
{
namespace param = brum::param;
using Probe = TavoBrumEditorProbe;

class RandomSession : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        processor->random.setSeed (20261216);
        editor->toggleRandomDock();
        dock = Probe::randomDock (*editor);
        ASSERT_NE (dock, nullptr);
        processor->undoManager.beginNewTransaction();
    }

    brum::ParamValues values()
    {
        brum::ParamValues v {};
        for (int i = 0; i < brum::numParams; ++i)
            v[(size_t) i] = plain (i);
        return v;
    }

    static int differing (const brum::ParamValues& a, const brum::ParamValues& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += std::abs (a[i] - b[i]) > 1e-4f ? 1 : 0;
        return n;
    }

    juce::StringArray steps()
    {
        juce::StringArray labels;
        for (const auto& name : processor->undoManager.getUndoDescriptions())
            labels.add (brum::ui::HistoryPanel::labelOf (name));
        return labels;
    }

    // The dock's three amount calls around one drag.
    void dragAmount (float amount)
    {
        dock->onAmountStart();
        dock->onAmountLive (amount * 0.5f);
        dock->onAmountLive (amount);
        dock->onAmountEnd (amount);
    }

    brum::ui::RandomDock* dock = nullptr;
};

// Roll, drag the amount, ORIGINAL and BACK TO RANDOM: each one named step
// that undo takes back, the amount blending between before and the roll.
TEST_F (RandomSession, RollAmountAndOriginalAreNamedSteps)
{
    const auto before = values();
    dock->pick ({ "CLOUD", "WIND" });
    dock->onRoll ({ "CLOUD", "WIND" }, 0.6f);
    const auto rolled = values();
    EXPECT_GT (differing (before, rolled), 0);
    for (int i = param::lightOn; i < brum::numParams; ++i)
        EXPECT_EQ (rolled[(size_t) i], before[(size_t) i]) << "outside CLOUD and WIND: " << i;
    EXPECT_EQ (steps()[0], "RANDOM  CLOUD WIND  (BOLD)");
    EXPECT_EQ (dock->label, "RANDOM  CLOUD WIND   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK");
    EXPECT_TRUE (processor->randomSession.original.has_value());

    dragAmount (0.3f);
    EXPECT_EQ (steps()[0], "RANDOM AMOUNT  30%");
    EXPECT_EQ (dock->label, "RANDOM  AMOUNT 30%  (ALL THE WAY LEFT: YOURS BACK)");

    dragAmount (0.0f);
    EXPECT_EQ (steps()[0], "RANDOM AMOUNT  0%  (YOURS BACK)");
    EXPECT_EQ (dock->label, "RANDOM  AMOUNT 0%  (YOURS BACK)");
    EXPECT_EQ (differing (before, values()), 0);

    dragAmount (0.6f); // the roll's own amount: the same draws, the same sound
    EXPECT_EQ (differing (rolled, values()), 0);

    dock->onOriginal();
    EXPECT_EQ (steps()[0], "ORIGINAL");
    EXPECT_EQ (differing (before, values()), 0);
    EXPECT_TRUE (processor->randomSession.showingOriginal);
    EXPECT_EQ (dock->label, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");

    // No live roll after ORIGINAL: the amount changes nothing.
    const auto stepCount = steps().size();
    dragAmount (0.5f);
    EXPECT_EQ (steps().size(), stepCount);
    EXPECT_EQ (differing (before, values()), 0);

    dock->onOriginal();
    EXPECT_EQ (steps()[0], "BACK TO RANDOM");
    EXPECT_EQ (differing (rolled, values()), 0);
    EXPECT_EQ (dock->label, "BACK TO THE ROLL");

    auto& um = processor->undoManager;
    for (const auto* expected : { "ORIGINAL", "RANDOM AMOUNT  60%" })
    {
        ASSERT_TRUE (um.undo());
        EXPECT_EQ (steps()[0], expected);
    }
}

TEST_F (RandomSession, TwoRollsThenOriginalBringBackTheSoundBeforeTheFirst)
{
    const auto before = values();
    dock->onRoll ({ "CLOUD", "WIND", "LIGHT" }, 1.0f);
    dock->onRoll ({ "RAIN", "STORM" }, 1.0f);
    dock->onOriginal();
    EXPECT_EQ (differing (before, values()), 0);

    // A roll from ORIGINAL takes what is heard as the new ORIGINAL.
    setPlain (param::decay, 9.0f);
    const auto edited = values();
    dock->onRoll ({ "CLOUD" }, 1.0f);
    dock->onOriginal();
    EXPECT_EQ (differing (edited, values()), 0);
}

// A roll or amount end that changes nothing names no step, and no name is
// left waiting to label the next change.
TEST_F (RandomSession, NothingChangedLeavesNoNamedStepWaiting)
{
    auto& um = processor->undoManager;
    const auto stepCount = steps().size();

    dock->onRoll ({ "CLOUD", "WIND" }, 0.0f);
    EXPECT_EQ (steps().size(), stepCount);
    EXPECT_TRUE (um.getCurrentTransactionName().isEmpty());

    dragAmount (0.0f);
    EXPECT_EQ (steps().size(), stepCount);
    EXPECT_TRUE (um.getCurrentTransactionName().isEmpty());

    setPlain (param::decay, 7.0f);
    processor->apvts.copyState();
    EXPECT_FALSE (brum::ui::HistoryPanel::labelOf (um.getUndoDescription()).startsWith ("RANDOM"));
}

// VAIVÉN rolls the shores and the ferry in the same step; the knobs'
// performance settings reach every rolled shore.
TEST_F (RandomSession, VaivenRollsShoresAndFerryInOneStep)
{
    setPlain (param::mix, 0.3f);
    setPlain (param::tempo, 97.0f);
    const auto before = values();
    const auto vaiven = utf8 ("VAIVÉN");
    dock->onRoll ({ "CLOUD", vaiven }, 1.0f);

    EXPECT_EQ (steps()[0], "RANDOM  CLOUD " + vaiven + "  (WILD)");
    EXPECT_EQ (plain (param::vaivenOn), 1.0f);
    EXPECT_FALSE (processor->shores[0].has_value());
    for (size_t j = 1; j < processor->shores.size(); ++j)
    {
        ASSERT_TRUE (processor->shores[j].has_value()) << j;
        const auto& v = processor->shores[j]->values;
        EXPECT_EQ (v[param::freeze], before[param::freeze]);
        for (int i = param::mix; i < brum::numParams; ++i)
            EXPECT_EQ (v[(size_t) i], before[(size_t) i]) << j << " " << i;
    }

    // Amount 0 gives the sound back but keeps the new shores and ferry.
    dragAmount (0.0f);
    EXPECT_EQ (plain (param::vaivenOn), 1.0f);
    EXPECT_TRUE (processor->shores[1].has_value());

    ASSERT_TRUE (processor->undoManager.undo()); // the amount
    ASSERT_TRUE (processor->undoManager.undo()); // the roll, shores and all
    for (size_t j = 1; j < processor->shores.size(); ++j)
        EXPECT_FALSE (processor->shores[j].has_value()) << j;
    EXPECT_EQ (plain (param::vaivenOn), before[param::vaivenOn]);
}

// A MIDI RANDOM action opens the panel and rolls what it shows.
TEST_F (RandomSession, MidiRandomOpensThePanelAndRolls)
{
    editor->toggleRandomDock();
    ASSERT_EQ (Probe::randomDock (*editor), nullptr);
    processor->randomRequested = true;
    editor->timerCallback();
    ASSERT_NE (Probe::randomDock (*editor), nullptr);
    EXPECT_TRUE (steps()[0].startsWith ("RANDOM  CLOUD WIND"));
}

// HISTORY lists the session's steps and a click on a row goes back to it.
TEST_F (RandomSession, HistoryListsTheStepsAndJumpsByAClick)
{
    const auto before = values();
    dock->onRoll ({ "CLOUD", "WIND" }, 0.9f);
    const auto rolled = values();
    dragAmount (0.5f);
    dock->onOriginal();

    editor->toggleHistory();
    auto* history = Probe::historyPanel (*editor);
    ASSERT_NE (history, nullptr);
    const juce::StringArray expected { "ORIGINAL", "RANDOM AMOUNT  50%", "RANDOM  CLOUD WIND  (WILD)" };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (steps()[i], expected[i]);
    EXPECT_EQ (history->getNumRows(), steps().size() + 1); // and "OPENED"

    // Row 2 (newest first, no redo rows) is the roll itself.
    history->listBoxItemClicked (2, mouseOn (*history));
    pump (250);
    EXPECT_EQ (steps()[0], "RANDOM  CLOUD WIND  (WILD)");
    EXPECT_EQ (differing (rolled, values()), 0);
    EXPECT_EQ (history->getNumRows(), steps().size() + 2 + 1);

    // Forward again: the top row is the furthest redo.
    history->listBoxItemClicked (0, mouseOn (*history));
    pump (250);
    EXPECT_EQ (steps()[0], "ORIGINAL");
    EXPECT_EQ (differing (before, values()), 0);
}
} // namespace
} // namespace tavo::test
