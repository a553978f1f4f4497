#pragma once

// The two lane widths the window's kernels are written over, and the few
// operations of each that GCC's vector types do not spell the same on both.
// A kernel is written once in a .inl file over the names below and included
// by its source twice: in a namespace that brings in widths::four (four lanes
// with the baseline's SSE2) and, between TAVO_EIGHT_LANES_BEGIN and
// TAVO_EIGHT_LANES_END, in one that brings in widths::eight (eight lanes for
// AVX2). The pair of pragmas compiles everything between them for AVX2, so
// every helper of the eight-lane copy is built for that processor from the
// start instead of being split out of line without it; CpuLevel picks
// which copy runs.
//
// Each width gives:
//   lanes            the lane count
//   Floats, Ints, Words  vectors of that many floats, ints and unsigned ints
//   laneIndex        0, 1, 2 ... lane by lane
//   splat            one float, int or unsigned in every lane
//   madd16           each lane's 16-bit halves multiplied pairwise and summed
//   gather           a float per lane from a table, by an int per lane
//   least, most      lane by lane minimum and maximum, as the processor's min
//                    and max instructions take them (the second operand where
//                    either is NaN)
//   root             lane by lane square root
//   anySet           whether any lane of a mask is set
//   allZero          whether every bit is clear
//   addBytesSaturated  byte by byte sums, capped at 255
// Lane by lane each is the one scalar operation, so a kernel written with
// them and without multiply-add contraction gives the same bits in both.

#include <cstdint>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define TAVO_EIGHT_LANES 1
 #if defined(__clang__)
  #define TAVO_EIGHT_LANES_BEGIN _Pragma ("clang attribute push(__attribute__ ((target (\"avx2\"))), apply_to = function)")
  #define TAVO_EIGHT_LANES_END _Pragma ("clang attribute pop")
 #else
  #define TAVO_EIGHT_LANES_BEGIN _Pragma ("GCC push_options") _Pragma ("GCC target(\"avx2\")")
  #define TAVO_EIGHT_LANES_END _Pragma ("GCC pop_options")
 #endif
#else
 #define TAVO_EIGHT_LANES 0
#endif

// Inlined into its caller, which may be built for more than its width's
// processor (SSE4.1's products, the strand walk's FMA).
#define TAVO_LANE_INLINE __attribute__ ((always_inline)) inline

#if defined(__SSE2__)
namespace tavo::brum::render::widths::four
{
constexpr int lanes = 4;
using Floats = float __attribute__ ((vector_size (16)));
using Ints = int __attribute__ ((vector_size (16)));
using Words = std::uint32_t __attribute__ ((vector_size (16)));
inline const Ints laneIndex { 0, 1, 2, 3 };

TAVO_LANE_INLINE Floats splat (float v) noexcept { return (Floats) _mm_set1_ps (v); }
TAVO_LANE_INLINE Ints splat (int v) noexcept { return (Ints) _mm_set1_epi32 (v); }
TAVO_LANE_INLINE Words splat (std::uint32_t v) noexcept { return (Words) _mm_set1_epi32 (static_cast<int> (v)); }
TAVO_LANE_INLINE Ints madd16 (Ints a, Ints b) noexcept { return (Ints) _mm_madd_epi16 ((__m128i) a, (__m128i) b); }
TAVO_LANE_INLINE Floats gather (const float* table, Ints at) noexcept
{
    return Floats { table[at[0]], table[at[1]], table[at[2]], table[at[3]] };
}
TAVO_LANE_INLINE Floats least (Floats a, Floats b) noexcept { return (Floats) _mm_min_ps ((__m128) a, (__m128) b); }
TAVO_LANE_INLINE Floats most (Floats a, Floats b) noexcept { return (Floats) _mm_max_ps ((__m128) a, (__m128) b); }
TAVO_LANE_INLINE Floats root (Floats v) noexcept { return (Floats) _mm_sqrt_ps ((__m128) v); }
TAVO_LANE_INLINE bool anySet (Ints mask) noexcept { return _mm_movemask_ps ((__m128) mask) != 0; }
TAVO_LANE_INLINE bool allZero (Ints v) noexcept
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 ((__m128i) v, _mm_setzero_si128())) == 0xffff;
}
TAVO_LANE_INLINE Ints addBytesSaturated (Ints a, Ints b) noexcept { return (Ints) _mm_adds_epu8 ((__m128i) a, (__m128i) b); }
} // namespace tavo::brum::render::widths::four
#endif

#if TAVO_EIGHT_LANES
TAVO_EIGHT_LANES_BEGIN
namespace tavo::brum::render::widths::eight
{
constexpr int lanes = 8;
using Floats = float __attribute__ ((vector_size (32)));
using Ints = int __attribute__ ((vector_size (32)));
using Words = std::uint32_t __attribute__ ((vector_size (32)));
inline const Ints laneIndex { 0, 1, 2, 3, 4, 5, 6, 7 };

TAVO_LANE_INLINE Floats splat (float v) noexcept { return (Floats) _mm256_set1_ps (v); }
TAVO_LANE_INLINE Ints splat (int v) noexcept { return (Ints) _mm256_set1_epi32 (v); }
TAVO_LANE_INLINE Words splat (std::uint32_t v) noexcept { return (Words) _mm256_set1_epi32 (static_cast<int> (v)); }
TAVO_LANE_INLINE Ints madd16 (Ints a, Ints b) noexcept { return (Ints) _mm256_madd_epi16 ((__m256i) a, (__m256i) b); }
TAVO_LANE_INLINE Floats gather (const float* table, Ints at) noexcept { return (Floats) _mm256_i32gather_ps (table, (__m256i) at, 4); }
TAVO_LANE_INLINE Floats least (Floats a, Floats b) noexcept { return (Floats) _mm256_min_ps ((__m256) a, (__m256) b); }
TAVO_LANE_INLINE Floats most (Floats a, Floats b) noexcept { return (Floats) _mm256_max_ps ((__m256) a, (__m256) b); }
TAVO_LANE_INLINE Floats root (Floats v) noexcept { return (Floats) _mm256_sqrt_ps ((__m256) v); }
TAVO_LANE_INLINE bool anySet (Ints mask) noexcept { return _mm256_movemask_ps ((__m256) mask) != 0; }
TAVO_LANE_INLINE bool allZero (Ints v) noexcept { return _mm256_testz_si256 ((__m256i) v, (__m256i) v) != 0; }
TAVO_LANE_INLINE Ints addBytesSaturated (Ints a, Ints b) noexcept { return (Ints) _mm256_adds_epu8 ((__m256i) a, (__m256i) b); }
} // namespace tavo::brum::render::widths::eight
TAVO_EIGHT_LANES_END
#endif
