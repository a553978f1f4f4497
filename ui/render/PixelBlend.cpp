// Rows of pixels laid over rows: the lanes of PixelBlendLanes.inl built for
// four lanes (the baseline's SSE2) and eight (AVX2, picked at run time), the
// pixels past the last whole lanes, and those of the plain level, one by one.

#include "ui/render/PixelBlend.h"

#include "ui/render/ProcessorLevel.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define TAVO_WIDE_PIXELS 1
#else
 #define TAVO_WIDE_PIXELS 0
#endif

namespace tavo::brum::ui::pixels
{
namespace
{
using render::Level;
using render::ProcessorLevel;

#if defined(__SSE2__)
namespace four
{
constexpr int lanes = 4;
using Ints = int __attribute__ ((vector_size (16)));

inline bool anySet (Ints mask) noexcept { return _mm_movemask_ps ((__m128) mask) != 0; }
inline Ints addBytesSaturated (Ints a, Ints b) noexcept { return (Ints) _mm_adds_epu8 ((__m128i) a, (__m128i) b); }

 #include "ui/render/PixelBlendLanes.inl"
} // namespace four
#endif

#if TAVO_WIDE_PIXELS
 #if defined(__clang__)
  #pragma clang attribute push(__attribute__ ((target ("avx2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif
namespace eight
{
constexpr int lanes = 8;
using Ints = int __attribute__ ((vector_size (32)));

inline bool anySet (Ints mask) noexcept { return _mm256_movemask_ps ((__m256) mask) != 0; }
inline Ints addBytesSaturated (Ints a, Ints b) noexcept { return (Ints) _mm256_adds_epu8 ((__m256i) a, (__m256i) b); }

 #include "ui/render/PixelBlendLanes.inl"
} // namespace eight
 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#endif

// Where the lanes go on after x pixels: further along a row above, or the one pixel.
inline const juce::uint32* onFrom (const juce::uint32* above, int x) noexcept { return above + x; }
inline juce::uint32 onFrom (juce::uint32 above, int) noexcept { return above; }

// How many of the first n pixels the processor level's lanes lay: eight at a
// time, then four while four remain.
template <typename Above>
int laidInLanes ([[maybe_unused]] juce::uint32* below, [[maybe_unused]] Above above, [[maybe_unused]] int n) noexcept
{
    [[maybe_unused]] const auto level = ProcessorLevel::current();
    int x = 0;
#if TAVO_WIDE_PIXELS
    if (level >= Level::avx2)
        x = eight::overRowLanes (below, above, n);
#endif
#if defined(__SSE2__)
    if (level >= Level::sse2)
        x += four::overRowLanes (below + x, onFrom (above, x), n - x);
#endif
    return x;
}
} // namespace

void overRow (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    for (int x = laidInLanes (below, above, n); x < n; ++x)
        if (above[x] != 0u)
            below[x] = over (below[x], above[x]);
}

void overRow (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    for (int x = laidInLanes (below, above, n); x < n; ++x)
        below[x] = over (below[x], above);
}
} // namespace tavo::brum::ui::pixels
