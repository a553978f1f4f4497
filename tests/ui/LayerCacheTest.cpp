#include "ui/render/LayerCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using tavo::brum::render::LayerCache;

LayerCache::Key keyOf (float v)
{
    LayerCache::Key key;
    key.shake = v;
    return key;
}

// A frozen picture jitters between two places: the two versions are kept and
// neither is painted again; a third one paints over the version seen longest ago.
TEST (LayerCache, KeepsTheLastTwoVersionsAndPaintsOnlyAnother)
{
    struct Step
    {
        float key;
        float scale;
        bool paints;
    };
    const Step steps[] {
        { 1, 1.0f, true },  { 2, 1.0f, true },  { 1, 1.0f, false }, { 2, 1.0f, false }, { 2, 1.0f, false },
        { 3, 1.0f, true },  { 2, 1.0f, false }, { 1, 1.0f, true },  { 3, 1.0f, true },  { 3, 1.75f, true },
    };
    LayerCache cache;
    int step = 0;
    for (const auto& s : steps)
    {
        bool painted = false;
        const auto& image = cache.refresh (s.scale, { 10.0f, 20.5f, 30.0f, 4.0f }, keyOf (s.key), [&] (juce::Graphics& g)
        {
            painted = true;
            g.setColour (juce::Colour::greyLevel (s.key / 4.0f));
            g.fillAll();
        });
        EXPECT_EQ (painted, s.paints) << "step " << step;
        ASSERT_TRUE (image.isValid()) << "step " << step;
        // What comes back is the version of the key asked for, where it belongs.
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour::greyLevel (s.key / 4.0f)) << "step " << step;
        EXPECT_EQ (cache.left(), (int) std::floor (10.0f * s.scale)) << "step " << step;
        EXPECT_EQ (cache.top(), (int) std::floor (20.5f * s.scale)) << "step " << step;
        ++step;
    }
}

TEST (LayerCache, AnEmptyOrUnboundedAreaGivesNoImage)
{
    LayerCache cache;
    for (const auto area : { juce::Rectangle<float> (0, 0, 0, 10), juce::Rectangle<float> (0, 0, 1.0e9f, 10),
                             juce::Rectangle<float> (std::numeric_limits<float>::quiet_NaN(), 0, 10, 10) })
    {
        bool painted = false;
        EXPECT_TRUE (cache.refresh (1.0f, area, keyOf (1), [&] (juce::Graphics&) { painted = true; }).isNull());
        EXPECT_FALSE (painted);
    }
}
} // namespace
