#include "processor/TavoBrumProcessor.h"

#include "tests/support/PadEngineProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"
#include "ui/stepnames/HistoryPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <map>
#include <thread>
#include <set>

namespace
{
using tavo::brum::ui::HistoryPanel;
namespace param = tavo::brum::param;

constexpr double sampleRate = 48000.0;
constexpr int blockMs = 10;
constexpr int blockSamples = 480;
constexpr double clockStartMs = 10000.0;

// Four parameters moved by learned MIDI controllers (channel 1, CC 20..23)
// and four more automated by the host; DRIVE moves the pad's own targets.
constexpr int midiMoved[] = { param::preDelay, param::diffusion, param::windDepth, param::thunder };
constexpr int hostMoved[] = { param::lowCut, param::early, param::width, param::bloom };

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// What motion moves: the controllers, the automation, and DRIVE with the
// dot's axes and its template's targets (BODY, DECAY, COLD, MIX).
bool movedByMotion (int index)
{
    const std::set<int> moved { midiMoved[0], midiMoved[1], midiMoved[2], midiMoved[3],
                                hostMoved[0], hostMoved[1], hostMoved[2], hostMoved[3],
                                param::size, param::decay, param::cold, param::mix,
                                tavo::brum::numParams, tavo::brum::numParams + 1 };
    return moved.count (index) > 0;
}

// Everything an undo step can take back: the host parameters that no motion
// moves, the pad's settings, the preset identity and the shores.
struct Snapshot
{
    std::vector<float> values;
    std::map<juce::String, juce::String> pad;
    juce::String presetName;
    int factory = 0;
    juce::StringArray shores;

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && pad == o.pad && presetName == o.presetName && factory == o.factory
            && shores == o.shores;
    }
};

std::ostream& operator<< (std::ostream& out, const Snapshot& s)
{
    for (size_t i = 0; i < s.values.size(); ++i)
        out << i << "=" << s.values[i] << " ";
    for (const auto& [key, value] : s.pad)
        out << key << "=" << value << " ";
    return out << s.presetName << " " << s.factory << " " << s.shores.joinIntoString (",");
}

// A standalone processor run as the application runs it, in simulated time:
// 10 ms audio blocks carrying the controllers, the host's automation at the
// same pace, the pad's 16 ms tick, the tree's fastest flush (20 ms) and the
// processor's 100 ms timer.
struct MotionRig
{
    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> owner = tavo::test::makeStandaloneProcessor();
    TavoBrumProcessor& processor = *owner;
    juce::AudioBuffer<float> audio { 2, blockSamples };
    juce::MidiBuffer midi;
    int nowMs = 0;

    MotionRig()
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSamples);
        processor.prepareToPlay (sampleRate, blockSamples);
        processor.padEngine->stopTimer(); // ticked here, at simulated times
        for (int i = 0; i < 4; ++i)
            processor.midiMap->slots[(size_t) (20 + i)].store (midiMoved[i] + 1);
        processor.padEngine->set ("rate", 0); // one turn a beat: the dot never rests
        flush();
        processor.undoManager.clearUndoHistory();
    }

    void flush() { processor.apvts.copyState(); }

    void run (int durationMs)
    {
        for (const int end = nowMs + durationMs; nowMs < end;)
        {
            ++nowMs;
            if (nowMs % blockMs == 0)
                block();
            if (nowMs % 16 == 0)
                tavo::test::PadEngineProbe::tick (*processor.padEngine, clockStartMs + nowMs);
            if (nowMs % 20 == 0)
                flush();
            if (nowMs % 100 == 0)
                processor.timerCallback();
        }
        flush();
    }

    void block()
    {
        const auto t = nowMs * 0.001;
        midi.clear();
        for (int i = 0; i < 4; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + i, 64 + (int) (60.0 * std::sin (t * (1.0 + i)))), i);
        for (int i = 0; i < 4; ++i)
            processor.params[(size_t) hostMoved[i]]->setValueNotifyingHost (0.5f + 0.45f * (float) std::sin (t * (0.7 + i)));
        audio.clear();
        processor.processBlock (audio, midi);
    }

    Snapshot snapshot() const
    {
        Snapshot s;
        for (auto* p : processor.getParameters())
            if (! movedByMotion (p->getParameterIndex()))
                s.values.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->convertFrom0to1 (p->getValue()));
        const auto pad = processor.padEngine->padTree();
        for (int i = 0; i < pad.getNumProperties(); ++i)
            s.pad[pad.getPropertyName (i).toString()] = pad[pad.getPropertyName (i)].toString();
        s.presetName = processor.presetName;
        s.factory = processor.factoryIndex;
        for (const auto& shore : processor.shores)
            s.shores.add (shore.has_value() ? shore->name : "-");
        return s;
    }

    juce::StringArray labels() const
    {
        juce::StringArray result;
        for (const auto& name : processor.undoManager.getUndoDescriptions())
            result.add (HistoryPanel::labelOf (name));
        return result;
    }

    int units() const { return processor.undoManager.getNumberOfUnitsTakenUpByStoredCommands(); }
};

TavoBrumProcessor::Shores shoreB()
{
    TavoBrumProcessor::Shores shores;
    shores[1] = TavoBrumProcessor::Shore { "B", tavo::brum::getDefaultValues() };
    return shores;
}

// Ten minutes of DRIVE, MIDI and host automation, cut by the steps a user makes
// meanwhile: motion adds nothing to the history, however long it runs, and
// undo and redo walk every step whole while the motion goes on between them.
TEST (UndoUnderMotion, TenMinutesOfMotionStayBoundedAndUndoWalksEveryStep)
{
    MotionRig rig;
    auto& processor = rig.processor;
    std::vector<Snapshot> boundaries { rig.snapshot() };

    struct Step
    {
        int atMinute;
        const char* label;
        std::function<void()> act;
    };
    const Step steps[] = {
        { 0, "DRIVE  ON", [&] { processor.padEngine->setDrive (true); } },
        { 3, "PRESET  Cathedral Stone", [&] { processor.loadFactoryPreset (12); } },
        { 5, "SHORE B", [&] { processor.swapShoresInStep (shoreB()); } },
        { 7, "GROUND",
          [&]
          {
              auto& ground = *processor.params[param::ground];
              ground.beginChangeGesture();
              ground.setValueNotifyingHost (0.9f);
              ground.endChangeGesture();
          } },
    };

    std::vector<int> units;
    std::vector<size_t> heap;
    size_t nextStep = 0;
    for (int minute = 0; minute < 10; ++minute)
    {
        if (nextStep < std::size (steps) && steps[nextStep].atMinute == minute)
        {
            const auto& step = steps[nextStep++];
            if (juce::String (step.label).startsWith ("PRESET"))
                step.act(); // names its own step
            else
            {
                processor.undoManager.beginNewTransaction (HistoryPanel::name (step.label));
                step.act();
            }
        }
        rig.run (60 * 1000);
        units.push_back (rig.units());
        heap.push_back (heapInUse());
        if (nextStep < std::size (steps) && steps[nextStep].atMinute == minute + 1)
            boundaries.push_back (rig.snapshot());
    }
    boundaries.push_back (rig.snapshot());

    std::cout << "[ history  ] units stored after 1, 8 and 10 min: " << units[0] << ", " << units[7] << ", " << units[9]
              << "; heap in use: " << heap[0] / 1024 << ", " << heap[7] / 1024 << ", " << heap[9] / 1024 << " KiB"
              << std::endl;

    // Within the budget the manager keeps, flat for the minutes in which
    // nothing but motion happened, and at most one action per step.
    EXPECT_LE (*std::max_element (units.begin(), units.end()), 30000);
    EXPECT_EQ (units[9], units[7]);
    EXPECT_EQ (units[2], units[0]);
    // The allocator's per-thread caches count as in use and move by some tens
    // of KiB; without folding the motion adds about 2.4 MiB a minute.
    EXPECT_LT (heap[9], heap[7] + 256 * 1024);

    // A preset load after the motion is a step of its own too.
    processor.loadFactoryPreset (22);
    boundaries.push_back (rig.snapshot());
    EXPECT_EQ (rig.labels(), juce::StringArray ({ "PRESET  Vocal Plate", "GROUND", "SHORE B", "PRESET  Cathedral Stone",
                                                  "DRIVE  ON" }));

    // Boundary k is the state before step k and after step k - 1. Between
    // two undos or redos the motion runs on (DRIVE while it is on): it keeps
    // the redo list and names nothing.
    const auto lastStep = boundaries.size() - 1;
    const auto allLabels = rig.labels();
    for (auto k = lastStep; k-- > 0;)
    {
        ASSERT_TRUE (processor.undoManager.undo());
        rig.run (300);
        EXPECT_EQ (rig.snapshot(), boundaries[k]) << "undo back to boundary " << k;
        EXPECT_EQ (processor.undoManager.getRedoDescriptions().size(), (int) (lastStep - k)) << k;
    }
    EXPECT_FALSE (processor.undoManager.canUndo());
    for (size_t k = 1; k <= lastStep; ++k)
    {
        ASSERT_TRUE (processor.undoManager.redo()) << "redo to boundary " << k;
        rig.run (300);
        EXPECT_EQ (rig.snapshot(), boundaries[k]) << "redo to boundary " << k;
    }
    EXPECT_FALSE (processor.undoManager.canRedo());
    EXPECT_EQ (rig.labels(), allLabels);
}
// Within one step: properties moved by hand in turn, a pad setting that did not exist
// before the step, and an action of the program's own in between. The step
// keeps a handful of actions, and undo and redo put back exactly what was
// there (a property added in the step is gone again after the undo).
TEST (UndoUnderMotion, AFoldedStepUndoesAndRedoesExactly)
{
    MotionRig rig;
    auto& processor = rig.processor;
    auto& pad = *processor.padEngine;
    ASSERT_FALSE (pad.padTree().hasProperty ("hold"));
    const auto before = rig.snapshot();

    const auto move = [&] (int index, float normalised)
    {
        tavo::test::setByHand (*processor.params[(size_t) index], normalised);
        rig.flush();
    };
    processor.undoManager.beginNewTransaction ("STEP");
    for (int round = 0; round < 50; ++round)
    {
        move (param::decay, 0.01f * (float) round);
        move (param::mix, 1.0f - 0.01f * (float) round);
        tavo::test::setByHand (*pad.axes[0], 0.3f + 0.001f * (float) round);
        move (param::cold, 0.5f + 0.005f * (float) round);
        if (round == 20)
            pad.set ("hold", true);
        if (round == 30)
            processor.swapShoresInStep (shoreB());
    }
    const auto after = rig.snapshot();
    EXPECT_LE (processor.undoManager.getNumActionsInCurrentTransaction(), 5);
    EXPECT_EQ (rig.labels(), juce::StringArray ("STEP"));

    ASSERT_TRUE (processor.undoManager.undo());
    rig.flush();
    EXPECT_EQ (rig.snapshot(), before);
    EXPECT_FALSE (pad.padTree().hasProperty ("hold"));

    ASSERT_TRUE (processor.undoManager.redo());
    rig.flush();
    EXPECT_EQ (rig.snapshot(), after);
    EXPECT_FALSE (processor.undoManager.canRedo());
}

// Motion from wherever it comes leaves the history as it was: with a step
// undone and REDO waiting, none of these opens, names or joins a step, and
// REDO still brings the step back. A hand's change inside a gesture, and the
// program's own step, do make steps (and so empty REDO, as they should).
TEST (UndoUnderMotion, MotionFromAnyThreadLeavesTheHistoryAlone)
{
    struct Case
    {
        const char* what;
        bool step;
        std::function<void (MotionRig&)> act;
    };
    const auto onAnotherThread = [] (std::function<void()> f) { std::thread (std::move (f)).join(); };
    const std::vector<Case> cases {
        { "learned controllers on the audio thread", false, [&] (MotionRig& r) { onAnotherThread ([&r] { r.block(); }); } },
        { "learned controllers in a block on this thread", false, [] (MotionRig& r) { r.block(); } },
        { "host automation from its own thread", false,
          [&] (MotionRig& r) { onAnotherThread ([&r] { r.processor.params[param::lowCut]->setValueNotifyingHost (0.8f); }); } },
        { "DRIVE for two seconds", false,
          [] (MotionRig& r) { r.processor.padEngine->setDrive (true); r.processor.undoManager.clearUndoHistory(); } },
        { "a learned controller's TIDE action", false,
          [] (MotionRig& r) { r.processor.midiMap->pendingAction.store ((int) tavo::MidiAction::Tide); r.processor.timerCallback(); } },
        { "a hand on a knob", true, [] (MotionRig& r) { tavo::test::setByHand (*r.processor.params[param::ground], 0.9f); } },
        { "HIELO by its key", true, [] (MotionRig& r) { r.processor.toggleFreeze(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MotionRig rig;
        auto& um = rig.processor.undoManager;
        const bool drive = juce::String (c.what).startsWith ("DRIVE");
        if (drive)
            c.act (rig); // on before the step, so that undo leaves it running

        um.beginNewTransaction (HistoryPanel::name ("WIDTH"));
        tavo::test::setByHand (*rig.processor.params[param::width], 0.1f);
        rig.flush();
        ASSERT_TRUE (um.undo());
        ASSERT_TRUE (um.canRedo());

        if (! drive)
            c.act (rig);
        rig.run (2000);

        EXPECT_EQ (um.canRedo(), ! c.step);
        EXPECT_EQ (um.canUndo(), c.step);
        if (! c.step)
        {
            ASSERT_TRUE (um.redo());
            EXPECT_EQ (rig.labels(), juce::StringArray ("WIDTH"));
        }
    }
}
} // namespace