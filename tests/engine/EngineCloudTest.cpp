/*
 * Renders impulses, noise, tones and silence through whole engines and checks the reverberant
 * tail: its decay, its freezing, the pre-delay, the movement of the delay lines, and recovery from
 * values that are not finite. A test hands an engine its values and input through render or
 * process, then judges the returned samples or looks at inner state through EngineProbe.
 * Successive calls on one engine carry its state on, so their order matters: sound first, then the
 * change under test, then the measurement. Where two engines are compared, only one thing differs
 * between them, so a difference in output points to it.
 */
#include "tests/engine/EngineRender.h"
#include "tests/engine/EngineTestValues.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>

using tavo::test::EngineProbe;

namespace tavo::brum
{
namespace
{
using test::render;
using test::seconds;
constexpr double sr = 48000.0;

// The response is rendered for two and a half decay times, so that the fall reverbTime measures
// fits in the buffer. Early reflections are turned off because their energy does not follow DECAY.
// The result may be off by a quarter: for 5 s, 12.5 s are rendered and 3.75 to 6.25 s pass.
TEST (EngineCloud, ImpulseDecaysAtTheSetDecay)
{
    for (float decay : { 1.2f, 5.0f })
    {
        SCOPED_TRACE (decay);
        auto engine = std::make_unique<Engine>();
        auto values = test::wetOnly();
        values[param::decay] = decay;
        values[param::early] = 0.0f;
        const auto out = render (*engine, values, test::makeImpulse (2, seconds (2.5 * decay, sr), 100), 512);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto rt60 = test::reverbTime (out, channel, 0, sr);
            EXPECT_NEAR (rt60, decay, 0.25 * decay) << channel;
        }
    }
}

// Reads the gain from inside the engine instead of measuring loudness, so a small error in it
// shows even where the ear or an RMS would miss it.
TEST (EngineCloud, NetworkGainFollowsTheDecay)
{
    struct Case { float body, decay, expected, tolerance; };
    // The tolerance belongs to the case: 0.0f accepts nothing but the float 1.6f itself, while the
    // other two leave room for rounding of the expected figure.
    for (const auto& c : { Case { 0.5f, 2.8f, 1.17f, 0.01f }, Case { 0.5f, 0.2f, 1.6f, 0.0f },
                           Case { 0.0f, 60.0f, 0.16f, 0.005f } })
    {
        auto engine = std::make_unique<Engine>();
        auto values = getDefaultValues();
        values[param::size] = c.body;
        values[param::decay] = c.decay;
        // One silent block is enough: the gain is worked out from the values when a block is
        // processed, not from the sound in it.
        render (*engine, values, test::makeSilence (2, 64), 64);
        EXPECT_NEAR (EngineProbe::tankGain (*engine), c.expected, c.tolerance) << c.body << " " << c.decay;
    }
}

TEST (EngineCloud, HieloHoldsTheTailAndKeepsNewInputOut)
{
    auto values = test::wetOnly();
    values[param::decay] = 1.0f;
    values[param::early] = 0.0f;
    // A copy of the same values with only the freeze switched on, so that going from one set to
    // the other changes nothing else.
    const auto frozen = [&]
    {
        auto v = values;
        v[param::freeze] = 1.0f;
        return v;
    }();

    // Two engines hear the same sound and HIELO takes hold; then one gets silence, the other a loud tone.
    auto quiet = std::make_unique<Engine>();
    // Must go through the same calls as the quiet engine up to the tone. Any earlier difference in
    // input would stay in the held tail and be mistaken for the tone leaking in.
    auto loud = std::make_unique<Engine>();
    const auto burst = test::makeNoise (2, seconds (0.5, sr), 0.5f);
    const auto before = render (*quiet, values, burst, 512);
    render (*loud, values, burst, 512);
    const auto levelBefore = test::rms (before, 0, seconds (0.4, sr));
    // Both engines get half a second of silence with HIELO already on, so the tone starts only
    // once the hold has set in, not during the change to it.
    render (*quiet, frozen, test::makeSilence (2, seconds (0.5, sr)), 512);
    render (*loud, frozen, test::makeSilence (2, seconds (0.5, sr)), 512);

    const auto held = render (*quiet, frozen, test::makeSilence (2, seconds (2.5, sr)), 512);
    const auto heldWithTone = render (*loud, frozen, test::makeSine (2, seconds (2.5, sr), 700.0, sr, 0.8f), 512);

    // Three decay times later the tail is still there (it would have fallen 180 dB).
    const auto levelAfter = test::rms (held, 0, seconds (2.0, sr));
    // The held tail may settle at another level than the sounding noise had, so a factor of two
    // (about 6 dB) either way passes. The upper bound also catches a frozen network that feeds
    // itself and grows.
    EXPECT_GT (levelAfter, 0.5f * levelBefore);
    EXPECT_LT (levelAfter, 2.0f * levelBefore);

    // The tone does not reach the cloud.
    juce::AudioBuffer<float> difference (2, held.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < held.getNumSamples(); ++i)
            difference.setSample (c, i, heldWithTone.getSample (c, i) - held.getSample (c, i));
    // With only the wet signal rendered, the tone has no direct way out, so what is left after
    // subtracting is what entered the cloud. The limit is 80 dB below the held tail.
    EXPECT_LT (test::peak (difference), 1.0e-4f * levelAfter);

    // HIELO off: the tail decays again.
    const auto thawed = render (*quiet, values, test::makeSilence (2, seconds (2.0, sr)), 512);
    // At a decay of 1 s, 1.5 s bring the tail down by about 90 dB; the check asks for 40 dB, which
    // a tail still held would miss by far.
    EXPECT_LT (test::rms (thawed, 0, seconds (1.5, sr)), 0.01f * levelAfter);
}

// Checks the pre-delay twice, in the sound and in the view. The expected time is the note's length
// at the leading tempo: a 1/16 at 96 is 60 / 96 / 4 = 0.15625 s.
TEST (EngineCloud, SyncedAltitudeFollowsTheTempo)
{
    struct Case { bool hostSync; double hostBpm; float tempo; int sync; double expectedSeconds; };
    // The rows with an unusable host tempo set TEMPO to 60 on purpose: falling back to TEMPO would
    // give a quarter note of 1 s, while the fallback to 120 gives 0.5 s, so the two cannot be
    // confused.
    const Case cases[] {
        { false, 0.0, 120.0f, 5, 0.5 },      // 1/4 at TEMPO 120
        { false, 0.0, 60.0f, 4, 0.5 },       // 1/8 at TEMPO 60
        { false, 0.0, 96.0f, 3, 0.15625 },   // 1/16 at TEMPO 96
        { false, 0.0, 40.0f, 6, 1.0 },       // 1/2 at TEMPO 40 is 3 s, held at 1 s
        { true, 240.0, 120.0f, 5, 0.25 },    // the host's tempo leads
        { true, 0.0, 60.0f, 5, 0.5 },        // a host tempo of 0 counts as 120
        { true, std::numeric_limits<double>::quiet_NaN(), 60.0f, 5, 0.5 }, // so does one that is not a number
        { true, std::numeric_limits<double>::infinity(), 60.0f, 5, 0.5 },
        { false, 0.0, 120.0f, 0, 0.02 },     // FREE: ALTITUDE in ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.tempo << " " << c.sync << " " << c.hostBpm);
        auto engine = std::make_unique<Engine>();
        auto values = test::wetOnly();
        values[param::tempo] = c.tempo;
        values[param::preSync] = static_cast<float> (c.sync);
        Transport transport;
        transport.hostSync = c.hostSync;
        transport.bpm = c.hostBpm;
        // The impulse sits at sample 0, so the index of the onset is the delay itself. The 1.2 s
        // leave room for the longest pre-delay of 1 s and the reflection after it.
        const auto out = render (*engine, values, test::makeImpulse (2, seconds (1.2, sr), 0), 512, transport);
        const auto first = test::onset (out, 0, 1.0e-4f);
        ASSERT_GE (first, 0);
        // The first early reflection follows the pre-delay by a few milliseconds.
        EXPECT_GE (first, seconds (c.expectedSeconds, sr) - 2);
        // For 0.5 s the onset has to lie between samples 23998 and 24576: two samples of slack
        // before, 12 ms after for the first reflection.
        EXPECT_LE (first, seconds (c.expectedSeconds + 0.012, sr));
        EXPECT_NEAR (engine->readView().preDelay, c.expectedSeconds, 1.0e-4);
    }
}

TEST (EngineCloud, NonFiniteLineRecoversToSilence)
{
    auto engine = std::make_unique<Engine>();
    const auto values = test::everyModuleOn();
    render (*engine, values, test::makeNoise (2, 24000, 0.5f), 512);

    // The whole buffer of one line is filled, so the engine meets the NaN wherever its read
    // position happens to be.
    std::fill (EngineProbe::lines (*engine)[5].buffer.begin(), EngineProbe::lines (*engine)[5].buffer.end(), std::numeric_limits<float>::quiet_NaN());
    // Uses the very block in which the NaN is first read: the output has to be finite already
    // here, not just from the next block on.
    const auto poisoned = render (*engine, values, test::makeSilence (2, 512), 512);
    EXPECT_TRUE (test::allFinite (poisoned));
    EXPECT_TRUE (EngineProbe::firstBlock (*engine)); // the engine reset itself

    const auto after = render (*engine, values, test::makeSilence (2, 4096), 512);
    // Exact zero, not merely quiet: after the reset, silence goes in and nothing of the earlier
    // noise may be left in any line, filter or module that sounds.
    EXPECT_EQ (test::peak (after), 0.0f);
    const auto view = engine->readView();
    for (auto level : view.lineLevels)
        EXPECT_TRUE (std::isfinite (level));
}

TEST (EngineCloud, NonFiniteStateAnywhereResets)
{
    // Each recursive state, poisoned alone, is found: the lines' filters at the
    // end of the block, the rest at the end of a block of 256 samples or more,
    // and within 256 samples in smaller blocks. No sample in between is non-finite.
    struct Case { const char* name; bool everyBlock; std::function<void (Engine&)> poison; };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The flag everyBlock marks the states whose poisoning has to be found by the end of the very
    // next block, whatever its size. The others may wait for the check that runs every 256
    // samples.
    const Case cases[] {
        { "line's COLD", true, [nan] (Engine& e) { EngineProbe::lineStates (e).cold[3] = nan; } },
        { "line's drift", true, [nan] (Engine& e) { EngineProbe::lineStates (e).drift[9] = nan; } },
        { "DC blocker", false, [nan] (Engine& e) { EngineProbe::dcOut (e)[1] = nan; } },
        { "high cut", false, [nan] (Engine& e) { EngineProbe::highCutState (e)[2] = nan; } },
        { "thunder", false, [nan] (Engine& e) { EngineProbe::thunderSub (e)[0] = nan; } },
        { "light", false, [nan] (Engine& e) { EngineProbe::lightFilter (e)[1] = nan; } },
        { "tail", false, [nan] (Engine& e) { EngineProbe::tail (e)[0] = nan; } },
    };
    const auto values = test::everyModuleOn();
    for (const auto blockSize : { 480, 16, 100 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            auto engine = std::make_unique<Engine>();
            engine->prepare (sr, blockSize);
            // The warm-up has to leave firstBlock false, since the loop below takes true as the
            // sign of a reset and would otherwise not run at all.
            render (*engine, values, test::makeNoise (2, 4800, 0.5f), blockSize);
            c.poison (*engine);
            int samples = 0;
            // The limit of 2048 samples ends the loop when no reset comes; the expectation after
            // it then fails instead of the test hanging.
            while (! EngineProbe::firstBlock (*engine) && samples < 2048)
            {
                auto block = test::makeNoise (2, blockSize, 0.5f, samples);
                engine->process (values, block, {});
                ASSERT_TRUE (test::allFinite (block)) << samples;
                samples += blockSize;
            }
            EXPECT_TRUE (EngineProbe::firstBlock (*engine)); // the engine reset itself
            // Detection is seen only at a block's end, so small blocks may pass 256 samples by
            // less than one block. For blocks of 100 the limit is 355, which lets 300 pass and 400
            // fail; for blocks of 16 it is 271, so 256 is the last that passes.
            const auto latest = c.everyBlock || blockSize >= 256 ? blockSize : 256 + blockSize - 1;
            EXPECT_LE (samples, latest);
        }
}

TEST (EngineCloud, NonFiniteInputNeverReachesTheOutput)
{
    auto engine = std::make_unique<Engine>();
    auto input = test::makeNoise (2, 4096, 0.5f);
    input.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 200, std::numeric_limits<float>::infinity());
    // This value is finite, so a test for NaN and infinity alone would let it through; the bound
    // on the peak below is what catches it.
    input.setSample (0, 300, 1.0e30f);
    const auto out = render (*engine, test::everyModuleOn(), input, 512);
    EXPECT_TRUE (test::allFinite (out));
    EXPECT_LE (test::peak (out), 4.0f);
}

// NaN and either infinity become the row's default, so -inf for TEMPO gives 96 and not the lowest
// tempo. A finite value outside the range goes to the nearer limit, as 1000 does to 60 for DECAY.
TEST (EngineCloud, BadParameterValuesBecomeTheRowDefaultOrTheirLimit)
{
    struct Case { int index; float bad; float meant; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] {
        { param::decay, nan, 2.8f },    { param::decay, 1000.0f, 60.0f }, { param::size, -3.0f, 0.0f },
        { param::spaceType, 99.0f, 5.0f }, { param::lowCut, inf, 80.0f },  { param::rainSize, 0.0f, 5.0f },
        { param::output, 80.0f, 12.0f }, { param::tempo, -inf, 96.0f },  { param::windRate, 1.0e9f, 6.0f },
    };
    const auto input = test::makeNoise (2, 9600, 0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.index << " " << c.bad);
        auto bad = test::everyModuleOn();
        auto meant = bad;
        bad[(size_t) c.index] = c.bad;
        meant[(size_t) c.index] = c.meant;
        auto a = std::make_unique<Engine>();
        auto b = std::make_unique<Engine>();
        const auto outBad = render (*a, bad, input, 480);
        const auto outMeant = render (*b, meant, input, 480);
        // Comes before the comparison so that a bad value that gets through is reported as such,
        // not as a mismatch at some sample.
        ASSERT_TRUE (test::allFinite (outBad));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (outBad.getSample (ch, i), outMeant.getSample (ch, i)) << i;
    }
}

TEST (EngineCloud, EachLineOwnsItsWindPhaseSoAWrapIsSmooth)
{
    auto engine = std::make_unique<Engine>();
    auto values = getDefaultValues();
    values[param::windRate] = 6.0f;
    values[param::windDepth] = 1.0f;
    values[param::drift] = 0.0f;
    // The widest swing in samples, about 583 at 48 kHz.
    const auto depth = (0.012 + 0.00015) * sr;

    juce::ScopedNoDenormals noDenormals;
    std::array<float, Engine::numLines> previous {};
    bool wrapped = false;
    float lastShared = 0.0f;
    // Blocks of one sample let the modulation be read after each sample, so no step between two
    // reads is hidden.
    juce::AudioBuffer<float> one (2, 1);
    for (int i = 0; i < seconds (0.4, sr); ++i)
    {
        one.clear();
        engine->process (values, one, {});
        // The shared phase only falls when it wraps. At 6 Hz, 0.4 s hold 2.4 turns, so the case
        // under test does occur.
        wrapped = wrapped || EngineProbe::windPhase (*engine) < lastShared;
        lastShared = EngineProbe::windPhase (*engine);
        for (int k = 0; k < Engine::numLines; ++k)
        {
            const auto m = EngineProbe::lineStates (*engine).modulation[k];
            // The steepest a sine of this rate and depth can move in one sample, plus rounding.
            const auto steepest = 2.0 * juce::MathConstants<double>::pi * 6.0 * (0.7 + 0.04 * k) / sr * depth * 1.001 + 1.0e-3;
            // At the first sample, previous still holds its initial zeros, which are no modulation
            // to compare with.
            if (i > 0)
            {
                ASSERT_LE (std::abs (m - previous[k]), steepest) << "line " << k << " sample " << i;
            }
            previous[k] = m;
        }
    }
    EXPECT_TRUE (wrapped); // the shared phase wrapped on the way
}

// WIND's phasors are set again on a grid of samples, not at every block, so
// the host's block size changes no bit of the sound, also when WIND RATE
// changes on the way. THUNDER turns any last-bit difference into an audible one.
TEST (EngineCloud, EveryBlockSizeRendersTheSameBits)
{
    auto fast = getDefaultValues();
    fast[param::windRate] = 6.0f;
    fast[param::windDepth] = 1.0f;
    auto slow = fast;
    slow[param::windRate] = 0.5f;
    auto thunder = fast;
    thunder[param::stormOn] = 1.0f;
    thunder[param::thunder] = 1.0f;

    auto input = test::makeNoise (2, seconds (3.0, sr), 0.5f, 11);
    const auto change = seconds (1.3, sr);
    // Cutting the input at the change puts it on the same sample for all block sizes. 62400
    // samples are 243 blocks of 256 and 192 over, so in one uncut run the new rate would start at
    // a different place for each size.
    const auto part = [&] (int start, int count)
    {
        juce::AudioBuffer<float> samples (2, count);
        for (int c = 0; c < 2; ++c)
            samples.copyFrom (c, 0, input, c, start, count);
        return samples;
    };
    const auto renderTwoParts = [&] (const ParamValues& before, const ParamValues& after, int blockSize)
    {
        auto engine = std::make_unique<Engine>();
        engine->prepare (sr, blockSize);
        juce::AudioBuffer<float> out (2, input.getNumSamples());
        const auto first = render (*engine, before, part (0, change), blockSize);
        // Goes on with the same engine and without another prepare, so the tail and the wind
        // phases run across the change.
        const auto rest = render (*engine, after, part (change, input.getNumSamples() - change), blockSize);
        for (int c = 0; c < 2; ++c)
        {
            out.copyFrom (c, 0, first, c, 0, change);
            out.copyFrom (c, change, rest, c, 0, rest.getNumSamples());
        }
        return out;
    };

    for (const auto& [name, before, after] : { std::tuple { "rate change", fast, slow }, std::tuple { "thunder", thunder, thunder } })
    {
        // In the thunder case, before and after are the same values, so it tests the block size
        // alone.
        const auto reference = renderTwoParts (before, after, 256);
        for (const auto blockSize : { 1, 37, 1000 })
        {
            const auto out = renderTwoParts (before, after, blockSize);
            int firstDifference = -1;
            // Compares bits, not values, so that even 0.0 against -0.0 counts, and stops at the
            // earliest differing sample, which tells where the renders part.
            for (int i = 0; i < out.getNumSamples() && firstDifference < 0; ++i)
                for (int c = 0; c < 2; ++c)
                    if (std::memcmp (out.getReadPointer (c, i), reference.getReadPointer (c, i), sizeof (float)) != 0)
                        firstDifference = i;
            EXPECT_EQ (firstDifference, -1) << name << ", blocks of " << blockSize;
        }
    }
}

TEST (EngineCloud, DriftFollowsWindAndTheSpaceType)
{
    struct Case { int type; bool wind; float drift; bool drifts; };
    const Case cases[] {
        { 0, false, 1.0f, false }, // HALL: DRIFT needs WIND
        { 0, true, 0.0f, false },  // modulation without drift
        { 0, true, 0.5f, true },
        { 5, false, 0.0f, true },  // CLOUD drifts on its own
        { 3, false, 0.0f, true },  // so does SPRING, a little
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.type << " " << c.wind << " " << c.drift);
        auto engine = std::make_unique<Engine>();
        auto values = getDefaultValues();
        values[param::spaceType] = static_cast<float> (c.type);
        values[param::windOn] = c.wind ? 1.0f : 0.0f;
        values[param::drift] = c.drift;
        // Silence will do, since the drift of the lines is read from their state and does not
        // depend on sound passing through them.
        render (*engine, values, test::makeSilence (2, seconds (0.5, sr)), 512);
        // The largest over all lines: one line that moves is enough to count as drifting, while no
        // drift requires each of them to stay at zero.
        float largest = 0.0f;
        for (const auto drift : EngineProbe::lineStates (*engine).drift)
            largest = std::max (largest, std::abs (drift));
        if (c.drifts)
        {
            EXPECT_GT (largest, 0.5f);
        }
        else
        {
            EXPECT_EQ (largest, 0.0f);
        }
    }
}

// Starts the counters just short of the largest int, as if the engine had run for ages, and lets
// one block push them over.
TEST (EngineCloud, CountersStayInRangeHoweverLongItRuns)
{
    auto engine = std::make_unique<Engine>();
    auto values = test::everyModuleOn();
    values[param::gateLength] = 4.0f; // one bar of the host's time signature
    Transport odd;
    odd.hostSync = true;
    odd.bpm = 20.0;
    // At 20 BPM a beat lasts 3 s, 144000 samples, so a bar of this many beats is far more than an
    // int holds. The gate's hold must still come out positive.
    odd.numerator = std::numeric_limits<int>::max();

    EngineProbe::quietCount (*engine) = std::numeric_limits<int>::max() - 10;
    EngineProbe::spawnCount (*engine) = std::numeric_limits<int>::max() - 2;
    render (*engine, values, test::makeSilence (2, 512), 512, odd);
    // The silent block has 512 samples but the count had only 10 left, so it has to stop at the
    // limit; going on would overflow a signed int.
    EXPECT_EQ (EngineProbe::quietCount (*engine), std::numeric_limits<int>::max());

    // Noise this time, so that the gate opens and new spawns come after the count has been pushed
    // past its end.
    const auto out = render (*engine, values, test::makeNoise (2, seconds (1.0, sr), 0.5f), 512, odd);
    EXPECT_TRUE (test::allFinite (out));
    EXPECT_GT (EngineProbe::gateHold (*engine), 0);
    EXPECT_GE (EngineProbe::spawnCount (*engine), 0);
    EXPECT_LT (EngineProbe::spawnCount (*engine), 200); // started again from a multiple of the ring
    // The newest spawn sits where the count says.
    const auto view = engine->readView();
    EXPECT_EQ (view.spawnCount, EngineProbe::spawnCount (*engine));
}
} // namespace
} // namespace tavo::brum
