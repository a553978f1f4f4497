// The MIDI-learn menus: their items for linked and unlinked targets and a
// waiting learn, and what each answer does to the map and the status line.
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/midi/MidiMenus.h"

#include <gtest/gtest.h>

namespace tavo::brum::ui
{
namespace
{
struct Item
{
    int id;
    juce::String text;
    bool operator== (const Item& o) const { return id == o.id && text == o.text; }
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text });
    return items;
}

void PrintTo (const Item& i, std::ostream* os) { *os << i.id << " \"" << i.text << "\""; }

class MidiMenusTest : public tavo::test::ProcessorFixture
{
protected:
    void link (int channel, int cc, int target)
    {
        processor->midiMap->slots[(size_t) ((channel - 1) * 128 + cc)] = target + 1;
    }

    juce::File mapFile() const
    {
        return TavoBrumProcessor::getUserPresetFolder().getParentDirectory().getChildFile ("MIDI Map.xml");
    }

    tavo::test::TemporaryHome home;
    juce::StringArray said;
    StatusWriter say = [this] (const juce::String& text) { said.add (text); };
};

const juce::String hint ("  -  then move a knob or fader on your controller");

TEST_F (MidiMenusTest, OneTargetMenuShowsForgetForTheFirstLinkAndCancelWhileALearnWaits)
{
    EXPECT_EQ (itemsOf (buildMidiMenu (*processor, 4)),
               (std::vector<Item> { { 0, "DECAY  |  MIDI" }, { 1, "MIDI LEARN" + hint } }));

    link (3, 20, 4);
    link (1, 90, 4); // lower channel: first in slot order
    processor->midiMap->startLearn (7);
    EXPECT_EQ (itemsOf (buildMidiMenu (*processor, 4)),
               (std::vector<Item> { { 0, "DECAY  |  MIDI" },
                                    { 1, "MIDI LEARN" + hint },
                                    { 2, "FORGET MIDI  (CC 90, channel 1)" },
                                    { 3, "CANCEL MIDI LEARN" } }));
}

TEST_F (MidiMenusTest, OneTargetAnswers)
{
    link (3, 20, 4);
    link (1, 90, 4);
    link (2, 5, 3);

    answerMidiMenu (*processor, 4, 1, say);
    EXPECT_EQ (processor->midiMap->learnTarget.load(), 4);
    answerMidiMenu (*processor, 4, 3, say);
    EXPECT_EQ (processor->midiMap->learnTarget.load(), -1);
    answerMidiMenu (*processor, 4, 2, say);
    EXPECT_FALSE (processor->midiMap->linkFor (4).has_value());
    EXPECT_TRUE (processor->midiMap->linkFor (3).has_value()); // other targets keep theirs
    EXPECT_TRUE (mapFile().existsAsFile());
    answerMidiMenu (*processor, 4, 0, say);

    EXPECT_EQ (said, juce::StringArray ({ "MIDI LEARN  |  DECAY  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER",
                                          "MIDI LEARN  |  CANCELLED", "MIDI  |  DECAY  |  FORGOTTEN" }));
}

TEST_F (MidiMenusTest, ListMenuInterleavesLearnAndForgetIds)
{
    link (1, 7, 53);
    processor->midiMap->startLearn (0);
    EXPECT_EQ (itemsOf (buildMidiMenuFor (*processor, { 52, 53 }, "THE PAD")),
               (std::vector<Item> { { 0, "THE PAD  |  MIDI" },
                                    { 100, "MIDI LEARN WXYZ X" + hint },
                                    { 102, "MIDI LEARN WXYZ Y" + hint },
                                    { 103, "FORGET MIDI WXYZ Y  (CC 7, channel 1)" },
                                    { 3, "CANCEL MIDI LEARN" } }));
}

TEST_F (MidiMenusTest, ListMenuAnswers)
{
    link (1, 7, 53);
    const std::vector<int> targets { 52, 53 };
    struct Case
    {
        int result;
        int learnTarget;
        bool yLinked;
        const char* status;
    };
    const Case cases[] = { { 0, -1, true, nullptr },
                           { 99, -1, true, nullptr },
                           { 104, -1, true, nullptr }, // beyond the list
                           { 102, 53, true, "MIDI LEARN  |  WXYZ Y  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER" },
                           { 3, -1, true, "MIDI LEARN  |  CANCELLED" },
                           { 103, -1, false, "MIDI  |  WXYZ Y  |  FORGOTTEN" },
                           { 100, 52, false, "MIDI LEARN  |  WXYZ X  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        said.clear();
        answerMidiMenuFor (*processor, targets, c.result, say);
        EXPECT_EQ (processor->midiMap->learnTarget.load(), c.learnTarget);
        EXPECT_EQ (processor->midiMap->linkFor (53).has_value(), c.yLinked);
        EXPECT_EQ (said.size(), c.status != nullptr ? 1 : 0);
        if (c.status != nullptr)
        {
            EXPECT_EQ (said[0], c.status);
        }
    }
}
} // namespace
} // namespace tavo::brum::ui
