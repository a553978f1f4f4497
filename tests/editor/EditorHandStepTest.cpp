#include "tests/support/EditorFixture.h"
#include "tests/support/PadEngineProbe.h"
#include "tests/support/PeerMouse.h"

#include "ui/stepnames/HistoryPanel.h"

#include <atomic>
#include <functional>
#include <thread>

namespace tavo::test
{
namespace
{
using tavo::brum::ui::HistoryPanel;
namespace param = tavo::brum::param;

// CC 20 on channel 1 is learned to BODY; the pad's first axis drives BODY too.
constexpr int bodyCc = 20;
constexpr int body = param::size;

// Another writer of the knob the hand drags: host automation, a learned
// controller or DRIVE, each from where it comes in the application.
class HandStep : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        mouse = std::make_unique<PeerMouse> (*editor);
        ASSERT_TRUE (mouse->ready());
        processor->midiMap->slots[(size_t) bodyCc].store (body + 1);
        // DRIVE is ticked here, at simulated times.
        processor->padEngine->stopTimer();
        startHistoryHere();
    }

    void TearDown() override
    {
        mouse.reset();
        EditorFixture::TearDown();
    }

public:
    float normalised (int index) const { return processor->params[(size_t) index]->getValue(); }

    juce::String textOf (int index, float plainValue) const
    {
        auto* p = processor->params[(size_t) index];
        return p->getText (p->convertTo0to1 (plainValue), 24).trim();
    }

    juce::StringArray steps() const
    {
        juce::StringArray result;
        for (const auto& name : processor->undoManager.getUndoDescriptions())
            result.add (HistoryPanel::labelOf (name));
        return result;
    }

    void dragKnob (int index, float up)
    {
        auto& knob = control (index);
        const auto c = PeerMouse::centreOf (knob);
        mouse->press (knob, c);
        mouse->dragTo (knob, c.translated (0.0f, -up));
        mouse->release();
    }

    // The host's automation, from a thread of its own.
    void automate (float value)
    {
        auto* p = processor->params[(size_t) body];
        std::thread ([p, value] { p->setValueNotifyingHost (value); }).join();
    }

    // A burst of the learned controller, in a block on the audio thread.
    void controllerBurst (int lastValue)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 6; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, bodyCc, (lastValue + 10 * (5 - i)) % 128), i);
        std::thread ([this, &midi] { processor->processBlock (buffer, midi); }).join();
    }

    // DRIVE's ticks until it has moved BODY (it moves the dot, and the dot BODY).
    void letDriveMoveBody()
    {
        const float start = normalised (body);
        for (int i = 0; i < 50 && normalised (body) == start; ++i)
            PadEngineProbe::tick (*processor->padEngine, driveClockMs += 40.0);
    }

    std::unique_ptr<PeerMouse> mouse;
    double driveClockMs = 10000.0;
};

// Whatever else writes BODY between the press and the move, in the middle of
// the drag or after the move, before the tree next takes the values over, the
// drag is its own step, named from the value the knob had at the press to the
// value the hand left, and UNDO takes back that drag and not the step before.
TEST_F (HandStep, AGestureIsItsStepWhateverElseWritesTheKnob)
{
    enum class When { before, between, after };
    struct Case
    {
        const char* what;
        When when;
        bool drive;
        std::function<void (HandStep&)> write;
    };
    const auto automation = [] (HandStep& t) { t.automate (t.normalised (body) > 0.5f ? 0.15f : 0.85f); };
    const auto burst = [] (HandStep& t) { t.controllerBurst (t.normalised (body) > 0.5f ? 17 : 111); };
    const auto drive = [] (HandStep& t) { t.letDriveMoveBody(); };
    const std::vector<Case> cases {
        { "automation before", When::before, false, automation },
        { "automation between", When::between, false, automation },
        { "automation after", When::after, false, automation },
        { "controller burst before", When::before, false, burst },
        { "controller burst between", When::between, false, burst },
        { "controller burst after", When::after, false, burst },
        { "DRIVE before", When::before, true, drive },
        { "DRIVE between", When::between, true, drive },
        { "DRIVE after", When::after, true, drive },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        if (c.drive)
        {
            processor->padEngine->setDrive (true);
            letDriveMoveBody();
            startHistoryHere();
        }

        // The step before: GROUND, which no writer moves.
        dragKnob (param::ground, 40.0f);
        const float ground = plain (param::ground);
        ASSERT_EQ (steps().size(), 1);

        auto& knob = control (body);
        const auto centre = PeerMouse::centreOf (knob);
        const auto writeAndCheck = [&]
        {
            const float was = normalised (body);
            c.write (*this);
            ASSERT_NE (normalised (body), was) << "the writer left BODY alone";
        };

        mouse->press (knob, centre);
        const float found = plain (body);
        if (c.when == When::before)
            writeAndCheck();
        mouse->dragTo (knob, centre.translated (0.0f, -20.0f));
        if (c.when == When::between)
            writeAndCheck();
        mouse->dragTo (knob, centre.translated (0.0f, -45.0f));
        const float moved = plain (body);
        ASSERT_NE (moved, found) << "the drag left BODY alone";
        if (c.when == When::after)
            writeAndCheck();
        mouse->release();

        EXPECT_EQ (steps().size(), 2) << steps().joinIntoString (" | ");
        if (steps().size() != 2)
            continue;
        EXPECT_EQ (steps()[0], "BODY  " + textOf (body, found) + " > " + textOf (body, moved));

        ASSERT_TRUE (processor->undoManager.undo());
        EXPECT_NEAR (plain (body), found, 1e-5f);
        EXPECT_NEAR (plain (param::ground), ground, 1e-5f) << "UNDO took back the step before";
        EXPECT_EQ (steps().size(), 1);

        ASSERT_TRUE (processor->undoManager.redo());
        EXPECT_NEAR (plain (body), moved, 1e-5f);
    }
}

// The worst case of an after-writer: host automation that puts BODY back
// exactly where the hand found it, so that the tree, at its next flush, finds
// nothing changed. The drag is still its step, and its undo leaves BODY there.
TEST_F (HandStep, AutomationPuttingTheKnobBackLeavesTheDragItsStep)
{
    auto& knob = control (body);
    const auto centre = PeerMouse::centreOf (knob);
    const float foundNormalised = normalised (body);
    const float found = plain (body);

    mouse->press (knob, centre);
    mouse->dragTo (knob, centre.translated (0.0f, -45.0f));
    const float moved = plain (body);
    ASSERT_NE (moved, found);
    automate (foundNormalised);
    ASSERT_EQ (plain (body), found);
    mouse->release();

    EXPECT_EQ (steps(), juce::StringArray ("BODY  " + textOf (body, found) + " > " + textOf (body, moved)));
    EXPECT_FALSE (processor->undoManager.canRedo());
    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_NEAR (plain (body), found, 1e-5f);
    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_NEAR (plain (body), moved, 1e-5f);
}

// The race as it runs in the application: the host's automation thread and
// the audio thread's learned controller write BODY without pause while the
// hand drags it again and again. Every drag is a step of its own.
TEST_F (HandStep, EveryDragIsAStepWhileAutomationAndAControllerRace)
{
    std::atomic<bool> running { true };
    std::atomic<int> automationWrites { 0 }, blocks { 0 };
    auto* p = processor->params[(size_t) body];
    std::thread automation ([&]
    {
        juce::Random random (46);
        while (running.load())
        {
            p->setValueNotifyingHost (random.nextFloat());
            ++automationWrites;
            std::this_thread::yield();
        }
    });
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        int value = 0;
        while (running.load())
        {
            juce::MidiBuffer midi;
            for (int i = 0; i < 4; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, bodyCc, (value += 37) % 128), i);
            block.clear();
            processor->processBlock (block, midi);
            ++blocks;
            std::this_thread::yield();
        }
    });

    // Both writers are under way before the hand starts.
    while (automationWrites.load() < 100 || blocks.load() < 10)
        std::this_thread::yield();

    constexpr int drags = 40;
    int stepped = 0;
    for (int i = 0; i < drags; ++i)
    {
        const int before = steps().size();
        dragKnob (body, i % 2 == 0 ? 45.0f : -45.0f);
        if (steps().size() == before + 1 && steps()[0].startsWith ("BODY  "))
            ++stepped;
    }
    running = false;
    automation.join();
    audio.join();

    EXPECT_EQ (stepped, drags);
}
} // namespace
} // namespace tavo::test
