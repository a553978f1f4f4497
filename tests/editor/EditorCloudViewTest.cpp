#include "tests/support/CloudViewProbe.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Pixels.h"

#include "ui/stepnames/HistoryPanel.h"

namespace tavo::test
{
namespace
{
namespace param = tavo::brum::param;
using tavo::brum::ui::CloudView;
using tavo::brum::ui::HistoryPanel;

// The cloud view as the editor hosts it: placed, fed by the tick, its
// gestures turned into named steps by the editor's listener.
class HostedCloud : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        startHistoryHere();
    }

    CloudView& cloud() { return dynamic_cast<CloudView&> (*TavoBrumEditorProbe::members (*editor).at ("cloudView")); }

    juce::String lastStep() { return HistoryPanel::labelOf (processor->undoManager.getUndoDescription()); }

    juce::String textOf (int index, float value)
    {
        auto* p = processor->params[(size_t) index];
        return p->getText (p->convertTo0to1 (value), 24).trim();
    }

    // Mouse events in the framework's order: the view first, then the
    // editor, which listens to every child.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto e = mouseEventAt (cloud(), at, mods, at, clicks);
        cloud().mouseDown (e);
        editor->mouseDown (e);
    }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        const auto e = mouseEventAt (cloud(), to, juce::ModifierKeys::leftButtonModifier, from, 1, true);
        cloud().mouseDrag (e);
    }

    void release (juce::Point<float> from, juce::Point<float> at, int clicks = 1)
    {
        const auto e = mouseEventAt (cloud(), at, {}, from, clicks, from != at);
        cloud().mouseUp (e);
        editor->mouseUp (e);
        if (clicks >= 2)
            cloud().mouseDoubleClick (e);
    }

    static constexpr juce::Point<float> inStrands { 10.0f, 10.0f };
    static constexpr juce::Point<float> inGround { 10.0f, 250.0f };
};

TEST_F (HostedCloud, IsTheRealViewOpaqueAndCaptioned)
{
    auto& view = cloud();
    EXPECT_TRUE (view.isOpaque()) << "the view paints every pixel; nothing behind it needs drawing";
    EXPECT_TRUE (view.isVisible());
    EXPECT_EQ (view.getParentComponent(), &content());
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (36, 96, 576, 262));
    ASSERT_TRUE (view.caption != nullptr);
    EXPECT_EQ (view.caption(), CloudView::captionText (*processor));
}

// Each tick hands the view the engine's snapshot and runs one step: the
// first with 33 ms, later ones with the time that has passed.
TEST_F (HostedCloud, TheTickFeedsAndStepsTheView)
{
    auto& view = cloud();
    EXPECT_EQ (CloudViewProbe::tick (view), 0);
    EXPECT_EQ (view.lastTickMs, 0u);

    processor->engineA.viewLock.enter();
    processor->engineA.view.bpm = 97.0;
    processor->engineA.view.preDelay = 1.0f;
    processor->engineA.viewLock.exit();
    editor->timerCallback();

    EXPECT_EQ (CloudViewProbe::tick (view), 1);
    EXPECT_NE (view.lastTickMs, 0u);
    EXPECT_EQ (view.view.bpm, 97.0);
    EXPECT_NEAR (CloudViewProbe::clock (view), 0.033, 1e-6);
    // The geometry follows the copied snapshot: one second of ALTITUDE
    // lifts the cloud's centre to 8 % of the height.
    EXPECT_NEAR (CloudViewProbe::cloudCentre (view).y, 0.08f * 262.0f, 1e-3f);
    EXPECT_EQ (CloudViewProbe::groundY (view), 147.0f);

    view.lastTickMs -= 5000; // a stalled message thread
    editor->timerCallback();
    EXPECT_EQ (CloudViewProbe::tick (view), 2);
    EXPECT_NEAR (CloudViewProbe::clock (view), 0.233, 1e-3) << "a long gap counts as 0.2 s";
}

// A drag on the picture is one step that the editor names like any control
// gesture, and it undoes whole.
TEST_F (HostedCloud, DragsAreNamedStepsThatUndoWhole)
{
    editor->timerCallback();

    struct Case { const char* name; juce::Point<float> at; int index; };
    const Case cases[] {
        { "strands move DECAY", inStrands, param::decay },
        { "the ground moves GROUND", inGround, param::ground },
    };
    for (const auto& c : cases)
    {
        const float before = plain (c.index);
        const auto to = c.at.translated (0.0f, -40.0f);
        press (c.at);
        drag (c.at, c.at.translated (0.0f, -20.0f));
        drag (c.at, to);
        release (c.at, to);

        const float after = plain (c.index);
        EXPECT_GT (after, before * 1.5f) << c.name;
        EXPECT_EQ (lastStep(), tavo::brum::getParamSpec (c.index).name.toUpperCase() + "  " + textOf (c.index, before) + " > " + textOf (c.index, after))
            << c.name;
        EXPECT_TRUE (CloudViewProbe::touched (cloud()).isEmpty()) << c.name << ": every gesture ended";

        ASSERT_TRUE (processor->undoManager.undo()) << c.name;
        EXPECT_NEAR (plain (c.index), before, 1e-4f) << c.name;
        EXPECT_FALSE (processor->undoManager.canUndo()) << c.name;
    }
}

// A wheel notch is a step named by the view; a double-click toggles HIELO
// as a step of its own that the editor's naming leaves as it is.
TEST_F (HostedCloud, WheelAndDoubleClickNameTheirOwnSteps)
{
    editor->timerCallback();

    const float decay = plain (param::decay);
    cloud().mouseWheelMove (mouseEventAt (cloud(), inStrands, {}, inStrands), wheelNotch());
    EXPECT_EQ (lastStep(), "DECAY");
    EXPECT_NEAR (plain (param::decay), decay * 1.2375f, 0.01f);

    press (inGround);
    release (inGround, inGround);
    press (inGround, juce::ModifierKeys::leftButtonModifier, 2);
    release (inGround, inGround, 2);
    ASSERT_TRUE (pumpPastDelay (300)); // the editor's second naming
    EXPECT_GT (plain (param::freeze), 0.5f);
    EXPECT_EQ (lastStep(), "HIELO  ON");

    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_LT (plain (param::freeze), 0.5f);
    EXPECT_EQ (lastStep(), "DECAY") << "the double-click's presses left no step of their own";
}

// A right-click on the picture opens no module menu and moves nothing.
TEST_F (HostedCloud, MenuClickLeavesThePictureAlone)
{
    editor->timerCallback();
    const float decay = plain (param::decay);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    press (inStrands, right);
    const auto e = mouseEventAt (cloud(), inStrands.translated (0.0f, -40.0f), right, inStrands, 1, true);
    cloud().mouseDrag (e);
    release (inStrands, inStrands.translated (0.0f, -40.0f));
    EXPECT_EQ (plain (param::decay), decay);
    EXPECT_FALSE (CloudViewProbe::dragging (cloud()));
    EXPECT_FALSE (processor->undoManager.canUndo());
}

// The window shows the picture: its dark sky fills THE CLOUD panel's view.
TEST_F (HostedCloud, TheWindowPaintsThePicture)
{
    editor->timerCallback();
    const auto image = paintContent();
    const auto sky = image.getPixelAt (36 + 100, 96 + 21);
    const auto panel = image.getPixelAt (30, 90);
    EXPECT_LT (sky.getBrightness(), 0.12f);
    EXPECT_FALSE (colourNear (sky, panel, 2)) << "the view draws over the panel";
}
} // namespace
} // namespace tavo::test
