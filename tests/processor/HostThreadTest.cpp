#include "common/StateFrame.h"
#include "engine/FactoryPresets.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PadEngineProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/stepnames/HistoryPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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

// The presets of the states the host restores, each with a shore of its own.
constexpr int statePresets[] { 3, 12, 20 };

// The processor's state after factory preset `preset` and one shore named
// after it, taken on the message thread.
juce::MemoryBlock stateWithPresetAndShore (TavoBrumProcessor& processor, int preset)
{
    processor.loadFactoryPreset (preset);
    TavoBrumProcessor::Shores shores;
    shores[(size_t) (1 + preset % 7)] = TavoBrumProcessor::Shore { "SHORE " + juce::String (preset),
                                                                   tavo::brum::getDefaultValues() };
    processor.putShores (shores);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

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
        for (const int preset : statePresets)
            states.push_back (stateWithPresetAndShore (*processor, preset % programs));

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

// The host's calls, case by case, each in a process of its own: a case that
// freezes the message thread would freeze the suite with it, so a watchdog
// ends the process when the case has not finished within its bound, and the
// case fails. The bound is far above what a case takes under
// ThreadSanitizer on a busy machine (a few seconds).
constexpr auto caseBound = std::chrono::seconds (120);

// One case's processor, three states that differ in their values, preset and
// shores (taken on the message thread), and what went wrong, from any thread.
struct HostRig
{
    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> processor = tavo::test::makeStandaloneProcessor();
    std::vector<juce::MemoryBlock> states;
    std::vector<int> statePrograms;

    std::mutex faultLock;
    juce::StringArray faults;
    juce::int64 lettersShown = 0; // what the window's reader read (message thread)

    HostRig()
    {
        for (const int preset : statePresets)
        {
            states.push_back (stateWithPresetAndShore (*processor, preset));
            statePrograms.push_back (preset);
        }
        processor->loadFactoryPreset (0);
    }

    void fault (const juce::String& what)
    {
        const std::lock_guard<std::mutex> hold (faultLock);
        faults.add (what);
    }

    // A blob a host can keep: framed, of ours, whole.
    void checkWhole (const juce::MemoryBlock& blob, const char* where)
    {
        const auto xml = tavo::xmlFromStateFrame (blob.getData(), (int) blob.getSize());
        if (xml == nullptr || xml->getTagName() != "TAVO_BRUM" || xml->getChildByName ("VAIVEN") == nullptr)
            fault (juce::String (where) + ": a state that is not whole");
    }

    // The message thread as the application keeps it busy until `done`: its
    // queue, the pad's tick, the processor's timer, and a reader of the
    // preset name and the shores' names as the window's header and VAIVÉN
    // strip read them. `change` runs on each turn (the user's own changes).
    void serveUntil (const std::function<bool()>& done, const std::function<void (int)>& change = {})
    {
        auto& pad = *processor->padEngine;
        for (int turn = 0; ! done(); ++turn)
        {
            juce::dispatchNextMessageOnSystemQueue (true);
            if (change)
                change (turn);
            auto shown = processor->presetName;
            for (const auto& shore : processor->shores)
                if (shore.has_value())
                    shown += shore->name;
            lettersShown += shown.length();
            PadEngineProbe::tick (pad, juce::Time::getMillisecondCounterHiRes());
            if (turn % 8 == 0)
                processor->timerCallback();
        }
    }

    // Runs `host` on `count` threads at once while the message thread serves.
    void hosts (int count, const std::function<void (int)>& host, const std::function<void (int)>& change = {})
    {
        std::atomic<int> finished { 0 };
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back ([&, i] { host (i); ++finished; });
        serveUntil ([&] { return finished.load() == count; }, change);
        for (auto& t : threads)
            t.join();
    }

    // The state the message thread saves now.
    juce::MemoryBlock saved()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    // From a lone host thread: state `k` restored and read back, the same
    // bytes and program, as the standalone restores and saves it.
    void checkRestoredFromHost (size_t k)
    {
        juce::MemoryBlock back;
        int program = -1;
        hosts (1, [&] (int)
        {
            processor->setStateInformation (states[k].getData(), (int) states[k].getSize());
            processor->getStateInformation (back);
            program = processor->getCurrentProgram();
        });
        if (back != states[k] || program != statePrograms[k])
            fault ("a lone host's restore did not read back as it was saved");
    }
};

// Parks the message thread in a message until let go, as a host's own lock
// does when it is another copy of the framework's (a plug-in's message
// manager cannot see it): the thread runs nothing of ours meanwhile.
struct ForeignLock
{
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        bool parked = false, released = false;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    void enter()
    {
        juce::MessageManager::callAsync ([s = shared]
        {
            std::unique_lock<std::mutex> hold (s->lock);
            s->parked = true;
            s->changed.notify_all();
            s->changed.wait (hold, [&] { return s->released; });
        });
        std::unique_lock<std::mutex> hold (shared->lock);
        shared->changed.wait (hold, [&] { return shared->parked; });
    }

    void exit()
    {
        const std::lock_guard<std::mutex> hold (shared->lock);
        shared->released = true;
        shared->changed.notify_all();
    }
};

// Runs the case in this (child) process and ends it: 0 when the case held.
[[noreturn]] void runCaseAlone (const std::function<void (HostRig&)>& body)
{
    static juce::File home;
    std::thread ([]
    {
        std::this_thread::sleep_for (caseBound);
        std::fputs ("the case did not finish within its bound: a call hung\n", stderr);
        home.deleteRecursively();
        std::_Exit (2);
    }).detach();

    juce::StringArray faults;
    {
        HostRig rig;
        home = rig.home.path();
        body (rig);
        faults = rig.faults;
    }
    for (const auto& f : faults)
        std::fprintf (stderr, "%s\n", f.toRawUTF8());
    std::fflush (stderr);
    std::_Exit (faults.isEmpty() ? 0 : 1);
}

// A plug-in host may call in on threads of its own, any number at once, with
// a lock of its own held, while the window renames and stores, and as the
// message loop stops. Every call returns, and its work is done (at once, or
// by the message thread once it is free), nothing a host's thread reads is
// replaced under it, and no thread is frozen.
TEST (HostThread, EveryCallReturnsAndIsDoneWhateverTheHostHolds)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case
    {
        std::string what;
        std::function<void (HostRig&)> run;
    };
    std::vector<Case> cases;
    for (const int threads : { 1, 2, 4, 16 })
        cases.push_back ({ std::to_string (threads) + " host threads at once", [threads] (HostRig& rig)
        {
            auto& p = *rig.processor;
            const int programs = p.getNumPrograms();
            rig.hosts (threads, [&] (int i)
            {
                // Mostly the program that is on already: a call that changes
                // nothing, as hosts repeat them, so the calls crowd in.
                for (int round = 0; round < 200; ++round)
                {
                    if (round % 20 != 0)
                    {
                        p.setCurrentProgram (p.getCurrentProgram());
                        continue;
                    }
                    p.setCurrentProgram ((i * 5 + round * 7 + 1) % programs);
                    const auto& state = rig.states[(size_t) (i + round) % rig.states.size()];
                    p.setStateInformation (state.getData(), (int) state.getSize());
                    juce::MemoryBlock read;
                    p.getStateInformation (read);
                    rig.checkWhole (read, "a host's save");
                    if (! juce::isPositiveAndBelow (p.getCurrentProgram(), programs))
                        rig.fault ("a program out of range");
                }
            });
            rig.checkRestoredFromHost (1);
        } });

    cases.push_back ({ "a host thread holding this framework's message-manager lock", [] (HostRig& rig)
    {
        juce::MemoryBlock read;
        rig.hosts (1, [&] (int)
        {
            juce::MessageManager::Lock lock;
            lock.enter();
            const auto& state = rig.states[2];
            rig.processor->setStateInformation (state.getData(), (int) state.getSize());
            rig.processor->getStateInformation (read);
            lock.exit();
        });
        if (read != rig.states[2])
            rig.fault ("the restore under the host's lock was not done at once");
    } });

    cases.push_back ({ "a host thread holding a lock of its own that parks the message thread", [] (HostRig& rig)
    {
        juce::MemoryBlock read;
        rig.hosts (1, [&] (int)
        {
            ForeignLock lock;
            lock.enter();
            const auto& state = rig.states[2];
            rig.processor->setStateInformation (state.getData(), (int) state.getSize());
            rig.processor->getStateInformation (read);
            rig.processor->getCurrentProgram();
            lock.exit();
        });
        rig.checkWhole (read, "the save under the host's lock");
        // The restore was handed to the message thread, which does it once let go.
        rig.serveUntil ([&] { return rig.saved() == rig.states[2]; });
        rig.checkRestoredFromHost (0);
    } });

    cases.push_back ({ "saves on host threads while the window renames and stores", [] (HostRig& rig)
    {
        auto& p = *rig.processor;
        const int programs = p.getNumPrograms();
        TavoBrumProcessor::Shores shores;
        rig.hosts (2, [&] (int)
        {
            for (int round = 0; round < 600; ++round)
            {
                juce::MemoryBlock read;
                p.getStateInformation (read);
                rig.checkWhole (read, "a save beside the window's changes");
                if (! juce::isPositiveAndBelow (p.getCurrentProgram(), programs))
                    rig.fault ("a program out of range");
            }
        },
        [&] (int turn)
        {
            // SAVE names the preset (a few times a turn, so that a reader
            // off the message thread would meet it), a shore is stored or
            // renamed, a preset loads.
            for (int save = 0; save < 8; ++save)
                p.presetName = "MY ROOM " + juce::String (turn * 8 + save);
            shores[(size_t) (1 + turn % 7)] = TavoBrumProcessor::Shore { "SHORE " + juce::String (turn),
                                                                         tavo::brum::getDefaultValues() };
            p.putShores (shores);
            if (turn % 32 == 0)
                p.loadFactoryPreset (turn / 32 % programs);
        });
    } });

    cases.push_back ({ "the message loop stopping mid-call", [] (HostRig& rig)
    {
        std::atomic<bool> calling { false }, done { false };
        std::array<juce::MemoryBlock, 2> read;
        std::thread host ([&]
        {
            calling = true;
            for (size_t k : { 1u, 2u })
            {
                const auto& state = rig.states[k];
                rig.processor->setStateInformation (state.getData(), (int) state.getSize());
                rig.processor->getStateInformation (read[k - 1]);
            }
            done = true;
        });
        // The application quits as the call comes in: its loop runs no
        // message again, whether the call's came before the stop or after.
        while (! calling.load())
            std::this_thread::yield();
        juce::MessageManager::getInstance()->stopDispatchLoop();
        while (! done.load())
            std::this_thread::yield();
        host.join();
        if (read[0] != rig.states[1] || read[1] != rig.states[2])
            rig.fault ("a call as the loop stopped, or after it, was not done");
    } });

    for (const auto& c : cases)
        EXPECT_EXIT (runCaseAlone (c.run), ::testing::ExitedWithCode (0), "") << c.what;
}
} // namespace
