#include "tests/engine/EngineRender.h"
#include "tests/engine/EngineTestValues.h"
#include "tests/engine/TailMeasures.h"
#include "engine/FactoryPresets.h"
#include "tests/support/EngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

using tavo::test::EngineProbe;

namespace tavo::brum
{
namespace
{
using test::render;
using test::seconds;
constexpr double sr = 48000.0;

juce::AudioBuffer<float> renderFresh (const ParamValues& values, const juce::AudioBuffer<float>& input,
                                      const Transport& transport = {})
{
    auto engine = std::make_unique<Engine>();
    return render (*engine, values, input, 512, transport);
}

// The shifter's two grains, 70 ms apart, leave sidebands 14.3 Hz either side
// of the shifted line, so peaks are looked for within 25 Hz.
constexpr double grainSlack = 25.0;

ParamValues plainTail()
{
    auto values = test::wetOnly();
    values[param::early] = 0.0f;
    values[param::cold] = 20000.0f;
    values[param::windOn] = 0.0f; // no Doppler from the lines
    return values;
}

TEST (EngineLight, ShiftsTheTailsPeakByItsRatio)
{
    struct Case { int pitch; double ratio; };
    const double tone = 1000.0;
    for (const auto& c : { Case { 0, 2.0 }, Case { 1, std::pow (2.0, 7.0 / 12.0) }, Case { 5, 0.5 } })
    {
        SCOPED_TRACE (c.pitch);
        auto values = plainTail();
        values[param::lightOn] = 1.0f;
        values[param::lightPitch] = static_cast<float> (c.pitch);
        values[param::lightAmount] = 0.5f;
        values[param::lightTone] = 1.0f;
        const auto input = test::makeSine (2, seconds (1.5, sr), tone, sr, 0.3f);
        const auto out = renderFresh (values, input);
        const auto expected = tone * c.ratio;
        // Away from the played tone, the strongest line of the tail is the shifted one.
        const auto shifted = c.ratio > 1.0 ? test::spectralPeak (out, 0, seconds (0.8, sr), 32768, sr, tone * 1.2, 20000.0)
                                           : test::spectralPeak (out, 0, seconds (0.8, sr), 32768, sr, 20.0, tone * 0.8);
        EXPECT_NEAR (shifted, expected, grainSlack);

        auto plain = values;
        plain[param::lightOn] = 0.0f;
        const auto without = renderFresh (plain, input);
        const auto band = [&] (const juce::AudioBuffer<float>& b)
        { return test::bandEnergy (b, 0, seconds (0.8, sr), 32768, sr, expected - grainSlack, expected + grainSlack); };
        EXPECT_GT (band (out), 100.0 * band (without));
    }
}

TEST (EngineLight, ShimmerRunsAnOctaveUpWithLightOff)
{
    auto values = plainTail();
    values[param::spaceType] = 4.0f;
    const auto out = renderFresh (values, test::makeSine (2, seconds (1.5, sr), 500.0, sr, 0.3f));
    EXPECT_NEAR (test::spectralPeak (out, 0, seconds (0.8, sr), 32768, sr, 600.0, 20000.0), 1000.0, grainSlack);
}

TEST (EngineLight, ShimmerTailDiesAwayInsteadOfHummingOn)
{
    // The shifted feed used to keep the tail's lowest end circling at a gain
    // above one: a shimmer decayed for seconds, then grew back into a hum.
    auto shimmer = test::wetOnly();
    shimmer[param::spaceType] = 4.0f;
    auto drizzle = test::wetOnly();
    for (const auto& preset : getFactoryPresets())
        if (preset.name == "Drizzle Under Light")
            drizzle = preset.values;
    auto lightOnInit = test::wetOnly();
    lightOnInit[param::lightOn] = 1.0f;
    lightOnInit[param::lightAmount] = 0.3f;

    const auto burst = test::makeNoise (2, seconds (0.25, sr), 0.5f);
    juce::AudioBuffer<float> input (2, seconds (30.0, sr));
    input.clear();
    for (int c = 0; c < 2; ++c)
        input.copyFrom (c, 0, burst, c, 0, burst.getNumSamples());

    for (const auto* values : { &shimmer, &drizzle, &lightOnInit })
    {
        const auto out = renderFresh (*values, input);
        const auto loud = test::rms (out, 0, 0, seconds (1.0, sr));
        const auto late = test::rms (out, 0, seconds (25.0, sr), seconds (5.0, sr));
        EXPECT_LT (late, loud * 1.0e-4f) << "tail still at " << juce::Decibels::gainToDecibels (late / loud) << " dB";
    }
}

// Mean energy of a band over consecutive segments of the range, so that a
// noise tail's spectrum is smooth enough to show a standing line.
double meanBandEnergy (const juce::AudioBuffer<float>& b, int start, int end, double fromHz, double toHz)
{
    constexpr int segment = 16384;
    double sum = 0.0;
    int count = 0;
    for (int at = start; at + segment <= end; at += segment, ++count)
        for (int c = 0; c < 2; ++c)
            sum += test::bandEnergy (b, c, at, segment, sr, fromHz, toHz);
    return count > 0 ? sum / count : 0.0;
}

TEST (EngineLight, OctavesUpBuildNoStandingComb)
{
    // Every grain used to restart exactly one window back, so the octave fed
    // back met itself in step on the window's 64th harmonic (914 Hz) and its
    // multiples, and a fixed comb grew out of any input.
    const double comb = 64.0 / 0.07;
    for (int pitch : { 0, 4 })
    {
        SCOPED_TRACE (pitch);
        auto values = plainTail();
        values[param::size] = 0.85f;
        values[param::decay] = 12.0f;
        values[param::lightOn] = 1.0f;
        values[param::lightPitch] = static_cast<float> (pitch);
        values[param::lightAmount] = 0.6f;
        values[param::lightTone] = 0.5f;
        auto input = test::makeNoise (2, seconds (2.0, sr), 0.3f, 5);
        input.setSize (2, seconds (16.0, sr), true, true);
        const auto out = renderFresh (values, input);
        for (int harmonic : { 1, 2, 4 })
        {
            const auto f = comb * harmonic;
            const auto line = meanBandEnergy (out, seconds (6.0, sr), out.getNumSamples(), f - 3.0, f + 3.0);
            const auto around = (meanBandEnergy (out, seconds (6.0, sr), out.getNumSamples(), f - 60.0, f - 12.0)
                                 + meanBandEnergy (out, seconds (6.0, sr), out.getNumSamples(), f + 12.0, f + 60.0)) / 16.0;
            const auto aboveDb = 10.0 * std::log10 (line / around);
            EXPECT_LT (aboveDb, 4.0) << harmonic << " x 914 Hz stands out of the tail";
        }
    }
}

TEST (EngineRain, DropsFollowSpreadAndPitchMode)
{
    const std::set<float> fifths { 1.0f, 1.5f, 2.0f, 0.75f };
    std::set<float> scale;
    for (int step : { 0, 3, 5, 7, 10, 12, 15 })
        scale.insert (static_cast<float> (std::exp2 (step / 12.0)));

    struct Case { int pitch; float spread; };
    for (const auto& c : { Case { 0, 0.0f }, Case { 1, 0.3f }, Case { 2, 1.0f }, Case { 3, 0.7f }, Case { 4, 0.5f }, Case { 5, 1.0f } })
    {
        SCOPED_TRACE (c.pitch);
        auto engine = std::make_unique<Engine>();
        auto values = getDefaultValues();
        values[param::rainOn] = 1.0f;
        values[param::rainDensity] = 1.0f;
        values[param::rainPitch] = static_cast<float> (c.pitch);
        values[param::rainSpread] = c.spread;
        render (*engine, values, test::makeNoise (2, seconds (1.0, sr), 0.3f), 512);

        // About 70 drops a second at full density.
        EXPECT_GT (EngineProbe::spawnCount (*engine), 40);
        EXPECT_LT (EngineProbe::spawnCount (*engine), 110);

        std::set<float> rates;
        bool panMoves = false;
        for (int s = 0; s < Engine::numSpawns; ++s)
        {
            const auto& spawn = EngineProbe::spawns (*engine)[s];
            EXPECT_LE (std::abs (spawn.pan), c.spread + 1.0e-6f);
            panMoves = panMoves || std::abs (spawn.pan) > 0.05f * c.spread;
            rates.insert (spawn.rate);
            switch (c.pitch) // NOLINT
            {
                case 0: EXPECT_EQ (spawn.rate, 1.0f); break;
                case 1: EXPECT_EQ (spawn.rate, 2.0f); break;
                case 2: EXPECT_EQ (spawn.rate, 0.5f); break;
                case 3: EXPECT_EQ (fifths.count (spawn.rate), 1u) << spawn.rate; break;
                case 4: EXPECT_EQ (scale.count (spawn.rate), 1u) << spawn.rate; break;
                default: EXPECT_TRUE (spawn.rate >= 0.5f && spawn.rate < 2.0f) << spawn.rate; break;
            }
        }
        if (c.spread > 0.0f)
        {
            EXPECT_TRUE (panMoves);
        }
        if (c.pitch >= 3)
        {
            EXPECT_GT (rates.size(), 2u); // the drawn modes really vary
        }

        // The view shows the drops where the engine pans them.
        const auto view = engine->readView();
        for (int d = 0; d < Engine::numDrops; ++d)
        {
            const auto& drop = EngineProbe::drops (*engine)[d];
            EXPECT_NEAR (view.drops[d].pan, drop.gainR * drop.gainR - drop.gainL * drop.gainL, 1.0e-6f);
            EXPECT_LE (std::abs (view.drops[d].pan), c.spread + 1.0e-5f);
        }
    }
}

TEST (EngineRain, DropsFinishAfterRainGoesOffAndStopFeedingTheCloud)
{
    auto engine = std::make_unique<Engine>();
    auto values = getDefaultValues();
    values[param::rainOn] = 1.0f;
    values[param::rainDensity] = 1.0f;
    values[param::rainSize] = 250.0f;
    render (*engine, values, test::makeNoise (2, seconds (1.0, sr), 0.3f), 512);
    const auto spawned = EngineProbe::spawnCount (*engine);

    values[param::rainOn] = 0.0f;
    render (*engine, values, test::makeSilence (2, 512), 512);
    EXPECT_EQ (EngineProbe::rainFeed (*engine), 0.0f);
    bool stillPlaying = false;
    for (const auto& drop : EngineProbe::drops (*engine))
        stillPlaying = stillPlaying || drop.active;
    EXPECT_TRUE (stillPlaying);

    render (*engine, values, test::makeSilence (2, seconds (0.4, sr)), 512);
    for (const auto& drop : EngineProbe::drops (*engine))
        EXPECT_FALSE (drop.active);
    EXPECT_EQ (EngineProbe::spawnCount (*engine), spawned); // no new drops once RAIN is off
}

TEST (EngineRain, FeedNeverKeepsTheCloudAlive)
{
    // The drops fed back unbounded and uncut: a long-grained rain on a long
    // cloud fell for 44 s, then grew into a rumble that never stopped, and
    // every rain tail outlasted DECAY many times over.
    ParamValues longGrains {};
    for (const auto& preset : getFactoryPresets())
        if (preset.name == "Long Grains")
            longGrains = test::wetOnly (preset.values);
    auto dense = longGrains;
    dense[param::rainDensity] = 1.0f;
    dense[param::rainSize] = 250.0f;
    dense[param::ground] = 2.0f;
    auto shortRoom = test::wetOnly();
    shortRoom[param::spaceType] = 1.0f;
    shortRoom[param::decay] = 1.0f;
    shortRoom[param::rainOn] = 1.0f;
    shortRoom[param::rainDensity] = 1.0f;
    shortRoom[param::rainSize] = 250.0f;

    // Without RAIN LEVEL only the cloud is heard, drops and all that they fed it.
    auto cloudOfLongGrains = longGrains;
    cloudOfLongGrains[param::rainLevel] = 0.0f;
    dense[param::rainLevel] = 0.0f;
    shortRoom[param::rainLevel] = 0.0f;

    for (const auto* values : { &longGrains, &cloudOfLongGrains, &dense, &shortRoom })
    {
        auto input = test::makeNoise (2, seconds (0.01, sr), 0.5f, 9);
        input.setSize (2, seconds (70.0, sr), true, true);
        const auto out = renderFresh (*values, input);
        const auto hop = seconds (0.05, sr);
        const auto db = test::envelopeDb (out, hop, hop);
        const auto loudest = *std::max_element (db.begin(), db.end());
        EXPECT_LT (test::regrowth (db, 60), 6.0);
        EXPECT_LT (db.back(), loudest - 120.0);
        if ((*values)[param::rainLevel] == 0.0f)
        {
            const auto late = test::lateDecay (db, 0.05);
            const auto slowest = (*values)[param::decay] * std::max (1.0f, (*values)[param::ground]);
            EXPECT_LT (late.rt, 1.5 * slowest);
        }
    }
}

TEST (EngineStorm, DriveAddsHarmonicsAndThunderAddsTheOctaveBelow)
{
    auto values = test::wetOnly();
    values[param::early] = 0.0f;
    values[param::cold] = 20000.0f;
    const auto tone = 220.0;
    const auto input = test::makeSine (2, seconds (1.5, sr), tone, sr, 0.5f);
    const auto start = seconds (0.8, sr);
    const auto band = [&] (const juce::AudioBuffer<float>& b, double hz)
    { return test::bandEnergy (b, 0, start, 32768, sr, hz * 0.97, hz * 1.03); };

    auto driven = values;
    driven[param::stormOn] = 1.0f;
    driven[param::drive] = 1.0f;
    driven[param::thunder] = 0.0f;
    const auto clean = renderFresh (values, input);
    const auto dirty = renderFresh (driven, input);
    const auto harmonics = [&] (const juce::AudioBuffer<float>& b) { return band (b, 3 * tone) / band (b, tone); };
    EXPECT_GT (harmonics (dirty), 30.0 * harmonics (clean));

    auto rumble = values;
    rumble[param::stormOn] = 1.0f;
    rumble[param::drive] = 0.0f;
    rumble[param::thunder] = 1.0f;
    rumble[param::thunderLevel] = 1.0f;
    rumble[param::lowCut] = 20.0f;
    const auto tone2 = 110.0;
    const auto low = test::makeSine (2, seconds (1.5, sr), tone2, sr, 0.5f);
    auto quiet = values;
    quiet[param::lowCut] = 20.0f;
    const auto withThunder = renderFresh (rumble, low);
    const auto without = renderFresh (quiet, low);
    const auto octaveDown = [&] (const juce::AudioBuffer<float>& b)
    { return test::bandEnergy (b, 0, start, 32768, sr, tone2 * 0.5 * 0.95, tone2 * 0.5 * 1.05); };
    EXPECT_GT (octaveDown (withThunder), 100.0 * octaveDown (without));
}

TEST (EngineShape, BloomSwellsTheCloudInAfterAPause)
{
    auto values = test::wetOnly();
    values[param::decay] = 0.4f;
    values[param::shapeOn] = 1.0f;
    // A sound, a pause long enough for the input follower to fall quiet, a sound again.
    auto input = test::makeSilence (2, seconds (3.5, sr));
    const auto burst = test::makeNoise (2, seconds (0.3, sr), 0.5f);
    input.copyFrom (0, 0, burst, 0, 0, burst.getNumSamples());
    input.copyFrom (1, 0, burst, 1, 0, burst.getNumSamples());
    const auto again = test::makeNoise (2, seconds (1.0, sr), 0.5f, 2);
    input.copyFrom (0, seconds (2.5, sr), again, 0, 0, again.getNumSamples());
    input.copyFrom (1, seconds (2.5, sr), again, 1, 0, again.getNumSamples());

    auto blooming = values;
    blooming[param::bloom] = 2.0f; // rises with 0.7 s
    const auto plain = renderFresh (values, input);
    const auto swelled = renderFresh (blooming, input);
    const auto window = [&] (const juce::AudioBuffer<float>& b, double from)
    { return test::rms (b, 0, seconds (from, sr), seconds (0.1, sr)); };
    // Right after the pause the cloud starts from silence, then rises towards the plain level.
    EXPECT_LT (window (swelled, 2.52), 0.25f * window (plain, 2.52));
    EXPECT_GT (window (swelled, 3.3), 0.6f * window (plain, 3.3));
    EXPECT_GT (window (swelled, 3.3), 3.0f * window (swelled, 2.52));
}

TEST (EngineShape, DuckLowersTheWetWhileInputSounds)
{
    auto values = test::wetOnly();
    values[param::shapeOn] = 1.0f;
    values[param::duck] = 1.0f;
    auto input = test::makeNoise (2, seconds (1.0, sr), 0.6f);
    input.setSize (2, seconds (3.0, sr), true, true);
    auto plain = values;
    plain[param::duck] = 0.0f;

    auto engine = std::make_unique<Engine>();
    const auto ducked = render (*engine, values, input, 512);
    const auto open = renderFresh (plain, input);
    EXPECT_LT (test::rms (ducked, 0, seconds (0.5, sr), seconds (0.5, sr)),
               0.05f * test::rms (open, 0, seconds (0.5, sr), seconds (0.5, sr)));
    // It lets go once the input stops.
    EXPECT_GT (test::rms (ducked, 0, seconds (2.7, sr), seconds (0.2, sr)),
               0.7f * test::rms (open, 0, seconds (2.7, sr), seconds (0.2, sr)));
    EXPECT_GT (engine->readView().duck, 0.9f);
}

TEST (EngineShape, GateClosesTheWetItsLengthAfterInputStops)
{
    struct Case { int length; int numerator; bool hostSync; double bpm; double holdSeconds; };
    const Case cases[] {
        { 2, 4, false, 120.0, 0.5 },  // 1/4 at TEMPO 120
        { 4, 3, true, 120.0, 1.5 },   // 1 BAR of 3/4 at 120
        { 4, 0, true, 120.0, 0.5 },   // a numerator below 2 counts as one beat
        { 1, 4, false, 60.0, 0.5 },   // 1/8 at TEMPO 60
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.length << " " << c.numerator);
        auto values = test::wetOnly();
        values[param::shapeOn] = 1.0f;
        values[param::gateOn] = 1.0f;
        values[param::gateLength] = static_cast<float> (c.length);
        values[param::tempo] = static_cast<float> (c.bpm);
        values[param::decay] = 8.0f;
        Transport transport;
        transport.hostSync = c.hostSync;
        transport.bpm = c.bpm;
        transport.numerator = c.numerator;
        auto input = test::makeNoise (2, seconds (0.2, sr), 0.5f);
        input.setSize (2, seconds (0.3 + c.holdSeconds + 0.5, sr), true, true);
        const auto out = renderFresh (values, input, transport);
        // The follower needs a few tens of ms to fall below its threshold after the input stops.
        const auto closes = 0.2 + 0.08 + c.holdSeconds;
        const auto before = test::rms (out, 0, seconds (closes - 0.1, sr), seconds (0.05, sr));
        const auto after = test::rms (out, 0, seconds (closes + 0.1, sr), seconds (0.05, sr));
        EXPECT_GT (before, 0.01f);
        EXPECT_LT (after, 0.01f * before);
    }
}

TEST (EngineShape, GateWithShapeOffDoesNothing)
{
    auto values = test::wetOnly();
    values[param::gateOn] = 1.0f;
    values[param::gateLength] = 0.0f;
    auto input = test::makeNoise (2, seconds (0.2, sr), 0.5f);
    input.setSize (2, seconds (1.0, sr), true, true);
    auto engine = std::make_unique<Engine>();
    const auto out = render (*engine, values, input, 512);
    EXPECT_GT (test::rms (out, 0, seconds (0.8, sr)), 0.01f);
    EXPECT_FLOAT_EQ (EngineProbe::gateGain (*engine), 1.0f);
}

TEST (EngineMixer, DryOnlyIsTheInputBitForBit)
{
    auto values = test::everyModuleOn (4);
    values[param::mix] = 0.0f;
    values[param::dryOn] = 1.0f;
    const auto input = test::makeNoise (2, seconds (0.5, sr), 0.9f);
    const auto out = renderFresh (values, input);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (c, i), input.getSample (c, i)) << c << " " << i;
}

TEST (EngineMixer, GainsWidthAndBand)
{
    const auto input = test::makeNoise (2, seconds (0.6, sr), 0.25f, 4);
    const auto tailStart = seconds (0.4, sr);

    // DRY off and MIX 0: nothing at all.
    auto none = getDefaultValues();
    none[param::mix] = 0.0f;
    none[param::dryOn] = 0.0f;
    EXPECT_EQ (test::peak (renderFresh (none, input)), 0.0f);

    // OUT scales both dry and wet: -24 dB is 10^-1.2 of 0 dB.
    auto base = getDefaultValues();
    auto quiet = base;
    quiet[param::output] = -24.0f;
    const auto a = renderFresh (base, input);
    const auto b = renderFresh (quiet, input);
    EXPECT_NEAR (test::rms (b, 0, tailStart) / test::rms (a, 0, tailStart), std::pow (10.0f, -1.2f), 1.0e-3f);

    // WIDTH 0: the wet signal is mono.
    auto narrow = test::wetOnly();
    narrow[param::width] = 0.0f;
    const auto mono = renderFresh (narrow, input);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), mono.getSample (1, i)) << i;

    // LOW CUT and HIGH CUT at 1 kHz leave a band around 1 kHz in the wet signal.
    auto band = test::wetOnly();
    band[param::lowCut] = 1000.0f;
    band[param::highCut] = 1000.0f;
    band[param::cold] = 20000.0f;
    const auto narrowBand = renderFresh (band, input);
    const auto inBand = test::bandEnergy (narrowBand, 0, 0, 16384, sr, 700.0, 1400.0);
    EXPECT_GT (inBand, 20.0 * test::bandEnergy (narrowBand, 0, 0, 16384, sr, 20.0, 250.0));
    EXPECT_GT (inBand, 20.0 * test::bandEnergy (narrowBand, 0, 0, 16384, sr, 4000.0, 20000.0));
}

TEST (EngineView, DefaultSnapshotHasHeardNothing)
{
    // What the window holds before its first tick: no cloud at all.
    const EngineView blank;
    EXPECT_EQ (blank.size, 0.0f);
    EXPECT_EQ (blank.decay, 0.0f);
    EXPECT_EQ (blank.spawnCount, 0);
    EXPECT_EQ (blank.spawns[5].rate, 1.0f);
    EXPECT_EQ (blank.drops[3].rate, 1.0f);
    EXPECT_EQ (blank.swell, 1.0f);
    EXPECT_EQ (blank.cold, 7500.0f);
}

TEST (EngineView, FollowsTheEngine)
{
    auto engine = std::make_unique<Engine>();
    const auto fresh = engine->readView();
    // The engine's own view starts at the parameter defaults of BODY and DECAY.
    EXPECT_FLOAT_EQ (fresh.size, 0.5f);
    EXPECT_FLOAT_EQ (fresh.decay, 2.8f);
    EXPECT_EQ (fresh.bpm, 120.0);
    EXPECT_FALSE (fresh.playing);
    EXPECT_FLOAT_EQ (fresh.preDelay, 0.02f);
    EXPECT_EQ (fresh.gate, 1.0f);

    auto values = test::everyModuleOn (2);
    values[param::preSync] = 5.0f; // 1/4
    values[param::tempo] = 150.0f;
    values[param::decay] = 7.5f;
    values[param::ground] = 0.6f;
    values[param::cold] = 3000.0f;
    values[param::size] = 0.8f;
    render (*engine, values, test::makeNoise (2, seconds (0.5, sr), 0.5f), 512);
    values[param::freeze] = 1.0f;
    render (*engine, values, test::makeNoise (2, seconds (0.5, sr), 0.5f), 512);

    auto view = engine->readView();
    EXPECT_EQ (view.spaceType, 2);
    EXPECT_EQ (view.bpm, 150.0);
    EXPECT_TRUE (view.playing);
    EXPECT_NEAR (view.preDelay, 0.4f, 1.0e-5f);
    EXPECT_EQ (view.decay, 7.5f);
    EXPECT_EQ (view.ground, 0.6f);
    EXPECT_EQ (view.cold, 3000.0f);
    EXPECT_EQ (view.drive, values[param::drive]);
    EXPECT_EQ (view.windDepth, values[param::windDepth]);
    EXPECT_EQ (view.freeze, 1.0f);
    EXPECT_EQ (view.size, EngineProbe::sizeSmoothed (*engine));
    EXPECT_GT (view.size, 0.79f);
    EXPECT_EQ (view.gate, EngineProbe::gateGain (*engine));
    EXPECT_EQ (view.swell, EngineProbe::swell (*engine));
    EXPECT_EQ (view.duck, EngineProbe::duckGain (*engine));
    EXPECT_EQ (view.inputLevel, EngineProbe::inputLevel (*engine));
    EXPECT_GT (view.inputLevel, 0.1f);
    EXPECT_EQ (view.spawnCount, EngineProbe::spawnCount (*engine));
    for (int k = 0; k < Engine::numLines; ++k)
    {
        EXPECT_EQ (view.lineLevels[k], EngineProbe::lines (*engine)[k].level);
        EXPECT_GT (view.lineLevels[k], 0.0f);
    }
    for (int d = 0; d < Engine::numDrops; ++d)
        EXPECT_EQ (view.drops[d].active, EngineProbe::drops (*engine)[d].active);

    // Host timing reaches the view; STORM off shows no drive, and idle meters fall by half a block.
    values[param::stormOn] = 0.0f;
    values[param::lightOn] = 0.0f; // PLATE carries no shimmer of its own
    const auto thunderBefore = EngineProbe::thunderLevel (*engine);
    const auto lightBefore = EngineProbe::lightLevel (*engine);
    ASSERT_GT (thunderBefore, 0.0f);
    ASSERT_GT (lightBefore, 0.0f);
    Transport host;
    host.hostSync = true;
    host.isPlaying = false;
    host.bpm = 87.0;
    render (*engine, values, test::makeSilence (2, 512), 512, host);
    view = engine->readView();
    EXPECT_EQ (view.bpm, 87.0);
    EXPECT_FALSE (view.playing);
    EXPECT_EQ (view.drive, 0.0f);
    EXPECT_EQ (view.thunderLevel, 0.5f * thunderBefore);
    EXPECT_EQ (view.lightLevel, 0.5f * lightBefore);
}

TEST (EngineView, HeldLockSkipsThePublishWithoutWaiting)
{
    auto engine = std::make_unique<Engine>();
    auto values = getDefaultValues();
    render (*engine, values, test::makeSilence (2, 512), 512);

    values[param::decay] = 9.0f;
    engine->viewLock.enter();
    render (*engine, values, test::makeSilence (2, 512), 512); // returns although the lock is held
    const auto stale = engine->view.decay;
    engine->viewLock.exit();
    EXPECT_EQ (stale, 2.8f);

    render (*engine, values, test::makeSilence (2, 512), 512);
    EXPECT_EQ (engine->readView().decay, 9.0f);
}
} // namespace
} // namespace tavo::brum
