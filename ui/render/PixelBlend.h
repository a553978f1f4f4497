#pragma once

// Premultiplied ARGB pixels (JUCE's native layout on this platform: a, r, g, b
// from the top byte down) laid one over another with the very arithmetic of
// JUCE's software renderer: each channel of what lies beneath is scaled by
// 256 minus the upper pixel's alpha, shifted down by eight bits, and the upper
// pixel added with saturation. Pictures composed here match those JUCE paints.
// A row is blended eight pixels at a time at the AVX2 level, four at SSE2 and
// one by one at the plain level (ProcessorLevel picks), each lane the one
// pixel's arithmetic.

#include "ui/render/ProcessorLevel.h"

#include <juce_core/juce_core.h>

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
#endif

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

#if defined(__SSE2__)
// Four pixels at once, the same arithmetic lane by lane.
inline __m128i over4 (__m128i below, __m128i above) noexcept
{
    const auto lowBytes = _mm_set1_epi32 (0x00ff00ff);
    const auto alpha = _mm_srli_epi32 (above, 24);
    const auto keep = _mm_sub_epi32 (_mm_set1_epi32 (256), alpha);
    const auto keepBoth = _mm_or_si128 (keep, _mm_slli_epi32 (keep, 16)); // in each 16-bit half
    const auto rb = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (below, lowBytes), keepBoth), 8);
    const auto ag = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (_mm_srli_epi32 (below, 8), lowBytes), keepBoth), 8);
    const auto scaled = _mm_or_si128 (rb, _mm_slli_epi32 (ag, 8));
    return _mm_adds_epu8 (scaled, above);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at once, for code built for AVX2.
__attribute__ ((target ("avx2"))) inline __m256i over8 (__m256i below, __m256i above) noexcept
{
    const auto lowBytes = _mm256_set1_epi32 (0x00ff00ff);
    const auto keep = _mm256_sub_epi32 (_mm256_set1_epi32 (256), _mm256_srli_epi32 (above, 24));
    const auto keepBoth = _mm256_or_si256 (keep, _mm256_slli_epi32 (keep, 16));
    const auto rb = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_and_si256 (below, lowBytes), keepBoth), 8);
    const auto ag = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_and_si256 (_mm256_srli_epi32 (below, 8), lowBytes), keepBoth), 8);
    return _mm256_adds_epu8 (_mm256_or_si256 (rb, _mm256_slli_epi32 (ag, 8)), above);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
 #define TAVO_WIDE_PIXELS 1
// Rows eight pixels at a time at the AVX2 level.
__attribute__ ((target ("avx2"))) inline void overRowWide (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    int x = 0;
    for (; x + 8 <= n; x += 8)
    {
        const auto upper = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (above + x));
        if (_mm256_testz_si256 (upper, upper))
            continue;
        auto* out = reinterpret_cast<__m256i*> (below + x);
        _mm256_storeu_si256 (out, over8 (_mm256_loadu_si256 (out), upper));
    }
    for (; x < n; ++x)
        if (above[x] != 0u)
            below[x] = over (below[x], above[x]);
}

__attribute__ ((target ("avx2"))) inline void overRowWide (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    int x = 0;
    const auto upper = _mm256_set1_epi32 (static_cast<int> (above));
    for (; x + 8 <= n; x += 8)
    {
        auto* out = reinterpret_cast<__m256i*> (below + x);
        _mm256_storeu_si256 (out, over8 (_mm256_loadu_si256 (out), upper));
    }
    for (; x < n; ++x)
        below[x] = over (below[x], above);
}
#else
 #define TAVO_WIDE_PIXELS 0
#endif

// above[0 .. n) laid over below[0 .. n); transparent stretches are skipped.
inline void overRow (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    [[maybe_unused]] const auto level = render::ProcessorLevel::current();
#if TAVO_WIDE_PIXELS
    if (n >= 8 && level >= render::Level::avx2)
        return overRowWide (below, above, n);
#endif
    int x = 0;
#if defined(__SSE2__)
    for (; level >= render::Level::sse2 && x + 4 <= n; x += 4)
    {
        const auto upper = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (above + x));
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (upper, _mm_setzero_si128())) == 0xffff)
            continue;
        auto* out = reinterpret_cast<__m128i*> (below + x);
        _mm_storeu_si128 (out, over4 (_mm_loadu_si128 (out), upper));
    }
#endif
    for (; x < n; ++x)
        if (above[x] != 0u)
            below[x] = over (below[x], above[x]);
}

// One pixel laid over all of below[0 .. n).
inline void overRow (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    [[maybe_unused]] const auto level = render::ProcessorLevel::current();
#if TAVO_WIDE_PIXELS
    if (n >= 8 && level >= render::Level::avx2)
        return overRowWide (below, above, n);
#endif
    int x = 0;
#if defined(__SSE2__)
    const auto upper = _mm_set1_epi32 (static_cast<int> (above));
    for (; level >= render::Level::sse2 && x + 4 <= n; x += 4)
    {
        auto* out = reinterpret_cast<__m128i*> (below + x);
        _mm_storeu_si128 (out, over4 (_mm_loadu_si128 (out), upper));
    }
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
