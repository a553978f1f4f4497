// A knob's or fader's value bubble and its tooltip both show while the mouse
// rests on it: the bubble is the editor's child and never covers the tip.
#include "tests/support/EditorFixture.h"

namespace tavo::test
{
namespace
{
class ValueBubble : public EditorFixture
{
protected:
    juce::TooltipWindow& tip() { return TavoBrumEditorProbe::tooltipWindow (*editor); }

    juce::Component* bubbleOf (juce::Component& control)
    {
        return dynamic_cast<juce::Slider&> (control).getCurrentPopupDisplay();
    }

    // The tip as the tooltip window shows it for the mouse at `at` (in the control).
    void showTip (juce::Component& control, juce::Point<int> at)
    {
        tip().displayTip (control.localPointToGlobal (at), dynamic_cast<juce::TooltipClient&> (control).getTooltip());
    }
};

TEST_F (ValueBubble, StaysClearOfTheTooltipForAKnobAndAFaderInBothSkins)
{
    struct Case
    {
        const char* name;
        int index;
        bool tipFirst; // the tip already shows when the bubble appears
    };
    const Case cases[] = {
        { "DECAY knob", tavo::brum::param::decay, false },
        { "CLOUD fader", tavo::brum::param::cloudLevel, false },
        { "DECAY knob, tip first", tavo::brum::param::decay, true },
        { "CLOUD fader, tip first", tavo::brum::param::cloudLevel, true },
        { "WIND RATE knob by the top edge", tavo::brum::param::windRate, false },
        { "OUT knob by the bottom right", tavo::brum::param::output, false },
    };
    for (const auto skin : { brum::Skin::Noche, brum::Skin::Tavo })
    {
        juce::StringPairArray settings;
        settings.set ("skin", skin == brum::Skin::Noche ? "1" : "0");
        writeSettings (settings);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (skin == brum::Skin::Noche ? " in NOCHE" : " in TAVO"));
            openEditor();
            auto& control = this->control (c.index);
            // The mouse rests a little below and right of the control's middle.
            const juce::Point<int> mouse (control.getWidth() / 2 + 3, control.getHeight() / 2 + 4);

            if (c.tipFirst)
                showTip (control, mouse);
            control.mouseDown (mouseOn (control));
            if (! c.tipFirst)
                showTip (control, mouse);

            auto* bubble = bubbleOf (control);
            ASSERT_NE (bubble, nullptr);
            EXPECT_EQ (bubble->getParentComponent(), editor.get());
            EXPECT_FALSE (bubble->isOnDesktop());
            bool clicks = true, childClicks = true;
            bubble->getInterceptsMouseClicks (clicks, childClicks);
            EXPECT_FALSE (clicks); // hovering never lands on it
            ASSERT_TRUE (tip().isVisible());
            EXPECT_TRUE (bubble->isVisible());
            EXPECT_FALSE (bubble->getBounds().intersects (tip().getBounds()))
                << "bubble " << bubble->getBounds().toString() << ", tip " << tip().getBounds().toString();
            EXPECT_TRUE (editor->getLocalBounds().contains (bubble->getBounds()));

            control.mouseUp (mouseOn (control));
            closeEditor();
        }
    }
}
} // namespace
} // namespace tavo::test
