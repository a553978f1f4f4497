/*
 * Runs audio and MIDI through processBlock and checks what comes out and what the processor
 * publishes about it. Input is cleaned before its level is judged, parameters are read into the
 * values given to the engine, and MIDI is filtered and used up within the block. Further tests
 * cover the rules for the calling thread: no allocation, and the floating-point mode handed back
 * as it was. Tempo is checked on a standalone and a hosted processor side by side, since the two
 * follow different sources.
 */
#include "processor/MidiInput.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/Signals.h"
#include "tests/support/ProcessorProbe.h"

#include <cmath>
#include <xmmintrin.h>
#include <limits>

using tavo::test::ProcessorProbe;

namespace
{
using tavo::test::ProcessorFixture;
using tavo::test::allFinite;
namespace param = tavo::brum::param;

// Each channel gets the same wave, and its phase starts again at sample 0 on every call, so
// consecutive blocks do not join smoothly. One cycle takes about 126 samples; an amplitude of 0
// gives silence.
void fillSine (juce::AudioBuffer<float>& buffer, float amplitude)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * std::sin (0.05f * (float) i));
}

TEST_F (ProcessorFixture, NonFiniteInputBecomesSilenceAndIsNotASignal)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN() };
    // Several blocks in a row also catch a bad value that entered the engine's memory and comes
    // out later.
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        // Every seventh sample is bad, with channel and kind taking turns: sample 0 is a NaN on
        // the left, 7 is +inf on the right, 14 is -inf on the left and 21 is a negative NaN on the
        // right.
        for (int i = 0; i < blockSize; i += 7)
            buffer.setSample (i % 2, i, bad[(i / 7) % 4]);
        runBlock();
        ASSERT_TRUE (allFinite (buffer)) << block;
    }
    EXPECT_FALSE (processor->signalSeen.load());

    // A peak of exactly 1e-4 is still the noise floor; above it is a signal.
    buffer.clear();
    // One peak of each sign, because the level is judged by magnitude.
    buffer.setSample (0, 10, 1.0e-4f);
    buffer.setSample (1, 20, -1.0e-4f);
    runBlock();
    EXPECT_FALSE (processor->signalSeen.load());

    buffer.clear();
    buffer.setSample (1, 30, -2.0e-4f);
    runBlock();
    EXPECT_TRUE (processor->signalSeen.load());

    // It stays seen through silence.
    buffer.clear();
    runBlock();
    EXPECT_TRUE (processor->signalSeen.load());
}

TEST_F (ProcessorFixture, ChannelsBeyondTheInputsAreCleared)
{
    // The processor has two inputs, so channels 2 and 3 carry nothing of its own; the NaN in them
    // would show if the block left them untouched.
    juce::AudioBuffer<float> wide (4, blockSize);
    wide.clear();
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < blockSize; ++i)
            wide.setSample (c, i, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;
    processor->processBlock (wide, midi);
    EXPECT_TRUE (allFinite (wide));
    EXPECT_EQ (wide.getMagnitude (2, 0, blockSize), 0.0f);
    EXPECT_EQ (wide.getMagnitude (3, 0, blockSize), 0.0f);
    // The extra channels must not count as input when the processor looks for a signal.
    EXPECT_FALSE (processor->signalSeen.load());
}

TEST_F (ProcessorFixture, PublishesWhatTheEngineWasGivenAndWhen)
{
    setPlain (param::decay, 12.5f);
    setPlain (param::mix, 0.75f);
    // Clearing the stamp makes sure that the time checked below was written by this block.
    processor->heardTimeMs.store (0);
    runBlock();
    EXPECT_NEAR (processor->heardValues[param::decay].load(), 12.5f, 1.0e-3f);
    EXPECT_NEAR (processor->heardValues[param::mix].load(), 0.75f, 1.0e-6f);
    // Compared exactly: the published value must be the very one held for the engine, not a second
    // reading of the parameter.
    EXPECT_EQ (ProcessorProbe::values (*processor)[param::decay], processor->heardValues[param::decay].load());
    const auto now = juce::Time::getMillisecondCounter();
    // A stamp still at 0 would make the difference the whole counter, far more than 1000 on a
    // machine that has run for more than a second.
    EXPECT_LE (now - processor->heardTimeMs.load(), 1000u);
}

// A host that writes NaN into a parameter (JUCE clamps inf into the range):
// the block and the saved state see the row's default, never "nan".
TEST_F (ProcessorFixture, NonFiniteHostValuesReadAsTheDefault)
{
    const int rows[] = { param::decay, param::mix, param::size };
    for (const int row : rows)
        processor->params[(size_t) row]->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    runBlock();
    EXPECT_TRUE (allFinite (buffer));

    // The state is made while the parameters still hold NaN, so the saving path has to replace it
    // on its own account.
    const auto state = processor->makeStateTree();
    for (const int row : rows)
    {
        const auto& spec = tavo::brum::getParamSpec (row);
        EXPECT_EQ (ProcessorProbe::values (*processor)[(size_t) row], spec.def) << spec.id;
        const auto saved = state.getChildWithProperty ("id", spec.id);
        ASSERT_TRUE (saved.isValid()) << spec.id;
        // The margin grows with the default: a default of 3 allows 0.0004.
        EXPECT_NEAR ((double) saved.getProperty ("value"), spec.def, 1.0e-4 * (1.0 + std::abs (spec.def))) << spec.id;
    }
}

// Controller and program-change filter: channel 0 is omni.
TEST (ProcessorMidiFilter, ChannelAndProgramChangeSwitch)
{
    // The low four bits of a channel message hold the channel minus one, so 0xb4 is channel 5 and
    // 0x9f is channel 16. A program change has to pass both tests, its switch and its channel; an
    // empty message is refused, as it has no status byte to read.
    const struct { std::vector<juce::uint8> bytes; int channel; bool programs; bool passes; } cases[] = {
        { { 0xb4, 1, 64 }, 0, true, true },     // CC channel 5, omni
        { { 0xb4, 1, 64 }, 3, true, false },    // CC channel 5, listening to 3
        { { 0xb2, 1, 64 }, 3, true, true },     // CC channel 3
        { { 0xf8 }, 3, true, true },            // clock: system messages pass
        { { 0xf0, 0x7e, 0xf7 }, 3, false, true },
        { { 0xc0, 5 }, 0, false, false },       // program change while switched off
        { { 0xc2, 5 }, 3, false, false },
        { { 0xc2, 5 }, 3, true, true },
        { { 0xc4, 5 }, 3, true, false },
        { { 0xb0, 7, 1 }, 0, false, true },     // only program changes drop while off
        { { 0x90, 60, 100 }, 16, true, false },
        { { 0x9f, 60, 100 }, 16, true, true },
        { { 0x40 }, 3, false, true },           // a stray data byte passes (and is ignored later)
        { {}, 0, true, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tavo::passesMidiFilter (c.bytes.data(), (int) c.bytes.size(), c.channel, c.programs),
                   c.passes)
            << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()) << " channel " << c.channel;
}

juce::MidiBuffer mixedMidi()
{
    juce::MidiBuffer midi;
    for (int i = 0; i < 64; ++i)
    {
        // The channel runs through 1 to 16 four times, so a filter set to one channel finds
        // messages to pass and to drop: step 17 is controller 17 on channel 2 at sample 17.
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, i, i), i);
        midi.addEvent (juce::MidiMessage::programChange (1 + i % 16, i), i);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
    }
    // Two malformed controllers join the stream: one ends after its status byte, the other has a
    // status byte where its controller number should be.
    const juce::uint8 shortController[] = { 0xb0 };
    const juce::uint8 statusAsData[] = { 0xb0, 0x90, 0x40 };
    midi.addEvent (shortController, 1, 3);
    midi.addEvent (statusAsData, 3, 4);
    return midi;
}

TEST_F (ProcessorFixture, EveryBlockConsumesItsMidi)
{
    const struct { int channel; bool programs; } settings[] = { { 0, true }, { 3, true }, { 0, false } };
    for (const auto& s : settings)
    {
        processor->midiChannel = s.channel;
        processor->midiProgramChange = s.programs;
        auto midi = mixedMidi();
        runBlock (midi);
        // The buffer must be empty whether the filter passed its messages or dropped them, so
        // nothing travels on to the host.
        EXPECT_TRUE (midi.isEmpty()) << s.channel;
    }
}

// The block allocates nothing, with every module on and MIDI to filter.
TEST_F (ProcessorFixture, BlockNeverAllocates)
{
    // Switching everything on makes the block run through the code of each module, where an
    // allocation could hide.
    for (const int toggle : { param::freeze, param::windOn, param::lightOn, param::rainOn, param::stormOn,
                              param::shapeOn, param::gateOn, param::dryOn, param::vaivenOn, param::vaivenTide })
        setPlain (toggle, 1.0f);
    setPlain (param::rainDensity, 1.0f);
    setPlain (param::duck, 0.5f);
    setPlain (param::bloom, 1.0f);

    // No timer may post messages while the counter runs.
    processor->stopTimer();
    processor->padEngine->stopTimer();
    // Adding events allocates and each block empties its buffer, so all 32 buffers are filled
    // before counting starts.
    std::vector<juce::MidiBuffer> midiPerBlock;
    for (int block = 0; block < 32; ++block)
        midiPerBlock.push_back (mixedMidi());

    std::size_t allocations = 0;
    {
        const tavo::test::AllocationScope scope;
        for (int block = 0; block < 32; ++block)
        {
            processor->midiChannel.store (block % 2 == 0 ? 0 : 3);
            // Sixteen loud blocks are followed by sixteen silent ones, so the decay of the tail is
            // counted as well.
            fillSine (buffer, block < 16 ? 0.5f : 0.0f);
            runBlock (midiPerBlock[(size_t) block]);
        }
        // The count is taken before the scope closes, and the checks wait until after it, since
        // they may allocate themselves.
        allocations = scope.count();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (allFinite (buffer));
}

struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (150.0);
        info.setPpqPosition (6.0);
        info.setIsPlaying (true);
        info.setTimeSignature (TimeSignature { 3, 4 });
        return info;
    }
};

// The standalone application keeps its own pace (TEMPO) even when a play head
// reports a tempo; a host's tempo is followed.
TEST (ProcessorTransport, HostTempoOnlyOutsideTheStandalone)
{
    // Declared before the processors, the head is destroyed after them, so their pointers to it
    // stay valid.
    FixedPlayHead head;
    auto standalone = tavo::test::makeStandaloneProcessor();
    auto hosted = std::make_unique<TavoBrumProcessor>();
    // The comparison rests on this: a processor built directly must not take itself for the
    // standalone application.
    ASSERT_NE (hosted->wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    for (auto* processor : { standalone.get(), hosted.get() })
    {
        processor->setPlayConfigDetails (2, 2, 48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        processor->setPlayHead (&head);
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
    }
    // The head reports 150 to both; the standalone one stays at 96, the pace of its untouched
    // TEMPO.
    EXPECT_DOUBLE_EQ (standalone->engineA.readView().bpm, 96.0);
    EXPECT_DOUBLE_EQ (hosted->engineA.readView().bpm, 150.0);
    EXPECT_TRUE (hosted->engineA.readView().playing);
}

TEST_F (ProcessorFixture, FloatingPointModeIsTheCallersAgain)
{
    const auto caller = _mm_getcsr();
    _mm_setcsr (caller & ~0x8040u); // denormals on, as a careless host may leave them
    // The mode is read back after the change, so the comparison is with what the block really
    // found on entry.
    const auto before = _mm_getcsr();
    fillSine (buffer, 0.5f);
    runBlock();
    EXPECT_EQ (_mm_getcsr(), before);
    // The mode belongs to the thread, so the tests that follow would otherwise run with the
    // altered one.
    _mm_setcsr (caller);
}
} // namespace
