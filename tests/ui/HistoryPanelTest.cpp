// The HISTORY panel: its rows, the jumps a click makes, its keys and its look.
#include "tests/support/LookScope.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Pixels.h"
#include "ui/look/Legible.h"
#include "ui/stepnames/HistoryPanel.h"

#include <gtest/gtest.h>

namespace tavo::test
{
struct HistoryPanelProbe
{
    static const juce::StringArray& undoNames (brum::ui::HistoryPanel& p) { return p.undoNames; }
    static const juce::StringArray& redoNames (brum::ui::HistoryPanel& p) { return p.redoNames; }
    static juce::ListBox& list (brum::ui::HistoryPanel& p) { return p.list; }
    static juce::TextButton& closeKey (brum::ui::HistoryPanel& p) { return p.closeKey; }
};
} // namespace tavo::test

namespace tavo::brum::ui
{
namespace
{
using Probe = test::HistoryPanelProbe;

// An undo manager with named steps, each changing one value.
struct Steps
{
    juce::UndoManager undo;
    juce::ValueTree tree { "STATE" };
    int made = 0;

    void add (const juce::String& label)
    {
        // Distinct stamps, as steps a person makes are.
        juce::Thread::sleep (2);
        undo.beginNewTransaction (HistoryPanel::name (label));
        tree.setProperty ("value", ++made, &undo);
    }

    void addMany (int count)
    {
        for (int i = 0; i < count; ++i)
            add ("STEP " + juce::String (i + 1));
    }
};

struct History : ::testing::Test
{
    test::LookScope look;
    Steps steps;
    std::unique_ptr<HistoryPanel> panel;
    juce::StringArray said;

    void open()
    {
        panel = std::make_unique<HistoryPanel> (steps.undo);
        panel->setBounds (0, 0, 300, 300);
        panel->say = [this] (const juce::String& s) { said.add (s); };
    }

    juce::StringArray labels (bool redo)
    {
        juce::StringArray out;
        for (const auto& n : redo ? Probe::redoNames (*panel) : Probe::undoNames (*panel))
            out.add (HistoryPanel::labelOf (n));
        return out;
    }

    void click (int row) { panel->listBoxItemClicked (row, test::mouseEventAt (*panel, {}, {}, {})); }
};

TEST_F (History, RowsAroundTheCurrentStepAndJumps)
{
    steps.add ("A");
    steps.add ("B");
    steps.add ("C");
    steps.undo.undo();
    open();

    EXPECT_EQ (panel->getNumRows(), 4); // C (redo), NOW B, A, OPENED
    EXPECT_EQ (labels (true), juce::StringArray ("C"));
    EXPECT_EQ (labels (false), juce::StringArray ("B", "A"));

    click (0);
    EXPECT_EQ (said, juce::StringArray ("REDO  |  FORWARD 1 STEP"));
    EXPECT_EQ (labels (false), juce::StringArray ("C", "B", "A"));
    EXPECT_TRUE (Probe::redoNames (*panel).isEmpty());

    // The current row changes nothing and says nothing.
    click (0);
    EXPECT_EQ (said.size(), 1);
    EXPECT_EQ (steps.tree["value"], juce::var (3));
}

TEST_F (History, OpenedUndoesEveryStepAndRedoRowsGoBackInOrder)
{
    steps.addMany (5);
    open();
    click (5); // OPENED
    EXPECT_EQ (said, juce::StringArray ("UNDO  |  BACK 5 STEPS"));
    EXPECT_FALSE (steps.tree.hasProperty ("value"));
    // The furthest redo first, so the next redo sits just above the current row.
    EXPECT_EQ (labels (true), juce::StringArray ("STEP 1", "STEP 2", "STEP 3", "STEP 4", "STEP 5"));

    click (3); // STEP 2 (rows: 5 4 3 2 1 OPENED, reading the redo list from its end)
    EXPECT_EQ (said[1], "REDO  |  FORWARD 2 STEPS");
    EXPECT_EQ (steps.tree["value"], juce::var (2));
    EXPECT_EQ (labels (false), juce::StringArray ("STEP 2", "STEP 1"));
}

TEST_F (History, PollSeesNewStepsRepeatedLabelsAndLostRedos)
{
    steps.add ("HIELO  ON");
    steps.add ("HIELO  OFF");
    open();
    steps.undo.undo();
    EXPECT_EQ (Probe::redoNames (*panel).size(), 0); // not yet polled
    panel->timerCallback();
    EXPECT_EQ (Probe::redoNames (*panel).size(), 1);

    // A new step drops the redo row; its label repeats the current one's.
    steps.add ("HIELO  ON");
    panel->timerCallback();
    EXPECT_EQ (labels (true), juce::StringArray());
    EXPECT_EQ (labels (false), juce::StringArray ("HIELO  ON", "HIELO  ON"));
    EXPECT_EQ (panel->getNumRows(), 3);
    EXPECT_TRUE (panel->isTimerRunning());
    EXPECT_EQ (panel->getTimerInterval(), 200);
}

TEST_F (History, CurrentRowStaysInView)
{
    // Also on opening: the panel gets its size only after it is built.
    steps.addMany (30);
    open();
    auto& list = Probe::list (*panel);
    auto* view = list.getViewport();
    ASSERT_NE (view, nullptr);

    for (int undos : { 0, 20, 5, 29 })
    {
        SCOPED_TRACE (undos);
        while (steps.undo.getRedoDescriptions().size() < undos)
            steps.undo.undo();
        while (steps.undo.getRedoDescriptions().size() > undos)
            steps.undo.redo();
        panel->timerCallback();
        const int top = view->getViewPositionY(), height = view->getViewHeight();
        EXPECT_LE (top, undos * 24);
        EXPECT_GE (top + height, (undos + 1) * 24);
    }
}

TEST_F (History, EscAndCloseAskToClose)
{
    open();
    int closes = 0;
    // Esc is taken even before the host listens.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    panel->onClose = [&closes] { ++closes; };
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (closes, 1);

    auto& close = Probe::closeKey (*panel);
    EXPECT_EQ (close.getButtonText(), "CLOSE");
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (208, 264, 76, 24));
    EXPECT_EQ (Probe::list (*panel).getBounds(), juce::Rectangle<int> (12, 40, 276, 216));
    test::pressDragRelease (close, { 30.0f, 12.0f }, { 30.0f, 12.0f },
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (closes, 2);
}

TEST_F (History, EmptyHistoryIsOneRow)
{
    open();
    EXPECT_EQ (panel->getNumRows(), 1);
    click (0);
    EXPECT_TRUE (said.isEmpty());
}

struct HistoryLook : History, ::testing::WithParamInterface<Skin>
{
    juce::Image paintRow (int row)
    {
        return test::paintOn (juce::Colours::black, 300, 24, [&] (juce::Graphics& g) {
            panel->paintListBoxItem (row, g, 300, 24, false);
        });
    }
};

TEST_P (HistoryLook, CurrentRowIsMarkedAndTimesShowOnlyWithAStamp)
{
    look.setSkin (GetParam());
    const auto& p = currentPalette();
    steps.add ("A");
    steps.undo.beginNewTransaction ("UNSTAMPED");
    steps.tree.setProperty ("value", 9, &steps.undo);
    steps.add ("C");
    steps.undo.undo();
    open(); // rows: C (redo), NOW UNSTAMPED, A, OPENED

    const auto black = juce::Colours::black;
    const auto wash = black.overlaidWith (p.at (9, p.headingFace ? 0x29 : 0x38));
    const auto current = paintRow (1);
    EXPECT_TRUE (test::seenNear (current, 3, 12, p[9]));      // the bar
    EXPECT_TRUE (test::seenNear (current, 150, 3, wash));     // the wash behind the row
    EXPECT_TRUE (test::seenNear (paintRow (2), 150, 3, black)); // other rows have none
    EXPECT_TRUE (test::seenNear (paintRow (2), 3, 12, black));

    const juce::Rectangle<int> timeArea (210, 2, 86, 20);
    const auto timeInk = legible::reach (p[7], p[1], 5.0f);
    EXPECT_LT (test::shareOf (current, timeArea, timeInk, 30), 0.001f); // no stamp, no time
    EXPECT_GT (test::shareOf (paintRow (2), timeArea, timeInk, 30), 0.006f);

    // Redo rows are dim: no full ink in them.
    EXPECT_LT (test::shareOf (paintRow (0), { 10, 2, 100, 20 }, p[8], 20), 0.001f);
    EXPECT_GT (test::shareOf (current, { 10, 2, 100, 20 }, p[8], 20), 0.02f);
}

INSTANTIATE_TEST_SUITE_P (BothSkins, HistoryLook, ::testing::Values (Skin::Noche, Skin::Tavo));
} // namespace
} // namespace tavo::brum::ui
