#pragma once

// The strand walk's numbers, each named once: both forms of the walk read
// them, and the cloud view, which seeds the walk and tears its ground rows by
// the same bands, reads the bands here too.

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace tavo::brum::render
{
namespace strandWalk
{
constexpr float pi = 3.14159265358979f;

// The noise and the hashes that turn a heading run 0..1: less their middle,
// they turn it either way.
constexpr float unitMiddle = 0.5f;

// A heading's turn by the noise: noiseTurn (noise - unitMiddle) Walk::turn,
// the noise taken over noiseOctaves at (x, noiseStretchY y) / Walk::noiseSpan.
constexpr int noiseOctaves = 2;
constexpr float noiseStretchY = 1.6f;
constexpr float noiseTurn = 3.2f;

// THE LIGHT bends a rising strand towards straight up.
constexpr float upwards = -pi / 2.0f;

// HIELO pulls a heading towards the nearest multiple of sixty degrees.
constexpr float iceHeading = 1.0471976f;

// A snapped strand's points lie on a grid this many pixels wide and high.
constexpr float snapWidth = 5.0f;
constexpr float snapHeight = 3.0f;

// The picture is cut into horizontal bands, each with its own tear offset.
constexpr int tearBands = 24;
using TearOffsets = std::array<float, tearBands>;

// The band (0..tearBands - 1) of a point at y in a picture this high.
inline int tearBand (float y, float height) noexcept
{
    constexpr auto last = static_cast<float> (tearBands - 1);
    const auto band = juce::jlimit (0.0f, last, std::trunc (static_cast<float> (tearBands) * y / height));
    return band > 0.0f ? static_cast<int> (band) : 0; // a lost point (NaN) tears with the top band
}
} // namespace strandWalk
} // namespace tavo::brum::render
