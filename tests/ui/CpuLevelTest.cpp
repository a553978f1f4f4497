/*
 * Paints one fixed scene at the plain CPU level, then again at each level the probe hands over,
 * and requires the same bits every time. The scene runs through the light buffer, the pixel
 * blending and the noise, and gathers what they give into four flat vectors. All random input
 * comes from a single seed passed along by reference, so the order of the draws is part of the
 * scene. The level has to be set before the scene is painted, and the results are compared
 * position by position.
 */
#include "tests/support/CpuLevelProbe.h"
#include "ui/render/LightBuffer.h"
#include "ui/render/PixelBlend.h"
#include "ui/render/ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using tavo::brum::render::Cpu;
using tavo::brum::render::Ink;
using tavo::brum::render::LightBuffer;
using tavo::brum::render::nameOf;
using tavo::test::CpuLevelProbe;

namespace
{
// A scene that takes every path of the light buffer: a long wandering
// polyline that leaves the buffer and comes back, separate lines, a ridge
// lowered into a skyline and rows drawn behind it, three inks, rendered plain,
// inverted and laid over a frame; and rows of pixels blended, and noise.
// Sizes are odd so that every width's tail is taken.
struct Scene
{
    // For each of the two passes, the 203 skyline heights, then the light's float pixels.
    std::vector<float> planes;
    std::vector<juce::uint32> pictures;
    std::vector<juce::uint32> blended;
    std::vector<float> noise;
};

// Steps a linear congruential generator that wraps modulo 2^32. The low bits of such a state
// repeat soonest, so they are dropped and 24 bits are returned.
std::uint32_t next (std::uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A float holds any 24-bit integer exactly, so dividing by 2^24 loses nothing and the result stays
// in 0 to just under 1.
float unit (std::uint32_t& state) noexcept { return static_cast<float> (next (state)) / 16777216.0f; }

void addPicture (const juce::Image& image, std::vector<juce::uint32>& to)
{
    // Rows are reached through their line pointers, so padding at the end of a row never enters
    // the comparison. Pixels are read as 32-bit words, which needs an ARGB image.
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            to.push_back (reinterpret_cast<const juce::uint32*> (bits.getLinePointer (y))[x]);
}

Scene paintScene()
{
    constexpr int width = 203, height = 121;
    Scene scene;
    std::uint32_t seed = 12345u;

    std::vector<juce::Point<float>> walk { { 100.0f, 60.0f } };
    for (int i = 0; i < 300; ++i)
    {
        const auto heading = 6.2831853f * unit (seed);
        // Every 37th step is 90 long, enough to jump out of the buffer; the others are 1 to 10. A
        // long step draws no second number from the seed.
        const auto length = i % 37 == 0 ? 90.0f : 1.0f + 9.0f * unit (seed);
        walk.push_back (walk.back() + juce::Point<float> { length * std::cos (heading), 0.8f * length * std::sin (heading) });
    }
    std::vector<juce::Point<float>> from, to;
    for (int i = 0; i < 90; ++i)
    {
        // Braces evaluate their values left to right, which fixes which draw becomes x and which
        // y.
        from.push_back ({ -20.0f + 240.0f * unit (seed), -10.0f + 140.0f * unit (seed) });
        to.push_back (from.back() + juce::Point<float> { -30.0f + 60.0f * unit (seed), -30.0f + 60.0f * unit (seed) });
    }
    // Segments of a few columns and of more than a round of eight lanes.
    std::vector<juce::Point<float>> ridge;
    // Steps alternate between 11.7 and 3.1, so the 41 points run from x = -3 to about 293, past
    // the right edge at 203.
    for (float x = -3.0f; ridge.size() <= 40; x += ridge.size() % 2 == 0 ? 3.1f : 11.7f)
        ridge.push_back ({ x, 70.0f + 25.0f * std::sin (0.4f * static_cast<float> (ridge.size())) });

    // The seed is not reset between passes: the inverted one gets new ground rows and a new
    // backdrop, but the same walk, lines and ridge.
    for (const auto invert : { false, true })
    {
        LightBuffer light;
        light.begin (1.0f, width, height, { Ink { 1.0f, 0.8f, 0.6f }, Ink { 0.3f, 0.9f, 1.2f }, Ink { 0.7f, 0.2f, 0.5f } });
        std::vector<float> skyline (width, 1.0e9f);
        tavo::brum::render::lowerSkyline (skyline.data(), width, ridge.data(), static_cast<int> (ridge.size()), 1.0f);
        scene.planes.insert (scene.planes.end(), skyline.begin(), skyline.end());

        light.canvas (0).polyline (walk.data(), static_cast<int> (walk.size()), 1.0f, 0.35f, 1.5f);
        light.canvas (1).lines (from.data(), to.data(), static_cast<int> (from.size()), 2, 1.0f, 0.6f);
        for (int row = 0; row < 12; ++row)
        {
            std::vector<juce::Point<float>> ground;
            for (int x = -2; x <= 44; ++x)
                ground.push_back ({ 4.9f * static_cast<float> (x), 60.0f + 5.0f * static_cast<float> (row) + 3.0f * unit (seed) });
            light.canvas (2, skyline.data()).polyline (ground.data(), static_cast<int> (ground.size()), 1.0f, 0.5f);
        }
        light.canvas (2, skyline.data()).line (3.0f, 5.0f, 9.0f, 118.0f, 0.7f); // steep, behind the skyline
        // Copied now, because the light is begun again further down with other inks.
        scene.planes.insert (scene.planes.end(), light.getPixels().begin(), light.getPixels().end());

        juce::Image frame (juce::Image::ARGB, width, height, true);
        {
            const juce::Image::BitmapData bits (frame, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto alpha = next (seed) & 0xffu;
                    // Scaled by alpha to keep the pixel premultiplied: a draw of 200 at alpha 128
                    // gives 100.
                    const auto grey = (next (seed) & 0xffu) * alpha / 255u;
                    reinterpret_cast<juce::uint32*> (bits.getLinePointer (y))[x] = (alpha << 24) | (grey << 16) | (grey << 8) | grey;
                }
        }
        light.render (juce::Colours::orange, invert);
        addPicture (light.getImage(), scene.pictures);

        light.begin (1.0f, width, height, { Ink {}, Ink { 0.5f, 0.5f, 1.0f } });
        light.canvas (0).polyline (walk.data(), static_cast<int> (walk.size()), 1.0f, 0.8f);
        light.canvas (1).lines (from.data(), to.data(), static_cast<int> (from.size()), 1, 1.0f, 0.9f);
        // A non-fatal check, since a fatal one cannot be used in a function that returns a value.
        EXPECT_TRUE (light.showOn (frame, 2, juce::Colours::skyblue, invert));
        addPicture (frame, scene.pictures);
    }

    // Lengths just below, at and above eight, and 203, which is 25 rounds of eight and three over.
    for (const auto n : { 1, 7, 8, 9, 203 })
    {
        std::vector<juce::uint32> below, above;
        for (int x = 0; x < n; ++x)
        {
            below.push_back (next (seed) | 0xff000000u);
            const auto alpha = x % 5 == 0 ? 0u : next (seed) & 0xffu;
            const auto c = (next (seed) & 0xffu) * alpha / 255u;
            above.push_back ((alpha << 24) | (c << 16) | ((c / 2) << 8) | (c / 3));
        }
        // Blending writes in place, so a copy keeps the row below intact for the single-colour
        // blend.
        auto over = below;
        tavo::brum::render::overRow (over.data(), above.data(), n);
        scene.blended.insert (scene.blended.end(), over.begin(), over.end());
        tavo::brum::render::overRow (below.data(), 0x80402010u, n);
        scene.blended.insert (scene.blended.end(), below.begin(), below.end());
    }

    for (int i = 0; i < 64; ++i)
    {
        float xs[4], ys[4], out[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            xs[lane] = -50.0f + 100.0f * unit (seed);
            ys[lane] = -50.0f + 100.0f * unit (seed);
        }
        tavo::brum::render::octaveNoise4 (1 + i % 3, xs, ys, 0.37f * static_cast<float> (i), out);
        scene.noise.insert (scene.noise.end(), out, out + 4);
    }
    return scene;
}

// Compares bytes rather than values, so 0.0 and -0.0 count as different. Sizes are checked first
// to keep the comparison inside both vectors.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

// Every build of the kernels this processor can run paints the plain build's
// bits: the one a build for another processor runs.
TEST (CpuLevels, EveryLevelPaintsThePlainLevelsBits)
{
    Scene plain;
    {
        const CpuLevelProbe::Scoped at (Cpu::plain);
        plain = paintScene();
    }
    // Without this, two empty scenes would compare equal and the test would pass having painted
    // nothing.
    ASSERT_FALSE (plain.pictures.empty());
    CpuLevelProbe::forEachLevel ([&] (Cpu level)
    {
        const CpuLevelProbe::Scoped at (level);
        const auto scene = paintScene();
        EXPECT_TRUE (sameBits (scene.planes, plain.planes)) << nameOf (level) << ": the light or the skyline";
        EXPECT_EQ (scene.pictures, plain.pictures) << nameOf (level) << ": the rendered pictures";
        EXPECT_EQ (scene.blended, plain.blended) << nameOf (level) << ": the blended rows";
        EXPECT_TRUE (sameBits (scene.noise, plain.noise)) << nameOf (level) << ": the noise";
    });
}
