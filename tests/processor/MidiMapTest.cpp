/*
 * Checks how MidiMap ties MIDI controllers to parameters, pad axes and actions, using parameters
 * built without a processor. Each test gets a fresh map over the same target list, with its data
 * folder under a temporary home. Most tests write links straight into the slot array or load them
 * from a tree, send controller messages, then read parameter values, the pending action or the
 * link list. A slot holds its target number plus one, so that zero can mean no link. What reached
 * the disk is judged by a second map that loads the saved file.
 */
#include "processor/MidiMap.h"

#include "common/DataFolder.h"
#include "engine/ParamTable.h"
#include "common/SafeXml.h"
#include "tests/support/MidiLinkCompare.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

using tavo::MidiMap;
namespace param = tavo::brum::param;

namespace
{
// The 56 targets the processor hands the map, built from the table without a
// processor: a float per real row, a bool per toggle, a choice per choice row,
// then the four pad axes.
struct Targets
{
    // The order of creation is the numbering: a parameter's place in the list is the target number
    // that the slots refer to. Table rows therefore come first, in table order, and the pad axes
    // follow as X, Y, Z, W, which is why kPadAxisBase + 3 is W. A row moved or skipped here would
    // shift every target after it.
    Targets()
    {
        for (int i = 0; i < tavo::brum::numParams; ++i)
        {
            const auto& spec = tavo::brum::getParamSpec (i);
            const juce::ParameterID id { spec.id, 1 };
            switch (spec.kind)
            {
                // The table keeps defaults as floats, so a toggle is on from 0.5 upwards, and a
                // choice row's default is cast to the index of its entry.
                case tavo::brum::ParamKind::Toggle:
                    owned.push_back (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.def >= 0.5f));
                    break;
                case tavo::brum::ParamKind::Choice:
                    owned.push_back (std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.def));
                    break;
                default:
                    owned.push_back (std::make_unique<juce::AudioParameterFloat> (id, spec.name, tavo::brum::getParamRange (i), spec.def));
                    break;
            }
        }
        for (auto letter : { "X", "Y", "Z", "W" })
            owned.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { juce::String ("pad") + letter, 1 },
                                                                          juce::String ("WXYZ ") + letter,
                                                                          juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    }

    // Hands out plain pointers in target order, while ownership stays here. A map built from them
    // depends on these parameters staying alive, and replacing an entry in the list calls for a
    // new map.
    std::vector<juce::RangedAudioParameter*> pointers() const
    {
        std::vector<juce::RangedAudioParameter*> result;
        for (const auto& p : owned)
            result.push_back (p.get());
        return result;
    }

    juce::RangedAudioParameter& operator[] (int i) { return *owned[(size_t) i]; }

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> owned;
};

// Channels count from 1 and controllers from 0, with 128 slots to a channel: channel 1, cc 0 is
// slot 0, channel 2, cc 74 is 128 + 74 = 202, and channel 16, cc 127 is 2047, the last. Nothing is
// checked here, so callers must pass numbers in range.
int slotOf (int channel, int cc)
{
    return (channel - 1) * 128 + cc;
}

class MidiMapTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: the temporary home stands before
    // the map exists, and the targets outlive the map that points at them.
    tavo::test::TemporaryHome home;
    Targets targets;
    MidiMap map { targets.pointers(), "TAVO BRUM" };

    // Loads the saved file into a separate map, so the result shows what was written and not what
    // the tested map holds in memory. Save is off, so that reading does not rewrite the file. A
    // file that is absent or cannot be read also gives an empty list, so a test that expects an
    // empty file must check separately that it exists.
    std::vector<MidiMap::Link> linksInFile() const
    {
        MidiMap reader { targets.pointers(), "TAVO BRUM" };
        if (auto xml = tavo::readXmlSafely (map.defaultFile()))
            reader.fromTree (juce::ValueTree::fromXml (*xml), false);
        return reader.getLinks();
    }

    // Builds a MIDI_MAP tree with one LINK per attribute list. Attributes are set just as given,
    // so a test can leave some out or pass values out of range.
    static juce::ValueTree mapTree (std::initializer_list<std::vector<std::pair<const char*, juce::var>>> links)
    {
        juce::ValueTree tree ("MIDI_MAP");
        for (const auto& attributes : links)
        {
            juce::ValueTree child ("LINK");
            for (const auto& [name, value] : attributes)
                child.setProperty (name, value, nullptr);
            tree.appendChild (child, nullptr);
        }
        return tree;
    }
};

} // namespace

TEST_F (MidiMapTest, FileLivesInThePrivateDataFolder)
{
    EXPECT_EQ (map.defaultFile(), tavo::brum::getDataFolder().getChildFile ("MIDI Map.xml"));
    EXPECT_TRUE (map.defaultFile().isAChildOf (home.path()));
}

// Learning is a move: DECAY leaves channel 1, cc 1, and MIX loses the controller that DECAY takes
// over. The message that teaches the link must not move the parameter, or the sound would jump
// while the user is only choosing a controller.
TEST_F (MidiMapTest, LearnMovesTheTargetToTheNextControllerWithoutApplyingItsValue)
{
    map.slots[(size_t) slotOf (1, 1)] = param::decay + 1;
    map.slots[(size_t) slotOf (2, 74)] = param::mix + 1; // the new controller served MIX until now
    const float decayBefore = targets[param::decay].getValue();

    map.startLearn (param::decay);
    map.handleController (2, 74, 100);

    // Slot 202 is channel 2, cc 74. The last learned slot is reported plus one, hence 203, and a
    // learn target of -1 means that none is armed.
    EXPECT_EQ (map.slots[202].load(), param::decay + 1);
    EXPECT_EQ (map.slots[(size_t) slotOf (1, 1)].load(), 0);
    EXPECT_EQ (map.lastLearned.load(), 203);
    EXPECT_EQ (map.learnTarget.load(), -1);
    EXPECT_FALSE (map.linkFor (param::mix).has_value());
    EXPECT_EQ (targets[param::decay].getValue(), decayBefore);

    // From now on the controller drives DECAY.
    map.handleController (2, 74, 127);
    EXPECT_EQ (targets[param::decay].getValue(), 1.0f);
}

TEST_F (MidiMapTest, ArmingAgainReplacesAndCancelLeavesNoLink)
{
    map.startLearn (param::mix);
    map.startLearn (param::decay);
    map.handleController (1, 7, 10);
    EXPECT_EQ (map.getLinks(), (std::vector<MidiMap::Link> { { 1, 7, param::decay } }));

    // After a cancel, cc 8 is an ordinary controller without a link, so the list stays at one
    // entry and the last learned slot is still that of cc 7.
    map.startLearn (param::size);
    map.cancelLearn();
    map.handleController (1, 8, 10);
    EXPECT_EQ (map.getLinks().size(), 1u);
    EXPECT_EQ (map.lastLearned.load(), slotOf (1, 7) + 1);
}

TEST_F (MidiMapTest, SwitchesAndActionsActOnlyOnRisingEdges)
{
    // A two-choice parameter counts as a switch just like a bool.
    targets.owned[param::mixLock] = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mixLock", 1 }, "MIX LOCK",
                                                                                   juce::StringArray { "OFF", "ON" }, 0);
    // The fixture's map was built from the pointers taken before MIX LOCK was replaced, and that
    // parameter is now gone. This test therefore drives only a map made after the swap.
    MidiMap twoStep { targets.pointers(), "TAVO BRUM" };

    // A press is a step from below 64 to 64 or more, with the controller taken as low before its
    // first message. In 0 100 120 0 90 the 100 flips, 120 is still the same press, 0 releases and
    // 90 flips again, which makes two. A controller that sends only 127 flips once.
    struct Case
    {
        const char* what;
        int target;
        std::vector<int> values;
        int flips;
    };
    const Case cases[] = {
        { "toggle, 0 100 120 0 90", param::windOn, { 0, 100, 120, 0, 90 }, 2 },
        { "toggle resting at 127", param::freeze, { 127, 127, 127 }, 1 },
        { "toggle, 63 then 64 is the edge", param::rainOn, { 63, 64, 63, 64 }, 2 },
        { "two-choice parameter", param::mixLock, { 0, 127, 0, 127, 127 }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case has a controller of its own, so the high or low state left by one case cannot
        // hide or add an edge in the next.
        twoStep.slots[(size_t) slotOf (3, 20 + c.target % 100)] = c.target + 1;
        const float before = targets[c.target].getValue();
        int flips = 0;
        float last = before;
        for (int v : c.values)
        {
            twoStep.handleController (3, 20 + c.target % 100, v);
            // Flips are counted against the previous value, not against on or off, so the
            // parameter's default does not matter.
            if (targets[c.target].getValue() != last)
                ++flips;
            last = targets[c.target].getValue();
        }
        EXPECT_EQ (flips, c.flips);
    }

    // Actions: one request per press; a later press replaces the waiting one.
    twoStep.slots[(size_t) slotOf (1, 30)] = MidiMap::kActionBase + (int) tavo::MidiAction::Hielo + 1;
    twoStep.slots[(size_t) slotOf (1, 31)] = MidiMap::kActionBase + (int) tavo::MidiAction::Tide + 1;
    twoStep.handleController (1, 30, 127);
    EXPECT_EQ (twoStep.pendingAction.exchange (-1), (int) tavo::MidiAction::Hielo);
    // The request was taken by the exchange, and the controller has not been released since, so a
    // second 127 is no new press and nothing waits.
    twoStep.handleController (1, 30, 127);
    EXPECT_EQ (twoStep.pendingAction.load(), -1);
    // The release makes 64 a new press and Hielo waits again. Nobody takes it before controller 31
    // is pressed, so Tide takes its place: there is room for one request, not a queue.
    twoStep.handleController (1, 30, 0);
    twoStep.handleController (1, 30, 64);
    twoStep.handleController (1, 31, 90);
    EXPECT_EQ (twoStep.pendingAction.load(), (int) tavo::MidiAction::Tide);
}

TEST_F (MidiMapTest, ContinuousTargetsFollowTheControllerThroughTheirRange)
{
    map.slots[(size_t) slotOf (1, 74)] = param::decay + 1;
    map.slots[(size_t) slotOf (1, 75)] = param::gateLength + 1;
    map.slots[(size_t) slotOf (16, 127)] = MidiMap::kPadAxisBase + 3 + 1; // pad W

    const auto& decayRange = tavo::brum::getParamRange (param::decay);
    auto& decay = targets[param::decay];
    map.handleController (1, 74, 127);
    EXPECT_FLOAT_EQ (decay.convertFrom0to1 (decay.getValue()), 60.0f);
    map.handleController (1, 74, 0);
    EXPECT_FLOAT_EQ (decay.convertFrom0to1 (decay.getValue()), 0.2f);
    // 64 / 127 is about 0.504, just past the middle of the travel. A linear range from 0.2 to 60 s
    // would give about 30 s there, so the bounds below fail if the skew is lost.
    map.handleController (1, 74, 64);
    EXPECT_NEAR (decay.convertFrom0to1 (decay.getValue()), decayRange.convertFrom0to1 (64.0f / 127.0f), 1e-4f);
    // The skew puts 64 a little above the centre of 4 s, far below the linear middle.
    EXPECT_GT (decay.convertFrom0to1 (decay.getValue()), 4.0f);
    EXPECT_LT (decay.convertFrom0to1 (decay.getValue()), 5.0f);

    // A choice of five follows the controller as well, and a pad axis too.
    map.handleController (1, 75, 127);
    EXPECT_EQ (targets[param::gateLength].getCurrentValueAsText(), "1 BAR");
    map.handleController (1, 75, 0);
    EXPECT_EQ (targets[param::gateLength].getCurrentValueAsText(), "1/16");
    map.handleController (16, 127, 32);
    EXPECT_FLOAT_EQ (targets[MidiMap::kPadAxisBase + 3].getValue(), 32.0f / 127.0f);
}

// Each message has just one number out of range: channel, controller or value. Unchecked, channel
// 1 with cc 128 would come out as slot 128, which belongs to channel 2, cc 0. The learn is armed
// so that a message let through would leave a link, and it must still be armed afterwards: an
// ignored message does not use it up.
TEST_F (MidiMapTest, ControllersOutsideTheirRangesAreIgnored)
{
    map.startLearn (param::decay);
    for (auto [ch, cc, v] : { std::tuple { 0, 1, 1 }, { 17, 1, 1 }, { 1, 128, 1 }, { 1, -1, 1 }, { 1, 1, 128 }, { 1, 1, -1 } })
        map.handleController (ch, cc, v);
    EXPECT_EQ (map.learnTarget.load(), param::decay);
    EXPECT_TRUE (map.getLinks().empty());
}

TEST_F (MidiMapTest, LinkForGivesTheFirstSlotAndForgetClearsEveryOneAndSaves)
{
    // Channel 9, cc 3 is slot 1027 and channel 2, cc 100 is slot 228. The higher one is written
    // first, so the answer must come from slot order and not from the order of linking.
    map.slots[(size_t) slotOf (9, 3)] = param::size + 1;
    map.slots[(size_t) slotOf (2, 100)] = param::size + 1;
    map.slots[(size_t) slotOf (2, 101)] = param::drift + 1;

    const auto link = map.linkFor (param::size);
    ASSERT_TRUE (link.has_value());
    EXPECT_EQ (*link, (MidiMap::Link { 2, 100, param::size }));
    EXPECT_FALSE (map.linkFor (param::mix).has_value());

    map.forget (param::size);
    EXPECT_FALSE (map.linkFor (param::size).has_value());
    // Writing to the slots saves nothing, so the file found here comes from forget, and it holds
    // only the link of the other target.
    EXPECT_EQ (linksInFile(), (std::vector<MidiMap::Link> { { 2, 101, param::drift } }));

    map.startLearn (param::mix);
    map.forgetAll();
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_TRUE (map.defaultFile().existsAsFile());
    EXPECT_TRUE (linksInFile().empty());
    EXPECT_EQ (map.learnTarget.load(), param::mix); // forgetting leaves an armed learn alone
}

TEST_F (MidiMapTest, TreeAndFileCarryEveryKindOfLinkInSlotOrder)
{
    // The links are set out of order on purpose: their slots are 133, 9 and 2047, so the tree must
    // list the pad axis, then the action, then FREEZE. The last + 1 in each line is the slot's
    // offset; what stands before it is the target, here action 1 and pad axis X.
    map.slots[(size_t) slotOf (2, 5)] = MidiMap::kActionBase + 1 + 1;
    map.slots[(size_t) slotOf (1, 9)] = MidiMap::kPadAxisBase + 1;
    map.slots[(size_t) slotOf (16, 127)] = param::freeze + 1;

    const auto tree = map.toTree();
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (0).getProperty ("param").toString(), "padX");
    EXPECT_EQ (tree.getChild (1).getProperty ("action").toString(), "1");
    EXPECT_FALSE (tree.getChild (1).hasProperty ("param"));
    // The order of the attributes matters because the saved text is compared literally further
    // down.
    EXPECT_EQ (tree.getChild (2).getPropertyName (0).toString(), "channel");
    EXPECT_EQ (tree.getChild (2).getPropertyName (1).toString(), "cc");
    EXPECT_EQ (tree.getChild (2).getProperty ("param").toString(), "freeze");

    ASSERT_TRUE (map.saveDefault());
    const auto text = map.defaultFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<LINK channel=\"16\" cc=\"127\" param=\"freeze\"/>"));
    EXPECT_EQ (linksInFile(), map.getLinks());
}

TEST_F (MidiMapTest, FromTreeClampsDropsAndKeeps)
{
    map.slots[0] = param::mix + 1; // replaced by the tree's links
    const auto tree = mapTree ({
        { { "channel", 0 }, { "cc", 300 }, { "param", "decay" } },    // clamped to 1 / 127
        { { "channel", 99 }, { "cc", -4 }, { "param", "padW" } },     // 16 / 0
        { { "param", "size" } },                                      // missing: channel 1, cc 0
        { { "channel", 3 }, { "cc", 3 }, { "param", "nosuch" } },     // unknown parameter: dropped
        { { "channel", 3 }, { "cc", 4 } },                            // no target: dropped
        { { "channel", 3 }, { "cc", 5 }, { "action", 7 } },           // unknown action: kept
        { { "channel", 3 }, { "cc", 6 }, { "action", 2 }, { "param", "decay" } }, // the action wins
        { { "channel", 3 }, { "cc", 7 }, { "param", "drift" } },
        { { "channel", 3 }, { "cc", 7 }, { "param", "bloom" } },      // later child on a slot wins
    });
    map.fromTree (tree, false);

    // Expected in slot order, not in the tree's: 0, 127, 261, 262, 263 and 1920.
    EXPECT_EQ (map.getLinks(), (std::vector<MidiMap::Link> {
                                   { 1, 0, param::size },
                                   { 1, 127, param::decay },
                                   { 3, 5, MidiMap::kActionBase + 7 },
                                   { 3, 6, MidiMap::kActionBase + 2 },
                                   { 3, 7, param::bloom },
                                   { 16, 0, MidiMap::kPadAxisBase + 3 },
                               }));
    EXPECT_FALSE (map.defaultFile().exists()); // save off: the file is not touched

    // An unknown action waits like any other and triggers nothing by itself.
    map.handleController (3, 5, 127);
    EXPECT_EQ (map.pendingAction.load(), 7);
}

// The slot stores kActionBase + action + 1 in an int. With the base at 100000, action 2147383646
// gives 2147483647, the largest int, and one more would overflow, so it is refused. Spaces around
// the number are allowed, but a sign, a fraction or trailing letters drop the link.
TEST_F (MidiMapTest, ActionAttributeMustBeAWholeNumberThatFitsASlot)
{
    struct Case
    {
        juce::var action;
        bool kept;
    };
    const Case cases[] = {
        { "0", true },
        { " 4 ", true },
        { "2147383646", true }, // the largest: slot value INT_MAX
        { "2147383647", false },
        { "99999999999", false },
        { "-1", false },
        { "-2147483648", false },
        { "1.5", false },
        { "3abc", false },
        { "", false },
        { "+2", false },
        { 1.5, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action.toString());
        // Each load replaces the links of the case before, so a refused action must leave the map
        // empty even right after one that was kept.
        map.fromTree (mapTree ({ { { "channel", 1 }, { "cc", 1 }, { "action", c.action } } }), false);
        const auto links = map.getLinks();
        ASSERT_EQ (links.size(), c.kept ? 1u : 0u);
        if (c.kept)
        {
            EXPECT_EQ ((juce::int64) links[0].target - MidiMap::kActionBase, c.action.toString().trim().getLargeIntValue());
        }
    }
}

TEST_F (MidiMapTest, ForeignRootChangesNothingAndSavesNothing)
{
    map.slots[(size_t) slotOf (4, 4)] = param::mix + 1;
    juce::ValueTree foreign ("TAVO_BRUM");
    // The child is a valid LINK, so the root's name is the only ground for refusal. It is copied
    // because a tree node can have only one parent, and the original still belongs to the
    // temporary map tree.
    foreign.appendChild (mapTree ({ { { "channel", 1 }, { "cc", 1 }, { "param", "decay" } } }).getChild (0).createCopy(), nullptr);

    // Save is on for both calls, the second with an invalid tree, so the absence of a file below
    // shows that a refused tree stops before the save.
    map.fromTree (foreign, true);
    map.fromTree (juce::ValueTree(), true);

    EXPECT_EQ (map.getLinks(), (std::vector<MidiMap::Link> { { 4, 4, param::mix } }));
    EXPECT_FALSE (map.defaultFile().exists());

    // With save on, a MIDI_MAP replaces the links and rewrites the file.
    map.fromTree (mapTree ({ { { "channel", 2 }, { "cc", 2 }, { "param", "decay" } } }), true);
    EXPECT_EQ (linksInFile(), (std::vector<MidiMap::Link> { { 2, 2, param::decay } }));
}

TEST_F (MidiMapTest, FolderThatCannotBeMadeLosesTheSaveButKeepsTheLinks)
{
    // A plain file where the maker's folder should be.
    const auto makerFolder = tavo::brum::getDataFolder().getParentDirectory();
    // The folder above must exist first, or the blocking file could not be written and the save
    // would not meet the obstacle.
    ASSERT_TRUE (makerFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (makerFolder.replaceWithText ("in the way"));

    map.slots[5] = param::decay + 1;
    EXPECT_FALSE (map.saveDefault());
    // MIX has no link here, so DECAY's link on slot 5 must come through both calls, and the
    // blocking file must keep its text.
    map.forget (param::mix);
    EXPECT_EQ (map.getLinks().size(), 1u);
    EXPECT_EQ (makerFolder.loadFileAsString(), "in the way");
}
