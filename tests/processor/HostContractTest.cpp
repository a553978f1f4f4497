#include "processor/TavoBrumProcessor.h"

#include "tests/support/PadEngineProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
namespace param = tavo::brum::param;

// A standalone processor with its timers stopped: the tests tick them.
struct HostRig
{
    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> owner = tavo::test::makeStandaloneProcessor();
    TavoBrumProcessor& processor = *owner;
    juce::AudioBuffer<float> audio { 2, 256 };
    double nowMs = 10000.0;

    HostRig()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        processor.padEngine->stopTimer();
        processor.stopTimer();
    }

    juce::Array<juce::AudioProcessorParameter*> parameters() const { return processor.getParameters(); }

    juce::RangedAudioParameter& ranged (int index) const
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (parameters()[index]);
    }

    // What a host's validator does: any normalised value, the in-between
    // values of toggles and choices included.
    void randomise (juce::Random& random)
    {
        for (auto* p : parameters())
            p->setValueNotifyingHost (random.nextFloat());
    }

    void block (const juce::MidiBuffer& events = {})
    {
        auto midi = events;
        audio.clear();
        processor.processBlock (audio, midi);
    }

    void tickPad (double ms = 16.0) { tavo::test::PadEngineProbe::tick (*processor.padEngine, nowMs += ms); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void restore (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }
};

// The plain value of every PARAM child of a saved state, by parameter ID.
std::map<juce::String, float> storedValues (const juce::MemoryBlock& blob)
{
    std::map<juce::String, float> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");
    return values;
}

bool isWhole (const juce::AudioProcessorParameter& p)
{
    return p.isBoolean() || p.isDiscrete();
}

// Random host values, saved; random values again (and, per case, a program
// change and a MIDI program change still queued); the restore must bring back
// every host parameter exactly as the state holds it, and nothing queued
// before it may land after it.
TEST (HostContract, RestoreBringsBackEveryHostParameterExactly)
{
    struct Case
    {
        const char* what;
        bool programBetween;
        bool midiQueued;
    };
    const Case cases[] = {
        { "values only", false, false },
        { "a program change between", true, false },
        { "a program change between and one queued by MIDI", true, true },
    };

    for (const auto& c : cases)
    {
        for (int seed = 1; seed <= 20; ++seed)
        {
            SCOPED_TRACE (juce::String (c.what) + ", seed " + juce::String (seed));
            HostRig rig;
            juce::Random random (seed);
            rig.randomise (random);
            if (c.programBetween)
                rig.processor.setCurrentProgram (random.nextInt (rig.processor.getNumPrograms()));
            rig.randomise (random);

            const auto blob = rig.save();
            const auto stored = storedValues (blob);
            std::vector<float> heard;
            for (auto* p : rig.parameters())
                heard.push_back (p->getValue());

            rig.randomise (random);
            if (c.programBetween)
                rig.processor.setCurrentProgram (random.nextInt (rig.processor.getNumPrograms()));
            if (c.midiQueued)
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::programChange (1, 1 + random.nextInt (100)), 0);
                rig.block (midi);
            }

            rig.restore (blob);
            rig.processor.timerCallback(); // the MIDI work of the next 100 ms
            rig.tickPad();
            rig.block();

            const auto again = storedValues (rig.save());
            for (int i = 0; i < rig.parameters().size(); ++i)
            {
                auto& p = rig.ranged (i);
                const auto id = p.getParameterID();
                ASSERT_EQ (stored.count (id), 1u) << id;
                const float value = stored.at (id);
                EXPECT_EQ (*rig.processor.apvts.getRawParameterValue (id), value) << id;
                EXPECT_EQ (again.at (id), value) << id << " saved again";
                if (isWhole (p))
                {
                    EXPECT_EQ (p.getValue(), p.convertTo0to1 (value)) << id << " as the host reads it";
                    EXPECT_EQ (p.getValue(), heard[(size_t) i]) << id << " as the host read it when saving";
                }
                else
                {
                    EXPECT_NEAR (p.getValue(), heard[(size_t) i], 1.0e-6f) << id << " as the host read it when saving";
                }
            }
        }
    }
}

// A toggle set by a host to an in-between value is that toggle off or on
// wherever it is read: by the host, the processor, the saved state and MIDI.
TEST (HostContract, InBetweenToggleAndChoiceValuesActAsTheirWholeValue)
{
    struct Case
    {
        int index;
        float hostValue;
        float whole; // plain
    };
    const Case cases[] = {
        { param::freeze, 0.32f, 0.0f },
        { param::freeze, 0.5f, 1.0f },
        { param::windOn, 0.93f, 1.0f },
        { param::rainOn, 0.07f, 0.0f },
        { param::spaceType, 0.45f, 2.0f },
        { param::spaceType, 0.51f, 3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (tavo::brum::getParamSpec (c.index).id + " at " + juce::String (c.hostValue));
        HostRig rig;
        auto& p = rig.ranged (c.index);
        p.setValueNotifyingHost (c.hostValue);
        EXPECT_EQ (rig.processor.rawValues[(size_t) c.index]->load(), c.whole);
        EXPECT_EQ (p.getValue(), p.convertTo0to1 (c.whole));
        EXPECT_EQ (storedValues (rig.save()).at (p.getParameterID()), c.whole);
    }
}
// Watches every host parameter as a host does: a begin while the parameter's
// gesture is open, or an end while none is, is a fault.
class GestureWatch : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureWatch (const juce::Array<juce::AudioProcessorParameter*>& watched)
        : parameters (watched), open ((size_t) watched.size(), false)
    {
        for (auto* p : parameters)
            p->addListener (this);
    }
    ~GestureWatch() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    int begun = 0, ended = 0, nested = 0, stray = 0;
    int stillOpen() const { return (int) std::count (open.begin(), open.end(), true); }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        auto isOpen = open[(size_t) index];
        if (starting)
        {
            ++begun;
            nested += isOpen ? 1 : 0;
        }
        else
        {
            ++ended;
            stray += isOpen ? 0 : 1;
        }
        open[(size_t) index] = starting;
    }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<bool> open;
};

// Preset loads, RESET, HIELO, TIDE and a RANDOM blend write the very
// parameters the pad holds in a gesture while a touch, DRIVE and MIDI move
// them: the host must see one gesture at a time per parameter, each closed.
TEST (HostContract, ChangeGesturesBalanceAndNeverNestWhoeverWrites)
{
    HostRig rig;
    auto& processor = rig.processor;
    auto& pad = *processor.padEngine;
    GestureWatch watch (rig.parameters());

    // Learned: pad X on CC 1, DECAY on CC 2, NEXT PRESET on CC 3, HIELO on CC 4, TIDE on CC 5.
    const int links[][2] = { { 1, tavo::MidiMap::kPadAxisBase }, { 2, param::decay },
                             { 3, tavo::MidiMap::kActionBase + (int) tavo::MidiAction::NextPreset },
                             { 4, tavo::MidiMap::kActionBase + (int) tavo::MidiAction::Hielo },
                             { 5, tavo::MidiMap::kActionBase + (int) tavo::MidiAction::Tide } };
    for (const auto& link : links)
        processor.midiMap->slots[(size_t) link[0]].store (link[1] + 1);

    int ccValue = 0;
    const auto cc = [&] (int controller, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        rig.block (midi);
    };
    const auto moveByMidi = [&] { cc (1, (ccValue += 17) % 128); cc (2, (ccValue * 3) % 128); };
    const auto action = [&] (int controller) { cc (controller, 0); cc (controller, 127); processor.timerCallback(); };

    // A touch carried by MIDI on pad X holds gestures on the four targets.
    moveByMidi();
    rig.tickPad();
    ASSERT_TRUE (tavo::test::PadEngineProbe::gestureOpen (pad));

    processor.loadFactoryPreset (12);
    moveByMidi();
    rig.tickPad();

    TavoBrumProcessor::RollBlend blend;
    for (size_t i = 0; i < blend.from.size(); ++i)
        blend.from[i] = blend.to[i] = blend.written[i] = processor.rawValues[i]->load();
    blend.to[param::size] = 0.9f;
    blend.to[param::mix] = 0.1f;
    blend.to[param::cold] = 900.0f;
    blend.thresholds.fill (0.5f);
    processor.rollBlend = blend;
    for (const float amount : { 0.3f, 0.6f, 1.0f })
    {
        processor.blendLive (amount);
        moveByMidi();
        rig.tickPad();
    }

    pad.setDrive (true);
    for (int tick = 0; tick < 100; ++tick)
    {
        rig.tickPad();
        if (tick % 10 == 0)
            moveByMidi();
        if (tick == 30)
            action (3);
        if (tick == 50)
            action (4);
        if (tick == 60)
            action (5);
        if (tick == 70)
            processor.applyReset ({ "CLOUD", "MIXER" });
    }

    // A restore in the middle of a touch: the re-home closes what was open.
    const auto blob = rig.save();
    rig.restore (blob);
    rig.tickPad();

    pad.setDrive (false);
    moveByMidi();
    rig.tickPad();
    processor.loadFactoryPreset (30);
    rig.tickPad (500.0); // the touch ends 400 ms after the last move

    EXPECT_FALSE (tavo::test::PadEngineProbe::gestureOpen (pad));
    EXPECT_GT (watch.begun, 0);
    EXPECT_EQ (watch.nested, 0);
    EXPECT_EQ (watch.stray, 0);
    EXPECT_EQ (watch.begun, watch.ended);
    EXPECT_EQ (watch.stillOpen(), 0);
}

// Undo takes the axes and the targets of a stroke back together; the pad must
// not then carry the undone axes to the targets as a fresh move (the new step
// that would make drops the redo).
TEST (HostContract, UndoOfPadStrokeLeavesTheTargetsWhereUndoPutThem)
{
    HostRig rig;
    auto& processor = rig.processor;
    auto& pad = *processor.padEngine;
    auto& axisX = *pad.axes[0];
    auto& size = *processor.params[param::size];
    tavo::test::setByHand (size, 0.2f); // BODY, axis X's target, away from X
    pad.set ("hold", true);
    processor.apvts.copyState();
    processor.undoManager.clearUndoHistory();

    // A stroke as the pad window makes it: the hand holds the pad.
    processor.undoManager.beginNewTransaction ("PAD");
    pad.touching = true;
    pad.beginTouch();
    axisX.beginChangeGesture();
    axisX.setValueNotifyingHost (0.9f);
    rig.tickPad();
    axisX.endChangeGesture();
    pad.touching = false;
    pad.letGo();
    rig.tickPad (500.0);
    processor.apvts.copyState();
    ASSERT_EQ (size.getValue(), 0.9f);

    ASSERT_TRUE (processor.undoManager.undo());
    for (int tick = 0; tick < 5; ++tick)
        rig.tickPad();
    processor.apvts.copyState();
    EXPECT_EQ (axisX.getValue(), 0.5f);
    EXPECT_EQ (size.getValue(), 0.2f);
    EXPECT_TRUE (processor.undoManager.canRedo());

    ASSERT_TRUE (processor.undoManager.redo());
    rig.tickPad();
    processor.apvts.copyState();
    EXPECT_EQ (axisX.getValue(), 0.9f);
    EXPECT_EQ (size.getValue(), 0.9f);
    EXPECT_FALSE (processor.undoManager.canRedo());
}
// After a restore the history is empty: the next change opens a step of its
// own, never one under the name of a step the restore threw away.
TEST (HostContract, FirstChangeAfterARestoreIsNoLeftoverStep)
{
    HostRig rig;
    auto& processor = rig.processor;
    const auto blob = rig.save();
    processor.undoManager.beginNewTransaction ("BEFORE THE RESTORE");
    tavo::test::setByHand (*processor.params[param::decay], 0.8f);
    processor.apvts.copyState();
    ASSERT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ("BEFORE THE RESTORE"));

    rig.restore (blob);
    EXPECT_FALSE (processor.undoManager.canUndo());
    tavo::test::setByHand (*processor.params[param::mix], 0.2f);
    processor.apvts.copyState();
    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray (""));
}
} // namespace
