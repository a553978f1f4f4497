#pragma once

// The value noise's lattice arithmetic in lanes, for the noise kernel and the
// strand walk: four lanes in SSE2 (whose 32-bit products each build takes in
// its own instructions: six in SSE2, one with SSE4.1) and eight for code built
// for AVX2. Terms: a lattice line is the integer below a coordinate times its
// prime, P1, P2 or P3 (ValueNoise.h); a corner is the hash of the sum of three
// lattice lines; a point's noise mixes its eight corners by its smoothed
// fractions, x first, then y, then z. Every lane takes the scalar valueNoise's
// operations in their order, so each lane gives that function's bits.
// Included only by the kernels' sources, which pick the build through
// ProcessorLevel.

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

namespace tavo::brum::ui::render::lanes
{
#if defined(__SSE2__)
 #define TAVO_NOISE_INLINE __attribute__ ((always_inline)) inline

// Four 32-bit products modulo 2^32, in whichever instructions the build has.
TAVO_NOISE_INLINE __m128i mulLow (__m128i a, __m128i b) noexcept
{
    using Lanes = std::uint32_t __attribute__ ((vector_size (16)));
    return reinterpret_cast<__m128i> (reinterpret_cast<Lanes> (a) * reinterpret_cast<Lanes> (b));
}

// CloudView::hashUnit in four lanes, to the bit.
TAVO_NOISE_INLINE __m128 hashUnit4 (__m128i n) noexcept
{
    const auto m = mulLow (_mm_xor_si128 (n, _mm_srli_epi32 (n, 13)), _mm_set1_epi32 (0x4BF19F61));
    const auto r = _mm_xor_si128 (_mm_and_si128 (m, _mm_set1_epi32 (0xFFFFFF)), _mm_srli_epi32 (m, 16));
    return _mm_mul_ps (_mm_cvtepi32_ps (r), _mm_set1_ps (0x1.000002p-24f)); // r < 2^24: exact as a signed int
}

// std::floor in four lanes for values well inside the int range, and the same as ints.
TAVO_NOISE_INLINE __m128 floor4 (__m128 v, __m128i& asInt) noexcept
{
    auto i = _mm_cvttps_epi32 (v);
    auto f = _mm_cvtepi32_ps (i);
    const auto above = _mm_cmpgt_ps (f, v);
    i = _mm_add_epi32 (i, _mm_castps_si128 (above)); // -1 where truncation went up
    f = _mm_cvtepi32_ps (i);
    asInt = i;
    return f;
}

// CloudView::valueNoise for four points at once, with the same operations in
// the same order, so each lane gives exactly what the scalar call gives.
TAVO_NOISE_INLINE __m128 valueNoise4 (__m128 x, __m128 y, __m128 z) noexcept
{
    __m128i ix, iy, iz;
    const auto fx0 = floor4 (x, ix), fy0 = floor4 (y, iy), fz0 = floor4 (z, iz);
    const auto fx = _mm_sub_ps (x, fx0), fy = _mm_sub_ps (y, fy0), fz = _mm_sub_ps (z, fz0);
    const auto three = _mm_set1_ps (3.0f), two = _mm_set1_ps (2.0f);
    const auto smooth = [&] (__m128 f) { return _mm_mul_ps (_mm_mul_ps (f, f), _mm_sub_ps (three, _mm_mul_ps (two, f))); };
    const auto sx = smooth (fx), sy = smooth (fy), sz = smooth (fz);

    const auto p1 = _mm_set1_epi32 (static_cast<int> (P1)), p2 = _mm_set1_epi32 (static_cast<int> (P2)),
               p3 = _mm_set1_epi32 (static_cast<int> (P3));
    const auto one = _mm_set1_epi32 (1);
    const __m128i xs[2] = { mulLow (ix, p1), mulLow (_mm_add_epi32 (ix, one), p1) };
    const __m128i ys[2] = { mulLow (iy, p2), mulLow (_mm_add_epi32 (iy, one), p2) };
    const __m128i zs[2] = { mulLow (iz, p3), mulLow (_mm_add_epi32 (iz, one), p3) };
    const auto corner = [&] (int a, int b, int c) { return hashUnit4 (_mm_add_epi32 (_mm_add_epi32 (xs[a], ys[b]), zs[c])); };
    const auto mix = [] (__m128 a, __m128 b, __m128 t) { return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t)); };

    const auto x00 = mix (corner (0, 0, 0), corner (1, 0, 0), sx);
    const auto x10 = mix (corner (0, 1, 0), corner (1, 1, 0), sx);
    const auto x01 = mix (corner (0, 0, 1), corner (1, 0, 1), sx);
    const auto x11 = mix (corner (0, 1, 1), corner (1, 1, 1), sx);
    return mix (mix (x00, x10, sy), mix (x01, x11, sy), sz);
}
 #undef TAVO_NOISE_INLINE
#endif

#if TAVO_NOISE_EIGHT_LANES
 #define TAVO_WIDE_INLINE __attribute__ ((target ("avx2"), always_inline)) inline
// The four-lane noise above in eight lanes, for processors with AVX2: the
// same operations in the same order, lane by lane.
TAVO_WIDE_INLINE __m256 hashUnit8 (__m256i n) noexcept
{
    const auto m = _mm256_mullo_epi32 (_mm256_xor_si256 (n, _mm256_srli_epi32 (n, 13)), _mm256_set1_epi32 (0x4BF19F61));
    const auto r = _mm256_xor_si256 (_mm256_and_si256 (m, _mm256_set1_epi32 (0xFFFFFF)), _mm256_srli_epi32 (m, 16));
    return _mm256_mul_ps (_mm256_cvtepi32_ps (r), _mm256_set1_ps (0x1.000002p-24f));
}

TAVO_WIDE_INLINE __m256 floor8 (__m256 v, __m256i& asInt) noexcept
{
    auto i = _mm256_cvttps_epi32 (v);
    const auto above = _mm256_cmp_ps (_mm256_cvtepi32_ps (i), v, _CMP_GT_OQ);
    i = _mm256_add_epi32 (i, _mm256_castps_si256 (above));
    asInt = i;
    return _mm256_cvtepi32_ps (i);
}

// A lambda would not share its function's target: these are functions.
TAVO_WIDE_INLINE __m256 smooth8 (__m256 f) noexcept
{
    return _mm256_mul_ps (_mm256_mul_ps (f, f), _mm256_sub_ps (_mm256_set1_ps (3.0f), _mm256_mul_ps (_mm256_set1_ps (2.0f), f)));
}

TAVO_WIDE_INLINE __m256 mix8 (__m256 a, __m256 b, __m256 t) noexcept
{
    return _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
}

// One z's share of valueNoise8: its lattice lines and smoothed fraction.
struct NoiseZ8
{
    __m256i z0, z1;
    __m256 sz;
};

TAVO_WIDE_INLINE NoiseZ8 noiseZ8 (__m256 z) noexcept
{
    __m256i iz;
    const auto fz0 = floor8 (z, iz);
    const auto p3 = _mm256_set1_epi32 (static_cast<int> (P3));
    const auto z0 = _mm256_mullo_epi32 (iz, p3);
    // (i + 1) P = i P + P modulo 2^32: the next lattice line costs an addition.
    return { z0, _mm256_add_epi32 (z0, p3), smooth8 (_mm256_sub_ps (z, fz0)) };
}

TAVO_WIDE_INLINE __m256 valueNoise8 (__m256 x, __m256 y, const NoiseZ8& z) noexcept
{
    __m256i ix, iy;
    const auto fx0 = floor8 (x, ix), fy0 = floor8 (y, iy);
    const auto sx = smooth8 (_mm256_sub_ps (x, fx0)), sy = smooth8 (_mm256_sub_ps (y, fy0));

    const auto p1 = _mm256_set1_epi32 (static_cast<int> (P1)), p2 = _mm256_set1_epi32 (static_cast<int> (P2));
    const auto x0 = _mm256_mullo_epi32 (ix, p1), x1 = _mm256_add_epi32 (x0, p1);
    const auto y0 = _mm256_mullo_epi32 (iy, p2), y1 = _mm256_add_epi32 (y0, p2);
    const auto y0z0 = _mm256_add_epi32 (y0, z.z0), y1z0 = _mm256_add_epi32 (y1, z.z0);
    const auto y0z1 = _mm256_add_epi32 (y0, z.z1), y1z1 = _mm256_add_epi32 (y1, z.z1);

    const auto x00 = mix8 (hashUnit8 (_mm256_add_epi32 (x0, y0z0)), hashUnit8 (_mm256_add_epi32 (x1, y0z0)), sx);
    const auto x10 = mix8 (hashUnit8 (_mm256_add_epi32 (x0, y1z0)), hashUnit8 (_mm256_add_epi32 (x1, y1z0)), sx);
    const auto x01 = mix8 (hashUnit8 (_mm256_add_epi32 (x0, y0z1)), hashUnit8 (_mm256_add_epi32 (x1, y0z1)), sx);
    const auto x11 = mix8 (hashUnit8 (_mm256_add_epi32 (x0, y1z1)), hashUnit8 (_mm256_add_epi32 (x1, y1z1)), sx);
    return mix8 (mix8 (x00, x10, sy), mix8 (x01, x11, sy), z.sz);
}
 #undef TAVO_WIDE_INLINE
#endif
} // namespace tavo::brum::ui::render::lanes
