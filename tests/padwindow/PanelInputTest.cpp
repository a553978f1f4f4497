/*
 * Feeds simulated mouse, wheel and key input to a pad panel and checks what reaches the axis
 * parameters, the engine's touch state and the learn, close and message hooks. A PanelRig holds
 * the processor, the engine and the panel, and a ParameterWatch on its processor counts writes,
 * gesture begins and gesture ends. The loops over cases build a new rig per pass, since a drag or
 * a notch leaves Z and W where it put them. No test here turns HOLD on, so X and Y return to 0.5
 * on release and positions under the hand must be read before it.
 */
#include "tests/padwindow/PanelRig.h"

using namespace tavo;
using tavo::test::PanelProbe;
using tavo::test::PanelRig;
using tavo::test::ParameterWatch;
using tavo::test::padPoint;
using Mods = juce::ModifierKeys;
namespace param = tavo::brum::param;

namespace
{
// Axis numbers as axisValue() and axis() take them. A ParameterWatch counts over the whole
// parameter list instead, so there they need firstAxisIndex added.
constexpr int padX = 0, padY = 1, padZ = 2, padW = 3;
constexpr int firstAxisIndex = brum::numParams;   // the axes follow the 52 table parameters

// Compares all four axes, so a drag that should move one of them also proves that the other three
// stayed put.
void expectAxes (PanelRig& rig, std::array<float, 4> expected, const std::string& where)
{
    for (int a = 0; a < 4; ++a)
        EXPECT_NEAR (rig.axisValue (a), expected[(size_t) a], 1.0e-4f) << where << " axis " << a;
}
} // namespace

TEST (PadWindowInput, APressPutsTheDotUnderTheMouseClampedToTheTravel)
{
    // The square covers x 218 to 549 and y 42 to 287, and the dot's travel is 8 pixels smaller on
    // every side: x 226 to 542, y 280 up to 50. A press at (305, 222.5) gives (305 - 226) / 316 =
    // 0.25 and (280 - 222.5) / 230 = 0.25. On the margin the touch counts and the value clamps; x
    // 550 and y 288 are already outside, and the axes keep their resting 0.5.
    struct Case { const char* what; juce::Point<float> at; bool touches; float x, y; };
    const Case cases[] = {
        { "bottom left of the travel", { 226.0f, 280.0f }, true, 0.0f, 0.0f },
        { "top right of the travel", { 542.0f, 50.0f }, true, 1.0f, 1.0f },
        { "on the top-left margin", { 219.0f, 43.0f }, true, 0.0f, 1.0f },
        { "on the bottom-right margin", { 549.0f, 287.0f }, true, 1.0f, 0.0f },
        { "a quarter in", { 305.0f, 222.5f }, true, 0.25f, 0.25f },
        { "left of the square", { 217.0f, 100.0f }, false, 0.5f, 0.5f },
        { "the square's right edge", { 550.0f, 100.0f }, false, 0.5f, 0.5f },
        { "the square's bottom edge", { 300.0f, 288.0f }, false, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.press (c.at);
        // These checks come before the release, which would spring X and Y back to 0.5 and hide
        // where the press put them.
        EXPECT_EQ (rig.engine->touching, c.touches) << c.what;
        EXPECT_NEAR (rig.axisValue (padX), c.x, 1.0e-4f) << c.what;
        EXPECT_NEAR (rig.axisValue (padY), c.y, 1.0e-4f) << c.what;
        rig.release (c.at);
    }
}

// Every drag ends every gesture it began: the axes' and the targets'.
TEST (PadWindowInput, PressDragAndReleaseWriteTheAxesAndCloseEveryGesture)
{
    // X is (463 - 226) / 316 = 0.75, while y 42 lies above the travel's top at 50 and clamps to 1.
    // For Z and W the same drag counts as a distance: from the middle at y 165 up to 42 is 123 of
    // 246 pixels, so 0.5. With Alt and Shift together Alt wins, and in CORNERS mode neither
    // modifier has an effect.
    struct Case { const char* what; bool corners; int mods; std::array<float, 4> dragged; };
    // From the middle to (463, 42): X 0.75, Y clamped at 1; or half the pad height up.
    const Case cases[] = {
        { "AXES", false, 0, { 0.75f, 1.0f, 0.0f, 0.0f } },
        { "AXES with Alt moves Z", false, Mods::altModifier, { 0.5f, 0.5f, 0.5f, 0.0f } },
        { "AXES with Shift moves W", false, Mods::shiftModifier, { 0.5f, 0.5f, 0.0f, 0.5f } },
        { "AXES with Alt and Shift moves Z", false, Mods::altModifier | Mods::shiftModifier, { 0.5f, 0.5f, 0.5f, 0.0f } },
        { "CORNERS", true, 0, { 0.75f, 1.0f, 0.0f, 0.0f } },
        { "CORNERS ignores Alt", true, Mods::altModifier, { 0.75f, 1.0f, 0.0f, 0.0f } },
        { "CORNERS ignores Shift", true, Mods::shiftModifier, { 0.75f, 1.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        if (c.corners)
            rig.engine->applyTemplate (test::skiesTemplate(), false);
        // Created after the template is applied, so the counts below start with the press and hold
        // nothing from the setup.
        ParameterWatch watch (rig.processor);

        rig.press (padPoint (0.5f, 0.5f), PanelRig::left (c.mods));
        EXPECT_TRUE (rig.engine->touching) << c.what;
        // A press begins a gesture on all four axes, whichever of them the modifiers will let the
        // drag move.
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ (watch.of (firstAxisIndex + a).begun, 1) << c.what << " axis " << a;
        expectAxes (rig, { 0.5f, 0.5f, 0.0f, 0.0f }, c.what);   // a Z or W drag writes nothing yet

        rig.drag ({ 463.0f, 42.0f }, PanelRig::left (c.mods));
        expectAxes (rig, c.dragged, c.what);
        // The targets are written on an engine tick and not by the drag itself, so their gestures
        // add to the four of the axes only after this call.
        rig.tick();
        EXPECT_GT (watch.openGestures(), 4) << c.what << ": the targets' gestures are open too";

        // The drag keeps the touch: no 400 ms end while the hand holds the pad.
        rig.tick (1000.0);
        EXPECT_TRUE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine)) << c.what;

        rig.release ({ 463.0f, 42.0f });
        EXPECT_FALSE (rig.engine->touching) << c.what;
        EXPECT_FALSE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine)) << c.what;
        // Zero open gestures covers the targets as well as the axes. A gesture left open here
        // would tell the host that the hand is still on the control.
        EXPECT_EQ (watch.openGestures(), 0) << c.what;
        // HOLD is off: X and Y spring home inside a gesture of their own, as
        // a hand's change that the undo history keeps with the stroke.
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ (watch.of (firstAxisIndex + a).ended, a < 2 ? 2 : 1) << c.what << " axis " << a;
        // The dot springs home; Z and W stay.
        expectAxes (rig, { 0.5f, 0.5f, c.dragged[2], c.dragged[3] }, c.what);
    }
}

TEST (PadWindowInput, AZDragRisesByOneOverThePadHeightAndStopsAtOne)
{
    // Z starts at 0 and follows the distance dragged, not the place of the mouse: 123 / 246 gives
    // 0.5 and 246 / 246 gives 1. The last drag, to y -100, is 380 pixels up, about 1.54 pad
    // heights, and stays at 1.
    PanelRig rig;
    rig.press ({ 300.0f, 280.0f }, PanelRig::left (Mods::altModifier));
    rig.drag ({ 300.0f, 280.0f - 123.0f }, PanelRig::left (Mods::altModifier));
    EXPECT_NEAR (rig.axisValue (padZ), 0.5f, 1.0e-4f);
    rig.drag ({ 300.0f, 280.0f - 246.0f }, PanelRig::left (Mods::altModifier));
    EXPECT_NEAR (rig.axisValue (padZ), 1.0f, 1.0e-4f);
    rig.drag ({ 300.0f, -100.0f }, PanelRig::left (Mods::altModifier));
    EXPECT_NEAR (rig.axisValue (padZ), 1.0f, 1.0e-4f);
    rig.release ({ 300.0f, -100.0f });
}

TEST (PadWindowInput, APressWhileTheHandHoldsThePadIsIgnored)
{
    PanelRig rig;
    ParameterWatch watch (rig.processor);

    rig.press (padPoint (0.5f, 0.5f));
    // Neither another left press nor a right press gets through during a touch: the dot stays at
    // 0.5, no second gesture begins, and the right button does not ask to learn.
    rig.press (padPoint (1.0f, 1.0f));
    rig.press (padPoint (0.2f, 0.2f), juce::ModifierKeys (Mods::rightButtonModifier));
    EXPECT_EQ (watch.of (firstAxisIndex + padX).begun, 1);
    EXPECT_NEAR (rig.axisValue (padX), 0.5f, 1.0e-4f);
    EXPECT_TRUE (rig.learned.empty());

    // One release is enough after three presses, because the two ignored ones opened nothing that
    // would need closing.
    rig.release (padPoint (1.0f, 1.0f));
    EXPECT_EQ (watch.openGestures(), 0);
}

// Closing the window under the hand lets go as a release would; otherwise
// DRIVE and the gesture end would wait forever for a release.
TEST (PadWindowInput, ClosingTheWindowMidDragLetsGo)
{
    for (const bool drive : { false, true })
    {
        PanelRig rig;
        ParameterWatch watch (rig.processor);
        if (drive)
            rig.engine->setDrive (true);

        rig.press (padPoint (0.5f, 0.5f));
        rig.drag (padPoint (0.9f, 0.1f));
        rig.tick();
        // Destroys the panel while the button is still down, so no mouse-up will ever reach it.
        // The engine belongs to the rig and lives on, which lets the checks below read its state.
        rig.panel.reset();

        EXPECT_FALSE (rig.engine->touching) << drive;
        EXPECT_FALSE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine)) << drive;
        EXPECT_EQ (watch.openGestures(), 0) << drive;
        if (drive)
        {
            // The drive carries on from where the dot was left.
            EXPECT_NEAR (rig.engine->anchor[0], 0.9f, 1.0e-3f);
            // Time has to pass before the drive moves X away from the 0.9 where the hand left it;
            // without DRIVE, X has sprung back to 0.5 instead.
            rig.tick (100.0);
            EXPECT_NE (rig.axisValue (padX), 0.9f);
        }
        else
        {
            EXPECT_NEAR (rig.axisValue (padX), 0.5f, 1.0e-4f);   // sprung home
        }
    }
}

TEST (PadWindowInput, AMenuClickOnThePadAsksToLearnAllFourAxesAndMovesNothing)
{
    // Ctrl with the left button counts as a menu click just like the right button. Learning also
    // works with the pad off, and then the message about the pad being off is not shown.
    struct Case { const char* what; int mods; bool on; };
    const Case cases[] = {
        { "right button", Mods::rightButtonModifier, true },
        { "Ctrl and left button", Mods::leftButtonModifier | Mods::ctrlModifier, true },
        { "right button, pad off", Mods::rightButtonModifier, false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.engine->set ("on", c.on);
        ParameterWatch watch (rig.processor);

        rig.press (padPoint (0.9f, 0.9f), juce::ModifierKeys (c.mods));
        ASSERT_EQ (rig.learned.size(), 1u) << c.what;
        EXPECT_EQ (rig.learned[0].axes, (std::vector<int> { 0, 1, 2, 3 })) << c.what;
        EXPECT_EQ (rig.learned[0].label, "THE PAD") << c.what;
        EXPECT_EQ (rig.learned[0].component, rig.panel.get()) << c.what;
        EXPECT_FALSE (rig.engine->touching) << c.what;
        // Adding writes and begins checks both in one go: the sum is 0 only if X was neither
        // written nor put into a gesture.
        EXPECT_EQ (watch.of (firstAxisIndex + padX).writes + watch.of (firstAxisIndex + padX).begun, 0) << c.what;
        EXPECT_TRUE (rig.said.isEmpty()) << c.what;
    }

    // The learn hook is optional. Without one a menu click must do nothing, and in particular it
    // must not fall through to an ordinary touch.
    PanelRig rig;
    rig.panel->learn = nullptr;
    rig.press (padPoint (0.9f, 0.9f), juce::ModifierKeys (Mods::rightButtonModifier));
    EXPECT_FALSE (rig.engine->touching);
}

TEST (PadWindowInput, WithThePadOffAPressSaysSoAndTouchesNothing)
{
    PanelRig rig;
    rig.engine->set ("on", false);
    ParameterWatch watch (rig.processor);

    rig.press (padPoint (0.9f, 0.9f));
    rig.drag (padPoint (0.1f, 0.1f));
    rig.release (padPoint (0.1f, 0.1f));

    // The list must hold exactly one message after a press, a drag and a release, so only the
    // press speaks.
    EXPECT_EQ (rig.said, juce::StringArray ("PAD IS OFF  |  PRESS ON"));
    EXPECT_FALSE (rig.engine->touching);
    expectAxes (rig, { 0.5f, 0.5f, 0.0f, 0.0f }, "pad off");
    EXPECT_EQ (watch.of (firstAxisIndex + padX).begun, 0);
    EXPECT_FALSE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine));
}

// A notch is a hand's change like a drag: it writes inside a gesture of its
// own, which it closes at once, so the undo history keeps it as a step.
TEST (PadWindowInput, TheWheelMovesZOrWInAxesModeOnlyInOneClosedGesture)
{
    // A notch moves the axis by half its delta: 0.1 gives 0.05, and with deltas of 0.2 and 0.1 the
    // larger one gives 0.1. From a start at 0, a delta of -0.4 clamps to 0 and a delta of 3 would
    // give 1.5 and clamps to 1.
    struct Case { const char* what; bool corners; bool on; juce::Point<float> at; float dx, dy; int mods; float z, w; };
    const auto inside = padPoint (0.5f, 0.5f);
    const Case cases[] = {
        { "up by 0.1 raises Z by 0.05", false, true, inside, 0.0f, 0.1f, 0, 0.05f, 0.0f },
        { "Shift moves W", false, true, inside, 0.0f, 0.1f, Mods::shiftModifier, 0.0f, 0.05f },
        { "the larger delta counts", false, true, inside, 0.2f, 0.1f, 0, 0.1f, 0.0f },
        { "down from 0 stays at 0", false, true, inside, 0.0f, -0.4f, 0, 0.0f, 0.0f },
        { "up beyond 1 stops at 1", false, true, inside, 0.0f, 3.0f, 0, 1.0f, 0.0f },
        { "the pad off does not stop it", false, false, inside, 0.0f, 0.1f, 0, 0.05f, 0.0f },
        { "nothing in CORNERS mode", true, true, inside, 0.0f, 0.1f, 0, 0.0f, 0.0f },
        { "nothing outside the square", false, true, { 100.0f, 100.0f }, 0.0f, 0.1f, 0, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        if (c.corners)
            rig.engine->applyTemplate (test::skiesTemplate(), false);
        rig.engine->set ("on", c.on);
        ParameterWatch watch (rig.processor);

        rig.wheel (c.at, c.dx, c.dy, juce::ModifierKeys (c.mods));
        EXPECT_NEAR (rig.axisValue (padZ), c.z, 1.0e-4f) << c.what;
        EXPECT_NEAR (rig.axisValue (padW), c.w, 1.0e-4f) << c.what;
        // A gesture is expected wherever the wheel is accepted, even if clamping leaves the value
        // at 0, and also with the pad off. CORNERS mode and a point outside the square must open
        // none.
        const bool notch = ! c.corners && c.at == inside;
        const auto& z = watch.of (firstAxisIndex + padZ);
        const auto& w = watch.of (firstAxisIndex + padW);
        EXPECT_EQ (z.begun + w.begun, notch ? 1 : 0) << c.what;
        EXPECT_EQ (z.ended + w.ended, z.begun + w.begun) << c.what;
    }
}

TEST (PadWindowInput, EscWithoutModifiersAsksToClose)
{
    // keyPressed() returns true only when the close request was made. With a modifier held, or
    // with no hook set, it returns false, which in JUCE leaves the key to other handlers.
    struct Case { const char* what; juce::KeyPress key; bool hook; bool used; };
    const auto esc = juce::KeyPress::escapeKey;
    const Case cases[] = {
        { "Esc", juce::KeyPress (esc), true, true },
        { "Shift-Esc", juce::KeyPress (esc, Mods::shiftModifier, 0), true, false },
        { "Ctrl-Esc", juce::KeyPress (esc, Mods::ctrlModifier, 0), true, false },
        { "Alt-Esc", juce::KeyPress (esc, Mods::altModifier, 0), true, false },
        { "another key", juce::KeyPress ('a'), true, false },
        { "Esc without a close hook", juce::KeyPress (esc), false, false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        if (! c.hook)
            rig.panel->onClose = nullptr;
        EXPECT_EQ (rig.panel->keyPressed (c.key), c.used) << c.what;
        EXPECT_EQ (rig.closeRequests, c.used ? 1 : 0) << c.what;
    }
}

TEST (PadWindowInput, TheTrailRecordsMovesOnlyAndFadesIn25Ticks)
{
    PanelRig rig;
    auto& panel = *rig.panel;

    // The first callback records the resting position in slot 0. The next five see no movement, so
    // the head stays at 1 and no copies of the same point are added.
    panel.timerCallback();   // the first position
    for (int i = 0; i < 5; ++i)
        panel.timerCallback();
    EXPECT_EQ (PanelProbe::trailHead (panel), 1);

    // Counting the callback that recorded the point, 1 + 5 + 18 = 24 have run after this loop and
    // the age is still below 1. The next one brings it to exactly 1, fully faded.
    for (int i = 6; i < 24; ++i)
        panel.timerCallback();
    EXPECT_LT (PanelProbe::trail (panel)[0].age, 1.0f);
    panel.timerCallback();   // the 25th tick since it was recorded
    EXPECT_EQ (PanelProbe::trail (panel)[0].age, 1.0f);

    // Sets the parameter directly, without a touch: the trail follows the axis values whoever
    // changes them. The new point goes into slot 1 with Y still at 0.5.
    rig.axis (padX).setValueNotifyingHost (0.7f);
    panel.timerCallback();
    EXPECT_EQ (PanelProbe::trailHead (panel), 2);
    EXPECT_FLOAT_EQ (PanelProbe::trail (panel)[1].x, 0.7f);
    EXPECT_FLOAT_EQ (PanelProbe::trail (panel)[1].y, 0.5f);
}

// A parameter tree without the axis parameters: the hand, the wheel, RESET
// and the painting skip every axis, and a touch still ends cleanly.
TEST (PadWindowInput, WithoutAxisParametersTheHandTouchesNoParameter)
{
    // With this prefix the engine finds no axis parameters and its axis pointers are null. The
    // assertion stops the test if that is not so, since the checks below would then prove nothing.
    PanelRig::Options options;
    options.prefix = "none";
    PanelRig rig (options);
    ASSERT_EQ (rig.engine->axes[0], nullptr);
    ParameterWatch watch (rig.processor);

    rig.press (padPoint (0.9f, 0.9f));
    EXPECT_TRUE (rig.engine->touching);
    rig.drag (padPoint (0.1f, 0.1f));
    rig.wheel (padPoint (0.1f, 0.1f), 0.0f, 0.5f);
    rig.render();
    rig.release (padPoint (0.1f, 0.1f));
    // Calls the key's handler directly, so RESET too runs against null axes, followed by a timer
    // callback that does the same for the trail.
    PanelProbe::resetKey (*rig.panel).onClick();
    rig.panel->timerCallback();

    EXPECT_FALSE (rig.engine->touching);
    EXPECT_FALSE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine));
    EXPECT_EQ (watch.openGestures(), 0);
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ (watch.of (firstAxisIndex + a).writes, 0) << a;
    EXPECT_EQ (PanelProbe::trail (*rig.panel)[0].x, 0.0f);
}
