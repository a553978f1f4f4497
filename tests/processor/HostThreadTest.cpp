#include "engine/FactoryPresets.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PadEngineProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/stepnames/HistoryPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using tavo::test::PadEngineProbe;
namespace param = tavo::brum::param;

// The change gestures a host sees, per parameter index, from whichever
// thread they come: a begin while one is open, or an end with none open, is
// a gesture the host sees twice or never closed. It never stops listening:
// the parameters go with their processor, and it outlives them, so that the
// gestures closed at destruction are counted too.
class HostGestures : private juce::AudioProcessorParameter::Listener
{
public:
    void watch (juce::AudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            p->addListener (this);
    }

    int open() const
    {
        int sum = 0;
        for (const auto& d : depth)
            sum += d.load();
        return sum;
    }

    std::atomic<int> begunTwice { 0 }, endedUnopened { 0 }, begun { 0 };

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        if (! juce::isPositiveAndBelow (index, (int) depth.size()))
            return;
        if (starting)
        {
            ++begun;
            if (depth[(size_t) index]++ > 0)
                ++begunTwice;
        }
        else if (depth[(size_t) index]-- <= 0)
        {
            ++endedUnopened;
        }
    }

    std::array<std::atomic<int>, 64> depth {};
};

// A hand on the pad as the pad window holds it (HOLD off): the engine's
// touch and the axes' own gestures, the dot dragged around, let go and
// pressed again.
struct Hand
{
    tavo::pad::Engine& pad;

    void press()
    {
        pad.touching = true;
        pad.beginTouch();
        for (auto* axis : pad.axes)
            axis->beginChangeGesture();
    }

    void drag (int turn)
    {
        pad.axes[0]->setValueNotifyingHost (0.5f + 0.45f * std::sin ((float) turn * 0.37f));
        pad.axes[1]->setValueNotifyingHost (0.5f + 0.45f * std::cos ((float) turn * 0.23f));
    }

    void release()
    {
        pad.touching = false;
        for (auto* axis : pad.axes)
            axis->endChangeGesture();
        pad.letGo();
    }
};

// A plug-in host may change the program and restore a state on a thread of
// its own while the message thread runs the pad's 16 ms tick, the
// processor's timer (its MIDI work and session watch) and a hand that drags
// the dot. A host thread loads programs and restores states, in turn, for a
// fixed count, while the message loop runs everything that reads the state,
// faster than the timers would: nothing crashes, the host never sees a
// gesture begun twice or ended unopened, and when the hand lets go, no
// gesture stays open, neither in the shared count nor at the host.
TEST (HostThread, ProgramsAndStatesFromAHostThreadLeaveNoGestureOpen)
{
    tavo::test::TemporaryHome home;
    HostGestures seen;
    {
        auto processor = tavo::test::makeStandaloneProcessor();
        seen.watch (*processor);
        std::atomic<int> sessionNews { 0 };
        processor->watchSession ([&sessionNews] { ++sessionNews; });
        const int programs = processor->getNumPrograms();

        // States that differ from each other in their values, their preset
        // and their shores, taken on the message thread first.
        std::vector<juce::MemoryBlock> states;
        for (const int preset : { 3, 12, 20 })
        {
            processor->loadFactoryPreset (preset % programs);
            TavoBrumProcessor::Shores shores;
            shores[(size_t) (1 + preset % 7)] = TavoBrumProcessor::Shore { "SHORE " + juce::String (preset),
                                                                           tavo::brum::getDefaultValues() };
            processor->putShores (shores);
            states.emplace_back();
            processor->getStateInformation (states.back());
        }

        auto& pad = *processor->padEngine;
        Hand hand { pad };
        hand.press();

        constexpr int rounds = 150;
        std::atomic<bool> hostDone { false };
        std::thread host ([&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                processor->setCurrentProgram ((round * 7 + 1) % programs);
                const auto& state = states[(size_t) round % states.size()];
                processor->setStateInformation (state.getData(), (int) state.getSize());
            }
            hostDone = true;
        });

        // Bounded by the host's count: it ends once the host is done.
        for (int turn = 0; ! hostDone.load(); ++turn)
        {
            juce::dispatchNextMessageOnSystemQueue (true);
            hand.drag (turn);
            PadEngineProbe::tick (pad, juce::Time::getMillisecondCounterHiRes());
            if (turn % 8 == 0)
                processor->timerCallback();
            if (turn % 64 == 63)
            {
                hand.release();
                hand.press();
            }
        }
        host.join();

        hand.release();
        // A load's hand-over is taken at the next tick, and the 400 ms rule
        // closes what the release left.
        const double now = juce::Time::getMillisecondCounterHiRes();
        PadEngineProbe::tick (pad, now);
        PadEngineProbe::tick (pad, now + 1000.0);
        EXPECT_FALSE (PadEngineProbe::gestureOpen (pad));
        EXPECT_TRUE (PadEngineProbe::touched (pad).empty());
        for (auto* parameter : processor->getParameters())
            EXPECT_EQ (processor->gestures.depth (*parameter), 0) << parameter->getName (32);
        EXPECT_EQ (seen.open(), 0);
        EXPECT_GT (seen.begun.load(), 0);
        // The processor's timer went on reading the state the host replaced.
        EXPECT_GT (sessionNews.load(), 0);
    }
    EXPECT_EQ (seen.open(), 0);
    EXPECT_EQ (seen.begunTwice.load(), 0);
    EXPECT_EQ (seen.endedUnopened.load(), 0);
}

// Held between the message thread's messages, a host's program change is the
// step it is on the message thread: one named step whose undo puts back the
// values and the preset together, and whose redo brings both again.
TEST (HostThread, AProgramFromAHostThreadIsOneStepThatUndoesWhole)
{
    constexpr int cathedralStone = 12; // DECAY 6.5 s
    tavo::test::TemporaryHome home;
    auto processor = tavo::test::makeStandaloneProcessor();
    processor->apvts.copyState();
    processor->undoManager.clearUndoHistory();
    const float decayBefore = processor->rawValues[param::decay]->load();

    std::atomic<bool> hostDone { false };
    std::thread host ([&]
    {
        processor->setCurrentProgram (cathedralStone);
        hostDone = true;
    });
    const bool answered = tavo::test::pumpMessagesUntil ([&] { return hostDone.load(); });
    host.join();
    ASSERT_TRUE (answered);

    const auto steps = processor->undoManager.getUndoDescriptions();
    ASSERT_EQ (steps.size(), 1);
    EXPECT_EQ (tavo::brum::ui::HistoryPanel::labelOf (steps[0]), "PRESET  Cathedral Stone");
    EXPECT_NEAR (processor->rawValues[param::decay]->load(), 6.5f, 1.0e-3f);

    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_EQ (processor->rawValues[param::decay]->load(), decayBefore);
    EXPECT_EQ (processor->presetName, "INIT");
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_NEAR (processor->rawValues[param::decay]->load(), 6.5f, 1.0e-3f);
    EXPECT_EQ (processor->getCurrentProgram(), cathedralStone);
}
} // namespace
