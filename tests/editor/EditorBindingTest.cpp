#include "tests/support/EditorFixture.h"

namespace tavo::test
{
namespace
{
class Binding : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }
};

// A control moves its host parameter, and the host moves the control back.
TEST_F (Binding, SlidersMoveTheirParameterAndFollowIt)
{
    struct Case
    {
        int index;
        float plainFromControl, plainFromHost;
    };
    // A knob on a skewed row, a fader, a linear bar and the position knob.
    for (const auto& c : { Case { 4, 12.0f, 0.7f }, Case { 32, 0.25f, 0.8f }, Case { 49, 0.3f, 0.9f },
                           Case { 41, 0.6f, 0.1f } })
    {
        SCOPED_TRACE (c.index);
        auto& slider = dynamic_cast<juce::Slider&> (control (c.index));
        slider.setValue (c.plainFromControl, juce::sendNotificationSync);
        EXPECT_NEAR (plain (c.index), c.plainFromControl, 1e-3f * std::abs (c.plainFromControl) + 1e-5f);

        setPlain (c.index, c.plainFromHost);
        EXPECT_NEAR ((float) slider.getValue(), c.plainFromHost, 1e-3f * std::abs (c.plainFromHost) + 1e-5f);
    }
}

TEST_F (Binding, SwitchesFlipTheirParameterAndFollowIt)
{
    for (int index : { 8, 9, 31, 40, 48, 51 })
    {
        SCOPED_TRACE (index);
        auto& button = dynamic_cast<juce::Button&> (control (index));
        const bool before = plain (index) > 0.5f;
        button.triggerClick();
        ASSERT_TRUE (pumpMessagesPostedSoFar());
        EXPECT_EQ (plain (index) > 0.5f, ! before);

        setPlain (index, before ? 1.0f : 0.0f);
        EXPECT_EQ (button.getToggleState(), before);
    }
}

// Item k of a box is choice k - 1 of its row.
TEST_F (Binding, ChoiceItemsAreTheRowsChoices)
{
    for (int index : { 0, 2, 14, 20, 29, 42, 44, 45, 46 })
    {
        SCOPED_TRACE (index);
        auto& box = dynamic_cast<juce::ComboBox&> (control (index));
        const int last = box.getNumItems();
        box.setSelectedId (last, juce::sendNotificationSync);
        EXPECT_EQ (juce::roundToInt (plain (index)), last - 1);

        setPlain (index, 1.0f);
        EXPECT_EQ (box.getSelectedId(), 2);
    }
}

// A double-click puts a knob or fader back to its row's default, as one
// undoable change.
TEST_F (Binding, DoubleClickReturnsToTheDefaultUndoably)
{
    auto& decay = dynamic_cast<juce::Slider&> (control (4));
    decay.setValue (20.0, juce::sendNotificationSync);
    processor->apvts.copyState();
    processor->undoManager.beginNewTransaction();

    const auto e = mouseOn (decay);
    decay.mouseDoubleClick (e);
    processor->apvts.copyState();
    EXPECT_NEAR (plain (4), tavo::brum::getParamSpec (4).def, 1e-3f);

    processor->undoManager.undo();
    EXPECT_NEAR (plain (4), 20.0f, 1e-2f);
}
} // namespace
} // namespace tavo::test
