/*
 * Checks where the cloud view puts its horizon, cloud and sun, which zone a point falls in, and
 * that a view without area draws nothing. Each test builds a rig of its own, and advance must run
 * before anything is read, because a step is what turns the view's values into geometry.
 * CloudViewProbe then reads the result out of the component. The pixel numbers hold for a 576 x
 * 262 view, so a change to the layout's proportions moves many of them together.
 */
#include "tests/support/CloudViewRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tavo::test::CloudViewProbe;
using tavo::test::CloudViewRig;
using Zone = tavo::brum::ui::CloudView::Zone;

TEST (CloudViewGeometry, FollowsTheViewAfterOneStep)
{
    struct Case
    {
        const char* name;
        // preDelay is in seconds, size runs from 0 to 1 and cold is in hertz.
        float preDelay, size, cold;
        // With s = 0.35 + 0.65 x size, radiusX is 241.92 x s and radiusY is 44.54 x (0.65 + 0.35 x
        // s): size 0.5 gives 163.296 and 39.47359. cloudY is 262 x (0.3 - 0.22 x sqrt (preDelay)),
        // so 0.02 s gives 70.4485. sunY climbs 50.1 pixels on a logarithmic scale from 1 to 20
        // kHz.
        float cloudY, radiusX, radiusY, sunY;
    };
    // 576 x 262: horizon at round(146.72) = 147, sun radius 0.25 x 262 x 0.85 = 55.675.
    const Case cases[] {
        { "defaults", 0.02f, 0.0f, 7500.0f, 70.4485f, 84.672f, 34.40715f, 143.0f },
        { "one second of ALTITUDE, full BODY", 1.0f, 1.0f, 7500.0f, 20.96f, 241.92f, 44.54f, 143.0f },
        { "ALTITUDE past a second counts as one", 3.0f, 0.5f, 7500.0f, 20.96f, 163.296f, 39.47359f, 143.0f },
        { "COLD at 20 kHz raises the sun", 0.0f, 0.0f, 20000.0f, 78.6f, 84.672f, 34.40715f, 126.5944f },
        { "COLD below 1 kHz counts as 1 kHz", 0.0f, 0.0f, 500.0f, 78.6f, 84.672f, 34.40715f, 176.7021f },
    };

    for (const auto& c : cases)
    {
        CloudViewRig rig;
        rig.cloud.view.preDelay = c.preDelay;
        rig.cloud.view.size = c.size;
        rig.cloud.view.cold = c.cold;
        rig.cloud.advance (0.033f);

        // Compared exactly, since the horizon is rounded to a whole pixel; the unrounded values
        // below need a tolerance.
        EXPECT_EQ (CloudViewProbe::groundY (rig.cloud), 147.0f) << c.name;
        EXPECT_FLOAT_EQ (CloudViewProbe::cloudCentre (rig.cloud).x, 288.0f) << c.name;
        EXPECT_NEAR (CloudViewProbe::cloudCentre (rig.cloud).y, c.cloudY, 1e-3f) << c.name;
        EXPECT_NEAR (CloudViewProbe::cloudRadii (rig.cloud).x, c.radiusX, 1e-3f) << c.name;
        EXPECT_NEAR (CloudViewProbe::cloudRadii (rig.cloud).y, c.radiusY, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ (CloudViewProbe::sunCentre (rig.cloud).x, 288.0f) << c.name;
        EXPECT_NEAR (CloudViewProbe::sunCentre (rig.cloud).y, c.sunY, 2e-3f) << c.name;
        EXPECT_NEAR (CloudViewProbe::sunRadius (rig.cloud), 55.675f, 1e-3f) << c.name;
    }
}

TEST (CloudViewGeometry, ZoneOfAPoint)
{
    CloudViewRig rig;
    rig.cloud.advance (0.033f); // defaults: cloud at (288, 70.45) radii (84.67, 34.41), sun at (288, 143)

    // Overlaps fix the precedence. (288, 100) is 43 pixels from the sun's centre, within its
    // radius, but also above 108.3, where the cloud's ellipse enlarged 1.1 times ends, so the
    // cloud wins. At y = 120 the sun is left.
    struct Case { const char* name; juce::Point<float> p; Zone expected; };
    const Case cases[] {
        { "on the horizon line is sky", { 10.0f, 147.0f }, Zone::strands },
        { "half a pixel lower is ground", { 10.0f, 147.5f }, Zone::ground },
        { "left of the view", { -0.5f, 10.0f }, Zone::none },
        { "at the right edge", { 576.0f, 10.0f }, Zone::none },
        { "at the bottom edge", { 10.0f, 262.0f }, Zone::none },
        { "last pixel inside", { 575.9f, 261.9f }, Zone::ground },
        { "cloud centre", { 288.0f, 70.0f }, Zone::cloud },
        { "outside the drawn ellipse, inside 1.1 times it", { 288.0f + 1.05f * 84.672f, 70.4485f }, Zone::cloud },
        { "beyond 1.1 times the ellipse", { 288.0f + 1.12f * 84.672f, 70.4485f }, Zone::strands },
        { "cloud wins over the sun", { 288.0f, 100.0f }, Zone::cloud },
        { "sun below the cloud", { 288.0f, 120.0f }, Zone::sun },
        { "sun just above the horizon", { 288.0f, 146.9f }, Zone::sun },
        { "ground wins over the sun's lower half", { 288.0f, 148.0f }, Zone::ground },
        { "open sky", { 30.0f, 30.0f }, Zone::strands },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CloudViewProbe::zoneAt (rig.cloud, c.p), c.expected) << c.name;
}

TEST (CloudViewGeometry, ZeroSizeHasNoZonesNoPictureAndStaysFinite)
{
    for (const auto& [w, h] : { std::pair { 0, 0 }, std::pair { 0, 262 }, std::pair { 576, 0 } })
    {
        CloudViewRig rig (w, h);
        auto& view = rig.cloud.view;
        // Full levels over 20 steps, so that empty strands and ground rows come from the missing
        // area and not from silence.
        view.lineLevels.fill (1.0f);
        view.drive = 1.0f;
        view.outputLevel = 1.0f;
        view.windDepth = 1.0f;
        for (int i = 0; i < 20; ++i)
            rig.cloud.advance (0.033f);

        const auto centre = CloudViewProbe::cloudCentre (rig.cloud);
        const auto sun = CloudViewProbe::sunCentre (rig.cloud);
        const auto glow = CloudViewProbe::glowCentre (rig.cloud);
        for (auto v : { centre.x, centre.y, sun.x, sun.y, glow.x, glow.y, CloudViewProbe::groundY (rig.cloud) })
            EXPECT_TRUE (std::isfinite (v)) << w << "x" << h;
        EXPECT_TRUE (CloudViewProbe::strandPoints (rig.cloud).empty()) << w << "x" << h;
        EXPECT_TRUE (CloudViewProbe::groundRows (rig.cloud).empty()) << w << "x" << h;

        for (auto p : { juce::Point<float> { 0.0f, 0.0f }, juce::Point<float> { 10.0f, 10.0f } })
            EXPECT_EQ (CloudViewProbe::zoneAt (rig.cloud, p), Zone::none);

        // Painted into a small image it leaves every pixel as it was.
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        {
            // The block ends the Graphics before the pixels are read, so its drawing is finished
            // by then. The image starts cleared, hence the expected 0.
            juce::Graphics g (image);
            rig.cloud.paint (g);
        }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0u) << w << "x" << h;
    }
}
} // namespace
