#include "tests/support/CloudViewProbe.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/PeerPaints.h"

#include "common/Utf8.h"

#include <X11/Xlib.h>
#undef KeyPress // an X event name, unused here; the framework's key class is meant

#include <optional>

namespace tavo::test
{
namespace
{
class Tick : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }

    // One tick with the heard values published exactly `ageMs` ago; tries
    // again when the millisecond counter moved meanwhile.
    void tickAtAge (juce::uint32 ageMs)
    {
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            processor->heardTimeMs = now - ageMs;
            editor->timerCallback();
            if (juce::Time::getMillisecondCounter() == now)
                return;
        }
    }

    juce::String hint() { return TavoBrumEditorProbe::hint (*editor); }
};

// What the audio used shows on the controls while it differs from them and
// was published less than 400 ms ago.
TEST_F (Tick, HeardGhostsLastWhileTheValuesAreFresh)
{
    auto& decay = control (4);
    auto& wind = control (9);
    auto& type = dynamic_cast<juce::ComboBox&> (control (0));
    runBlock(); // heard: DECAY at its default, WIND on, TYPE HALL
    setPlain (4, 30.0f);
    setPlain (9, 0.0f);
    setPlain (0, 2.0f);
    ASSERT_EQ (type.getText(), "PLATE");

    tickAtAge (399);
    auto* p = processor->params[4];
    ASSERT_TRUE (decay.getProperties().contains ("heard"));
    EXPECT_NEAR ((double) decay.getProperties()["heard"], p->convertTo0to1 (tavo::brum::getParamSpec (4).def), 1e-6);
    EXPECT_EQ (wind.getProperties()["heard"], juce::var (true));
    EXPECT_EQ (type.getProperties()["heard"], juce::var (true));
    EXPECT_EQ (type.getProperties()["heardChoice"], juce::var ("HALL")); // drawn on the box
    EXPECT_EQ (type.getText(), "PLATE");                                  // the box's own choice

    tickAtAge (400);
    EXPECT_FALSE (decay.getProperties().contains ("heard"));
    EXPECT_FALSE (wind.getProperties().contains ("heard"));
    EXPECT_EQ (type.getProperties()["heard"], juce::var (false));
    EXPECT_FALSE (type.getProperties().contains ("heardChoice"));
    EXPECT_EQ (type.getText(), "PLATE");
}

// A box tells its parameter of a pick a message later, reading the pick back
// from its label: a tick in between, with or without a ghost showing, must
// leave the pick to reach TYPE. The arrow keys step from the box's own choice
// while a ghost shows.
TEST_F (Tick, APickOrAKeyReachesTheParameterWhateverTheTickShowsMeanwhile)
{
    struct Case
    {
        const char* what;
        std::optional<float> heard; // TYPE the audio used, fresh; none: stale
        bool key;                   // Down on the box, else ROOM picked from its list
    };
    auto& type = dynamic_cast<juce::ComboBox&> (control (0));
    for (const auto& c : { Case { "stale heard values", std::nullopt, false },
                           Case { "heard as the box", 0.0f, false },
                           Case { "a ghost showing PLATE", 2.0f, false },
                           Case { "Down with a ghost showing PLATE", 2.0f, true } })
    {
        SCOPED_TRACE (c.what);
        setPlain (0, 0.0f); // HALL
        ASSERT_TRUE (pumpMessagesPostedSoFar());
        processor->heardValues[0] = c.heard.value_or (0.0f);
        tickAtAge (c.heard ? 10 : 400);

        if (c.key)
            type.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        else
            type.setSelectedId (2); // as the list answers: its listeners hear of it a message later
        tickAtAge (c.heard ? 10 : 400);
        ASSERT_TRUE (pumpMessagesPostedSoFar());

        EXPECT_EQ (juce::roundToInt (plain (0)), 1) << "the box shows " << type.getText();
        EXPECT_EQ (type.getSelectedId(), 2);
    }
}

// A ghost appears only beyond 0.004 (normalised) and moves only beyond 0.0015.
TEST_F (Tick, KnobGhostThresholds)
{
    auto& body = control (3);
    auto* p = processor->params[3];
    runBlock();
    const float heard = processor->heardValues[3].load();
    const float base = p->convertTo0to1 (heard);

    setPlain (3, p->convertFrom0to1 (base + 0.0035f));
    tickAtAge (10);
    EXPECT_FALSE (body.getProperties().contains ("heard"));

    setPlain (3, p->convertFrom0to1 (base + 0.02f));
    tickAtAge (10);
    ASSERT_TRUE (body.getProperties().contains ("heard"));
    const double shown = body.getProperties()["heard"];

    processor->heardValues[3] = p->convertFrom0to1 (base + 0.001f);
    tickAtAge (10);
    EXPECT_EQ ((double) body.getProperties()["heard"], shown);

    processor->heardValues[3] = p->convertFrom0to1 (base + 0.005f);
    tickAtAge (10);
    EXPECT_NEAR ((double) body.getProperties()["heard"], base + 0.005, 1e-5);
}

struct HintCase
{
    const char* expected; // UTF-8, "" for none
    bool signal;
    std::vector<std::pair<int, float>> values;
    float freeze = 0.0f;
};

// The first rule that holds names what keeps the cloud from being heard.
TEST_F (Tick, HintNamesTheFirstRuleThatHolds)
{
    const std::vector<HintCase> cases {
        { "NO SOUND IN YET  |  PUT BRUM ON A TRACK THAT PLAYS", false, { { 30, 0.0f } } },
        { "MIX 0  |  ONLY THE DRY IS HEARD", true, { { 30, 0.0f }, { 8, 1.0f } } },
        { "EVERY FADER DOWN  |  NOTHING OF THE CLOUD IS HEARD", true,
          { { 33, 0.0f }, { 32, 0.0f }, { 17, 0.0f }, { 34, 1.0f } } },
        { "", true, { { 33, 0.0f }, { 32, 0.0f }, { 17, 1.0f }, { 34, 0.5f } } },
        { "HIELO  |  THE CLOUD HOLDS; WHAT YOU PLAY NOW STAYS DRY", true, {}, 0.9f },
        { "VAIVÉN ON, NO SHORES YET  |  CLICK B TO TAKE A PRESET", true, { { 40, 1.0f } } },
        { "", true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        for (int i = 0; i < tavo::brum::numParams; ++i)
            setPlain (i, tavo::brum::getParamSpec (i).def);
        for (const auto& [index, value] : c.values)
            setPlain (index, value);
        processor->signalSeen = c.signal;
        processor->engineA.view.freeze = c.freeze;
        editor->timerCallback();
        EXPECT_EQ (hint(), tavo::utf8 (c.expected));
    }
}

TEST_F (Tick, MidiKeyIsLitWhileALearnWaits)
{
    auto& midiKey = *TavoBrumEditorProbe::members (*editor).at ("midiKey");
    auto& key = dynamic_cast<juce::Button&> (midiKey);
    processor->midiMap->startLearn (7);
    editor->timerCallback();
    EXPECT_TRUE (key.getToggleState());
    processor->midiMap->cancelLearn();
    editor->timerCallback();
    EXPECT_FALSE (key.getToggleState());
}

TEST_F (Tick, FollowsThePresetNameAndTakesAMidiRandomRequest)
{
    processor->loadFactoryPreset (3);
    processor->randomRequested = true;
    editor->timerCallback();
    EXPECT_EQ (dynamic_cast<juce::Button&> (*TavoBrumEditorProbe::members (*editor).at ("presetKey")).getButtonText(),
               processor->presetName);
    EXPECT_FALSE (processor->randomRequested);
}

// The tick copies engine A's view for the window and the cloud picture.
TEST_F (Tick, CopiesTheEnginesView)
{
    processor->engineA.view.freeze = 0.6f;
    processor->engineA.view.gate = 0.25f;
    editor->timerCallback();
    EXPECT_EQ (TavoBrumEditorProbe::view (*editor).freeze, 0.6f);
    EXPECT_EQ (TavoBrumEditorProbe::view (*editor).gate, 0.25f);
}

// A transparent child over the picture that counts how often it is painted.
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

// The editor's window on the display, with a connection of the test's own
// to map and unmap it as a window manager would.
class SeenTick : public Tick
{
protected:
    void SetUp() override
    {
        Tick::SetUp();
        editor->stopTimer(); // the test ticks by hand
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        cloud = dynamic_cast<tavo::brum::ui::CloudView*> (TavoBrumEditorProbe::members (*editor).at ("cloudView"));
        ASSERT_NE (cloud, nullptr);
        counter.setInterceptsMouseClicks (false, false);
        cloud->addAndMakeVisible (counter);
        counter.setBounds (cloud->getLocalBounds());

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_NE (editor->getPeer(), nullptr);
        window = (::Window) editor->getPeer()->getNativeHandle();
        ASSERT_TRUE (waitForMapped (true));
    }

    void TearDown() override
    {
        if (cloud != nullptr)
            cloud->removeChildComponent (&counter);
        if (editor != nullptr)
            editor->removeFromDesktop();
        if (display != nullptr)
            XCloseDisplay (display);
        Tick::TearDown();
    }

    bool mapped()
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool waitForMapped (bool wanted)
    {
        return pumpMessagesUntil ([&] { return mapped() == wanted; });
    }

    // Lets the window finish what was asked of it before now (an expose after
    // mapping paints the whole window): until the display server has answered
    // all of it and every repaint asked for is painted.
    void settle() { ASSERT_TRUE (catchUpPainting (*editor->getPeer())) << "the window never caught up"; }

    // Paints of the picture that one tick brings about: everything the tick
    // asked of the window, painted once the server has taken the last picture.
    int paintsOfOneTick()
    {
        const auto before = counter.paints;
        editor->timerCallback();
        EXPECT_TRUE (catchUpPainting (*editor->getPeer())) << "the window never caught up";
        return counter.paints - before;
    }

    ::Display* display = nullptr;
    ::Window window = 0;
    tavo::brum::ui::CloudView* cloud = nullptr;
    PaintCounter counter;
};

// Nothing is painted for a window nobody can see; the picture steps on all
// the same, and paints again as soon as the window is back.
TEST_F (SeenTick, PaintsOnlyWhatCanBeSeenAndStepsOnRegardless)
{
    EXPECT_GT (paintsOfOneTick(), 0) << "shown";

    XUnmapWindow (display, window);
    XSync (display, 0);
    ASSERT_TRUE (waitForMapped (false));
    settle();
    const auto ticks = CloudViewProbe::tick (*cloud);
    EXPECT_EQ (paintsOfOneTick(), 0) << "unmapped";
    EXPECT_EQ (paintsOfOneTick(), 0) << "unmapped";
    EXPECT_EQ (CloudViewProbe::tick (*cloud), ticks + 2) << "the picture steps on while unseen";
    // ...but makes no shapes nobody sees: it keeps what they would be made
    // from (once a stutter that holds the shapes for a few ticks is over).
    for (int i = 0; i < 20 && ! CloudViewProbe::shapesKept (*cloud); ++i)
        EXPECT_EQ (paintsOfOneTick(), 0) << "unmapped";
    EXPECT_TRUE (CloudViewProbe::shapesKept (*cloud)) << "the shapes wait for the window";

    XMapWindow (display, window);
    XSync (display, 0);
    ASSERT_TRUE (waitForMapped (true));
    EXPECT_GT (paintsOfOneTick(), 0) << "mapped again";
    EXPECT_FALSE (CloudViewProbe::shapesKept (*cloud)) << "shown, its shapes are made";
    const auto shownTicks = CloudViewProbe::tick (*cloud);

    editor->setVisible (false);
    settle(); // what was already asked of the window before it hid is not the tick's
    EXPECT_EQ (paintsOfOneTick(), 0) << "editor hidden";
    EXPECT_EQ (CloudViewProbe::tick (*cloud), shownTicks + 1);
}

// A click anywhere puts a shown tip away: the tooltip window hears it through
// a listener on the whole desktop. While the window cannot be seen the tooltip
// window stops listening (the framework would ask where the mouse is ten
// times a second for it); once the window shows again, a click still works.
TEST_F (SeenTick, ATipStillGoesAwayOnAClickAfterTheWindowWasUnseen)
{
    XUnmapWindow (display, window);
    XSync (display, 0);
    ASSERT_TRUE (waitForMapped (false));
    settle();
    paintsOfOneTick();
    XMapWindow (display, window);
    XSync (display, 0);
    ASSERT_TRUE (waitForMapped (true));
    paintsOfOneTick();

    auto& tip = TavoBrumEditorProbe::tooltipWindow (*editor);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto click = [&] (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    const juce::Point<float> at { 300.0f, 300.0f };
    click (at, {}); // the mouse over the window
    tip.displayTip (at.roundToInt(), "a tip");
    ASSERT_TRUE (tip.isVisible());

    click (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    click (at, {});
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tip.isVisible(); }, 3000)) << "the tip stays";
}

// The VAIVÉN strip is painted again only when what it shows moves: a tick
// over a still strip leaves it (and the canvas beneath it) alone.
TEST_F (SeenTick, StripRepaintsOnlyWhenWhatItShowsMoves)
{
    auto& strip = *TavoBrumEditorProbe::members (*editor).at ("vaivenStrip");
    PaintCounter stripCounter;
    stripCounter.setInterceptsMouseClicks (false, false);
    strip.addAndMakeVisible (stripCounter);
    stripCounter.setBounds (strip.getLocalBounds());

    const auto stripPaintsOfOneTick = [&]
    {
        const auto before = stripCounter.paints;
        paintsOfOneTick();
        return stripCounter.paints - before;
    };

    stripPaintsOfOneTick(); // the first look
    settle();
    EXPECT_EQ (stripPaintsOfOneTick(), 0) << "nothing moved";

    setPlain (41, 0.8f); // VAIVÉN's position
    EXPECT_GT (stripPaintsOfOneTick(), 0) << "the position moved";
    // The knobs follow the parameter in a message of their own, which a busy
    // machine may deliver only after the tick: not the strip's doing.
    settle();
    EXPECT_EQ (stripPaintsOfOneTick(), 0) << "and stands again";

    processor->ferry.shownPosition = 0.3f; // a crossing under way
    EXPECT_GT (stripPaintsOfOneTick(), 0) << "the ferry moved";

    strip.removeChildComponent (&stripCounter);
}
} // namespace
} // namespace tavo::test
