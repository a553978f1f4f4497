#include "processor/TavoBrumProcessor.h"

#include "engine/ParamTable.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/ProcessorProbe.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace param = tavo::brum::param;

using tavo::test::ProcessorProbe;

namespace
{
// A processor whose saved state is kept by a watcher, as the application
// keeps it in its settings file. A tick is what the processor's timer does
// after the parameter tree's own flush, both on the message thread.
class ProcessorSession : public ::testing::Test
{
protected:
    ProcessorSession()
    {
        processor = tavo::test::makeStandaloneProcessor();
        processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
    }

    void watch()
    {
        processor->watchSession ([this]
        {
            ++told;
            toldOffMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
        });
    }

    // What the application's message loop does while the state rests or changes.
    int tick()
    {
        const int before = told;
        processor->apvts.copyState(); // the tree's flush of written parameters
        processor->padEngine->timerCallback();
        processor->timerCallback();
        return told - before;
    }

    void block (const juce::MidiBuffer& events = {})
    {
        auto midi = events;
        audio.clear();
        processor->processBlock (audio, midi);
    }

    static constexpr int blockSize = 256;
    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> processor;
    juce::AudioBuffer<float> audio { 2, blockSize };
    int told = 0;
    bool toldOffMessageThread = false;
};

juce::MidiBuffer controller (int channel, int number, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
    return midi;
}
} // namespace

// A notice comes at the next tick exactly when the saved bytes changed, for
// every kind of change the state holds, whoever made it and on whichever
// thread: once for a change, never for a write that leaves the bytes as they
// were, and nothing at any number of ticks and audio blocks while nothing
// changes.
TEST_F (ProcessorSession, ANoticeComesExactlyWhenTheSavedBytesChange)
{
    juce::MemoryBlock otherState;
    {
        auto other = tavo::test::makeStandaloneProcessor();
        other->loadFactoryPreset (5);
        other->getStateInformation (otherState);
    }

    const auto saved = [this]
    {
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        return bytes;
    };
    // As the VAIVÉN strip's shore menu puts a shore: one undo step.
    const auto putShore = [this] (int slot, std::optional<TavoBrumProcessor::Shore> shore)
    {
        auto wanted = processor->shores;
        wanted[(size_t) slot] = std::move (shore);
        processor->undoManager.beginNewTransaction ("SHORE");
        processor->swapShoresInStep (wanted);
    };
    const auto harbour = [] (float decay, float hielo)
    {
        auto values = tavo::brum::getDefaultValues();
        values[param::decay] = decay;
        values[param::freeze] = hielo;
        return TavoBrumProcessor::Shore { "HARBOUR", values };
    };

    struct Case
    {
        const char* what;
        bool changesTheState;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        // Parameters and the pad: the tree.
        { "a knob by hand", true, [&] { tavo::test::setByHand (*processor->params[param::decay], 0.9f); } },
        { "a knob by hand to where it is", false,
          [&] { tavo::test::setByHand (*processor->params[param::decay], 0.9f); } },
        { "host automation on another thread", true, [&]
          {
              std::thread host ([&] { processor->params[param::size]->setValueNotifyingHost (0.9f); });
              host.join();
          } },
        { "a pad setting", true, [&] { processor->padEngine->set ("hold", ! processor->padEngine->isHold()); } },
        { "a pad axis by hand", true, [&] { processor->padEngine->handMove (0, 0.8f); } },

        // The preset identity.
        { "a factory preset", true, [&] { processor->loadFactoryPreset (3); } },
        { "the preset name alone (a saved user preset)", true, [&] { processor->presetName = "MY ROOM"; } },
        { "the preset name to what it is", false, [&] { processor->presetName = "MY ROOM"; } },
        { "the factory index alone", true, [&] { processor->factoryIndex = 9; } },

        // The MIDI settings.
        { "the MIDI channel", true, [&] { processor->midiChannel.exchange (7); } },
        { "the MIDI channel moved and put back before the tick", false, [&]
          {
              processor->midiChannel.exchange (8);
              processor->midiChannel.exchange (7);
          } },
        { "program changes off", true, [&] { processor->midiProgramChange.exchange (false); } },
        { "MIDI thru on", true, [&] { ProcessorProbe::midiThru (*processor).exchange (true); } },
        { "the MIDI out channel", true, [&] { ProcessorProbe::midiOutChannel (*processor).exchange (11); } },

        // The learned links.
        { "a controller learned on the audio thread", true, [&]
          {
              processor->midiMap->startLearn (param::mix);
              block (controller (7, 21, 0)); // on the channel set above
          } },
        { "the learned controller moving its knob", true, [&] { block (controller (7, 21, 127)); } },
        { "the link forgotten", true, [&] { processor->midiMap->forget (param::mix); } },
        { "forgetting a target without a link", false, [&] { processor->midiMap->forget (param::width); } },

        // The shores.
        { "a shore stored", true, [&] { putShore (3, harbour (12.0f, 0.0f)); } },
        { "the shore renamed", true, [&]
          {
              auto shore = *processor->shores[3];
              shore.name = "BAY";
              putShore (3, shore);
          } },
        { "a shore value moved less than its saved digits show", false, [&]
          {
              auto shore = *processor->shores[3];
              shore.values[param::decay] = std::nextafter (12.0f, 13.0f);
              putShore (3, shore);
          } },
        { "a shore's HIELO, which a shore never saves", false, [&]
          {
              auto shore = *processor->shores[3];
              shore.values[param::freeze] = 1.0f;
              putShore (3, shore);
          } },
        { "the shore removed", true, [&] { putShore (3, std::nullopt); } },
        { "the removal undone", true, [&] { processor->undoManager.undo(); } },

        { "a state loaded", true,
          [&] { processor->setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
    };

    watch();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = saved();
        c.change();
        const int notices = tick();
        const bool bytesChanged = saved() != before;
        EXPECT_EQ (bytesChanged, c.changesTheState);
        EXPECT_EQ (notices, bytesChanged ? 1 : 0);
        for (int i = 0; i < 5; ++i)
        {
            block();
            EXPECT_EQ (tick(), 0);
        }
    }
    EXPECT_FALSE (toldOffMessageThread);
}

// The application installs its watcher right after the state is restored at
// start: what was restored (values on skewed ranges included, which the
// tree's next flush would round) is no news, and nothing is said until the
// user changes something. Without a watcher nothing is told at all.
TEST_F (ProcessorSession, ARestoredStateIsNotNewsAndNothingIsToldWithoutAWatcher)
{
    juce::MemoryBlock saved;
    {
        auto other = tavo::test::makeStandaloneProcessor();
        other->loadFactoryPreset (7);
        other->params[param::preDelay]->setValueNotifyingHost (0.337f);
        other->params[param::highCut]->setValueNotifyingHost (0.613f);
        other->getStateInformation (saved);
    }
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (tick(), 0); // no watcher yet

    watch();
    for (int i = 0; i < 10; ++i)
    {
        block();
        EXPECT_EQ (tick(), 0);
    }
    processor->params[param::highCut]->setValueNotifyingHost (0.2f);
    EXPECT_EQ (tick(), 1);
}

// With the largest state a session holds (every one of the 2048 slots linked,
// seven shores and the preset with names as long as a name is kept), a tick
// while nothing changes builds nothing of the saved state, so it allocates
// nothing (building the part beside the tree allocates for every link), for
// as long as the application runs. A change at the far end of each still
// brings its notice.
TEST_F (ProcessorSession, AQuietTickBuildsNothingWithTheLargestState)
{
    const auto longName = [] (const char* head) { return juce::String (head).paddedRight ('-', 64); };
    TavoBrumProcessor::Shores shores;
    for (size_t slot = 1; slot < shores.size(); ++slot)
        shores[slot] = TavoBrumProcessor::Shore { longName ("SHORE"), tavo::brum::getDefaultValues() };
    processor->putShores (shores);
    juce::ValueTree links ("MIDI_MAP");
    for (int i = 0; i < tavo::MidiMap::numSlots; ++i)
        links.appendChild (juce::ValueTree ("LINK", { { "channel", 1 + i / tavo::MidiMap::numControllers },
                                                      { "cc", i % tavo::MidiMap::numControllers },
                                                      { "param", processor->params[(size_t) (i % 40)]->getParameterID() } }),
                           nullptr);
    processor->midiMap->fromTree (links, false);
    processor->presetName = longName ("MY ROOM");
    ASSERT_EQ (processor->midiMap->getLinks().size(), (size_t) tavo::MidiMap::numSlots);

    watch();
    for (int i = 0; i < 3; ++i)
    {
        block();
        EXPECT_EQ (tick(), 0);
        const tavo::test::AllocationScope scope;
        processor->timerCallback();
        EXPECT_EQ (scope.count(), 0u);
    }

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        { "the last slot linked elsewhere",
          [&] { processor->midiMap->slots[tavo::MidiMap::numSlots - 1].store (param::mix + 1); } },
        { "the preset name's last character", [&] { processor->presetName = longName ("MY ROOM").dropLastCharacters (1) + "+"; } },
        { "the last shore's DECAY", [&]
          {
              auto wanted = processor->shores;
              wanted.back()->values[param::decay] += 1.0f;
              processor->putShores (wanted);
          } },
    };
    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        change();
        EXPECT_EQ (tick(), 1);
        EXPECT_EQ (tick(), 0);
    }
}
