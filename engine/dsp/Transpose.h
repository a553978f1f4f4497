#pragma once

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace tavo::brum::dsp
{
// Four runs of four floats (rows, any alignment) turned into four columns of
// four (16-byte aligned): column k holds element k of every row. Bit for bit a copy.
inline void transposeFour (const float* const (&rows)[4], float* c0, float* c1, float* c2, float* c3)
{
#if defined(__SSE__) || defined(__x86_64__)
    auto r0 = _mm_loadu_ps (rows[0]);
    auto r1 = _mm_loadu_ps (rows[1]);
    auto r2 = _mm_loadu_ps (rows[2]);
    auto r3 = _mm_loadu_ps (rows[3]);
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    _mm_store_ps (c0, r0);
    _mm_store_ps (c1, r1);
    _mm_store_ps (c2, r2);
    _mm_store_ps (c3, r3);
#else
    for (int q = 0; q < 4; ++q)
    {
        c0[q] = rows[q][0];
        c1[q] = rows[q][1];
        c2[q] = rows[q][2];
        c3[q] = rows[q][3];
    }
#endif
}
} // namespace tavo::brum::dsp
