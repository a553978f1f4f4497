#include "processor/TavoBrumProcessor.h"

#include "engine/FactoryPresets.h"
#include "engine/ParamTable.h"
#include "common/SafeXml.h"
#include "common/Utf8.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MidiLinkCompare.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <memory>

using tavo::test::ProcessorProbe;

using tavo::MidiAction;
using tavo::MidiMap;
namespace param = tavo::brum::param;

namespace
{
constexpr int blockSize = 256;

int actionTarget (MidiAction action)
{
    return MidiMap::kActionBase + (int) action;
}

class ProcessorMidiTest : public ::testing::Test
{
protected:
    ProcessorMidiTest() { build(); }

    void build()
    {
        processor.reset();
        processor = tavo::test::makeStandaloneProcessor();
        processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
        processor->onStatus = [this] (const juce::String& text) { texts.add (text); };
    }

    MidiMap& map() { return *processor->midiMap; }

    // One audio block carrying the given events.
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        midi.clear();
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent (message, position++);
        audio.clear();
        processor->processBlock (audio, midi);
        EXPECT_TRUE (midi.isEmpty());
    }

    void cc (int channel, int controller, int value) { send ({ juce::MidiMessage::controllerEvent (channel, controller, value) }); }

    // Arms a learn and moves the controller, then lets the timer report it.
    void learn (int target, int channel, int controller)
    {
        map().startLearn (target);
        cc (channel, controller, 0);
        ProcessorProbe::runMidi (*processor);
    }

    float plain (int index) const { return processor->rawValues[(size_t) index]->load(); }

    juce::String lastText() const { return texts.isEmpty() ? juce::String() : texts[texts.size() - 1]; }

    std::vector<MidiMap::Link> linksInFile() const
    {
        std::vector<MidiMap::Link> links;
        if (auto xml = tavo::readXmlSafely (processor->midiMap->defaultFile()))
            for (auto* link : xml->getChildIterator())
            {
                const auto* parameter = processor->apvts.getParameter (link->getStringAttribute ("param"));
                links.push_back ({ link->getIntAttribute ("channel"), link->getIntAttribute ("cc"),
                                   link->hasAttribute ("action") ? MidiMap::kActionBase + link->getIntAttribute ("action")
                                                                 : parameter != nullptr ? parameter->getParameterIndex() : -1 });
            }
        return links;
    }

    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> processor;
    juce::StringArray texts;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (ProcessorMidiTest, LearnMovesDecayToTheNewControllerReportsItAndRewritesTheFile)
{
    learn (param::decay, 1, 1);
    ASSERT_EQ (map().slots[1].load(), param::decay + 1);
    const float decayBefore = plain (param::decay);

    map().startLearn (param::decay);
    cc (2, 74, 127);
    EXPECT_EQ (plain (param::decay), decayBefore); // the captured value is not applied
    EXPECT_EQ (map().slots[202].load(), 5);
    EXPECT_EQ (map().slots[1].load(), 0);

    texts.clear();
    ProcessorProbe::runMidi (*processor);
    EXPECT_EQ (texts, juce::StringArray ("MIDI  |  DECAY  <  CC 74, CHANNEL 2"));
    EXPECT_EQ (linksInFile(), (std::vector<MidiMap::Link> { { 2, 74, param::decay } }));

    // Reported once only.
    ProcessorProbe::runMidi (*processor);
    EXPECT_EQ (texts.size(), 1);
}

TEST_F (ProcessorMidiTest, MidiDrivesEveryParameterAndPadAxis)
{
    for (int target = 0; target < MidiMap::kPadAxisBase + 4; ++target)
    {
        auto* parameter = map().targets[(size_t) target];
        SCOPED_TRACE (parameter->getParameterID());
        const int channel = 1 + target % 16;
        learn (target, channel, target);
        ASSERT_TRUE (map().linkFor (target).has_value());

        if (parameter->isBoolean())
        {
            const float before = parameter->getValue();
            cc (channel, target, 127);
            EXPECT_NE (parameter->getValue(), before);
            cc (channel, target, 0);
            cc (channel, target, 127);
            EXPECT_EQ (parameter->getValue(), before);
        }
        else
        {
            cc (channel, target, 127);
            EXPECT_EQ (parameter->getValue(), 1.0f);
            cc (channel, target, 0);
            EXPECT_EQ (parameter->getValue(), 0.0f);
        }
    }
    // The plain values the engine reads follow: DECAY went to its end of 0.2 s.
    EXPECT_FLOAT_EQ (plain (param::decay), 0.2f);
}

TEST_F (ProcessorMidiTest, ControllerIsHeardFromTheNextBlockOn)
{
    learn (param::mix, 1, 10);
    cc (1, 10, 127);
    EXPECT_FLOAT_EQ (plain (param::mix), 1.0f);
    EXPECT_NE (processor->heardValues[param::mix].load(), 1.0f);
    send ({});
    EXPECT_FLOAT_EQ (processor->heardValues[param::mix].load(), 1.0f);
}

TEST_F (ProcessorMidiTest, ChannelFilterAndProgramChangeSwitch)
{
    learn (param::mix, 3, 10);
    learn (param::drift, 5, 10);

    struct Case
    {
        int channel;
        bool programChanges;
        bool mixMoves, driftMoves, programPasses;
    };
    const Case cases[] = {
        { 0, true, true, true, true },
        { 3, true, true, false, false }, // the program change comes on channel 5
        { 5, true, false, true, true },
        { 0, false, true, true, false },
        { 5, false, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + (c.programChanges ? " on" : " off"));
        processor->params[param::mix]->setValueNotifyingHost (0.0f);
        processor->params[param::drift]->setValueNotifyingHost (0.0f);
        processor->midiChannel = c.channel;
        processor->midiProgramChange = c.programChanges;
        ProcessorProbe::midiThru (*processor) = true; // kept for the project, passes nothing on
        ProcessorProbe::midiOutChannel (*processor) = 1 + c.channel;

        send ({ juce::MidiMessage::controllerEvent (3, 10, 127), juce::MidiMessage::controllerEvent (5, 10, 127),
                juce::MidiMessage::programChange (5, 3) });
        EXPECT_EQ (plain (param::mix) == 1.0f, c.mixMoves);
        EXPECT_EQ (plain (param::drift) == 1.0f, c.driftMoves);
        EXPECT_EQ (map().pendingProgram.exchange (-1) == 3, c.programPasses);
    }
}

TEST_F (ProcessorMidiTest, ProgramChangesPickFactoryPresets)
{
    send ({ juce::MidiMessage::programChange (1, 7), juce::MidiMessage::programChange (1, 0) });
    ProcessorProbe::runMidi (*processor);
    EXPECT_EQ (processor->factoryIndex, 0);
    EXPECT_EQ (texts, juce::StringArray ("MIDI  |  PROGRAM 0  |  INIT"));

    send ({ juce::MidiMessage::programChange (1, 12) });
    ProcessorProbe::runMidi (*processor);
    const auto& presets = tavo::brum::getFactoryPresets();
    EXPECT_EQ (processor->factoryIndex, 12);
    EXPECT_EQ (lastText(), "MIDI  |  PROGRAM 12  |  " + presets[12].name.toUpperCase());

    // Past the list: ignored, without a text.
    texts.clear();
    send ({ juce::MidiMessage::programChange (1, 120) });
    ProcessorProbe::runMidi (*processor);
    EXPECT_EQ (processor->factoryIndex, 12);
    EXPECT_TRUE (texts.isEmpty());
}

TEST_F (ProcessorMidiTest, TheFiveActionsAndTheirTexts)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    const int last = (int) presets.size() - 1;
    ASSERT_EQ (presets.size(), 115u);

    struct Case
    {
        MidiAction action;
        int startPreset;
        int endPreset;
        juce::String text;
    };
    const Case cases[] = {
        { MidiAction::NextPreset, 3, 4, "MIDI  |  " + presets[4].name.toUpperCase() },
        { MidiAction::NextPreset, last, 0, "MIDI  |  INIT" },
        { MidiAction::PreviousPreset, 0, last, "MIDI  |  " + presets[(size_t) last].name.toUpperCase() },
        { MidiAction::PreviousPreset, 9, 8, "MIDI  |  " + presets[8].name.toUpperCase() },
        { MidiAction::Hielo, 5, 5, "MIDI  |  HIELO  |  THE CLOUD HOLDS" },
        { MidiAction::Hielo, 5, 5, "MIDI  |  HIELO LET GO  |  THE CLOUD DECAYS" },
        { MidiAction::Tide, 5, 5, "MIDI  |  TIDE ON" },
        { MidiAction::Tide, 5, 5, "MIDI  |  TIDE OFF" },
    };

    int controller = 0;
    for (auto action : { MidiAction::Random, MidiAction::NextPreset, MidiAction::PreviousPreset, MidiAction::Hielo, MidiAction::Tide })
        learn (actionTarget (action), 9, controller++);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        processor->loadFactoryPreset (c.startPreset);
        texts.clear();
        cc (9, (int) c.action, 0);
        cc (9, (int) c.action, 127);
        ProcessorProbe::runMidi (*processor);
        EXPECT_EQ (processor->factoryIndex, c.endPreset);
        EXPECT_EQ (texts, juce::StringArray (c.text));
    }
    EXPECT_FLOAT_EQ (plain (param::freeze), 0.0f);
    EXPECT_FLOAT_EQ (plain (param::vaivenTide), 0.0f);

    // RANDOM only asks the editor, silently.
    texts.clear();
    cc (9, (int) MidiAction::Random, 0);
    cc (9, (int) MidiAction::Random, 127);
    ProcessorProbe::runMidi (*processor);
    EXPECT_TRUE (processor->randomRequested);
    EXPECT_TRUE (texts.isEmpty());

    // Without a status line the work is done all the same.
    processor->onStatus = nullptr;
    cc (9, (int) MidiAction::Hielo, 0);
    cc (9, (int) MidiAction::Hielo, 127);
    ProcessorProbe::runMidi (*processor);
    EXPECT_FLOAT_EQ (plain (param::freeze), 1.0f);
}

TEST_F (ProcessorMidiTest, OneActionPerTickAndTheLatestWins)
{
    learn (actionTarget (MidiAction::Random), 1, 1);
    learn (actionTarget (MidiAction::Tide), 1, 2);

    send ({ juce::MidiMessage::controllerEvent (1, 2, 127), juce::MidiMessage::controllerEvent (1, 1, 127) });
    cc (1, 2, 0);
    cc (1, 2, 127);
    texts.clear();
    ProcessorProbe::runMidi (*processor);
    EXPECT_FALSE (processor->randomRequested);
    EXPECT_FLOAT_EQ (plain (param::vaivenTide), 1.0f);
    EXPECT_EQ (texts, juce::StringArray ("MIDI  |  TIDE ON"));

    ProcessorProbe::runMidi (*processor); // nothing is left over
    EXPECT_FLOAT_EQ (plain (param::vaivenTide), 1.0f);
}

TEST_F (ProcessorMidiTest, TimerRunsTheMidiWorkOnTheMessageThread)
{
    learn (actionTarget (MidiAction::Tide), 1, 3);
    cc (1, 3, 127);
    processor->timerCallback();
    EXPECT_FLOAT_EQ (plain (param::vaivenTide), 1.0f);
}

TEST_F (ProcessorMidiTest, DescribesEveryKindOfTarget)
{
    const std::pair<int, juce::String> cases[] = {
        { 0, "TYPE" },
        { param::decay, "DECAY" },
        { param::vaivenOn, tavo::utf8 ("VAIV\xc3\x89N") },
        { param::mixLock, "MIX LOCK" },
        { 52, "WXYZ X" },
        { 53, "WXYZ Y" },
        { 54, "WXYZ Z" },
        { 55, "WXYZ W" },
        { 56, "" },
        { 99999, "" },
        { -1, "" },
        { 100000, "RANDOM" },
        { 100001, "NEXT PRESET" },
        { 100002, "PREVIOUS PRESET" },
        { 100003, "HIELO" },
        { 100004, "TIDE" },
        { 100005, "" },
    };
    for (const auto& [target, text] : cases)
        EXPECT_EQ (processor->describeMidiTarget (target), text) << target;
}

TEST_F (ProcessorMidiTest, MalformedEventsAreSkipped)
{
    map().startLearn (param::decay);
    const std::vector<std::vector<juce::uint8>> events = {
        { 0xB0 },             // a controller cut short
        { 0xB1, 0x07 },
        { 0xB0, 0x80, 0x10 }, // data bytes with the top bit set
        { 0xB0, 0x10, 0xFF },
    };
    for (const auto& bytes : events)
    {
        midi.clear();
        midi.addEvent (bytes.data(), (int) bytes.size(), 0);
        processor->processBlock (audio, midi);
    }
    const std::vector<juce::uint8> shortProgram { 0xC0 }, badProgram { 0xC0, 0x90 };
    midi.clear();
    midi.addEvent (shortProgram.data(), 1, 0);
    midi.addEvent (badProgram.data(), 2, 1);
    processor->processBlock (audio, midi);

    EXPECT_EQ (map().learnTarget.load(), param::decay);
    EXPECT_TRUE (map().getLinks().empty());
    EXPECT_EQ (map().pendingProgram.load(), -1);
}

TEST_F (ProcessorMidiTest, LinksSurviveANewProcessorWhichLeavesTheFileAlone)
{
    learn (param::decay, 2, 74);
    learn (actionTarget (MidiAction::Tide), 16, 127);
    const auto file = map().defaultFile();
    // A link that this version cannot place stays in the file untouched.
    const auto text = file.loadFileAsString().replace ("</MIDI_MAP>", "<LINK channel=\"1\" cc=\"1\" param=\"gone\"/></MIDI_MAP>");
    ASSERT_TRUE (file.replaceWithText (text));

    build();
    EXPECT_EQ (map().getLinks(), (std::vector<MidiMap::Link> { { 2, 74, param::decay }, { 16, 127, actionTarget (MidiAction::Tide) } }));
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_TRUE (file.isAChildOf (home.path()));
}

TEST_F (ProcessorMidiTest, HostileMapFilesLeaveAnEmptyMap)
{
    const juce::String link = "<LINK channel=\"1\" cc=\"1\" param=\"decay\"/>";
    const auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    juce::MemoryBlock binary;
    for (int i = 0; i < 4096; ++i)
        binary.append (&i, 1);
    juce::MemoryBlock badUtf8 = bytesOf ("<MIDI_MAP>" + link + "</MIDI_MAP>");
    static_cast<char*> (badUtf8.getData())[3] = (char) 0xC3;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "doctype", bytesOf ("<?xml version=\"1.0\"?><!DOCTYPE MIDI_MAP SYSTEM \"/etc/passwd\"><MIDI_MAP>" + link + "</MIDI_MAP>") },
        { "entity", bytesOf ("<?xml version=\"1.0\"?><!ENTITY a \"aaaa\"><MIDI_MAP>" + link + "</MIDI_MAP>") },
        { "huge", bytesOf ("<MIDI_MAP>" + juce::String::repeatedString (link, 120000) + "</MIDI_MAP>") },
        { "binary", binary },
        { "not utf-8", badUtf8 },
        { "truncated", bytesOf ("<MIDI_MAP>" + link + "<LINK channel=\"2\" cc") },
        { "nesting hidden in comments", bytesOf ("<MIDI_MAP>" + juce::String::repeatedString ("<a<!--/>-->>", 30000) + "</MIDI_MAP>") },
        { "instruction before text", bytesOf ("<MIDI_MAP><?x?>b</MIDI_MAP>") },
    };

    const auto file = map().defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        build();
        EXPECT_TRUE (map().getLinks().empty());
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, bytes); // reading never rewrites
    }
}

// A map that cannot be read may still be the user's links (a hand edit, a
// newer version, a moment of trouble reading it): learning, forgetting and
// a state restore leave it as it is and say the change was not saved.
TEST_F (ProcessorMidiTest, AMapThatCannotBeReadIsNeverOverwritten)
{
    const auto file = map().defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const std::pair<const char*, std::string> cases[] = {
        { "binary", std::string ("\x01\x02<MIDI_MAP>\0\xff", 15) },
        { "deep", "<MIDI_MAP>" + juce::String::repeatedString ("<a>", 20000).toStdString() },
        { "written by something else", "MIDI_MAP: 1 1 decay\n" },
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        build();
        texts.clear();
        learn (param::decay, 1, 7);
        EXPECT_EQ (texts, juce::StringArray ("MIDI  |  DECAY  <  CC 7, CHANNEL 1  |  NOT SAVED"));
        EXPECT_FALSE (map().forget (param::decay));
        EXPECT_FALSE (map().forgetAll());

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, juce::MemoryBlock (bytes.data(), bytes.size()));
    }
}

// A map with a byte order mark is read like any other: its links stay and
// the next learn adds to them.
TEST_F (ProcessorMidiTest, AMapWithAByteOrderMarkKeepsItsLinks)
{
    std::string text = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDI_MAP>";
    std::vector<MidiMap::Link> expected;
    for (int row = 0; row < 40; ++row)
    {
        text += "<LINK channel=\"1\" cc=\"" + std::to_string (row) + "\" param=\""
                + tavo::brum::getParamSpec (row).id.toStdString() + "\"/>";
        expected.push_back ({ 1, row, row });
    }
    text += "</MIDI_MAP>\n";
    const auto file = map().defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    build();
    EXPECT_EQ (map().getLinks(), expected);
    texts.clear();
    learn (param::vaivenTide, 2, 1);
    EXPECT_EQ (texts, juce::StringArray ("MIDI  |  TIDE  <  CC 1, CHANNEL 2"));
    expected.push_back ({ 2, 1, param::vaivenTide });
    EXPECT_EQ (linksInFile(), expected);
}

TEST_F (ProcessorMidiTest, StartClearsTheTemporaryFilesOfKilledSaves)
{
    const auto folder = map().defaultFile().getParentDirectory();
    const auto stale = folder.getChildFile (".MIDI Map.xml.saving-00c0ffee");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (stale.replaceWithText ("<MIDI_MAP><LINK channel=\"1\" cc=\"1\" param=\"decay\"/>"));
    ASSERT_TRUE (stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (3)));
    build();
    EXPECT_FALSE (stale.exists());
}

TEST_F (ProcessorMidiTest, RandomMidiBytesNeverCrashAndNeverAllocate)
{
    learn (param::decay, 1, 1);
    learn (param::windOn, 1, 2);
    learn (MidiMap::kPadAxisBase, 1, 3);
    learn (actionTarget (MidiAction::NextPreset), 1, 4);

    juce::Random random (0x5eed);
    constexpr int numBlocks = 400;
    std::vector<juce::MidiBuffer> blocks ((size_t) numBlocks);
    for (auto& block : blocks)
    {
        block.ensureSize (4096);
        for (int i = 0; i < 40; ++i)
        {
            juce::uint8 bytes[3];
            for (auto& b : bytes)
                b = (juce::uint8) random.nextInt (256);
            if (random.nextInt (3) == 0)
                bytes[0] = (juce::uint8) (0xB0 | (bytes[0] & 0x01)); // mostly controllers on channels 1 and 2
            // One draw at a time, so that every compiler makes the same blocks.
            const auto position = random.nextInt (blockSize);
            block.addEvent (bytes, 1 + random.nextInt (3), position);
        }
    }

    // Timers that nobody dispatches keep posting messages, which allocates
    // on the timer thread: stop them and let a pending repost pass.
    processor->stopTimer();
    processor->padEngine->stopTimer();
    juce::Thread::sleep (350);

    size_t allocationCount = 0;
    int step = 0;
    for (auto& block : blocks)
    {
        processor->midiChannel = step % 3 == 0 ? 0 : 1 + step % 16;
        processor->midiProgramChange = step % 5 != 0;
        if (step % 7 == 0)
            processor->midiMap->startLearn (step % (MidiMap::kPadAxisBase + 4));
        ++step;

        {
            tavo::test::AllocationScope allocations;
            processor->processBlock (audio, block);
            allocationCount += allocations.count();
        }
        EXPECT_TRUE (block.isEmpty());
    }
    EXPECT_EQ (allocationCount, 0u);
    EXPECT_GT (map().getLinks().size(), 8u); // the stream did learn, so it did set parameters too
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
    ProcessorProbe::runMidi (*processor);
}
