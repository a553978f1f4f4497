// The RANDOM/RESET dock: its state text, chips, quick sets, amount, keys,
// layout and look in both skins.
#include "common/Utf8.h"
#include "tests/support/LookScope.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Pixels.h"
#include "ui/dock/RandomDock.h"
#include "ui/look/Legible.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavo::test
{
// Builds the two docks at a fixed size, works them with made-up mouse and key events, and compares
// the state text, the callbacks, the bounds and the painted pixels with worked-out values. The
// probe reaches the dock's inner keys and flags, the factories supply the chips and quick sets,
// and Calls records what the dock tells its host and in which order. Most expected numbers follow
// from the 600 by 176 size and from the chip order, so a change to either in the factories shifts
// many tests at once. The painting tests run once per skin and must set the skin before they build
// a dock.
struct RandomDockProbe
{
    using Dock = brum::ui::RandomDock;
    static juce::TextButton& chip (Dock& d, int i) { return d.chips[(size_t) i]->button; }
    static int chipCount (Dock& d) { return (int) d.chips.size(); }
    static juce::TextButton& quick (Dock& d, int i) { return *d.quicks[(size_t) i].first; }
    static juce::TextButton& action (Dock& d) { return d.actionKey; }
    static juce::TextButton& close (Dock& d) { return d.closeKey; }
    static juce::TextButton& original (Dock& d) { return d.originalKey; }
    static juce::Slider& slider (Dock& d) { return d.amountSlider; }
    static bool wide (Dock& d) { return d.wide; }
    static bool dragging (Dock& d) { return d.dragging; }
    static int style (Dock& d) { return d.style; }
    static juce::String amountText (int v) { return Dock::amountText (v); }
};
} // namespace tavo::test

namespace tavo::brum::ui
{
namespace
{
using Probe = test::RandomDockProbe;
using juce::ModifierKeys;
using juce::Rectangle;

const ModifierKeys left { ModifierKeys::leftButtonModifier };

// The tip differs from the name, so a dock that mixed the two up would fail the tooltip check.
std::vector<RandomDock::Chip> chipsOf (const juce::StringArray& names)
{
    std::vector<RandomDock::Chip> chips;
    for (const auto& n : names)
        chips.push_back ({ n, n + " tip" });
    return chips;
}

// The order is part of the expected results: state texts, roll keys and tooltips all list these in
// this order, and tests address chips by index, such as 4 for STORM. Each dock adds one chip of
// its own at index 7.
const juce::StringArray sound { "CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE", "MIXER" };

// The two docks of the program, with their chips and quick sets.
juce::StringArray randomChipNames()
{
    auto names = sound;
    names.add (utf8 ("VAIVÉN"));
    return names;
}

juce::StringArray resetChipNames()
{
    auto names = sound;
    names.add ("SHORES");
    return names;
}

// ALL holds seven keys and EVERYTHING all eight chips. That difference in length decides whether
// the tooltip lists the keys or reads "Tick everything".
std::vector<RandomDock::Quick> randomQuicks()
{
    return { { "THE SPACE", { "CLOUD", "WIND" } },
             { "THE WEATHER", { "LIGHT", "RAIN", "STORM", "SHAPE" } },
             { "ALL", sound },
             { "EVERYTHING", randomChipNames() } };
}

std::vector<RandomDock::Quick> resetQuicks()
{
    // The shared names already leave SHORES out, because only resetChipNames() adds it, so this
    // copy needs no removal.
    auto allButShores = sound;
    auto soundOnly = sound;
    soundOnly.removeString ("MIXER");
    return { { "SOUND ONLY", soundOnly }, { "ALL BUT THE SHORES", allButShores }, { "EVERYTHING", resetChipNames() } };
}

RandomDock::Words resetWords()
{
    RandomDock::Words w;
    w.title = "RESET";
    w.action = "RESET";
    w.close = "CANCEL";
    w.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    w.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    w.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    // Leaves the slider out of the dock, but the amount keeps its place in the state text, where
    // it reads 60.
    w.amount = false;
    return w;
}

std::unique_ptr<RandomDock> randomDock()
{
    // Starts with CLOUD and WIND lit and the default words, which give the ROLL and CLOSE keys and
    // a visible amount. Tests that expect "60|CLOUD WIND|0" rely on this start.
    auto dock = std::make_unique<RandomDock> (chipsOf (randomChipNames()), randomQuicks(),
                                              juce::StringArray ("CLOUD", "WIND"), RandomDock::Words());
    dock->setBounds (0, 0, 600, 176);
    return dock;
}

std::unique_ptr<RandomDock> resetDock()
{
    auto dock = std::make_unique<RandomDock> (chipsOf (resetChipNames()), resetQuicks(), juce::StringArray ("CLOUD"),
                                              resetWords());
    dock->setBounds (0, 0, 600, 176);
    return dock;
}

// Every callback of a dock, written down in the order it came.
struct Calls
{
    juce::StringArray log;

    // The callbacks keep a pointer to this object, so it must stay in place and alive while events
    // reach the dock. Amounts are written with two decimals, so 0.6 reads "0.60".
    void listen (RandomDock& dock)
    {
        dock.onRoll = [this] (const juce::StringArray& keys, float a) {
            log.add ("roll " + keys.joinIntoString (" ") + " " + juce::String (a, 2));
        };
        dock.onClose = [this] { log.add ("close"); };
        dock.onOriginal = [this] { log.add ("original"); };
        dock.onAmountStart = [this] { log.add ("start"); };
        dock.onAmountLive = [this] (float a) { log.add ("live " + juce::String (a, 2)); };
        dock.onAmountEnd = [this] (float a) { log.add ("end " + juce::String (a, 2)); };
    }
};

struct DockTest : ::testing::Test
{
    test::LookScope look;
};

// Presses and releases at one point near the top left corner, so the button goes through its own
// mouse handling and its enabled state counts.
void click (juce::Button& b, ModifierKeys mods = left)
{
    test::pressDragRelease (b, { 4.0f, 4.0f }, { 4.0f, 4.0f }, mods);
}

//==============================================================================
// State text

TEST_F (DockTest, FreshDocksReadTheirDefaults)
{
    // Empty tips, no quick sets and default words are enough for a dock. The state text reads
    // amount, lit keys and style, parted by bars.
    RandomDock one ({ { "CLOUD", "" } }, {}, { "CLOUD" }, {});
    EXPECT_EQ (one.getState(), "60|CLOUD|0");
    EXPECT_EQ (randomDock()->getState(), "60|CLOUD WIND|0");
    EXPECT_EQ (resetDock()->getState(), "60|CLOUD|0");
}

TEST_F (DockTest, StateTextsRestoreClampedAndInChipOrder)
{
    struct Case
    {
        const char* given;
        const char* state; // getState() afterwards, from "60|CLOUD WIND|0"
    };
    // A text without a bar is refused whole, while a lone "|" is accepted as amount 0 with nothing
    // lit. "150|MIXER CLOUD|7" shows three rules at once: 150 is clamped to 100, the keys come
    // back in chip order, and the style 7 reads 0.
    const Case cases[] = {
        // Not a state: nothing changes.
        { "", "60|CLOUD WIND|0" },
        { "40", "60|CLOUD WIND|0" },
        { "CLOUD WIND", "60|CLOUD WIND|0" },
        // Keys in chip order whatever their order in the text; style always 0.
        { "150|MIXER CLOUD|7", "100|CLOUD MIXER|0" },
        { "35|RAIN|0", "35|RAIN|0" },
        { "40|", "40||0" },
        { "|", "0||0" },
        { "80|CLOUD|", "80|CLOUD|0" },
        { "80|CLOUD|WIND", "80|CLOUD|0" },
        { "80|CLOUD|-99999999999999999999", "80|CLOUD|0" },
        // The amount as C reads a leading integer, clamped to 0..100.
        { "x|CLOUD", "0|CLOUD|0" },
        { "-5|WIND", "0|WIND|0" },
        { "+70|WIND", "70|WIND|0" },
        { " \t42abc|WIND", "42|WIND|0" },
        { "7.9|WIND", "7|WIND|0" },
        { "0x50|WIND", "0|WIND|0" },
        { "- 5|WIND", "0|WIND|0" },
        { "--5|WIND", "0|WIND|0" },
        { "100|WIND", "100|WIND|0" },
        { "101|WIND", "100|WIND|0" },
        // Numbers past int: saturated, never wrapped (2^32 + 40 wraps to 40).
        { "2147483648|WIND", "100|WIND|0" },
        { "4294967336|WIND", "100|WIND|0" },
        { "99999999999999999999999999999999|WIND", "100|WIND|0" },
        { "-2147483649|WIND", "0|WIND|0" },
        { "-4294967336|WIND", "0|WIND|0" },
        // Keys: exact case; unknown and empty ones light nothing.
        { "60|cloud Cloud|0", "60||0" },
        { "60|CLOUD  WIND|0", "60|CLOUD WIND|0" },
        { "60| STORM |0", "60|STORM|0" },
        { "60|CLOUD,WIND|0", "60||0" },
        { "60|SHORES NOPE|0", "60||0" },
        { "60|VAIV\xc3\x89N|0", "60|VAIV\xc3\x89N|0" },
        { "60|VAIVEN|0", "60||0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        // A new dock for each case, so a refused text is seen to leave the starting state rather
        // than that of the case before.
        auto dock = randomDock();
        Calls calls;
        calls.listen (*dock);
        // The texts hold UTF-8 bytes for the accented chip, so they go through utf8(); a plain
        // juce::String made from char data expects ASCII. The callbacks are already set, which
        // shows that restoring a state reports nothing to the host.
        dock->setState (utf8 (c.given));
        EXPECT_EQ (dock->getState(), utf8 (c.state));
        EXPECT_TRUE (calls.log.isEmpty()) << calls.log.joinIntoString (", ");
        EXPECT_EQ (Probe::style (*dock), 0);
        // The action key is live exactly while something is lit.
        EXPECT_EQ (Probe::action (*dock).isEnabled(), utf8 (c.state).fromFirstOccurrenceOf ("|", false, false)[0] != '|');
    }
}

TEST_F (DockTest, EveryChipRoundTripsThroughTheStateText)
{
    // Pairs each factory with the names it uses, so that index i in the names is also chip i of
    // the dock.
    const std::pair<std::unique_ptr<RandomDock> (*)(), juce::StringArray> docks[] = {
        { randomDock, randomChipNames() },
        { resetDock, resetChipNames() },
    };
    for (const auto& [make, names] : docks)
    {
        for (int i = 0; i < names.size(); ++i)
        {
            SCOPED_TRACE (names[i]);
            const auto state = "25|" + names[i] + "|0";
            auto dock = make();
            dock->setState (state);
            EXPECT_EQ (dock->getState(), state);
            // The text alone could hide a chip that looks lit but is not listed, so each button's
            // own toggle state is compared too.
            for (int j = 0; j < names.size(); ++j)
                EXPECT_EQ (Probe::chip (*dock, j).getToggleState(), i == j);
        }

        auto dock = make();
        const auto all = "100|" + names.joinIntoString (" ") + "|0";
        dock->setState (all);
        EXPECT_EQ (dock->getState(), all);
    }
}

TEST_F (DockTest, OverlongStateTextsAreNotOurs)
{
    auto dock = randomDock();
    // 9 characters plus 2000 spaces make 2009, which is refused although the part before the
    // spaces is valid. The next text has 8 + 750 + 2 = 760 characters and is accepted, so the
    // limit lies between them. Its repeated RAIN lights the one chip once.
    dock->setState ("30|RAIN|0" + juce::String::repeatedString (" ", 2000));
    EXPECT_EQ (dock->getState(), "60|CLOUD WIND|0");
    dock->setState ("30|RAIN " + juce::String::repeatedString ("RAIN ", 150) + "|0");
    EXPECT_EQ (dock->getState(), "30|RAIN|0");
}

TEST_F (DockTest, AnEmptyChipListIsRefused)
{
    // The refusal comes from the constructor itself, so no dock without chips can exist for the
    // layout to divide up.
    EXPECT_THROW (RandomDock ({}, randomQuicks(), { "CLOUD" }, {}), std::invalid_argument);
}

//==============================================================================
// Chips, quick sets and keys

TEST_F (DockTest, ChipsToggleAndTheActionKeyLivesWhileOneIsLit)
{
    auto dock = randomDock();
    Calls calls;
    calls.listen (*dock);
    auto& action = Probe::action (*dock);

    click (Probe::chip (*dock, 1)); // WIND off
    EXPECT_EQ (dock->getState(), "60|CLOUD|0");
    EXPECT_TRUE (action.isEnabled());
    click (Probe::chip (*dock, 0)); // CLOUD off: nothing lit
    EXPECT_EQ (dock->getState(), "60||0");
    EXPECT_FALSE (action.isEnabled());

    // Nothing to roll: neither Return nor the action key reaches the host.
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    click (action);
    // The public call has the same guard as the keys: with nothing lit it returns without calling
    // onRoll.
    dock->roll();
    EXPECT_TRUE (calls.log.isEmpty()) << calls.log.joinIntoString (", ");

    // Clicked in the order 7, 4 but rolled as STORM, then VAIVÉN: the keys follow chip order, not
    // click order.
    click (Probe::chip (*dock, 7));
    click (Probe::chip (*dock, 4));
    EXPECT_TRUE (action.isEnabled());
    click (action);
    EXPECT_EQ (calls.log, juce::StringArray (utf8 ("roll STORM VAIVÉN 0.60")));
    // The action key is drawn lit always and never toggles.
    EXPECT_TRUE (action.getToggleState());
}

TEST_F (DockTest, QuickSetsTickExactlyTheirKeys)
{
    struct Case
    {
        // Kept as a function pointer so that each case builds its own dock and no ticks carry
        // over.
        std::unique_ptr<RandomDock> (*make)();
        int index;
        const char* text;
        const char* tip;
        const char* state;
    };
    const Case cases[] = {
        { randomDock, 0, "THE SPACE", "Tick CLOUD, WIND", "60|CLOUD WIND|0" },
        { randomDock, 1, "THE WEATHER", "Tick LIGHT, RAIN, STORM, SHAPE", "60|LIGHT RAIN STORM SHAPE|0" },
        { randomDock, 2, "ALL", "Tick CLOUD, WIND, LIGHT, RAIN, STORM, SHAPE, MIXER",
          "60|CLOUD WIND LIGHT RAIN STORM SHAPE MIXER|0" },
        { randomDock, 3, "EVERYTHING", "Tick everything", "60|CLOUD WIND LIGHT RAIN STORM SHAPE MIXER VAIV\xc3\x89N|0" },
        { resetDock, 0, "SOUND ONLY", "Tick CLOUD, WIND, LIGHT, RAIN, STORM, SHAPE",
          "60|CLOUD WIND LIGHT RAIN STORM SHAPE|0" },
        { resetDock, 1, "ALL BUT THE SHORES", "Tick CLOUD, WIND, LIGHT, RAIN, STORM, SHAPE, MIXER",
          "60|CLOUD WIND LIGHT RAIN STORM SHAPE MIXER|0" },
        { resetDock, 2, "EVERYTHING", "Tick everything", "60|CLOUD WIND LIGHT RAIN STORM SHAPE MIXER SHORES|0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto dock = c.make();
        // Start from the last chip alone, so a quick set must also unlight.
        dock->pick ({ Probe::chip (*dock, Probe::chipCount (*dock) - 1).getButtonText() });
        auto& key = Probe::quick (*dock, c.index);
        EXPECT_EQ (key.getButtonText(), c.text);
        EXPECT_EQ (key.getTooltip(), c.tip);
        click (key);
        EXPECT_EQ (dock->getState(), utf8 (c.state));
        // Quick keys act once and do not stay lit, even when the chips now match their set
        // exactly.
        EXPECT_FALSE (key.getToggleState());
        EXPECT_TRUE (Probe::action (*dock).isEnabled());
    }

    // A set as long as the chip list reads "everything", whatever it holds;
    // keys it names that match no chip light nothing.
    RandomDock odd (chipsOf ({ "A", "B" }), { { "ODD", { "P", "Q" } } }, { "A" }, {});
    EXPECT_EQ (Probe::quick (odd, 0).getTooltip(), "Tick everything");
    click (Probe::quick (odd, 0));
    // A was lit at the start and is now dark: a quick set replaces the whole selection even when
    // it matches nothing.
    EXPECT_EQ (odd.getState(), "60||0");
    EXPECT_FALSE (Probe::action (odd).isEnabled());
}

TEST_F (DockTest, PlainReturnRollsAndPlainEscAsksToClose)
{
    using K = juce::KeyPress;
    struct Case
    {
        K key;
        // What keyPressed() returns. False lets JUCE offer the key to the parent components, so
        // Ctrl+Z and the modified forms of Return and Esc remain usable outside the dock.
        bool taken;
        const char* call;
    };
    const Case cases[] = {
        { K (K::returnKey), true, "roll CLOUD WIND 0.60" },
        { K (K::escapeKey), true, "close" },
        { K (K::returnKey, ModifierKeys::shiftModifier, 0), false, "" },
        { K (K::returnKey, ModifierKeys::ctrlModifier, 0), false, "" },
        { K (K::returnKey, ModifierKeys::altModifier, 0), false, "" },
        { K (K::escapeKey, ModifierKeys::shiftModifier, 0), false, "" },
        { K (K::escapeKey, ModifierKeys::ctrlModifier, 0), false, "" },
        { K (K::escapeKey, ModifierKeys::altModifier, 0), false, "" },
        { K (K::spaceKey), false, "" },
        { K ('z', ModifierKeys::ctrlModifier, 0), false, "" },
        { K ('r'), false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        auto dock = randomDock();
        Calls calls;
        calls.listen (*dock);
        EXPECT_EQ (dock->keyPressed (c.key), c.taken);
        EXPECT_EQ (calls.log.joinIntoString (", "), c.call);

        // Unset callbacks are skipped, yet the keys are still taken.
        auto quiet = randomDock();
        EXPECT_EQ (quiet->keyPressed (c.key), c.taken);
    }
}

TEST_F (DockTest, KeysReportTheirClicks)
{
    auto dock = randomDock();
    Calls calls;
    calls.listen (*dock);
    // ORIGINAL starts hidden; saying that there is an original brings it up before it is clicked.
    dock->setOriginal (true, false);
    // Set without a notification, so the log holds only the clicks. The roll reads the slider at
    // that moment: 35 becomes 0.35.
    Probe::slider (*dock).setValue (35.0, juce::dontSendNotification);

    click (Probe::action (*dock));
    click (Probe::close (*dock));
    click (Probe::original (*dock));
    EXPECT_EQ (calls.log, juce::StringArray ({ "roll CLOUD WIND 0.35", "close", "original" }));
    // Clicking ORIGINAL only tells the host; the host says what it shows.
    EXPECT_EQ (Probe::original (*dock).getButtonText(), "ORIGINAL");
    // The click must not flip the key by itself, or it would disagree with the host until the next
    // setOriginal().
    EXPECT_FALSE (Probe::original (*dock).getToggleState());

    // With no callbacks set, each key must check before it calls: running an empty std::function
    // throws.
    auto quiet = randomDock();
    quiet->setOriginal (true, false);
    click (Probe::action (*quiet));
    click (Probe::close (*quiet));
    click (Probe::original (*quiet));
}

// A key holding the keyboard would take Return and Esc for itself: after a
// click on a chip, Return would flip the chip instead of rolling.
TEST_F (DockTest, KeysArePillsThatLeaveTheKeyboardWithTheDock)
{
    // The list decays to function pointers, which lets the count below tell the docks apart by
    // comparing make.
    for (auto make : { randomDock, resetDock })
    {
        auto dock = make();
        dock->setOriginal (true, false);
        EXPECT_TRUE (dock->getWantsKeyboardFocus());
        int keys = 0;
        for (auto* child : dock->getChildren())
        {
            // A child that is no button is taken to be the amount slider, which must leave the
            // keyboard alone as well but carries no pill style.
            auto* key = dynamic_cast<juce::Button*> (child);
            SCOPED_TRACE (key != nullptr ? key->getButtonText() : juce::String ("slider"));
            EXPECT_FALSE (child->getWantsKeyboardFocus());
            EXPECT_EQ (child->getProperties()["style"].toString(), key != nullptr ? "pill" : "");
            keys += key != nullptr ? 1 : 0;
        }
        // chips, quick sets, action, close and ORIGINAL
        EXPECT_EQ (keys, Probe::chipCount (*dock) + (make == randomDock ? 4 : 3) + 3);
    }
}

TEST_F (DockTest, TheHostMayDestroyTheDockWhenAskedToClose)
{
    for (int way = 0; way < 2; ++way)
    {
        auto dock = randomDock();
        // Destroys the dock in the middle of its own call, together with the function object being
        // run. The dock may therefore touch none of its members once onClose has returned. Both
        // ways in are tried, since a click also destroys the button that is still handling its
        // mouse release.
        dock->onClose = [&dock] { dock.reset(); };
        if (way == 0)
        {
            EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        else
        {
            click (Probe::close (*dock));
        }
        EXPECT_EQ (dock, nullptr);
    }
}

TEST_F (DockTest, WordsNameTheKeysAndHideTheAmount)
{
    auto reset = resetDock();
    EXPECT_EQ (Probe::action (*reset).getButtonText(), "RESET");
    EXPECT_EQ (Probe::action (*reset).getTooltip(), resetWords().actionTip);
    EXPECT_EQ (Probe::close (*reset).getButtonText(), "CANCEL");
    EXPECT_EQ (Probe::close (*reset).getTooltip(), resetWords().closeTip);
    EXPECT_FALSE (Probe::slider (*reset).isVisible());
    // The slider is not merely hidden: it is never added as a child. It still exists as a member,
    // so its value and bounds can be read.
    EXPECT_EQ (Probe::slider (*reset).getParentComponent(), nullptr);

    auto random = randomDock();
    EXPECT_EQ (Probe::action (*random).getButtonText(), "ROLL");
    EXPECT_EQ (Probe::close (*random).getButtonText(), "CLOSE");
    EXPECT_TRUE (Probe::slider (*random).isVisible());
    EXPECT_EQ (Probe::chip (*random, 2).getTooltip(), "LIGHT tip");
    EXPECT_FALSE (Probe::original (*random).isVisible());
}

//==============================================================================
// ORIGINAL key

TEST_F (DockTest, OriginalKeyShowsWhatTheHostSays)
{
    auto dock = randomDock();
    auto& key = Probe::original (*dock);
    EXPECT_FALSE (key.isVisible());

    struct Case
    {
        // has decides whether the key is visible; showing decides its text, width, tooltip and
        // toggle state, even while the key is hidden.
        bool has, showing;
        bool visible;
        const char* text;
        int x, width;
    };
    // All cases run on one dock, so each is also a change from the one before. The right edge
    // stays put while the width changes: 316 + 92 and 280 + 128 are both 408, which is 6 pixels
    // before the close key at 414.
    const Case cases[] = {
        { true, false, true, "ORIGINAL", 316, 92 },
        { true, true, true, "BACK TO RANDOM", 280, 128 },
        { false, false, false, "ORIGINAL", 316, 92 },
        { true, true, true, "BACK TO RANDOM", 280, 128 },
        { false, true, false, "BACK TO RANDOM", 280, 128 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.has ? "has " : "none ") + (c.showing ? "showing" : "hidden"));
        dock->setOriginal (c.has, c.showing);
        EXPECT_EQ (key.isVisible(), c.visible);
        EXPECT_EQ (key.getButtonText(), c.text);
        EXPECT_EQ (key.getToggleState(), c.showing);
        EXPECT_EQ (key.getTooltip().startsWith (c.showing ? "BACK TO RANDOM: " : "ORIGINAL: "), true);
        EXPECT_EQ (key.getBounds(), Rectangle<int> (c.x, 140, c.width, 24));
    }

    // The timer's repeated call with the same pair does nothing.
    dock->setOriginal (true, false);
    // Marks the key with bounds and a text the dock would not choose. If the second call laid out
    // or renamed the key again, the marks would be gone.
    key.setBounds (1, 2, 3, 4);
    key.setButtonText ("X");
    dock->setOriginal (true, false);
    EXPECT_EQ (key.getBounds(), Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (key.getButtonText(), "X");
}

//==============================================================================
// Amount

// A RANDOM dock whose calls are written down, with the slider at hand.
struct AmountRig
{
    // The member order matters: slider refers into the dock and is bound from it, so the dock has
    // to be built first. The callbacks capture this, so a rig must stay where it was made.
    std::unique_ptr<RandomDock> dock = randomDock();
    Calls calls;
    juce::Slider& slider = Probe::slider (*dock);
    juce::StringArray duringDrag;

    AmountRig()
    {
        calls.listen (*dock);
        // Replaces the callback that listen() has just set, so it must come after it. It writes
        // the same log line and also notes whether the dock counted as dragging at that moment.
        dock->onAmountLive = [this] (float a) {
            calls.log.add ("live " + juce::String (a, 2));
            duringDrag.add (Probe::dragging (*dock) ? "drag" : "none");
        };
    }

    // Asks the slider where a value lies instead of working out pixels, so the gestures stay right
    // if the slider's width changes.
    juce::Point<float> at (double value) const
    {
        return { (float) slider.getPositionOfValue (value), slider.getHeight() * 0.5f };
    }

    juce::Component& target() { return slider; }
};

TEST_F (DockTest, AmountDragReportsStartEveryChangeAndEnd)
{
    AmountRig t;
    auto& c = t.target();
    const auto at = [&t] (double v) { return t.at (v); };
    const auto from = at (60.0);
    // Pressed exactly at the current value 60, so the press opens the gesture with "start" but
    // brings no live call.
    c.mouseDown (test::mouseEventAt (c, from, left, from));
    // One move for each whole value from 61 to 75, which must give 15 live calls, none merged or
    // dropped.
    for (int v = 61; v <= 75; ++v)
        c.mouseDrag (test::mouseEventAt (c, at (v), left, from, 1, true));
    c.mouseDrag (test::mouseEventAt (c, at (75.0), left, from, 1, true)); // no change, no call
    EXPECT_TRUE (Probe::dragging (*t.dock));
    c.mouseUp (test::mouseEventAt (c, at (75.0), left, from, 1, true));
    EXPECT_FALSE (Probe::dragging (*t.dock));

    juce::StringArray expected ("start");
    for (int v = 61; v <= 75; ++v)
        expected.add ("live " + juce::String (v / 100.0f, 2));
    expected.add ("end 0.75");
    EXPECT_EQ (t.calls.log.joinIntoString (", "), expected.joinIntoString (", "));
    // One word for each live call. The repeated text ends in a space, which trim() removes before
    // the comparison.
    EXPECT_EQ (t.duringDrag.joinIntoString (" "), juce::String::repeatedString ("drag ", 15).trim());
    EXPECT_EQ (t.dock->getState(), "75|CLOUD WIND|0");
}

TEST_F (DockTest, EveryOtherAmountChangeIsAWholeGestureToo)
{
    struct Case
    {
        const char* name;
        // Each act gets a new rig whose slider stands at 60 and carries out the whole gesture, so
        // the log must be complete when it returns.
        std::function<void (AmountRig&)> act;
        juce::StringArray log;
    };
    // A press without a drag. The click count is passed on because the second press of a
    // double-click arrives with 2.
    const auto press = [] (AmountRig& t, juce::Point<float> p, ModifierKeys mods, int clicks) {
        auto& c = t.target();
        c.mouseDown (test::mouseEventAt (c, p, mods, p, clicks));
        c.mouseUp (test::mouseEventAt (c, p, mods, p, clicks));
    };
    const Case cases[] = {
        { "click on the track", [&] (AmountRig& t) { press (t, t.at (30.0), left, 1); },
          { "start", "live 0.30", "end 0.30" } },
        { "double-click back to 60 (down, up, then the double-click, as the framework sends them)",
          [&] (AmountRig& t) {
              // Moved to 75 without a notification, so the log starts with the first press. The
              // two presses at 75 change nothing and give start and end alone; only the
              // double-click adds a live call, for 60.
              t.slider.setValue (75.0, juce::dontSendNotification);
              press (t, t.at (75.0), left, 1);
              press (t, t.at (75.0), left, 2);
              t.target().mouseDoubleClick (test::mouseEventAt (t.target(), t.at (75.0), left, t.at (75.0), 2));
          },
          { "start", "end 0.75", "start", "end 0.75", "start", "live 0.60", "end 0.60" } },
        { "alt-click back to 60",
          [&] (AmountRig& t) {
              // Moved away from 60 first; otherwise going back to 60 would be no change and no
              // live call would follow.
              t.slider.setValue (20.0, juce::dontSendNotification);
              press (t, t.at (20.0), ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::altModifier), 1);
          },
          { "start", "live 0.60", "end 0.60" } },
        { "one wheel notch up", [] (AmountRig& t) {
              // A vertical movement of 50 / 256, about 0.195, takes the slider from 60 to 63.
              // There is no press or release, yet the host still gets a start and an end around
              // the change.
              const juce::MouseWheelDetails notch { 0.0f, 50.0f / 256.0f, false, false, false };
              t.target().mouseWheelMove (test::mouseEventAt (t.target(), t.at (60.0), {}, t.at (60.0)), notch);
          },
          { "start", "live 0.63", "end 0.63" } },
        { "set by code with a notification",
          [] (AmountRig& t) { t.slider.setValue (42.0, juce::sendNotificationSync); },
          { "start", "live 0.42", "end 0.42" } },
        { "set by code to the same value", [] (AmountRig& t) { t.slider.setValue (60.0, juce::sendNotificationSync); },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AmountRig t;
        c.act (t);
        EXPECT_EQ (t.calls.log.joinIntoString (", "), c.log.joinIntoString (", "));
        // A gesture left open would make the host wait for an end that does not come.
        EXPECT_FALSE (Probe::dragging (*t.dock));
    }
}

TEST_F (DockTest, AmountTextFollowsTheSlider)
{
    struct Case
    {
        int value;
        const char* text;
    };
    // The word changes at 25, 50 and 80. The values on either side of each step, such as 24 and
    // 25, pin the lower bound as belonging to the higher word. Two spaces part the word from the
    // number.
    const Case cases[] = { { 0, "SUBTLE  0%" },   { 24, "SUBTLE  24%" }, { 25, "MILD  25%" }, { 49, "MILD  49%" },
                           { 50, "BOLD  50%" },   { 60, "BOLD  60%" },   { 79, "BOLD  79%" }, { 80, "WILD  80%" },
                           { 100, "WILD  100%" } };
    for (const auto& c : cases)
        EXPECT_EQ (Probe::amountText (c.value), c.text);
}

//==============================================================================
// Layout

TEST_F (DockTest, EightChipsInSixHundredPixels)
{
    auto dock = randomDock();
    // The work width is 600 - 2 * 16 = 568. (568 + 6) / 78 gives 7 columns of (568 - 6 * 6) / 7 =
    // 76 pixels, so the chips start 82 apart. The eighth wraps to x 16, one row of 30 lower, at y
    // 68.
    const int xs[] = { 16, 98, 180, 262, 344, 426, 508 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (Probe::chip (*dock, k).getBounds(), Rectangle<int> (k < 7 ? xs[k] : 16, k < 7 ? 38 : 68, 76, 24)) << k;

    // The quick row: from x 16, each key at least 66 and its text + 22 wide, 6 apart.
    int x = 16;
    for (int i = 0; i < 4; ++i)
    {
        auto& key = Probe::quick (*dock, i);
        const int text = (int) LookAndFeel::font (12.5f).getStringWidthFloat (key.getButtonText());
        EXPECT_EQ (key.getBounds(), Rectangle<int> (x, 102, std::max (66, text + 22), 24)) << i;
        x = key.getRight() + 6;
    }
    EXPECT_TRUE (Probe::wide (*dock));
    // x already includes the gap after the last quick key. A further 70 is kept for the caption
    // and 96 on the right for the word, and the slider takes what remains, up to 160.
    EXPECT_EQ (Probe::slider (*dock).getBounds(), Rectangle<int> (x + 70, 102, std::min (600 - (x + 70) - 96, 160), 24));

    // The bottom keys are placed from the right: the action key ends at 600 - 16 = 584, and each
    // next key ends 6 pixels before the one to its right, so close ends at 490 and ORIGINAL at
    // 408.
    EXPECT_EQ (Probe::action (*dock).getBounds(), Rectangle<int> (496, 140, 88, 24));
    EXPECT_EQ (Probe::close (*dock).getBounds(), Rectangle<int> (414, 140, 76, 24));
    EXPECT_EQ (Probe::original (*dock).getBounds(), Rectangle<int> (316, 140, 92, 24));
}

TEST_F (DockTest, NarrowDocksTightenTheQuickRow)
{
    struct Case
    {
        int width;
        bool wide;
        int least;  // a quick key's narrowest width
        int indent; // slider after the last quick key and its gap
    };
    // 540 is the narrowest wide dock and 539 the widest narrow one. A narrow dock drops the
    // caption, so the slider needs an indent of 4 instead of 70.
    for (const auto& c : { Case { 540, true, 66, 70 }, Case { 539, false, 56, 4 }, Case { 480, false, 56, 4 } })
    {
        SCOPED_TRACE (c.width);
        // One-letter captions keep both quick keys at their least width, so the expected positions
        // need no text measuring.
        RandomDock dock (chipsOf (sound), { { "A", { "CLOUD" } }, { "B", { "WIND" } } }, {}, {});
        dock.setSize (c.width, 176);
        EXPECT_EQ (Probe::wide (dock), c.wide);
        EXPECT_EQ (Probe::quick (dock, 0).getBounds(), Rectangle<int> (16, 102, c.least, 24));
        EXPECT_EQ (Probe::quick (dock, 1).getX(), 16 + c.least + 6);
        // At 540 this is 16 + 2 * 72 + 70 = 230, at 480 it is 16 + 2 * 62 + 4 = 144. Both leave
        // more than 160 pixels, so the slider has its full width.
        const int sliderX = 16 + 2 * (c.least + 6) + c.indent;
        EXPECT_EQ (Probe::slider (dock).getBounds(),
                   Rectangle<int> (sliderX, 102, std::min (c.width - sliderX - 96, 160), 24));
    }
}

TEST_F (DockTest, ChipGridColumns)
{
    struct Case
    {
        int width, chips;
        int columns, chipWidth;
    };
    // Columns are (work width + 6) / 78, held between 1 and the number of chips, and each chip
    // gets an equal share after the 6-pixel gaps, rounded down. Three chips in 568 get (568 - 12)
    // / 3 = 185. At width 32 the margins use up everything, and the chips end at width 0 rather
    // than below it.
    const Case cases[] = {
        { 600, 1, 1, 568 },  // a single chip takes the whole work width
        { 600, 3, 3, 185 },  // never more columns than chips
        { 600, 8, 7, 76 },
        { 200, 8, 2, 81 },   // (168 + 6) / 78 = 2 columns
        { 100, 8, 1, 68 },   // too narrow for one 72-px column: still one
        { 32, 2, 1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " px, " + juce::String (c.chips) + " chips");
        juce::StringArray names;
        for (int i = 0; i < c.chips; ++i)
            names.add ("C" + juce::String (i));
        RandomDock dock (chipsOf (names), {}, {}, {});
        // High enough for eight chips in a single column, whose last row ends at 38 + 7 * 30 + 24
        // = 272. A lower dock would squeeze the rows and change the heights expected here.
        dock.setSize (c.width, 400);
        for (int k = 0; k < c.chips; ++k)
            EXPECT_EQ (Probe::chip (dock, k).getBounds(),
                       Rectangle<int> (16 + (k % c.columns) * (c.chipWidth + 6), 38 + (k / c.columns) * 30,
                                       c.chipWidth, 24))
                << k;
    }
}

// A dock smaller than its rows squeezes its later children, never stacks them.
TEST_F (DockTest, SmallDocksNeverOverlapTheirKeys)
{
    for (auto size : { juce::Point<int> (600, 176), { 600, 120 }, { 300, 90 }, { 400, 60 }, { 120, 200 }, { 20, 20 },
                       { 0, 0 } })
    {
        SCOPED_TRACE (size.toString());
        auto dock = randomDock();
        // Brings up ORIGINAL with its longer text, which makes the bottom row as full as it gets.
        dock->setOriginal (true, true);
        dock->setSize (size.x, size.y);
        juce::Array<Rectangle<int>> placed;
        for (auto* child : dock->getChildren())
        {
            const auto b = child->getBounds();
            EXPECT_GE (b.getWidth(), 0);
            EXPECT_GE (b.getHeight(), 0);
            // A child squeezed to nothing covers no pixels, so it is left out of the overlap
            // checks; only its width and height must not be negative.
            if (b.isEmpty())
                continue;
            EXPECT_TRUE (dock->getLocalBounds().contains (b)) << b.toString();
            for (const auto& other : placed)
                EXPECT_FALSE (b.intersects (other)) << b.toString() << " over " << other.toString();
            placed.add (b);
        }
    }
}

TEST_F (DockTest, HiddenSliderIsPlacedToo)
{
    // The RESET dock lays out its slider by the same rule as RANDOM, after its third and last
    // quick key, although the slider is not a child.
    auto dock = resetDock();
    const auto& last = Probe::quick (*dock, 2);
    EXPECT_EQ (Probe::slider (*dock).getBounds(),
               Rectangle<int> (last.getRight() + 6 + 70, 102, std::min (600 - (last.getRight() + 76) - 96, 160), 24));
}

//==============================================================================
// Painting

struct DockLook : DockTest, ::testing::WithParamInterface<Skin>
{
    const Palette& p() const { return currentPalette(); }
    juce::Colour dim() const { return legible::reach (p()[7], p()[1], 5.0f); }
    // The box behind the dock's own texts, painted on black.
    juce::Colour box() const { return juce::Colours::black.overlaidWith (p().at (0, 0xf0)).overlaidWith (p().at (1, 0xdb)); }

    // The dock's own painting, without its keys.
    static juce::Image own (RandomDock& d)
    {
        return test::paintOn (juce::Colours::black, d.getWidth(), d.getHeight(), [&d] (juce::Graphics& g) { d.paint (g); });
    }
};

TEST_P (DockLook, BoxKeysAndBottomLine)
{
    // Before the dock is built, so that the dock and the expected colours use the same palette.
    look.setSkin (GetParam());
    auto dock = randomDock();
    const auto whole = test::snapshot (*dock, juce::Colours::black);

    // y 26 lies above the chip row, which starts at 38, and x 300 is clear of the title, so only
    // the box shows there.
    EXPECT_TRUE (test::seenNear (whole, 300, 26, box())) << test::describe (whole.getPixelAt (300, 26));
    // Lit chips are filled with ink, the others are fields.
    EXPECT_TRUE (test::seenNear (whole, 20, 50, box().overlaidWith (p().at (8, 0xd9))));
    // Inside the third chip, LIGHT, which starts at x 180 and is dark by default. The points lie
    // near the chips' left edges to keep clear of their centred text.
    EXPECT_TRUE (test::seenNear (whole, 186, 50, p()[3]));
    // The action key is always lit, even with nothing to roll.
    dock->pick ({});
    // A point just inside the action key, whose corner is at (496, 140).
    EXPECT_TRUE (test::seenNear (test::snapshot (*dock, juce::Colours::black), 500, 144, box().overlaidWith (p().at (8, 0xd9))));

    // The hint in the dim colour, until the host writes a result line.
    const Rectangle<int> line (16, 140, 150, 24);
    const auto ink = box().overlaidWith (p().at (8, 0xcc));
    // Smoothed glyph edges blend the text colour with the box, so text counts as present once more
    // than 1% of the area comes within 30 of its colour.
    EXPECT_GT (test::shareOf (own (*dock), line, dim(), 30), 0.01f);
    EXPECT_EQ (test::shareOf (own (*dock), line, ink, 10), 0.0f);
    dock->label = "RANDOM  CLOUD";
    EXPECT_LT (test::shareOf (own (*dock), line, dim(), 10), 0.002f); // edges of the ink may pass by it
    EXPECT_GT (test::shareOf (own (*dock), line, ink, 30), 0.01f);
}

TEST_P (DockLook, BottomLineStopsBeforeTheLeftmostKey)
{
    look.setSkin (GetParam());
    auto dock = randomDock();
    // 20 repeats of 20 characters, far too long for the bottom row, so the text has to be cut
    // short in all three cases.
    dock->label = juce::String::repeatedString ("RANDOM  CLOUD WIND  ", 20);
    const auto ink = box().overlaidWith (p().at (8, 0xcc));

    // The leftmost visible key is close at 414, ORIGINAL at 316 or BACK TO RANDOM at 280. The room
    // for the line shrinks with it.
    for (auto [has, showing, keyX] : { std::tuple (false, false, 414), { true, false, 316 }, { true, true, 280 } })
    {
        SCOPED_TRACE (keyX);
        dock->setOriginal (has, showing);
        const auto image = own (*dock);
        // Covers the 11 pixels before the key and 88 pixels from its left edge on. own() paints no
        // keys, so text running on beneath one would be seen. For an absence, the wide tolerance
        // of 60 makes the check stricter.
        EXPECT_EQ (test::shareOf (image, { keyX - 11, 140, 11 + 88, 24 }, ink, 60), 0.0f);
        // The 48 pixels that end 12 before the key must hold text, so the line may not be cut much
        // too early either.
        EXPECT_GT (test::shareOf (image, { keyX - 60, 140, 48, 24 }, ink, 30), 0.01f);
    }
}

TEST_P (DockLook, AmountCaptionAndWord)
{
    look.setSkin (GetParam());
    auto dock = randomDock();
    const auto slider = Probe::slider (*dock).getBounds();
    // The caption sits inside the 70 pixels the layout keeps before the slider and ends 6 pixels
    // short of it. The word starts 8 pixels after the slider.
    const Rectangle<int> caption (slider.getX() - 64, slider.getY(), 58, slider.getHeight());
    const Rectangle<int> word (slider.getRight() + 8, slider.getY(), 90, slider.getHeight());

    auto image = own (*dock);
    EXPECT_GT (test::shareOf (image, caption, dim(), 30), 0.01f);
    EXPECT_GT (test::shareOf (image, word, p()[8], 30), 0.01f);

    // Too narrow for the caption: the word alone.
    dock->setSize (480, 176);
    // Read again, because setSize() has moved the slider: at 480 the dock is below the 540 limit
    // and keeps only 4 pixels before it.
    const auto narrow = Probe::slider (*dock).getBounds();
    image = own (*dock);
    EXPECT_EQ (test::shareOf (image, { narrow.getX() - 64, narrow.getY(), 58, narrow.getHeight() }, dim(), 20), 0.0f);
    EXPECT_GT (test::shareOf (image, { narrow.getRight() + 8, narrow.getY(), 90, narrow.getHeight() }, p()[8], 30),
               0.01f);

    // Without an amount, the quick row past its keys stays bare.
    auto reset = resetDock();
    const int from = Probe::quick (*reset, 2).getRight() + 1;
    // Taken from the whole dock, so a slider that was still drawn would show too. A share of 1
    // demands that all pixels up to the right margin at 584 match the box within 2.
    EXPECT_EQ (test::shareOf (test::snapshot (*reset, juce::Colours::black), { from, 102, 584 - from, 24 }, box(), 2),
               1.0f);
}

INSTANTIATE_TEST_SUITE_P (BothSkins, DockLook, ::testing::Values (Skin::Noche, Skin::Tavo));
} // namespace
} // namespace tavo::brum::ui
