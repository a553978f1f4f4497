#pragma once

#if defined(__SSE2__) || defined(__x86_64__)
 #include <emmintrin.h>
#endif

#include <algorithm>

namespace tavo::brum::dsp
{
// Four lines' wanted read positions, held to [shortest, longest] as
// std::max (std::min (p, longest), shortest) holds them (a NaN stays NaN), then
// split into the ring index of the whole part, counted back from writeIndex,
// and the fraction. Written out four wide: the compiler would branch on each
// clamp and leave the sixteen lines scalar.
inline void splitReadPositions (const float* wanted, float shortest, float longest, int writeIndex, int* at,
                                float* fraction)
{
#if defined(__SSE2__) || defined(__x86_64__)
    // _mm_min_ps (a, b) is a < b ? a : b and _mm_max_ps (a, b) is a > b ? a : b:
    // with these operand orders they match std::min and std::max, NaN included.
    const auto held = _mm_max_ps (_mm_set1_ps (shortest), _mm_min_ps (_mm_set1_ps (longest), _mm_loadu_ps (wanted)));
    const auto whole = _mm_cvttps_epi32 (held);
    _mm_storeu_ps (fraction, _mm_sub_ps (held, _mm_cvtepi32_ps (whole)));
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (at), _mm_sub_epi32 (_mm_set1_epi32 (writeIndex), whole));
#else
    for (int q = 0; q < 4; ++q)
    {
        const auto held = std::max (std::min (wanted[q], longest), shortest);
        const auto whole = static_cast<int> (held);
        fraction[q] = held - static_cast<float> (whole);
        at[q] = writeIndex - whole;
    }
#endif
}
} // namespace tavo::brum::dsp
