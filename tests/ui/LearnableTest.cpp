// A menu click (right button or ctrl) leaves a learnable control as it was.
#include "tests/support/MouseEvents.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/Learnable.h"

#include <gtest/gtest.h>

namespace tavo::brum::ui
{
namespace
{
using juce::ModifierKeys;

const ModifierKeys plainClick { ModifierKeys::leftButtonModifier };
const ModifierKeys rightClick { ModifierKeys::rightButtonModifier };
const ModifierKeys ctrlClick { ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier };

// One way of pressing a control, shared by the tests below. works says whether the control should
// respond; a menu gesture has it false, so isMenuClick() is expected to return the opposite of
// works.
struct Gesture
{
    const char* what;
    ModifierKeys mods;
    bool works;
};

const Gesture gestures[] = { { "plain", plainClick, true },
                             { "right", rightClick, false },
                             { "ctrl", ctrlClick, false },
                             { "right with ctrl", ModifierKeys (ModifierKeys::rightButtonModifier
                                                                | ModifierKeys::ctrlModifier),
                               false } };

TEST (MenuClick, RightButtonOrCtrl)
{
    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.what);
        EXPECT_EQ (isMenuClick (g.mods), ! g.works);
    }
    EXPECT_TRUE (isMenuClick (ModifierKeys (ModifierKeys::ctrlModifier))); // ctrl alone, no button yet
    // Shift is no menu key and the middle button is no menu button, so a guarded control still
    // gets these presses.
    EXPECT_FALSE (isMenuClick (ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier)));
    EXPECT_FALSE (isMenuClick (ModifierKeys (ModifierKeys::middleButtonModifier)));
}

// The value starts at 0.5, away from both ends of the range, and the double-click default is 0.1,
// so an untouched knob and a reset one can be told apart by the value alone.
std::unique_ptr<Learnable<juce::Slider>> makeKnob()
{
    auto knob = std::make_unique<Learnable<juce::Slider>> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                           juce::Slider::NoTextBox);
    knob->setRange (0.0, 1.0);
    knob->setValue (0.5, juce::dontSendNotification);
    knob->setDoubleClickReturnValue (true, 0.1);
    knob->setBounds (0, 0, 50, 50);
    knob->setVisible (true);
    return knob;
}

TEST (Learnable, KnobMovesOnlyOnAPlainDrag)
{
    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.what);
        auto knob = makeKnob();
        // The pointer goes 85 pixels straight up, out of the 50 pixel knob, and this slider style
        // follows vertical travel. 0.5 is exact in binary, so != notices even the smallest move.
        test::pressDragRelease (*knob, { 25.0f, 25.0f }, { 25.0f, -60.0f }, g.mods);
        EXPECT_EQ (knob->getValue() != 0.5, g.works) << knob->getValue();
    }
}

TEST (Learnable, KnobKeepsItsValueOnAMenuDoubleClick)
{
    // The framework counts a right double-click as a double-click: unguarded,
    // the knob would jump to its default while the menu opens.
    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.what);
        auto knob = makeKnob();
        test::secondClick (*knob, { 25.0f, 25.0f }, g.mods);
        // A double-click puts the value on its default in one jump, so exactly 0.1 is looked for,
        // without a tolerance.
        EXPECT_EQ (knob->getValue() == 0.1, g.works) << knob->getValue();
    }
}

TEST (Learnable, SwitchAndIconKeyFlipOnlyOnAPlainClick)
{
    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.what);
        // A new button for each gesture starts switched off, so after one click its toggle state
        // equals works. A button kept from the plain click would already be on.
        Learnable<juce::TextButton> toggle ("HIELO");
        toggle.setClickingTogglesState (true);
        toggle.setBounds (0, 0, 60, 24);
        toggle.setVisible (true);
        int clicks = 0;
        toggle.onClick = [&clicks] { ++clicks; };

        test::pressDragRelease (toggle, { 30.0f, 12.0f }, { 30.0f, 12.0f }, g.mods);
        EXPECT_EQ (toggle.getToggleState(), g.works);
        EXPECT_EQ (clicks, g.works ? 1 : 0);

        Learnable<IconKey> key ("RANDOM", 0);
        key.setBounds (0, 0, 24, 24);
        key.setVisible (true);
        int keyClicks = 0;
        key.onClick = [&keyClicks] { ++keyClicks; };
        test::pressDragRelease (key, { 12.0f, 12.0f }, { 12.0f, 12.0f }, g.mods);
        EXPECT_EQ (keyClicks, g.works ? 1 : 0);
        EXPECT_FALSE (key.getToggleState()); // keys never toggle themselves
    }
}

TEST (Learnable, ChoiceBoxOpensItsListOnlyOnAPlainPress)
{
    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.what);
        auto box = std::make_unique<Learnable<juce::ComboBox>> ("TYPE");
        // Item ids start at 1, since a ComboBox keeps 0 for nothing selected, while the index
        // below counts from 0: index 1 is ROOM.
        box->addItemList ({ "HALL", "ROOM", "PLATE" }, 1);
        box->setSelectedItemIndex (1, juce::dontSendNotification);
        box->setBounds (0, 0, 90, 24);
        box->setVisible (true);

        box->mouseDown (test::mouseEventAt (*box, { 40.0f, 12.0f }, g.mods, { 40.0f, 12.0f }));
        // Read before the release, so the press alone has to open the list.
        EXPECT_EQ (box->isPopupActive(), g.works);
        box->mouseUp (test::mouseEventAt (*box, { 40.0f, 12.0f }, g.mods, { 40.0f, 12.0f }));
        // Neither opening the list nor a menu click may pick an item.
        EXPECT_EQ (box->getSelectedItemIndex(), 1);
        // The list opens asynchronously through a safe pointer: destroying the
        // box before any message runs keeps it from ever showing.
    }
}
} // namespace
} // namespace tavo::brum::ui
