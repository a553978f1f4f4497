#pragma once

// The value noise in lanes (ValueNoiseLanes.inl) for the noise kernel and the
// strand walk, built twice: four lanes (lanes::four) with the baseline's SSE2,
// and eight (lanes::eight) for code built for AVX2. Each namespace gives only
// its width's primitives. Included only by the kernels' sources, which pick
// the build through ProcessorLevel.

#include "ui/render/ValueNoise.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define TAVO_NOISE_EIGHT_LANES 1
#else
 #define TAVO_NOISE_EIGHT_LANES 0
#endif

// Inlined into its caller, which may be built for more than its namespace's
// processor (SSE4.1's products, the strand walk's FMA sine).
#define TAVO_NOISE_INLINE __attribute__ ((always_inline)) inline

namespace tavo::brum::ui::render::lanes
{
#if defined(__SSE2__)
namespace four
{
using Floats = float __attribute__ ((vector_size (16)));
using Ints = int __attribute__ ((vector_size (16)));
using Words = std::uint32_t __attribute__ ((vector_size (16)));

TAVO_NOISE_INLINE Floats splat (float v) noexcept { return (Floats) _mm_set1_ps (v); }
TAVO_NOISE_INLINE Words splat (std::uint32_t v) noexcept { return (Words) _mm_set1_epi32 (static_cast<int> (v)); }

 #include "ui/render/ValueNoiseLanes.inl"
} // namespace four
#endif

#if TAVO_NOISE_EIGHT_LANES
 #if defined(__clang__)
  #pragma clang attribute push(__attribute__ ((target ("avx2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif
namespace eight
{
using Floats = float __attribute__ ((vector_size (32)));
using Ints = int __attribute__ ((vector_size (32)));
using Words = std::uint32_t __attribute__ ((vector_size (32)));

TAVO_NOISE_INLINE Floats splat (float v) noexcept { return (Floats) _mm256_set1_ps (v); }
TAVO_NOISE_INLINE Words splat (std::uint32_t v) noexcept { return (Words) _mm256_set1_epi32 (static_cast<int> (v)); }

 #include "ui/render/ValueNoiseLanes.inl"
} // namespace eight
 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#endif
} // namespace tavo::brum::ui::render::lanes

#undef TAVO_NOISE_INLINE
