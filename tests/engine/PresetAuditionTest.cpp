#include "tests/engine/EngineRender.h"
#include "tests/engine/TailMeasures.h"
#include "engine/ChoiceValues.h"
#include "engine/FactoryPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace tavo::brum
{
namespace
{
constexpr double sr = 48000.0;
constexpr double burstSeconds = 0.1;
constexpr double renderSeconds = 3.0;

// Loudest 50 ms window of a channel from start on, as RMS.
float loudestWindow (const juce::AudioBuffer<float>& b, int start, int end)
{
    const auto window = test::seconds (0.05, sr);
    float loudest = 0.0f;
    for (int at = start; at + window <= end; at += window / 2)
        loudest = std::max (loudest, test::rms (b, 0, at, window));
    return loudest;
}

// A few drum-like hits: short noise bursts with a fast decay, every quarter second.
juce::AudioBuffer<float> drumHits()
{
    auto hits = test::makeSilence (2, test::seconds (1.5, sr));
    const auto noise = test::makeNoise (2, test::seconds (0.03, sr), 0.5f, 7);
    for (int hit = 0; hit < 5; ++hit)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                hits.setSample (c, test::seconds (0.25 * hit, sr) + i,
                                noise.getSample (c, i) * std::exp (-static_cast<float> (i) / 300.0f));
    return hits;
}

// Each factory preset rendered on a noise burst with silence after it and on
// drum hits: finite, audible, not clipping, and sounding as its name says.
class PresetAudition : public testing::TestWithParam<juce::String>
{
};

TEST_P (PresetAudition, SoundsLikeItsName)
{
    const auto burstEnd = test::seconds (burstSeconds, sr);
    auto burst = test::makeNoise (2, burstEnd, 0.25f);
    burst.setSize (2, test::seconds (renderSeconds, sr), true, true);
    const auto hits = drumHits();

    int auditioned = 0;
    for (const auto& preset : getFactoryPresets())
    {
        if (preset.category != GetParam())
            continue;
        ++auditioned;
        SCOPED_TRACE (preset.name.toStdString());
        const auto& v = preset.values;

        auto engine = std::make_unique<Engine>();
        const auto out = test::render (*engine, v, burst, 512);
        auto drumEngine = std::make_unique<Engine>();
        const auto drums = test::render (*drumEngine, v, hits, 512);

        ASSERT_TRUE (test::allFinite (out));
        ASSERT_TRUE (test::allFinite (drums));
        EXPECT_LT (test::peak (out), 1.0f);
        EXPECT_LT (test::peak (drums), 1.0f);

        // After the burst only the effect sounds.
        const auto end = out.getNumSamples();
        const auto tail = loudestWindow (out, burstEnd, end);
        EXPECT_GT (tail, 0.003f);

        const auto late = test::rms (out, 0, test::seconds (2.0, sr), test::seconds (0.5, sr));
        if (preset.category == "ROOM")
        {
            EXPECT_LT (late, 0.03f * tail); // a room has rung out within two seconds
        }
        if (preset.name == "Sixty Seconds")
        {
            EXPECT_GT (late, 0.3f * tail);
        }
        if (preset.category == "SEND")
        {
            // Fully wet: nothing of the input comes out where it goes in.
            EXPECT_EQ (out.getSample (0, 0), 0.0f);
            EXPECT_EQ (out.getSample (1, 0), 0.0f);
            EXPECT_EQ (drums.getSample (0, 0), 0.0f);
        }
        else
        {
            EXPECT_NE (out.getSample (0, 0), 0.0f);
        }
        if (v[param::shapeOn] >= 0.5f && v[param::gateOn] >= 0.5f)
        {
            // The gate shuts the wet its note value after the input has fallen quiet.
            const auto hold = getGateBeats (static_cast<int> (v[param::gateLength]), 4) * 60.0 / v[param::tempo];
            const auto shut = burstEnd + test::seconds (0.25 + hold, sr);
            EXPECT_LT (test::peak (out, shut), 1.0e-3f * tail);
        }
    }
    EXPECT_GT (auditioned, 0);
}

INSTANTIATE_TEST_SUITE_P (Categories, PresetAudition,
                          testing::Values ("INIT", "ROOM", "HALL", "PLATE", "SPRING", "LIGHT", "CLOUD", "ICE", "RAIN",
                                           "STORM", "SHAPED", "SEND"),
                          [] (const testing::TestParamInfo<juce::String>& caseInfo) { return caseInfo.param.toStdString(); });

// The audition's own measures, on signals whose answers are known.
TEST (AuditionMeasures, TruePeakReadsBetweenTheSamples)
{
    struct Case
    {
        const char* what;
        double hz, phase, truePeak;
    };
    // A quarter of the rate at 45 degrees puts every sample at 0.354 of a 0.5 peak
    // that falls halfway between two samples.
    const Case cases[] { { "quarter of the rate, peaks between samples", sr / 4.0, 0.25 * juce::MathConstants<double>::pi, 0.5 },
                         { "quarter of the rate, peaks on samples", sr / 4.0, 0.0, 0.5 },
                         { "low sine", 100.0, 0.3, 0.5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Faded in and out so that no edge rings.
        auto sine = test::makeSilence (1, test::seconds (0.5, sr));
        for (int i = 0; i < sine.getNumSamples(); ++i)
        {
            const auto fade = std::min (1.0, std::min (i, sine.getNumSamples() - 1 - i) / (0.1 * sr));
            sine.setSample (0, i, static_cast<float> (0.5 * fade * std::sin (juce::MathConstants<double>::twoPi * c.hz * i / sr + c.phase)));
        }
        EXPECT_NEAR (test::truePeak (sine), c.truePeak, 0.002);
        EXPECT_GE (test::truePeak (sine), test::peak (sine));
    }
}

TEST (AuditionMeasures, ClipsSitAtMinusOneDbTruePeak)
{
    for (const auto& clip : { test::makeDrumLoop (sr), test::makeSpeechClip (sr) })
    {
        EXPECT_NEAR (juce::Decibels::gainToDecibels (test::truePeak (clip)), -1.0, 0.01);
        EXPECT_TRUE (test::allFinite (clip));
        // Both sound for most of their length, not once.
        EXPECT_GT (test::rms (clip, 0), 0.02f);
        EXPECT_GT (test::rms (clip, 1), 0.02f);
    }
}

TEST (AuditionMeasures, FirstSoundIsTheFirstWindowWithin40DbOfThePeak)
{
    const auto window = test::seconds (0.005, sr);
    struct Case
    {
        const char* what;
        float leadLevel; // a quiet sound from sample 300 before the loud one at 2000
        int expected;
    };
    const Case cases[] { { "nothing before", 0.0f, 2000 / window * window },
                         { "a lead-in 50 dB down is not yet the sound", 0.00316f, 2000 / window * window },
                         { "a lead-in 30 dB down is", 0.0316f, 300 / window * window } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto b = test::makeSilence (2, test::seconds (0.2, sr));
        for (int i = 300; i < 2000; ++i)
            b.setSample (1, i, c.leadLevel);
        b.setSample (0, 2000, -1.0f);
        EXPECT_EQ (test::firstSound (b, window), c.expected);
    }
    EXPECT_EQ (test::firstSound (test::makeSilence (2, 1000), window), -1);
}

// Where a preset's values set a measure beyond its usual limit on purpose, the
// limit it keeps instead and why. The usual limits: no hole over 20 dB between
// the early sound and the tail; the first wet sound within 100 ms of ALTITUDE;
// a drum loop with a true peak of -1 dBFS comes out at or under 0 dBTP; a voice
// with a true peak of -1 dBFS at or under +3 dBTP, because a room's early sound
// piles onto the pulses of a voice and lifts its peaks by a few dB, as a real
// room does.
struct Allowance
{
    const char* name;
    const char* why;
    double holeDb, onsetMs, drumPeakDb, voicePeakDb;
};

constexpr double usualHoleDb = 20.0, usualOnsetMs = 100.0, usualDrumPeakDb = 0.0, usualVoicePeakDb = 3.0;

// "Fixed" below: the preset's values are given, not voiced here.
constexpr Allowance allowances[] {
    // Late on purpose.
    { "Distant Thunder", "named for its distance: the far storm answers late", usualHoleDb, 260.0, usualDrumPeakDb,
      usualVoicePeakDb },
    { "The Whole Sky", "fixed: a CLOUD space has no early sound, and at BODY 1 its shortest line sounds 370 ms after ALTITUDE",
      usualHoleDb, 390.0, usualDrumPeakDb, usualVoicePeakDb },
    { "Aurora", "fixed: a CLOUD space at BODY 0.85 first sounds 190 ms after ALTITUDE, and its long, wet shimmer "
                "builds a wash that rides on the hits of a drum loop",
      usualHoleDb, 210.0, 0.9, usualVoicePeakDb },
    { "Hielo", "fixed: a CLOUD space at BODY 0.85 first sounds 190 ms after ALTITUDE; its 30 s tail at half MIX rides on the hits",
      usualHoleDb, 210.0, 0.2, usualVoicePeakDb },
    { "Haboob", "fixed: a CLOUD space at BODY 0.8 first sounds 155 ms after ALTITUDE; driven wet at nearly half MIX",
      usualHoleDb, 175.0, 0.7, usualVoicePeakDb },
    { "Breathing Cloud", "fixed: a CLOUD space at BODY 0.8 first sounds 155 ms after ALTITUDE",
      usualHoleDb, 175.0, usualDrumPeakDb, usualVoicePeakDb },

    // Holes.
    { "Cathedral Stone", "fixed: a large hall whose shortest line comes well after its last early reflection",
      40.0, usualOnsetMs, usualDrumPeakDb, usualVoicePeakDb },
    { "Up And Down", "fixed: a shimmer hall whose shortest line comes well after its last early reflection",
      35.0, usualOnsetMs, usualDrumPeakDb, usualVoicePeakDb },
    { "Drizzle Under Light", "fixed: a shimmer hall whose shortest line comes well after its last early reflection; "
                             "its long, wet shimmer builds a wash that rides on the hits of a drum loop",
      40.0, usualOnsetMs, 1.0, usualVoicePeakDb },

    // Hot: a swell whose MIX cannot come down.
    { "Slow Sunrise", "a 12 s shimmer with a 4 s bloom: a drum loop never pauses long enough for the bloom to hold it "
                      "back, so the whole wash rides on the hits, while a short sound after a pause comes in so faintly "
                      "that a lower MIX would leave it barely audible",
      usualHoleDb, usualOnsetMs, 0.5, usualVoicePeakDb },

    // Hot: strong early sound close on the hits.
    { "Kitchen At Night", "fixed: early reflections close on the kick add to its first cycle",
      usualHoleDb, usualOnsetMs, 0.4, usualVoicePeakDb },
    { "Quarter Note Hall", "fixed: early reflections close on the kick add to its first cycle",
      usualHoleDb, usualOnsetMs, 0.2, usualVoicePeakDb },
    { "Tiled Bathroom", "hard tiles ring on a voice; that is the room", usualHoleDb, usualOnsetMs, usualDrumPeakDb, 4.1 },
    { "Gated Eighties", "fixed: a gated room is meant to be as loud as what it follows",
      usualHoleDb, usualOnsetMs, usualDrumPeakDb, 3.4 },
    { "Shut Door", "fixed: a gated room is meant to be as loud as what it follows", usualHoleDb, usualOnsetMs, 1.5, 3.8 },
};

Allowance limitsFor (const juce::String& name)
{
    for (const auto& a : allowances)
        if (name == a.name)
            return a;
    return { "", "", usualHoleDb, usualOnsetMs, usualDrumPeakDb, usualVoicePeakDb };
}

TEST (PresetAllowances, EachNamesAPresetOnceWithItsReasonAndRelaxesSomething)
{
    std::set<juce::String> seen;
    for (const auto& a : allowances)
    {
        SCOPED_TRACE (a.name);
        EXPECT_TRUE (seen.insert (a.name).second) << "listed twice";
        const auto& presets = getFactoryPresets();
        EXPECT_TRUE (std::any_of (presets.begin(), presets.end(), [&a] (const Preset& p) { return p.name == a.name; }))
            << "no such preset";
        EXPECT_GT (std::strlen (a.why), 0u);
        EXPECT_TRUE (a.holeDb > usualHoleDb || a.onsetMs > usualOnsetMs || a.drumPeakDb > usualDrumPeakDb
                     || a.voicePeakDb > usualVoicePeakDb);
    }
}

// When ALTITUDE lets the wet signal in, in ms: the free time, or the synced note
// at the preset's own tempo (no host); at most one second.
double altitudeMs (const ParamValues& v)
{
    const auto sync = std::clamp (static_cast<int> (v[param::preSync]), 0, 6);
    const auto bpm = std::clamp (static_cast<double> (v[param::tempo]), 40.0, 240.0);
    const auto ms = sync > 0 ? getSyncBeats (sync) * 60000.0 / bpm : static_cast<double> (v[param::preDelay]);
    return std::min (ms, 1000.0);
}

// True peak of a clip through the preset as it is, with a second of its tail.
double truePeakDb (const ParamValues& v, const juce::AudioBuffer<float>& clip)
{
    auto input = clip;
    input.setSize (2, clip.getNumSamples() + test::seconds (1.0, sr), true, true);
    auto engine = std::make_unique<Engine>();
    const auto out = test::render (*engine, v, input, 512);
    return juce::Decibels::gainToDecibels (test::truePeak (out), -200.0f);
}

// The space under each preset, heard as a mixing engineer would: a short burst
// into the wet signal alone, then a long silence; and a drum loop and a voice
// through the preset as it is.
class PresetTail : public testing::TestWithParam<int>
{
};

TEST_P (PresetTail, SoundsSoonDecaysEvenlyWithoutHolesAndStaysInBounds)
{
    const auto& preset = getFactoryPresets()[(size_t) GetParam()];
    SCOPED_TRACE (preset.name.toStdString());
    const auto& v = preset.values;
    // A gate is meant to cut the tail: the space under it is measured open.
    auto wet = test::wetOnly (v);
    wet[param::gateOn] = 0.0f;
    const auto slowest = v[param::decay] * std::max (1.0f, v[param::ground]);
    const auto length = std::min (2.0 * slowest + 4.0, 130.0);
    auto input = test::makeNoise (2, test::seconds (0.01, sr), 0.5f, 3);
    input.setSize (2, test::seconds (length, sr), true, true);
    auto engine = std::make_unique<Engine>();
    const auto out = test::render (*engine, wet, input, 512);
    ASSERT_TRUE (test::allFinite (out));

    const auto onsetMs = test::firstSound (out, test::seconds (0.005, sr)) * 1000.0 / sr - altitudeMs (v);
    // Windows short enough for a short room to fall through 40 dB in twenty of them.
    const auto hopSeconds = std::min (0.05, static_cast<double> (v[param::decay]) / 30.0);
    const auto coarse = test::envelopeDb (out, test::seconds (hopSeconds, sr), test::seconds (hopSeconds, sr));
    const auto late = test::lateDecay (coarse, hopSeconds);
    const auto grows = test::regrowth (coarse, static_cast<int> (3.0 / hopSeconds));
    const auto fine = test::envelopeDb (out, test::seconds (0.01, sr), test::seconds (0.005, sr));
    const auto hole = test::deepestHole (fine, 100, 200);
    const auto lateStart = test::seconds (late.from * hopSeconds, sr);
    const auto corr = test::correlation (out, lateStart, test::seconds (std::max (late.to - late.from, 1) * hopSeconds, sr));

    static const auto drumLoop = test::makeDrumLoop (sr);
    static const auto voice = test::makeSpeechClip (sr);
    const auto drumPeak = truePeakDb (v, drumLoop);
    const auto voicePeak = truePeakDb (v, voice);

    std::printf ("%-28s decay %5.1f s  late RT %6.2f s (x%4.2f)  regrowth %6.1f dB  hole %5.1f dB  onset %+4.0f ms  corr %+5.2f  "
                 "drums %+5.2f dBTP  voice %+5.2f dBTP\n",
                 preset.name.toRawUTF8(), v[param::decay], late.rt, late.rt / v[param::decay], grows, hole, onsetMs, corr,
                 drumPeak, voicePeak);

    const auto limits = limitsFor (preset.name);
    SCOPED_TRACE (limits.why);
    ASSERT_TRUE (late.measured);
    // Below 250 Hz the cloud decays over DECAY x GROUND by design.
    EXPECT_LT (late.rt, 1.5 * v[param::decay] * std::max (1.0f, v[param::ground])) << "the late tail outlasts DECAY";
    EXPECT_GT (late.rt, 0.75 * v[param::decay] * std::min (1.0f, v[param::ground])) << "the late tail dies before DECAY";
    EXPECT_LT (grows, 6.0) << "the tail grows again";
    EXPECT_LT (hole, limits.holeDb) << "a hole between the early reflections and the tail";
    EXPECT_LE (onsetMs, limits.onsetMs) << "the first wet sound comes late after ALTITUDE";
    EXPECT_GE (corr, -0.2) << "the late tail cancels in mono";
    EXPECT_LE (drumPeak, limits.drumPeakDb) << "a -1 dBFS drum loop goes over 0 dBTP";
    EXPECT_LE (voicePeak, limits.voicePeakDb) << "a -1 dBFS voice comes out too hot";

    // An allowance the preset no longer needs would hide the next fault.
    if (limits.holeDb > usualHoleDb)
    {
        EXPECT_GE (hole, usualHoleDb) << "the hole allowance is no longer needed";
    }
    if (limits.onsetMs > usualOnsetMs)
    {
        EXPECT_GT (onsetMs, usualOnsetMs) << "the late-onset allowance is no longer needed";
    }
    if (limits.drumPeakDb > usualDrumPeakDb)
    {
        EXPECT_GT (drumPeak, usualDrumPeakDb) << "the drum-loop allowance is no longer needed";
    }
    if (limits.voicePeakDb > usualVoicePeakDb)
    {
        EXPECT_GT (voicePeak, usualVoicePeakDb) << "the voice allowance is no longer needed";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPreset, PresetTail, testing::Range (0, static_cast<int> (getFactoryPresets().size())),
                          [] (const testing::TestParamInfo<int>& caseInfo)
                          {
                              auto name = juce::String (caseInfo.param) + "_"
                                          + getFactoryPresets()[(size_t) caseInfo.param].name.retainCharacters (
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
                              return name.toStdString();
                          });
} // namespace
} // namespace tavo::brum
