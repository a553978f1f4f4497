/*
 * Checks how the processor connects its pad engine to parameters, templates, transport and change
 * gestures. The expected lists are written out by hand, so a change in the order of rows, sections
 * or templates shows up here. Axis moves reach their target parameters on a tick of the pad
 * engine, while tempo, position and play state reach it through each processed block. The last
 * test ticks the engine by hand to hold a gesture open while the processor is destroyed.
 */
#include "common/DataFolder.h"
#include "tests/support/PadEngineProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"

namespace
{
using tavo::test::ProcessorFixture;

TEST_F (ProcessorFixture, PadTargetsAreTheRealRowsOutsideVaivenWithTheirSections)
{
    const auto& setup = processor->padEngine->setup;
    // The position in this list is the target's number, so the order counts as much as the names.
    const struct { const char* id; const char* section; } expected[] = {
        { "preDelay", "THE CLOUD" }, { "size", "THE CLOUD" }, { "decay", "THE CLOUD" }, { "diffusion", "THE CLOUD" },
        { "cold", "THE CLOUD" }, { "ground", "THE CLOUD" }, { "windRate", "WIND" }, { "windDepth", "WIND" },
        { "drift", "WIND" }, { "lightAmount", "LIGHT" }, { "lightTone", "LIGHT" }, { "rainDensity", "RAIN" },
        { "rainSize", "RAIN" }, { "rainSpread", "RAIN" }, { "drive", "STORM" }, { "thunder", "STORM" },
        { "bloom", "SHAPE" }, { "duck", "SHAPE" }, { "mix", "THE MIXER" }, { "early", "THE MIXER" },
        { "cloudLevel", "THE MIXER" }, { "rainLevel", "THE MIXER" }, { "thunderLevel", "THE MIXER" },
        { "lowCut", "THE MIXER" }, { "highCut", "THE MIXER" }, { "width", "THE MIXER" }, { "output", "THE MIXER" },
    };
    ASSERT_EQ (setup.targets.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (setup.targets[i]->getParameterID(), expected[i].id) << i;
        EXPECT_EQ (setup.sectionOf ((int) i), expected[i].section) << i;
    }
    // There are 27 targets, numbered 0 to 26; one step outside either end gives an empty section,
    // not a neighbour's.
    EXPECT_EQ (setup.sectionOf (-1), "");
    EXPECT_EQ (setup.sectionOf (27), "");

    EXPECT_TRUE (setup.allowRandom);
    EXPECT_EQ (setup.prefix, "pad");
    EXPECT_EQ (setup.templatesFile, tavo::brum::getDataFolder().getChildFile ("Pad Templates.xml"));
    // The four axes come directly after the 52 table rows, so axis 3 is the host's parameter 55.
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_EQ (processor->padEngine->axes[(size_t) axis], processor->getParameters()[52 + axis]);
}

TEST_F (ProcessorFixture, FreshPadIsTheCloudAndNoUndoStep)
{
    auto& pad = *processor->padEngine;
    EXPECT_EQ (pad.templateName(), "THE CLOUD");
    EXPECT_FALSE (pad.isCorners());
    const char* axes[] = { "size", "decay", "cold", "mix" };
    for (int slot = 0; slot < 4; ++slot)
    {
        // The pad tree keeps axis targets under t0 to t3 and corner targets under c0 to c3. An
        // axis template fills the first set and leaves the second empty.
        EXPECT_EQ (pad.padTree()["t" + juce::String (slot)].toString(), axes[slot]);
        EXPECT_EQ (pad.padTree()["c" + juce::String (slot)].toString(), "");
        EXPECT_FALSE (pad.cornerDown (slot));
    }
    // Loading the first template during construction must not leave the user something to undo.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (ProcessorFixture, TwelveBuiltInTemplatesNameOnlyPadTargets)
{
    // For an axis template the four ids are the axis targets, for a corner template the corner
    // targets. A downCorner of -1 means that no corner is down.
    const struct { const char* name; bool corners; const char* ids[4]; int downCorner; } expected[] = {
        { "THE CLOUD", false, { "size", "decay", "cold", "mix" }, -1 },
        { "ALTITUDE AND AIR", false, { "preDelay", "diffusion", "early", "width" }, -1 },
        { "THE WIND", false, { "windRate", "windDepth", "drift", "size" }, -1 },
        { "GROUND AND COLD", false, { "ground", "cold", "lowCut", "highCut" }, -1 },
        { "THE LIGHT", false, { "lightAmount", "lightTone", "decay", "cloudLevel" }, -1 },
        { "THE RAIN", false, { "rainDensity", "rainSize", "rainSpread", "rainLevel" }, -1 },
        { "THE STORM", false, { "drive", "thunder", "thunderLevel", "decay" }, -1 },
        { "BLOOM AND DUCK", false, { "bloom", "duck", "mix", "decay" }, -1 },
        { "FOUR SKIES", true, { "decay", "windDepth", "cold", "preDelay" }, 2 },
        { "INTO THE FOG", true, { "size", "diffusion", "highCut", "mix" }, 2 },
        { "CLEAR NIGHT", true, { "early", "cold", "decay", "width" }, 2 },
        { "WEATHER FRONT", true, { "thunder", "rainDensity", "lightAmount", "drift" }, -1 },
    };
    auto& pad = *processor->padEngine;
    const auto& templates = pad.setup.templates;
    // The loop reads both lists by the same index, so unequal lengths must end the test here.
    ASSERT_EQ (templates.size(), std::size (expected));
    for (size_t i = 0; i < templates.size(); ++i)
    {
        const auto& t = templates[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (t.name, e.name);
        EXPECT_EQ (t.corners, e.corners);
        for (int slot = 0; slot < 4; ++slot)
        {
            EXPECT_EQ ((e.corners ? t.c : t.t)[(size_t) slot], e.ids[slot]);
            EXPECT_EQ ((e.corners ? t.t : t.c)[(size_t) slot], "");
            // With a downCorner of 2, slot 2 must be true and the other three false; -1 equals no
            // slot, so all four must be false.
            EXPECT_EQ (t.d[(size_t) slot], slot == e.downCorner);
        }

        // Applied, every slot moves a target.
        pad.applyTemplate (t, false);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_GE (pad.target (slot), 0) << slot;
    }
}

TEST_F (ProcessorFixture, BlockHandsTempoPositionAndPlayStateToThePad)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } head;
    // The tempo is below 1 on purpose: the standalone processor must ignore it, and the hosted one
    // must replace it.
    head.info.setBpm (0.5);
    head.info.setPpqPosition (6.0);
    head.info.setIsPlaying (true);
    processor->setPlayHead (&head);

    // Standalone: TEMPO sets the pace, whatever the play head says.
    setPlain (tavo::brum::param::tempo, 133.0f);
    runBlock();
    auto& pad = *processor->padEngine;
    EXPECT_FLOAT_EQ ((float) pad.bpm.load(), 133.0f);
    EXPECT_EQ (pad.ppqPosition.load(), 6.0);
    EXPECT_TRUE (pad.isPlaying.load());

    // In a host a tempo of 1 or less reaches the pad as 120.
    auto hosted = std::make_unique<TavoBrumProcessor>();
    // Built directly and not through the fixture, this processor needs its own channel layout and
    // preparation before its first block.
    hosted->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    hosted->prepareToPlay (sampleRate, blockSize);
    hosted->setPlayHead (&head);
    juce::MidiBuffer midi;
    hosted->processBlock (buffer, midi);
    EXPECT_EQ (hosted->padEngine->bpm.load(), 120.0);
    // The hosted processor still points at this head, so the change must arrive with its next
    // block.
    head.info.setIsPlaying (false);
    hosted->processBlock (buffer, midi);
    EXPECT_FALSE (hosted->padEngine->isPlaying.load());
    // The head is a local that dies before the fixture's processor, so the pointer must be taken
    // back first.
    processor->setPlayHead (nullptr);
}
} // namespace

namespace
{
// Counts the change gestures of one parameter; it outlives the processor.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    int begun = 0;
    int ended = 0;
    void parameterValueChanged (int, float) override {}
    // The conditional picks the counter itself, not a copy of it, so the increment lands in the
    // member.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
};

// A move that the pad has carried keeps its gestures open for 400 ms; a
// processor destroyed within them (closing the application, a host removing
// the plug-in) ends them on the way out, so no host is left with one open.
TEST (PadHookup, ClosingWithinATouchEndsItsGestures)
{
    tavo::test::TemporaryHome home;
    GestureCount count;
    {
        auto processor = tavo::test::makeStandaloneProcessor();
        auto& pad = *processor->padEngine;
        // With the timer stopped, the tick below is the only one that can move the pad, and no
        // later tick can close the gesture early.
        pad.stopTimer();
        // The listener has to be in place before the axis moves, or the start of the gesture goes
        // uncounted.
        processor->params[tavo::brum::param::mix]->addListener (&count);
        pad.axes[3]->setValueNotifyingHost (0.7f); // W moves MIX in the first template
        tavo::test::PadEngineProbe::tick (pad, 10000.0);
        // These three conditions give the final check its meaning: the gesture is open and not yet
        // ended when the scope destroys the processor.
        ASSERT_TRUE (tavo::test::PadEngineProbe::gestureOpen (pad));
        ASSERT_EQ (count.begun, 1);
        ASSERT_EQ (count.ended, 0);
    }
    // Exactly one end for the one begin: none would leave the gesture open, and two would leave
    // the host with an unmatched end.
    EXPECT_EQ (count.ended, 1);
}
} // namespace
