#pragma once

// A second build of the hot loop for processors with AVX2, chosen at run time;
// the baseline x86-64 build stays for the others.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 // flatten: every stage the loop calls is built into this copy, for AVX2 too.
 #define TAVO_WIDE_VECTORS __attribute__ ((target ("avx2"), flatten))
#else
 #define TAVO_WIDE_VECTORS
#endif

namespace tavo::brum::dsp
{
inline bool hasWideVectors()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The processor's features are read in a constructor of the runtime; an
    // engine built by another static constructor may come first.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace tavo::brum::dsp
