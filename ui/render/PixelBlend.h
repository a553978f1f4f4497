#pragma once

// Premultiplied ARGB pixels (JUCE's native layout on this platform: a, r, g, b
// from the top byte down) laid one over another with the very arithmetic of
// JUCE's software renderer: each channel of what lies beneath is scaled by
// 256 minus the upper pixel's alpha, shifted down by eight bits, and the upper
// pixel added with saturation. Pictures composed here match those JUCE paints.

#include "ui/render/Lanes.h"
#include "ui/render/ProcessorLevel.h"

#include <juce_core/juce_core.h>

#include <algorithm>


namespace tavo::brum::ui::pixels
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

#if TAVO_LANES
// W pixels at once, the same arithmetic lane by lane.
template <int W>
[[gnu::always_inline]] inline render::lanes::I<W> overLanes (render::lanes::I<W> below, render::lanes::I<W> above) noexcept
{
    using namespace render::lanes;
    const auto lowBytes = splat<W> (0x00ff00ff);
    const auto keep = splat<W> (256) - (I<W>) ((U<W>) above >> 24);
    const auto keepBoth = (U16<W>) (keep | (keep << 16)); // in each 16-bit half
    const auto rb = (I<W>) ((U16<W>) (below & lowBytes) * keepBoth >> 8);
    const auto ag = (I<W>) ((U16<W>) ((I<W>) ((U<W>) below >> 8) & lowBytes) * keepBoth >> 8);
    return addSaturatedBytes<W> ((I<W>) (rb | (I<W>) ((U<W>) ag << 8)), above);
}

// above[0 .. n) laid over below[0 .. n) W pixels at a time, transparent ones
// skipped; the pixels done.
template <int W>
[[gnu::always_inline]] inline int overRowLanes (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    using namespace render::lanes;
    int x = 0;
    for (; x + W <= n; x += W)
    {
        const auto upper = load<I<W>> (above + x);
        if (any<W> (upper))
            store (below + x, overLanes<W> (load<I<W>> (below + x), upper));
    }
    return x;
}

// One pixel laid over below[0 .. n), W pixels at a time; the pixels done.
template <int W>
[[gnu::always_inline]] inline int overRowLanes (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    using namespace render::lanes;
    int x = 0;
    const auto upper = splat<W> (static_cast<std::int32_t> (above));
    for (; x + W <= n; x += W)
        store (below + x, overLanes<W> (load<I<W>> (below + x), upper));
    return x;
}
#endif

#if TAVO_LANES && defined(__x86_64__)
 #define TAVO_WIDE_PIXELS 1
// The rows' eight-lane build, for the AVX2 level.
__attribute__ ((target ("avx2"), flatten)) inline int overRowWide (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    return overRowLanes<8> (below, above, n);
}

__attribute__ ((target ("avx2"), flatten)) inline int overRowWide (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    return overRowLanes<8> (below, above, n);
}
#else
 #define TAVO_WIDE_PIXELS 0
#endif

// above[0 .. n) laid over below[0 .. n); transparent stretches are skipped.
inline void overRow (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    [[maybe_unused]] const auto level = render::ProcessorLevel::current();
    int x = 0;
#if TAVO_WIDE_PIXELS
    if (level >= render::Level::avx2)
        x = overRowWide (below, above, n);
    else
#endif
#if TAVO_LANES
    if (level >= render::Level::sse2)
        x = overRowLanes<4> (below, above, n);
#endif
    for (; x < n; ++x)
        if (above[x] != 0u)
            below[x] = over (below[x], above[x]);
}

// One pixel laid over all of below[0 .. n).
inline void overRow (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    [[maybe_unused]] const auto level = render::ProcessorLevel::current();
    int x = 0;
#if TAVO_WIDE_PIXELS
    if (level >= render::Level::avx2)
        x = overRowWide (below, above, n);
    else
#endif
#if TAVO_LANES
    if (level >= render::Level::sse2)
        x = overRowLanes<4> (below, above, n);
#endif
    for (; x < n; ++x)
        below[x] = over (below[x], above);
}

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
} // namespace tavo::brum::ui::pixels
