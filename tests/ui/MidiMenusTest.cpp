// The MIDI-learn menus, through their build and answer functions (never shown).
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/midi/MidiMenus.h"

#include <gtest/gtest.h>

namespace tavo::brum::ui
{
namespace
{
// Builds the MIDI-learn menus as plain data and feeds chosen item ids to the answer functions, so
// no window is needed. The fixture runs both against one standalone processor: link() plants
// controller links in the map's slots, itemsOf() and idsOf() read the menus back, and an answer
// shows in the slots, in learnTarget and in the status lines collected in said. Steps within a
// test build on the map state left by earlier ones, so their order matters.
struct Item
{
    int id;
    juce::String text;
    bool header;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isSectionHeader });
        // Checked here so that each menu read through this helper or idsOf() is also held to carry
        // no tick.
        EXPECT_FALSE (item.isTicked);
    }
    return items;
}

std::vector<int> idsOf (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& item : itemsOf (menu))
        if (! item.header)
            ids.push_back (item.id);
    return ids;
}

struct MidiMenus : ::testing::Test
{
    // Declared before proc, so it is built first and destroyed after the processor has gone.
    test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> proc = test::makeStandaloneProcessor();
    juce::StringArray said;
    Say say = [this] (const juce::String& s) { said.add (s); };

    MidiMap& map() { return *proc->midiMap; }

    // A slot holds target + 1, so a link to target 0 differs from a slot holding 0. Channels count
    // from 1 and take 128 slots each: channel 3, CC 10 is slot 2 * 128 + 10 = 266.
    void link (int channel, int cc, int target) { map().slots[(size_t) ((channel - 1) * 128 + cc)].store (target + 1); }

    int slotsOf (int target)
    {
        int n = 0;
        for (auto& s : map().slots)
            n += s.load() == target + 1 ? 1 : 0;
        return n;
    }
};

TEST_F (MidiMenus, OneTargetMenuShowsOnlyWhatApplies)
{
    const int decay = 4;
    auto items = itemsOf (midimenu::build (*proc, decay));
    ASSERT_EQ (items.size(), 2u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "DECAY  |  MIDI");
    EXPECT_EQ (items[1].id, midimenu::learnId);
    EXPECT_EQ (items[1].text, "MIDI LEARN  -  then move a knob or fader on your controller");

    // Linked on several slots: the first in slot order is shown; a learn
    // waiting for another control still offers CANCEL.
    link (3, 10, decay);
    // Slot 74 comes ahead of 80 and of channel 3's 266, so the menu names it although it was
    // linked second.
    link (1, 74, decay);
    link (1, 80, decay);
    map().startLearn (7);
    items = itemsOf (midimenu::build (*proc, decay));
    EXPECT_EQ (idsOf (midimenu::build (*proc, decay)), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (items[2].text, "FORGET MIDI  (CC 74, channel 1)");
    EXPECT_EQ (items[3].text, "CANCEL MIDI LEARN");
}

TEST_F (MidiMenus, OneTargetAnswers)
{
    const int hielo = 8;
    link (2, 5, hielo);
    link (4, 6, hielo);
    link (1, 1, 30);
    const auto name = proc->describeMidiTarget (hielo);

    midimenu::answer (*proc, hielo, name, 0, say); // dismissed
    EXPECT_TRUE (said.isEmpty());
    EXPECT_EQ (map().learnTarget.load(), -1);

    midimenu::answer (*proc, hielo, name, midimenu::learnId, say);
    EXPECT_EQ (map().learnTarget.load(), hielo);
    EXPECT_EQ (said[said.size() - 1], "MIDI LEARN  |  HIELO  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");

    // Cancelling from target 30's menu ends the learn that waits for target 8: cancel acts on the
    // map's one learn, not on the menu's own target.
    midimenu::answer (*proc, 30, proc->describeMidiTarget (30), midimenu::cancelId, say);
    EXPECT_EQ (map().learnTarget.load(), -1);
    EXPECT_EQ (said[said.size() - 1], "MIDI LEARN  |  CANCELLED");

    midimenu::answer (*proc, hielo, name, midimenu::forgetId, say);
    EXPECT_EQ (slotsOf (hielo), 0);
    EXPECT_EQ (slotsOf (30), 1); // other links stay
    EXPECT_EQ (said[said.size() - 1], "MIDI  |  HIELO  |  FORGOTTEN");
    EXPECT_TRUE (map().defaultFile().existsAsFile()); // the map is rewritten at once

    // Without a status writer the menu stays silent and still acts.
    midimenu::answer (*proc, hielo, name, midimenu::learnId, {});
    EXPECT_EQ (map().learnTarget.load(), hielo);
    // Learn, cancel and forget left three lines; the dismissal and the silent learn add none.
    EXPECT_EQ (said.size(), 3);
}

// A map file that could not be written (here: one that cannot be read, which
// is never overwritten) is not called saved.
TEST_F (MidiMenus, AForgetThatCouldNotBeSavedSaysSo)
{
    const int hielo = 8;
    const auto file = map().defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("not a map"));
    link (2, 5, hielo);

    midimenu::answer (*proc, hielo, proc->describeMidiTarget (hielo), midimenu::forgetId, say);
    EXPECT_EQ (slotsOf (hielo), 0);
    EXPECT_EQ (said, juce::StringArray ("MIDI  |  HIELO  |  FORGOTTEN  |  NOT SAVED"));
    EXPECT_EQ (file.loadFileAsString(), "not a map");

    said.clear();
    link (1, 3, 30);
    midimenu::answerList (*proc, { 30 }, 101, say);
    EXPECT_EQ (said, juce::StringArray ("MIDI  |  " + proc->describeMidiTarget (30) + "  |  FORGOTTEN  |  NOT SAVED"));
}

TEST_F (MidiMenus, ListMenuInterleavesLearnAndForget)
{
    const std::vector<int> pad { 52, 53 };
    link (1, 20, 53);
    auto items = itemsOf (midimenu::buildList (*proc, pad, "WXYZ"));
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, "WXYZ  |  MIDI");
    // Index i of the list gets id 100 + 2i for learn and 101 + 2i for forget, so index 1 yields
    // 102 and 103. The unlinked 52 has no forget item, which leaves 101 out without shifting the
    // ids after it.
    EXPECT_EQ (items[1].id, 100);
    EXPECT_EQ (items[1].text, "MIDI LEARN WXYZ X  -  then move a knob or fader on your controller");
    EXPECT_EQ (items[2].id, 102);
    EXPECT_EQ (items[3].id, 103);
    EXPECT_EQ (items[3].text, "FORGET MIDI WXYZ Y  (CC 20, channel 1)");

    // Target 0 counts as waiting and is not in the pad, yet CANCEL is added with its plain id 3
    // after the numbered items.
    map().startLearn (0);
    EXPECT_EQ (idsOf (midimenu::buildList (*proc, pad, "WXYZ")), (std::vector<int> { 100, 102, 103, 3 }));
}

TEST_F (MidiMenus, ListAnswersPickTheirTarget)
{
    const std::vector<int> targets { 3, 4, 100003 };
    link (5, 7, 100003);

    struct Case
    {
        int id;
        int learnTarget;
        const char* status;
    };
    // The order counts: ids that mean nothing here run while no learn waits, 102 then arms target
    // 4, 100 moves the learn to 3, and 3 ends it. With three targets the last valid id is 105, the
    // forget of index 2.
    for (const auto& c : { Case { 0, -1, nullptr }, Case { 1, -1, nullptr }, Case { 2, -1, nullptr }, Case { 99, -1, nullptr },
                           Case { 106, -1, nullptr }, Case { 107, -1, nullptr }, // past the list
                           Case { 102, 4, "MIDI LEARN  |  DECAY  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER" },
                           Case { 100, 3, "MIDI LEARN  |  BODY  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER" },
                           Case { 3, -1, "MIDI LEARN  |  CANCELLED" },
                           Case { 105, -1, "MIDI  |  HIELO  |  FORGOTTEN" } })
    {
        SCOPED_TRACE (c.id);
        said.clear();
        midimenu::answerList (*proc, targets, c.id, say);
        EXPECT_EQ (map().learnTarget.load(), c.learnTarget);
        EXPECT_EQ (said, c.status == nullptr ? juce::StringArray() : juce::StringArray (c.status));
    }
    EXPECT_EQ (slotsOf (100003), 0);
}
} // namespace
} // namespace tavo::brum::ui
