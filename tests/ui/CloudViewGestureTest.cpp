/*
 * Drives the cloud view with synthetic mouse and wheel events and checks the parameters, undo
 * steps, labels, hover and caption that result. An event's position selects a zone of the default
 * picture, the zone selects the parameter, and the pixel offset from the press sets its new value.
 * Rig runs one step first so that the zones exist, and GestureCount watches that begun and ended
 * change gestures stay paired. Expected values are worked out from the drawn geometry, so they
 * depend on the same proportions as the geometry tests.
 */
#include "tests/support/CloudViewRig.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using tavo::test::CloudViewProbe;
using tavo::test::CloudViewRig;
using tavo::test::wheelNotch;
using Zone = tavo::brum::ui::CloudView::Zone;
namespace param = tavo::brum::param;

// Default picture at 576 x 262: cloud at (288, 70.45) with radii (84.67, 34.41),
// sun of radius 55.675 at (288, 143), horizon at 147.
constexpr float cloudY = 70.4485f;
// The sun's travel over COLD's whole range, 50.1075 pixels. A 10 pixel move therefore shifts COLD
// by about 0.2 of the logarithmic range from 1 to 20 kHz.
constexpr float sunLift = 0.9f * 55.675f;
// One point well inside each zone of the default picture. The sun's point has to stay between the
// cloud's hit area, which ends near y = 108.3, and the horizon at 147.
const juce::Point<float> inStrands { 30.0f, 30.0f };
const juce::Point<float> inGround { 10.0f, 200.0f };
const juce::Point<float> inSun { 288.0f, 120.0f };
const juce::Point<float> inCloud { 288.0f, 70.0f };

const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

// A mouse event at `at`; `downAt` is where the press was (the drag offset is measured from it).
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = left,
                             std::optional<juce::Point<float>> downAt = std::nullopt)
{
    // Without downAt the event counts as a plain press or move at one spot; with a different
    // downAt it is also flagged as dragged.
    const auto press = downAt.value_or (at);
    return tavo::test::mouseEventAt (c, at, mods, press, 1, press != at);
}

struct Rig : CloudViewRig
{
    // The step lays out the picture from the view's own defaults, not from the parameters: the
    // cloud is drawn at size 0 (radius 84.672) while the BODY parameter stands at 0.5.
    Rig() { cloud.advance (0.033f); }

    // A press, one move by `offset` and the release.
    void drag (juce::Point<float> from, juce::Point<float> offset, juce::ModifierKeys mods = left)
    {
        cloud.mouseDown (mouseEvent (cloud, from, mods));
        cloud.mouseDrag (mouseEvent (cloud, from + offset, mods, from));
        // Read before mouseUp, because the release clears the label.
        label = CloudViewProbe::dragLabel (cloud);
        cloud.mouseUp (mouseEvent (cloud, from + offset, mods, from));
    }

    void wheel (juce::Point<float> at, float notches = 1.0f)
    {
        cloud.mouseWheelMove (mouseEvent (cloud, at, {}), wheelNotch (notches));
    }

    juce::String label; // the drag label just before the release
};

// Counts a parameter's begun and ended change gestures.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    // The parameter keeps a plain pointer to this listener, so a GestureCount has to be declared
    // after its Rig; it is then destroyed first and can still remove itself.
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional yields the counter itself, not a copy, so the increment lands in begun or
    // ended.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
};

TEST (CloudViewWheel, OneNotchIsOneNamedStep)
{
    // The notch acts like a drag of 50/256 x 60 = 11.71875 pixels upwards. DECAY grows by
    // e^(11.71875 / 55) = 1.2375 and GROUND by e^(11.71875 / 70) = 1.1822. COLD ends near 15.1
    // kHz. ALTITUDE, in milliseconds here, inverts the cloud's height formula: y = 58.73 gives
    // 0.3447 squared, about 118.8 ms.
    struct Case { const char* label; juce::Point<float> at; int index; float before, after; };
    // A Linux notch is deltaY 50/256: an offset of 11.72 pixels.
    const Case cases[] {
        { "DECAY", inStrands, param::decay, 2.8f, 2.8f * 1.2375f },
        { "GROUND", inGround, param::ground, 1.1f, 1.1f * 1.1822f },
        { "COLD", inSun, param::cold, 7500.0f, 1000.0f * std::pow (20.0f, std::log (7.5f) / std::log (20.0f) + 11.71875f / sunLift) },
        { "ALTITUDE", inCloud, param::preDelay, 20.0f, 1000.0f * std::pow ((0.3f - (cloudY - 11.71875f) / 262.0f) / 0.22f, 2.0f) },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        ASSERT_NEAR (rig.plain (c.index), c.before, 1e-3f * c.before) << c.label;
        rig.wheel (c.at);

        EXPECT_NEAR (rig.plain (c.index), c.after, 2e-4f * c.after) << c.label;
        EXPECT_NEAR (rig.plain (param::size), 0.5f, 1e-6f) << c.label << ": the wheel never changes BODY";
        // Recorded at once, under its own name, with its label cleared and gestures ended.
        EXPECT_EQ (rig.undoLabel(), c.label);
        EXPECT_TRUE (CloudViewProbe::dragLabel (rig.cloud).isEmpty()) << c.label;
        EXPECT_TRUE (CloudViewProbe::touched (rig.cloud).isEmpty()) << c.label;

        // One undo has to bring the old value back, which shows that the whole notch was a single
        // step.
        rig.processor.undoManager.undo();
        EXPECT_NEAR (rig.plain (c.index), c.before, 1e-3f * c.before) << c.label;
    }
}

TEST (CloudViewWheel, EachNotchUndoesOnItsOwn)
{
    Rig rig;
    rig.wheel (inStrands);
    const auto afterOne = rig.plain (param::decay);
    rig.wheel (inStrands);
    ASSERT_GT (rig.plain (param::decay), afterOne);

    // Removes just the second notch. DECAY returns to about 3.465, and the first notch's step is
    // still there under its name.
    rig.processor.undoManager.undo();
    EXPECT_NEAR (rig.plain (param::decay), afterOne, 1e-4f);
    EXPECT_EQ (rig.undoLabel(), "DECAY");
}

TEST (CloudViewWheel, NotchAtALimitLeavesNoNamedStepOpen)
{
    Rig rig;
    rig.setPlain (param::decay, 60.0f);
    rig.settle();

    rig.wheel (inStrands); // up: DECAY is already at its top
    EXPECT_FLOAT_EQ (rig.plain (param::decay), 60.0f);
    // A notch that changes nothing must not leave a transaction named DECAY behind, or the next
    // unrelated change would be recorded under that name.
    EXPECT_EQ (rig.processor.undoManager.getNumActionsInCurrentTransaction(), 0);

    // The next change is not taken for a DECAY step.
    rig.setPlain (param::mix, 0.3f);
    // copyState flushes changed parameter values into the state tree first, so the mix change is
    // recorded before the label is read.
    rig.processor.apvts.copyState();
    EXPECT_NE (rig.undoLabel(), "DECAY");
}

TEST (CloudViewWheel, OutsideOrBetweenGesturesKeepsThemBalanced)
{
    Rig rig;
    // Counts DECAY's gestures alone, so the later notch over the ground, which belongs to GROUND,
    // does not add to them.
    GestureCount decay (*rig.processor.params[param::decay]);

    rig.wheel ({ -5.0f, 30.0f });
    EXPECT_EQ (decay.begun, 0) << "outside the view the wheel does nothing";
    EXPECT_NEAR (rig.plain (param::decay), 2.8f, 1e-4f);

    // A notch during a drag ends the drag's gestures; the drag's next move begins them again.
    rig.cloud.mouseDown (mouseEvent (rig.cloud, inStrands));
    rig.cloud.mouseDrag (mouseEvent (rig.cloud, inStrands + juce::Point<float> (0, -10), left, inStrands));
    rig.wheel (inGround);
    // The release has not come yet, so this one end was caused by the notch.
    EXPECT_EQ (decay.ended, 1);
    rig.cloud.mouseDrag (mouseEvent (rig.cloud, inStrands + juce::Point<float> (0, -20), left, inStrands));
    rig.cloud.mouseUp (mouseEvent (rig.cloud, inStrands + juce::Point<float> (0, -20), left, inStrands));
    EXPECT_EQ (decay.begun, 2);
    EXPECT_EQ (decay.ended, 2);
}

TEST (CloudViewDrag, MapsEachZoneToItsParameter)
{
    struct Case
    {
        const char* name;
        juce::Point<float> press, offset;
        int index;
        float expected;
        const char* labelStart;
    };
    // BODY is worked out from the drawn radius of 84.672. Pressed 50 pixels from the centre and
    // moved to 75, the radius scales by 75/50 to 127.008, and (127.008 / 241.92 - 0.35) / 0.65 =
    // 0.269. Pressed 5 pixels from the centre, such a ratio would be 25/5, so the 20 pixels are
    // added instead: 104.672 gives 0.127. Shrinking to 64.672 falls below the smallest radius,
    // 84.672, and BODY stops at 0.
    const Case cases[] {
        { "up by 55 multiplies DECAY by e", inStrands, { 0, -55 }, param::decay, 2.8f * std::exp (1.0f), "DECAY  " },
        { "down by 55 divides it by e", inStrands, { 0, 55 }, param::decay, 2.8f / std::exp (1.0f), "DECAY  " },
        { "DECAY stops at 60", inStrands, { 0, -400 }, param::decay, 60.0f, "DECAY  60.0 s" },
        { "up by 35 multiplies GROUND by e^0.5", inGround, { 0, -35 }, param::ground, 1.1f * std::exp (0.5f), "GROUND  x 1.81" },
        { "GROUND stops at 0.25", inGround, { 0, 300 }, param::ground, 0.25f, "GROUND  x 0.25" },
        { "the sun up by 10 warms COLD", inSun, { 0, -10 }, param::cold,
          1000.0f * std::pow (20.0f, std::log (7.5f) / std::log (20.0f) + 10.0f / sunLift), "COLD  " },
        { "the sun up by its lift reaches 20 kHz", inSun, { 0, -60 }, param::cold, 20000.0f, "COLD  20.0 kHz" },
        { "the sun down by its lift reaches 1 kHz", inSun, { 0, 60 }, param::cold, 1000.0f, "COLD  1.00 kHz" },
        { "cloud up by 30 is ALTITUDE", inCloud, { 0, -30 }, param::preDelay,
          1000.0f * std::pow ((0.3f - (cloudY - 30.0f) / 262.0f) / 0.22f, 2.0f), "ALTITUDE  " },
        { "cloud carried to the top is one second", inCloud, { 0, -200 }, param::preDelay, 1000.0f, "ALTITUDE  1000 ms" },
        { "the edge follows the mouse", { 338.0f, 70.0f }, { 25, 5 }, param::size,
          (84.672f * 75.0f / 50.0f / 241.92f - 0.35f) / 0.65f, "BODY  27%" },
        { "near the middle, right side grows to the right", { 293.0f, 70.0f }, { 20, 0 }, param::size,
          ((84.672f + 20.0f) / 241.92f - 0.35f) / 0.65f, "BODY  13%" },
        { "near the middle, left side grows to the left", { 283.0f, 70.0f }, { -20, 0 }, param::size,
          ((84.672f + 20.0f) / 241.92f - 0.35f) / 0.65f, "BODY  13%" },
        { "near the middle, left side shrinks to the right", { 283.0f, 70.0f }, { 20, 0 }, param::size, 0.0f, "BODY  0%" },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        GestureCount gestures (*rig.processor.params[(size_t) c.index]);
        rig.drag (c.press, c.offset);

        // The tolerance is relative above 1 and absolute below it, so it suits both 20000 Hz and a
        // BODY between 0 and 1.
        EXPECT_NEAR (rig.plain (c.index), c.expected, 2e-4f * std::max (1.0f, c.expected)) << c.name;
        EXPECT_TRUE (rig.label.startsWith (c.labelStart)) << c.name << ": " << rig.label;
        // A whole drag is one gesture, including those that run into a limit.
        EXPECT_EQ (gestures.begun, 1) << c.name;
        EXPECT_EQ (gestures.ended, 1) << c.name;
        EXPECT_TRUE (CloudViewProbe::dragLabel (rig.cloud).isEmpty()) << c.name;
        EXPECT_FALSE (CloudViewProbe::dragging (rig.cloud)) << c.name;
    }
}

TEST (CloudViewDrag, CloudChoosesItsAxisAfterFivePixels)
{
    enum class Moved { nothing, body, altitude };
    struct Case { const char* name; juce::Point<float> offset; juce::ModifierKeys mods; Moved expected; };
    // The axis is chosen once the offset reaches 5 pixels, 5 itself included. Sideways has to
    // dominate clearly: 8 to 5 is BODY, 7 to 5 is still ALTITUDE. Shift divides the offset by four
    // before the threshold applies, so 16 pixels count as 4 and 24 as 6.
    const Case cases[] {
        { "4 pixels change nothing", { 4, 0 }, left, Moved::nothing },
        { "8 right, 5 down is sideways", { 8, 5 }, left, Moved::body },
        { "7 right, 5 down is vertical", { 7, 5 }, left, Moved::altitude },
        { "3 right, 4 down (exactly 5) is vertical", { 3, 4 }, left, Moved::altitude },
        { "with shift 16 pixels are 4", { 16, 0 }, shiftLeft, Moved::nothing },
        { "with shift 24 pixels choose", { 24, 0 }, shiftLeft, Moved::body },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.drag (inCloud, c.offset, c.mods);
        // Any sideways choice shows up here, because BODY is set from the drawn size near 0 and so
        // leaves its initial 0.5.
        const bool body = std::abs (rig.plain (param::size) - 0.5f) > 1e-4f;
        const bool altitude = std::abs (rig.plain (param::preDelay) - 20.0f) > 1e-3f;
        EXPECT_EQ (body, c.expected == Moved::body) << c.name;
        EXPECT_EQ (altitude, c.expected == Moved::altitude) << c.name;
        EXPECT_EQ (rig.label.isEmpty(), c.expected == Moved::nothing) << c.name;
    }
}

TEST (CloudViewDrag, SyncedAltitudePicksTheNearestDivision)
{
    // A quarter note lasts 0.5 s at 120 BPM, the nearest to 0.438 s. With a beat of 3 s, 1/32
    // lasts 3 / 8 = 0.375 s and wins. Moving down by 100 passes the height of zero delay, which
    // leaves the shortest division.
    struct Case { const char* name; double bpm; float dy; int expected; const char* label; };
    // 30 pixels up asks for 0.438 s.
    const Case cases[] {
        { "at 120 BPM a quarter note is nearest", 120.0, -30.0f, 5, "ALTITUDE  1/4" },
        { "at 20 BPM or less a beat counts 3 s", 20.0, -30.0f, 2, "ALTITUDE  1/32" },
        { "no altitude asks for the shortest", 120.0, 100.0f, 1, "ALTITUDE  1/64" },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        // Starts on a division that no case expects, so each expected index is a real change.
        rig.setPlain (param::preSync, 3.0f);
        rig.cloud.view.bpm = c.bpm;
        rig.drag (inCloud, { 0, c.dy });
        EXPECT_EQ ((int) rig.plain (param::preSync), c.expected) << c.name;
        EXPECT_EQ (rig.label, c.label) << c.name;
        EXPECT_FLOAT_EQ (rig.plain (param::preDelay), 20.0f) << c.name << ": ALTITUDE stays while synced";
    }
}

TEST (CloudViewMouse, MenuClicksLeaveThePictureAlone)
{
    for (const auto& mods : { right, ctrlLeft })
    {
        Rig rig;
        // Puts the hover on the ground before clicking in the strands, so a press or release that
        // wrongly updated it would be noticed.
        rig.cloud.mouseMove (mouseEvent (rig.cloud, inGround, {}));
        ASSERT_EQ (CloudViewProbe::hoverZone (rig.cloud), Zone::ground);

        rig.drag (inStrands, { 0, -50 }, mods);
        EXPECT_NEAR (rig.plain (param::decay), 2.8f, 1e-4f) << "no drag";
        EXPECT_TRUE (rig.label.isEmpty());
        EXPECT_FALSE (CloudViewProbe::dragging (rig.cloud));
        EXPECT_EQ (CloudViewProbe::hoverZone (rig.cloud), Zone::ground) << "the release leaves the hover alone";

        tavo::test::secondClick (rig.cloud, inStrands, mods);
        EXPECT_LT (rig.plain (param::freeze), 0.5f) << "no HIELO";
    }
}

TEST (CloudViewMouse, DoubleClickTogglesHieloAsItsOwnStep)
{
    Rig rig;
    tavo::test::secondClick (rig.cloud, inGround, left);
    EXPECT_GT (rig.plain (param::freeze), 0.5f);
    EXPECT_EQ (rig.undoLabel(), "HIELO  ON");

    // x = 600 lies beyond the 576 pixel width. HIELO is already on, so a toggle here would switch
    // it off and fail the check.
    rig.cloud.mouseDoubleClick (tavo::test::mouseEventAt (rig.cloud, { 600.0f, 10.0f }, left, { 600.0f, 10.0f }, 2));
    EXPECT_GT (rig.plain (param::freeze), 0.5f) << "outside the view nothing happens";
}

TEST (CloudViewMouse, HoverFollowsTheMouseAndTheRelease)
{
    Rig rig;
    rig.cloud.mouseMove (mouseEvent (rig.cloud, inSun, {}));
    EXPECT_EQ (CloudViewProbe::hoverZone (rig.cloud), Zone::sun);

    // During a drag the hover stays the zone of the press, even outside the view.
    rig.cloud.mouseDown (mouseEvent (rig.cloud, inStrands));
    rig.cloud.mouseExit (mouseEvent (rig.cloud, { -4.0f, 30.0f }, left, inStrands));
    EXPECT_EQ (CloudViewProbe::hoverZone (rig.cloud), Zone::strands);
    // The release ends the hold on the pressed zone and looks up the zone under the mouse again,
    // here the ground.
    rig.cloud.mouseUp (mouseEvent (rig.cloud, inGround, left, inStrands));
    EXPECT_EQ (CloudViewProbe::hoverZone (rig.cloud), Zone::ground);

    // With no button held, leaving the view clears the hover.
    rig.cloud.mouseExit (mouseEvent (rig.cloud, { -4.0f, 30.0f }, {}));
    EXPECT_EQ (CloudViewProbe::hoverZone (rig.cloud), Zone::none);
}

TEST (CloudViewCaption, UsesHeardValuesOnlyWhileFresh)
{
    Rig rig;
    rig.setPlain (param::spaceType, 2.0f);
    rig.setPlain (param::decay, 5.0f);
    rig.setPlain (param::size, 0.62f);
    // The heard values differ from the knobs in all three fields, so the caption shows which
    // source each one came from.
    rig.processor.heardValues[param::spaceType] = 5.0f;
    rig.processor.heardValues[param::decay] = 10.0f;
    rig.processor.heardValues[param::size] = 0.304f;

    struct Case { const char* name; juce::uint32 age; const char* expected; };
    const Case cases[] {
        { "no audio for a long while", 5000, "PLATE   DECAY 5.00 s   BODY 62" },
        { "400 ms is stale", 400, "PLATE   DECAY 5.00 s   BODY 62" },
        { "just heard", 0, "CLOUD   DECAY 10.0 s   BODY 30" },
    };
    for (const auto& c : cases)
    {
        // Stamped anew for each case, so time spent on earlier cases does not add to the age.
        rig.processor.heardTimeMs = juce::Time::getMillisecondCounter() - c.age;
        EXPECT_EQ (tavo::brum::ui::CloudView::captionText (rig.processor), c.expected) << c.name;
    }

    // Both checks below rely on this stamp still being fresh; a stale one would bring back the
    // knob values.
    rig.processor.heardTimeMs = juce::Time::getMillisecondCounter();
    rig.processor.heardValues[param::spaceType] = 6.0f;
    EXPECT_TRUE (tavo::brum::ui::CloudView::captionText (rig.processor).startsWith ("   DECAY ")) << "an unknown type shows no name";

    // A heard value that is not a number gives way to the knob's.
    rig.processor.heardValues[param::spaceType] = std::numeric_limits<float>::quiet_NaN();
    // The fallback works per value: type and BODY return to the knobs' PLATE and 62, while DECAY
    // keeps the heard 10.0 s.
    rig.processor.heardValues[param::size] = std::numeric_limits<float>::infinity();
    EXPECT_EQ (tavo::brum::ui::CloudView::captionText (rig.processor), "PLATE   DECAY 10.0 s   BODY 62");
}
} // namespace
