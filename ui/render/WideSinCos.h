#pragma once

#include <cmath>

// Sine and cosine of eight floats at once, each lane bit for bit what
// std::sin and std::cos return. The C library (glibc) takes its FMA build of
// sinf and cosf on processors with AVX2 and FMA: a reduction by pi/2 in double
// precision, then short polynomials in double, fused where that build fuses.
// These are the same steps in the same order, four lanes of doubles at a time.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && defined(__GLIBC__)
 #define TAVO_WIDE_SINCOS 1
 #include <immintrin.h>
#else
 #define TAVO_WIDE_SINCOS 0
#endif

#if TAVO_WIDE_SINCOS
 #include "ui/render/CpuLevel.h"

namespace tavo::brum::render
{
// Whether sinCos8 is to be taken: it has the library's bits where the
// processor has AVX2 and FMA, the level the library picks its build by.
inline bool sinCos8Exact() noexcept
{
    return CpuLevel::atLeast (Cpu::avx2fma);
}

 #define TAVO_SINCOS_INLINE __attribute__ ((target ("avx2,fma"), always_inline)) inline

namespace detail
{
// The library's polynomials (the cosine's for the first quadrant; the other
// half-turn's table is the same with the cosine's coefficients negated).
constexpr double c0 = 0x1p0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5, c3 = -0x1.6c087e89a359dp-10,
                 c4 = 0x1.99343027bf8c3p-16;
constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;

TAVO_SINCOS_INLINE void sinCos4 (__m128 y, __m128& sine, __m128& cosine) noexcept
{
    const auto x = _mm256_cvtps_pd (y);

    // n = the nearest quarter turn, as the library takes it: x 2/pi scaled by
    // 2^24, truncated, then a half added and the scale shifted away.
    const auto scaled = _mm256_mul_pd (x, _mm256_set1_pd (0x1.45f306dc9c883p+23));
    const auto n = _mm_srai_epi32 (_mm_add_epi32 (_mm256_cvttpd_epi32 (scaled), _mm_set1_epi32 (0x800000)), 24);
    const auto r = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (n), _mm256_set1_pd (0x1.921fb54442d18p0), x);

    // Quadrants 1 and 2 negate the sine's argument, 2 and 3 the cosine's
    // result (exactly the negated table's result), odd ones swap the two.
    const auto n64 = _mm256_cvtepi32_epi64 (n);
    const auto sineSign = _mm256_slli_epi64 (_mm256_add_epi64 (n64, _mm256_set1_epi64x (1)), 62);
    const auto cosineSign = _mm256_slli_epi64 (n64, 62);
    const auto swap = _mm256_castsi256_pd (_mm256_slli_epi64 (n64, 63));
    const auto top = _mm256_set1_epi64x (static_cast<long long> (0x8000000000000000ull));
    const auto xs = _mm256_xor_pd (r, _mm256_castsi256_pd (_mm256_and_si256 (sineSign, top)));

    const auto x2 = _mm256_mul_pd (r, r);
    const auto x3 = _mm256_mul_pd (x2, xs);
    const auto x4 = _mm256_mul_pd (x2, x2);
    const auto x5 = _mm256_mul_pd (x2, x3);
    const auto x6 = _mm256_mul_pd (x2, x4);

    const auto sinPoly = _mm256_fmadd_pd (_mm256_fmadd_pd (x2, _mm256_set1_pd (s3), _mm256_set1_pd (s2)), x5,
                                          _mm256_fmadd_pd (x3, _mm256_set1_pd (s1), xs));
    const auto cosLow = _mm256_fmadd_pd (x2, _mm256_set1_pd (c1), _mm256_set1_pd (c0));
    auto cosPoly = _mm256_fmadd_pd (_mm256_fmadd_pd (x2, _mm256_set1_pd (c4), _mm256_set1_pd (c3)), x6,
                                    _mm256_fmadd_pd (x4, _mm256_set1_pd (c2), cosLow));
    cosPoly = _mm256_xor_pd (cosPoly, _mm256_castsi256_pd (_mm256_and_si256 (cosineSign, top)));

    sine = _mm256_cvtpd_ps (_mm256_blendv_pd (sinPoly, cosPoly, swap));
    cosine = _mm256_cvtpd_ps (_mm256_blendv_pd (cosPoly, sinPoly, swap));
}
} // namespace detail

// Sine and cosine of the eight lanes of x. Below 2^-12 in size the library
// returns x and 1; lanes from 120 up, infinite or NaN are left to the caller
// (the library reduces those another way): their bits in the returned mask.
TAVO_SINCOS_INLINE int sinCos8 (__m256 x, __m256& sine, __m256& cosine) noexcept
{
    __m128 sLow, cLow, sHigh, cHigh;
    detail::sinCos4 (_mm256_castps256_ps128 (x), sLow, cLow);
    detail::sinCos4 (_mm256_extractf128_ps (x, 1), sHigh, cHigh);
    sine = _mm256_set_m128 (sHigh, sLow);
    cosine = _mm256_set_m128 (cHigh, cLow);

    const auto size = _mm256_and_si256 (_mm256_castps_si256 (x), _mm256_set1_epi32 (0x7fffffff));
    const auto tiny = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (0x39800000), size));
    sine = _mm256_blendv_ps (sine, x, tiny);
    cosine = _mm256_blendv_ps (cosine, _mm256_set1_ps (1.0f), tiny);
    return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (size, _mm256_set1_epi32 (0x42efffff))));
}

 #undef TAVO_SINCOS_INLINE
} // namespace tavo::brum::render
#endif
