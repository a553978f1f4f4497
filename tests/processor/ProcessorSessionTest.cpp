#include "processor/TavoBrumProcessor.h"

#include "engine/ParamTable.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace param = tavo::brum::param;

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

// Every kind of change the saved state holds is told once, at the next tick,
// whoever made it and on whichever thread; the tick after it, and any number
// of ticks and audio blocks while nothing changes, tell nothing.
TEST_F (ProcessorSession, EveryChangeToTheStateIsToldOnceAndRestIsSilent)
{
    juce::MemoryBlock otherState;
    {
        auto other = tavo::test::makeStandaloneProcessor();
        other->loadFactoryPreset (5);
        other->getStateInformation (otherState);
    }

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        { "a knob by hand", [&] { tavo::test::setByHand (*processor->params[param::decay], 0.9f); } },
        { "host automation on another thread", [&]
          {
              std::thread host ([&] { processor->params[param::size]->setValueNotifyingHost (0.9f); });
              host.join();
          } },
        { "a factory preset", [&] { processor->loadFactoryPreset (3); } },
        { "the preset name alone (a saved user preset)", [&] { processor->presetName = "MY ROOM"; } },
        { "the MIDI channel", [&] { processor->midiChannel.exchange (7); } },
        { "program changes off", [&] { processor->midiProgramChange.exchange (false); } },
        { "a controller learned on the audio thread", [&]
          {
              processor->midiMap->startLearn (param::mix);
              block (controller (7, 21, 0)); // on the channel set above
          } },
        { "the learned controller moving its knob", [&] { block (controller (7, 21, 127)); } },
        { "a shore stored", [&]
          {
              auto shores = processor->shores;
              shores[3] = TavoBrumProcessor::Shore { "HARBOUR", tavo::brum::getDefaultValues() };
              processor->putShores (shores);
          } },
        { "a pad setting", [&] { processor->padEngine->set ("hold", ! processor->padEngine->isHold()); } },
        { "a pad axis by hand", [&] { processor->padEngine->handMove (0, 0.8f); } },
        { "a state loaded", [&] { processor->setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
    };

    watch();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        EXPECT_EQ (tick(), 1);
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
