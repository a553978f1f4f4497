#pragma once

// Premultiplied ARGB pixels (JUCE's native layout on this platform: a, r, g, b
// from the top byte down) laid one over another with the very arithmetic of
// JUCE's software renderer: each channel of what lies beneath is scaled by
// 256 minus the upper pixel's alpha, shifted down by eight bits, and the upper
// pixel added with saturation. Pictures composed here match those JUCE paints.
// A row is blended eight pixels at a time at the AVX2 level, four at SSE2 and
// one by one at the plain level (CpuLevel picks): the lanes are written
// once in PixelBlendLanes.inl, each lane the one pixel's arithmetic.

#include <juce_core/juce_core.h>

#include <algorithm>

namespace tavo::brum::render
{
inline juce::uint32 over (juce::uint32 below, juce::uint32 above) noexcept
{
    const auto keep = 256u - (above >> 24);
    const auto rb = ((below & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu;
    const auto ag = (((below >> 8) & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu;
    const auto scaled = rb | (ag << 8);
    juce::uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto sum = ((scaled >> shift) & 0xffu) + ((above >> shift) & 0xffu);
        out |= std::min (sum, 255u) << shift;
    }
    return out;
}

// above[0 .. n) laid over below[0 .. n); transparent stretches are skipped.
void overRow (juce::uint32* below, const juce::uint32* above, int n) noexcept;

// One pixel laid over all of below[0 .. n).
void overRow (juce::uint32* below, juce::uint32 above, int n) noexcept;

// A colour at a lone edge pixel's level (0 .. 254), and laid over a pixel at
// it, as JUCE blends one: the level scales the colour without the rounding up
// of `scaled`.
inline juce::uint32 atLevel (juce::uint32 pixel, juce::uint32 level) noexcept
{
    const auto rb = ((level * (pixel & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    const auto ag = ((level * ((pixel >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

inline juce::uint32 overAt (juce::uint32 below, juce::uint32 above, juce::uint32 level) noexcept
{
    return over (below, atLevel (above, level));
}

// A pixel at a coverage of level / 255, as JUCE scales a colour by an edge's level.
inline juce::uint32 scaled (juce::uint32 pixel, juce::uint32 level) noexcept
{
    const auto m = level + 1u;
    return ((((pixel >> 8) & 0x00ff00ffu) * m) & 0xff00ff00u) | ((((pixel & 0x00ff00ffu) * m) >> 8) & 0x00ff00ffu);
}
} // namespace tavo::brum::render
