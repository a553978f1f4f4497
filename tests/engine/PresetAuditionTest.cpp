#include "tests/engine/EngineRender.h"
#include "engine/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
} // namespace
} // namespace tavo::brum
