#include "tests/support/PadEngineProbe.h"
#include "tests/support/ProcessorFixture.h"

#include <functional>

namespace
{
using tavo::test::PadEngineProbe;
using tavo::test::ProcessorFixture;
namespace param = tavo::brum::param;

constexpr int cathedralStone = 12;   // BODY 0.82, DECAY 6.5 s
constexpr int nextPresetCc = 20;

// A hand on the pad (HOLD off) as the pad window holds it: the engine's touch
// and the gestures on the axes, the engine ticked here at its own pace.
class HeldPadLoad : public ProcessorFixture
{
public:
    using ProcessorFixture::processor;
    using ProcessorFixture::runBlock;

protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        pad().stopTimer();
        processor->midiMap->slots[(size_t) nextPresetCc].store (tavo::MidiMap::kActionBase
                                                                 + (int) tavo::MidiAction::NextPreset + 1);
    }

    tavo::pad::Engine& pad() { return *processor->padEngine; }
    float plain (int index) const
    {
        auto* p = processor->params[(size_t) index];
        return p->convertFrom0to1 (p->getValue());
    }

    void tick() { PadEngineProbe::tick (pad(), nowMs += 16.0); }
    void settle()
    {
        for (int i = 0; i < 40; ++i)   // past the 400 ms that close a touch
            tick();
    }

    void press()
    {
        pad().touching = true;
        pad().beginTouch();
        for (auto* axis : pad().axes)
            axis->beginChangeGesture();
    }

    void moveDot (float x, float y)
    {
        pad().axes[0]->setValueNotifyingHost (x);
        pad().axes[1]->setValueNotifyingHost (y);
        tick();
    }

    void release()
    {
        pad().touching = false;
        for (auto* axis : pad().axes)
            axis->endChangeGesture();
        pad().letGo();
    }

    double nowMs = 10000.0;
};

// Program changes by MIDI, by a learned NEXT PRESET and by the host, RESET,
// RANDOM's blend and a restored state, each arriving while the hand holds the pad: letting
// go leaves BODY and DECAY (the dot's X and Y targets) as the load left them,
// whether the hand lets go at once (quicker than a tick) or moves on after it
// (then the release springs back to the loaded values); no gesture stays open.
TEST_F (HeldPadLoad, ALoadDuringAHeldTouchIsWhatTheReleaseLeaves)
{
    struct Row
    {
        const char* what;
        float body, decay;
        std::function<void (HeldPadLoad&, const juce::MemoryBlock&)> load;
    };
    const Row rows[] = {
        { "MIDI program change", 0.82f, 6.5f, [] (HeldPadLoad& t, const juce::MemoryBlock&)
          {
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::programChange (1, cathedralStone), 0);
              t.runBlock (midi);
              t.processor->timerCallback();
          } },
        { "NEXT PRESET from a controller", 0.82f, 6.5f, [] (HeldPadLoad& t, const juce::MemoryBlock&)
          {
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::controllerEvent (1, nextPresetCc, 127), 0);
              t.runBlock (midi);
              t.processor->timerCallback();
          } },
        { "the host's program", 0.82f, 6.5f, [] (HeldPadLoad& t, const juce::MemoryBlock&)
          { t.processor->setCurrentProgram (cathedralStone); } },
        { "RESET of THE CLOUD", 0.5f, 2.8f, [] (HeldPadLoad& t, const juce::MemoryBlock&)
          { t.processor->applyReset ({ "CLOUD" }); } },
        { "a RANDOM roll's blend", 0.82f, 6.5f, [] (HeldPadLoad& t, const juce::MemoryBlock&)
          {
              // As the window rolls: from the live values to the roll, blended in full.
              TavoBrumProcessor::RollBlend blend;
              for (size_t i = 0; i < (size_t) tavo::brum::numParams; ++i)
                  blend.from[i] = blend.to[i] = blend.written[i] = t.processor->rawValues[i]->load();
              blend.to[param::size] = 0.82f;
              blend.to[param::decay] = 6.5f;
              t.processor->rollBlend = blend;
              t.processor->undoManager.beginNewTransaction ("RANDOM");
              t.processor->blendLive (1.0f);
          } },
        { "a restored state", 0.82f, 6.5f, [] (HeldPadLoad& t, const juce::MemoryBlock& state)
          { t.processor->setStateInformation (state.getData(), (int) state.getSize()); } },
    };

    for (const auto& row : rows)
    {
        for (const bool movesOn : { false, true })
        {
            SCOPED_TRACE (juce::String (row.what) + (movesOn ? ", the hand moving on" : ", the hand still"));
            TearDown();
            SetUp();

            juce::MemoryBlock state;
            processor->loadFactoryPreset (cathedralStone);
            processor->getStateInformation (state);
            processor->loadFactoryPreset (cathedralStone - 1);
            setPlainByHand (param::size, 0.3f);
            setPlainByHand (param::decay, 1.0f);

            press();
            moveDot (0.9f, 0.9f);
            ASSERT_GT (plain (param::size), 0.85f) << "the dot moves BODY";

            row.load (*this, state);
            ASSERT_NEAR (plain (param::size), row.body, 1.0e-4f);
            ASSERT_NEAR (plain (param::decay), row.decay, 1.0e-3f);
            const auto name = processor->presetName;

            if (movesOn)
            {
                tick();
                moveDot (0.2f, 0.1f);
                EXPECT_LT (plain (param::size), 0.3f) << "the dot moves BODY from the loaded values";
            }
            release();
            settle();

            EXPECT_NEAR (plain (param::size), row.body, 1.0e-4f);
            EXPECT_NEAR (plain (param::decay), row.decay, 1.0e-3f);
            EXPECT_EQ (processor->presetName, name);
            for (const int target : { param::size, param::decay })
                EXPECT_EQ (processor->gestures.depth (*processor->params[(size_t) target]), 0) << target;
        }
    }
}
} // namespace
