#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/VaivenRig.h"
#include "tests/support/ProcessorProbe.h"

#include <sys/resource.h>

#include <cmath>
#include <limits>
#include <vector>

using tavo::test::EngineProbe;
using tavo::test::ProcessorProbe;

namespace
{
using tavo::test::ProcessorFixture;
using namespace tavo::test::vaiven;

// The blend normalises through the shared table ranges; they must be the
// host parameters' own (which land toggles and choices on whole indices),
// or shores would arrive beside the knobs.
TEST_F (ProcessorFixture, SharedRangesAreTheHostParametersRanges)
{
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        const auto* host = processor->params[(size_t) i];
        const auto& shared = tavo::brum::getParamRange (i);
        const auto kind = tavo::brum::getParamSpec (i).kind;
        for (int step = 0; step <= 64; ++step)
        {
            const float n = (float) step / 64.0f;
            const float plain = host->convertFrom0to1 (n);
            float viaShared = shared.convertFrom0to1 (n);
            if (kind == tavo::brum::ParamKind::Toggle)
                viaShared = std::floor (viaShared + 0.5f);
            else if (kind == tavo::brum::ParamKind::Choice)
                viaShared = (float) juce::roundToInt (viaShared);
            EXPECT_EQ (viaShared, plain) << "row " << i << " at " << n;
            EXPECT_EQ (shared.convertTo0to1 (plain), host->convertTo0to1 (plain)) << "row " << i << " at " << n;
        }
    }
}

TEST_F (ProcessorFixture, PutShoresHandsTheShoresOverAndNeverANonFiniteValue)
{
    auto values = switchedShore();
    values[param::decay] = std::numeric_limits<float>::quiet_NaN();
    values[param::cold] = std::numeric_limits<float>::infinity();
    values[param::ground] = -std::numeric_limits<float>::infinity();
    processor->putShores (oneShore (values));
    EXPECT_TRUE (processor->shores[1].has_value());
    EXPECT_FALSE (processor->shores[2].has_value());

    setPlain (param::vaivenOn, 1.0f);
    setPlain (param::vaivenCrossing, 0.0f);
    setPlain (param::vaivenPos, 1.0f);
    runBlock();
    const auto& b = ProcessorProbe::valuesB (*processor);
    EXPECT_EQ (b[param::spaceType], 3.0f);
    EXPECT_NEAR (b[param::decay], tavo::brum::getParamSpec (param::decay).def, 1.0e-4f);
    EXPECT_NEAR (b[param::cold], tavo::brum::getParamSpec (param::cold).def, 0.05f);
    EXPECT_NEAR (b[param::ground], tavo::brum::getParamSpec (param::ground).def, 1.0e-5f);
    EXPECT_TRUE (ProcessorProbe::engineBRunning (*processor));
    EXPECT_EQ (ProcessorProbe::crossfade (*processor), 1.0f);

    // Emptied again: shore B is the knobs.
    processor->putShores (Shores {});
    runBlock();
    EXPECT_EQ (ProcessorProbe::valuesB (*processor)[param::spaceType], 0.0f);
    EXPECT_FALSE (processor->shores[1].has_value());
}

TEST_F (ProcessorFixture, VaivenOffParksThePointAndPlaysEngineAAlone)
{
    processor->putShores (oneShore (switchedShore()));
    setPlain (param::vaivenOn, 1.0f);
    setPlain (param::vaivenCrossing, 0.0f);
    setPlain (param::vaivenPos, 1.0f);
    runBlock();
    ASSERT_TRUE (ProcessorProbe::engineBRunning (*processor));

    setPlain (param::vaivenOn, 0.0f);
    setPlain (param::vaivenPos, 0.6f);
    setPlain (param::vaivenPadX, 0.2f);
    setPlain (param::vaivenPadY, 0.9f);
    runBlock();
    EXPECT_FALSE (ProcessorProbe::engineBRunning (*processor));
    EXPECT_EQ (ProcessorProbe::crossfade (*processor), 0.0f);
    EXPECT_EQ (ProcessorProbe::values (*processor)[param::spaceType], 0.0f); // the knobs, untouched
    EXPECT_FLOAT_EQ (processor->ferry.shownPosition.load(), 0.6f);
    EXPECT_FLOAT_EQ (processor->ferry.shownPad.x.load(), 0.2f);
    EXPECT_FLOAT_EQ (processor->ferry.shownPad.y.load(), 0.9f);
}

// Engine B needs the block to fit its scratch buffer; otherwise engine A
// plays alone, still with the blended vector.
TEST_F (ProcessorFixture, EngineBRunsOnlyWhenTheBlockFitsItsScratch)
{
    auto shore = switchedShore();
    shore[param::decay] = 20.0f;
    processor->putShores (oneShore (shore));
    setPlain (param::vaivenOn, 1.0f);
    setPlain (param::vaivenCrossing, 0.0f);
    setPlain (param::vaivenPos, 0.5f);

    struct Case { const char* name; int channels; int samples; bool running; float crossfade; };
    const Case cases[] = { { "fits", 2, blockSize, true, 0.5f },
                           { "too long", 2, blockSize * 2, false, 0.0f },
                           { "too many channels", 3, 64, false, 0.0f },
                           { "empty block", 2, 0, true, 0.5f } };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> block (c.channels, c.samples);
        block.clear();
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
        EXPECT_EQ (ProcessorProbe::engineBRunning (*processor), c.running) << c.name;
        EXPECT_FLOAT_EQ (ProcessorProbe::crossfade (*processor), c.crossfade) << c.name;
        EXPECT_GT (ProcessorProbe::values (*processor)[param::decay], 2.0f) << c.name << ": engine A still gets the blend";
        EXPECT_LT (ProcessorProbe::values (*processor)[param::decay], 19.0f) << c.name;
    }
}

TEST_F (ProcessorFixture, VaivenBlockNeverAllocates)
{
    processor->stopTimer();
    Shores shores;
    auto b = switchedShore();
    b[param::decay] = 9.0f;
    shores[1] = Shore { "B", b };
    shores[2] = Shore { "C", knobValues() };
    shores[3] = Shore { "D", b };
    processor->putShores (shores);
    setPlain (param::vaivenOn, 1.0f);
    setPlain (param::vaivenTide, 1.0f);
    setPlain (param::vaivenTideRate, 0.0f); // a quarter note: the point sweeps fast
    setPlain (param::vaivenRoute, 3.0f);

    auto runBlocks = [&] (int first, int count)
    {
        const tavo::test::AllocationScope scope;
        for (int block = first; block < first + count; ++block)
        {
            fillNoise (buffer, block);
            runBlock();
        }
        return scope.count();
    };
    EXPECT_EQ (runBlocks (0, 32), 0u);

    // New shores arrive and the pad takes over with its tide; VAIVÉN pauses once.
    shores[2].reset();
    processor->putShores (shores);
    setPlain (param::vaivenPad, 1.0f);
    setPlain (param::vaivenTideShape, 3.0f);
    EXPECT_EQ (runBlocks (32, 16), 0u);
    setPlain (param::vaivenOn, 0.0f);
    EXPECT_EQ (runBlocks (48, 2), 0u);
    setPlain (param::vaivenOn, 1.0f);
    EXPECT_EQ (runBlocks (50, 8), 0u);
    EXPECT_TRUE (ProcessorProbe::engineBRunning (*processor));

    // Hosts hand blocks shorter than prepared, of any length; the engines'
    // inner chunks must not make any of them reach for memory.
    for (const int length : { 1, 3, 16, 37, 64, 65, 255 })
    {
        juce::AudioBuffer<float> shorter (buffer.getArrayOfWritePointers(), 2, 0, length);
        juce::MidiBuffer midi;
        const tavo::test::AllocationScope scope;
        for (int block = 0; block < 24; ++block)
        {
            fillNoise (buffer, 58 + block);
            processor->processBlock (shorter, midi);
        }
        EXPECT_EQ (scope.count(), 0u) << "blocks of " << length;
    }
    EXPECT_TRUE (ProcessorProbe::engineBRunning (*processor));
}
} // namespace

namespace
{
// Page faults of this thread so far, minor and major.
long pageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

std::unique_ptr<TavoBrumProcessor> preparedAt192k()
{
    auto p = tavo::test::makeStandaloneProcessor();
    p->stopTimer();
    p->setPlayConfigDetails (2, 2, 192000.0, 256);
    p->prepareToPlay (192000.0, 256);
    auto shore = switchedShore();
    shore[param::decay] = 9.0f;
    p->putShores (oneShore (shore));
    setPlainOn (*p, param::vaivenCrossing, 0.0f);
    setPlainOn (*p, param::vaivenPos, 0.5f);
    return p;
}

// VAIVÉN switched on at 192 kHz, the largest engine B: the block it starts in,
// the blocks that clear engine B after a quick return and the blocks while it
// is off never reach for memory and never touch a page for the first time
// (prepare touched them all).
// Engine B starts in the block VAIVÉN comes on in when it was cleared before,
// and within the blocks its clearing takes when it comes back at once.
TEST (ProcessorVaivenStart, SwitchOnAt192kNeitherAllocatesNorFaultsAPage)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int blockCount = 0;
    const auto run = [&] (TavoBrumProcessor& p, int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            fillNoise (buffer, blockCount++);
            p.processBlock (buffer, midi);
        }
    };
    struct Cost { std::size_t allocations; long faults; };
    const auto measure = [&] (TavoBrumProcessor& p, auto&& blocks)
    {
        const tavo::test::AllocationScope scope;
        const auto faultsBefore = pageFaults();
        blocks();
        return Cost { scope.count(), pageFaults() - faultsBefore };
    };

    // Every code path once on another processor, so that the program's own
    // pages are in before anything is counted.
    {
        auto warm = preparedAt192k();
        setPlainOn (*warm, param::vaivenOn, 1.0f);
        run (*warm, 4);
        setPlainOn (*warm, param::vaivenOn, 0.0f);
        run (*warm, 4);
        setPlainOn (*warm, param::vaivenOn, 1.0f);
        run (*warm, 400);
    }

    auto p = preparedAt192k();
    run (*p, 8);
    setPlainOn (*p, param::vaivenOn, 1.0f);
    const auto firstStart = measure (*p, [&] { run (*p, 1); });
    EXPECT_EQ (firstStart.allocations, 0u);
    EXPECT_EQ (firstStart.faults, 0);
    EXPECT_TRUE (ProcessorProbe::engineBRunning (*p));
    run (*p, 200);

    // Off for one block and back: engine B waits for its clearing, engine A plays.
    setPlainOn (*p, param::vaivenOn, 0.0f);
    run (*p, 1);
    setPlainOn (*p, param::vaivenOn, 1.0f);
    int waited = 0;
    const auto quickReturn = measure (*p, [&]
    {
        while (! ProcessorProbe::engineBRunning (*p) && waited < 1000)
        {
            run (*p, 1);
            ++waited;
        }
    });
    EXPECT_TRUE (ProcessorProbe::engineBRunning (*p));
    EXPECT_GT (waited, 1);
    EXPECT_EQ (quickReturn.allocations, 0u);
    EXPECT_EQ (quickReturn.faults, 0);

    // A second off: cleared by then (the blocks while off work out both
    // engines' settings ahead and keep VAIVÉN's memory warm), engine B starts
    // with VAIVÉN.
    setPlainOn (*p, param::vaivenOn, 0.0f);
    const auto whileOff = measure (*p, [&] { run (*p, 750); });
    EXPECT_EQ (whileOff.allocations, 0u);
    EXPECT_EQ (whileOff.faults, 0);
    setPlainOn (*p, param::vaivenOn, 1.0f);
    const auto laterStart = measure (*p, [&] { run (*p, 1); });
    EXPECT_TRUE (ProcessorProbe::engineBRunning (*p));
    EXPECT_EQ (laterStart.allocations, 0u);
    EXPECT_EQ (laterStart.faults, 0);
}

// VAIVÉN comes on with both engines' settings worked out while it was off and
// the values rested: the block it comes on in takes them instead of working
// them out, and it sounds bit for bit as when they are worked out in that
// block. Each case sets the crossing up, changes something while VAIVÉN is
// off, rests a block, then switches VAIVÉN on.
TEST (ProcessorVaivenStart, ComesOnWithSettingsWorkedOutAhead)
{
    struct Case
    {
        const char* name;
        void (*setUp) (TavoBrumProcessor&);
        void (*whileOff) (TavoBrumProcessor&);
    };
    const auto along = [] (TavoBrumProcessor& p) { setPlainOn (p, param::vaivenPos, 0.4f); };
    const auto nothing = [] (TavoBrumProcessor&) {};
    const Case cases[] {
        { "along the route", along, nothing },
        { "on the pad",
          [] (TavoBrumProcessor& p)
          {
              setPlainOn (p, param::vaivenPad, 1.0f);
              setPlainOn (p, param::vaivenPadX, 0.3f);
              setPlainOn (p, param::vaivenPadY, 0.6f);
          },
          nothing },
        { "with the tide", [] (TavoBrumProcessor& p) { setPlainOn (p, param::vaivenTide, 1.0f); }, nothing },
        { "a knob turned while off", along, [] (TavoBrumProcessor& p) { setPlainOn (p, param::decay, 4.0f); } },
        { "a shore put while off", along,
          [] (TavoBrumProcessor& p)
          {
              auto shore = switchedShore();
              shore[param::decay] = 9.0f;
              p.putShores (oneShore (shore));
          } },
        { "prepared again while off", along, [] (TavoBrumProcessor& p) { p.prepareToPlay (rate, blockSize); } },
        { "on elsewhere and off again", along,
          [] (TavoBrumProcessor& p)
          {
              setPlainOn (p, param::vaivenOn, 1.0f);
              render (p, 1, [] (int) {});
              setPlainOn (p, param::vaivenPos, 0.9f);
              render (p, 2, [] (int) {});
              setPlainOn (p, param::vaivenPos, 0.4f);
              setPlainOn (p, param::vaivenOn, 0.0f);
          } },
    };

    for (const auto& c : cases)
    {
        auto shore = switchedShore();
        shore[param::decay] = 6.0f;
        shore[param::mix] = 0.9f;
        auto ahead = preparedProcessor (knobValues());
        auto anew = preparedProcessor (knobValues());
        for (auto* p : { ahead.get(), anew.get() })
        {
            p->putShores (oneShore (shore));
            setPlainOn (*p, param::vaivenCrossing, 0.0f);
            c.setUp (*p);
            render (*p, 3, [] (int) {});
            c.whileOff (*p);
            render (*p, 2, [] (int) {});
        }
        // The second drops what was worked out ahead: its engines work it out
        // in the block VAIVÉN comes on in.
        EngineProbe::settingsAheadKept (anew->engineA) = false;
        EngineProbe::settingsAheadKept (ProcessorProbe::engineB (*anew)) = false;

        std::vector<int> playingBefore;
        for (auto* p : { ahead.get(), anew.get() })
        {
            playingBefore.push_back (EngineProbe::settingsPlaying (p->engineA));
            playingBefore.push_back (EngineProbe::settingsPlaying (ProcessorProbe::engineB (*p)));
            setPlainOn (*p, param::vaivenOn, 1.0f);
        }
        const auto heardAhead = render (*ahead, 1, [] (int) {});
        const auto heardAnew = render (*anew, 1, [] (int) {});
        EXPECT_TRUE (ProcessorProbe::engineBRunning (*ahead)) << c.name;
        EXPECT_NE (EngineProbe::settingsPlaying (ahead->engineA), playingBefore[0]) << c.name;
        EXPECT_NE (EngineProbe::settingsPlaying (ProcessorProbe::engineB (*ahead)), playingBefore[1]) << c.name;
        EXPECT_EQ (EngineProbe::settingsPlaying (anew->engineA), playingBefore[2]) << c.name;
        EXPECT_EQ (EngineProbe::settingsPlaying (ProcessorProbe::engineB (*anew)), playingBefore[3]) << c.name;

        const auto laterAhead = render (*ahead, 6, [] (int) {});
        const auto laterAnew = render (*anew, 6, [] (int) {});
        EXPECT_EQ (heardAhead, heardAnew) << c.name;
        EXPECT_EQ (laterAhead, laterAnew) << c.name;
    }
}
} // namespace
