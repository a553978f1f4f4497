#include "tests/support/EditorFixture.h"

#include "common/window/MenuClick.h"
#include "ui/stepnames/HistoryPanel.h"

namespace tavo::test
{
namespace
{
using tavo::brum::ui::HistoryPanel;

class Gesture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        startHistoryHere();
    }

    void press (juce::Component& c, juce::ModifierKeys mods = {}) { editor->mouseDown (mouseOn (c, mods)); }
    void release (juce::Component& c, juce::ModifierKeys mods = {}) { editor->mouseUp (mouseOn (c, mods)); }

    juce::String lastStep() { return HistoryPanel::labelOf (processor->undoManager.getUndoDescription()); }

    auto& slider (int index) { return dynamic_cast<juce::Slider&> (control (index)); }

    // The knob moved as a drag moves it: inside the slider's drag, so its
    // parameter sees the change gesture a hand makes.
    void turn (int index, double value)
    {
        juce::Slider::ScopedDragNotification drag (slider (index));
        slider (index).setValue (value, juce::sendNotificationSync);
    }

    // The parameter's own text of a plain value, as a step name shows it.
    juce::String textOf (int index, float value)
    {
        auto* p = processor->params[(size_t) index];
        return p->getText (p->convertTo0to1 (value), 24).trim();
    }
};

// A drag is one step named after the knob with its old and new value; it
// undoes whole and redoes.
TEST_F (Gesture, KnobDragIsOneNamedStep)
{
    const float before = plain (4);
    press (slider (4));
    turn (4, 9.0);
    turn (4, 12.0);
    release (slider (4));

    EXPECT_EQ (lastStep(), "DECAY  " + textOf (4, before) + " > " + textOf (4, 12.0f));
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_NEAR (plain (4), before, 1e-4f);
    EXPECT_FALSE (processor->undoManager.canUndo());
    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_NEAR (plain (4), 12.0f, 1e-3f);
}

// A short click is recorded by the tree only later: it is flushed before it
// is named, so the step does not show as "CHANGE".
TEST_F (Gesture, SwitchClickIsNamedAtOnce)
{
    auto& hielo = dynamic_cast<juce::Button&> (control (8));
    press (hielo);
    hielo.setToggleState (true, juce::sendNotificationSync);
    release (hielo);

    EXPECT_EQ (lastStep(), "HIELO  Off > On");
    processor->undoManager.undo();
    EXPECT_LT (plain (8), 0.5f);
}

// A choice box changes after the release, when its list answers: the step
// is named then, whatever tick comes before the box tells its listeners.
TEST_F (Gesture, ChoiceBoxIsNamedWhenItsListAnswers)
{
    auto& type = dynamic_cast<juce::ComboBox&> (control (0));
    press (type);
    release (type);
    type.setSelectedId (2); // asynchronous, as the list answers
    editor->timerCallback(); // a tick before the box tells its listeners, as on a slow machine
    ASSERT_TRUE (pumpMessagesUntil ([this] { return processor->undoManager.getUndoDescription().isNotEmpty(); }))
        << "the box shows item " << type.getSelectedId() << ", TYPE is " << plain (0);

    EXPECT_EQ (lastStep(), "TYPE  HALL > ROOM");
    processor->undoManager.undo();
    EXPECT_EQ (juce::roundToInt (plain (0)), 0);
    EXPECT_EQ (type.getSelectedId(), 1);
}

TEST_F (Gesture, SeveralControlsNameTheFirstAndCountTheRest)
{
    press (content());
    turn (3, 0.9);
    turn (6, 3000.0);
    turn (12, 0.8);
    release (content());

    EXPECT_EQ (lastStep(), "BODY + 2 MORE");
    processor->undoManager.undo();
    EXPECT_NEAR (plain (3), tavo::brum::getParamSpec (3).def, 1e-4f);
    EXPECT_NEAR (plain (12), tavo::brum::getParamSpec (12).def, 1e-4f);
}

TEST_F (Gesture, AMoveThereAndBackIsAChange)
{
    const float before = plain (5);
    press (slider (5));
    turn (5, before + 0.3);
    turn (5, before);
    release (slider (5));
    EXPECT_EQ (lastStep(), "CHANGE");
}

// A click that changes nothing records nothing: HISTORY does not grow.
TEST_F (Gesture, AClickThatChangesNothingLeavesNoStep)
{
    press (slider (4));
    release (slider (4));
    ASSERT_TRUE (pumpPastDelay (300)); // the second naming finds nothing either
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), 0);
}

// A host or MIDI move that the tree has not recorded yet belongs to the step
// before the user's gesture, not inside it.
TEST_F (Gesture, PendingHostMoveStaysOutOfTheUsersStep)
{
    setPlain (10, 3.0f); // not flushed
    press (slider (4));
    turn (4, 15.0);
    release (slider (4));

    EXPECT_TRUE (lastStep().startsWith ("DECAY  "));
    processor->undoManager.undo();
    EXPECT_NEAR (plain (10), 3.0f, 1e-3f);
    EXPECT_NEAR (plain (4), tavo::brum::getParamSpec (4).def, 1e-3f);
}

// Which presses begin a step: a menu click on a control that carries a MIDI
// target opens its menu instead and leaves the control as it was; the VAIVÉN
// strip names its own steps; anything else begins one.
TEST_F (Gesture, WhichPressesBeginAStep)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    auto members = TavoBrumEditorProbe::members (*editor);
    std::vector<std::pair<int, juce::Component*>> menus;
    TavoBrumEditorProbe::openMidiMenu (*editor) = [&menus] (int target, juce::Component& at) { menus.emplace_back (target, &at); };
    struct Case
    {
        const char* what;
        juce::Component* target;
        juce::ModifierKeys mods;
        bool begins;
        int menuTarget; // -1: no MIDI-learn menu
    };
    const std::vector<Case> cases {
        { "right-click on a knob", &slider (4), right, false, 4 },
        { "ctrl-click on a switch", &control (8), ctrl, false, 8 },
        { "right-click on RANDOM", members.at ("randomKey"), right, false, 100000 },
        { "right-click on SAVE (no target)", members.at ("saveKey"), right, true, -1 },
        { "right-click on the cloud view", members.at ("cloudView"), right, true, -1 },
        { "click on the VAIVÉN strip", members.at ("vaivenStrip"), {}, false, -1 },
        { "click on a knob", &slider (4), {}, true, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int before = TavoBrumEditorProbe::gestureId (*editor);
        menus.clear();
        // The control sees a menu click first, in the framework's order, and
        // must stay as it was.
        const bool menuClick = tavo::brum::ui::isMenuClick (c.mods);
        if (menuClick)
            c.target->mouseDown (mouseOn (*c.target, c.mods));
        press (*c.target, c.mods);
        if (menuClick)
            c.target->mouseUp (mouseOn (*c.target, c.mods));
        release (*c.target, c.mods);
        EXPECT_EQ (TavoBrumEditorProbe::gestureId (*editor), before + (c.begins ? 1 : 0));
        if (c.menuTarget >= 0)
        {
            ASSERT_EQ (menus.size(), 1u);
            EXPECT_EQ (menus[0].first, c.menuTarget);
            EXPECT_EQ (menus[0].second, c.target); // attached to the pressed component
        }
        else
        {
            EXPECT_TRUE (menus.empty());
        }
    }
    EXPECT_NEAR (plain (4), tavo::brum::getParamSpec (4).def, 1e-4f);
    EXPECT_LT (plain (8), 0.5f);
}

// A step a program action named keeps its name.
TEST_F (Gesture, AStepNamedByItsOwnCodeKeepsItsName)
{
    press (content());
    processor->toggleFreeze();
    release (content());
    EXPECT_EQ (lastStep(), "HIELO  ON");
}

// The naming 300 ms after the release holds a weak reference: an editor
// destroyed in the meantime is left alone.
TEST_F (Gesture, DelayedNamingOfAClosedEditorDoesNothing)
{
    press (slider (4));
    turn (4, 20.0);
    release (slider (4));
    closeEditor();
    ASSERT_TRUE (pumpPastDelay (300));
    SUCCEED();
}

// Undo then redo after random knob moves never loses the redo: the value an
// undo writes back comes back unchanged from the parameter, so the tree's
// next flush records nothing new.
TEST_F (Gesture, RedoSurvivesUndoOfRandomMoves)
{
    std::vector<int> realRows;
    for (int i = 0; i < tavo::brum::numParams; ++i)
        if (tavo::brum::getParamSpec (i).kind == tavo::brum::ParamKind::Real)
            realRows.push_back (i);

    juce::Random random (20261216);
    auto& um = processor->undoManager;
    int lost = 0;
    int undone = 0;
    for (int step = 0; step < 4000; ++step)
    {
        const int index = realRows[(size_t) random.nextInt ((int) realRows.size())];
        auto& s = slider (index);
        press (s);
        turn (index, s.proportionOfLengthToValue (random.nextDouble()));
        release (s);

        if (! um.undo())
            continue;
        ++undone;
        processor->apvts.copyState();
        if (! um.canRedo())
            ++lost;
        um.redo();
        processor->apvts.copyState();
    }
    EXPECT_EQ (lost, 0);
    EXPECT_GT (undone, 3900);
}
} // namespace
} // namespace tavo::test
