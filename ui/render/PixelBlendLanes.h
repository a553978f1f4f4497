#pragma once

// The lanes of the pixel blend (PixelBlendLanes.inl) built twice: four lanes
// with the baseline's SSE2, and eight between a pragma that compiles all of
// that copy for AVX2, each namespace giving only its width's primitives.
// PixelBlend.cpp runs their row loops; LightBuffer.cpp lays its row of light
// over the frame through overLanes, which inlines into a kernel of its width.

#include <juce_core/juce_core.h>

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
#if defined(__SSE2__)
namespace four
{
constexpr int lanes = 4;
using Ints = int __attribute__ ((vector_size (16)));

inline bool allZero (Ints v) noexcept { return _mm_movemask_epi8 (_mm_cmpeq_epi32 ((__m128i) v, _mm_setzero_si128())) == 0xffff; }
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

inline bool allZero (Ints v) noexcept { return _mm256_testz_si256 ((__m256i) v, (__m256i) v) != 0; }
inline Ints addBytesSaturated (Ints a, Ints b) noexcept { return (Ints) _mm256_adds_epu8 ((__m256i) a, (__m256i) b); }

 #include "ui/render/PixelBlendLanes.inl"
} // namespace eight
 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#endif
} // namespace tavo::brum::ui::pixels
