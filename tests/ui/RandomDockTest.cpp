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

std::vector<RandomDock::Chip> chipsOf (const juce::StringArray& names)
{
    std::vector<RandomDock::Chip> chips;
    for (const auto& n : names)
        chips.push_back ({ n, n + " tip" });
    return chips;
}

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

std::vector<RandomDock::Quick> randomQuicks()
{
    return { { "THE SPACE", { "CLOUD", "WIND" } },
             { "THE WEATHER", { "LIGHT", "RAIN", "STORM", "SHAPE" } },
             { "ALL", sound },
             { "EVERYTHING", randomChipNames() } };
}

std::vector<RandomDock::Quick> resetQuicks()
{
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
    w.amount = false;
    return w;
}

std::unique_ptr<RandomDock> randomDock()
{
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

void click (juce::Button& b, ModifierKeys mods = left)
{
    test::pressDragRelease (b, { 4.0f, 4.0f }, { 4.0f, 4.0f }, mods);
}

//==============================================================================
// State text

TEST_F (DockTest, FreshDocksReadTheirDefaults)
{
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
        { "x|CLOUD", "0|CLOUD" "|0" },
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
        auto dock = randomDock();
        Calls calls;
        calls.listen (*dock);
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
    dock->setState ("30|RAIN|0" + juce::String::repeatedString (" ", 2000));
    EXPECT_EQ (dock->getState(), "60|CLOUD WIND|0");
    dock->setState ("30|RAIN " + juce::String::repeatedString ("RAIN ", 150) + "|0");
    EXPECT_EQ (dock->getState(), "30|RAIN|0");
}

TEST_F (DockTest, AnEmptyChipListIsRefused)
{
    EXPECT_THROW (RandomDock ({}, randomQuicks(), { "CLOUD" }, {}), std::invalid_argument);
}
} // namespace
} // namespace tavo::brum::ui
