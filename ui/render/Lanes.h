#pragma once

// Lanes for kernels written once and built once per processor level: W floats
// or 32-bit ints in a GCC vector type (clang reads them too), their arithmetic
// the types' own operators. A kernel is a template on W, always inlined; its
// four-lane build is the template inlined into a plain function (SSE2, the
// x86-64 baseline), its eight-lane build the same template inlined into a
// function marked `target ("avx2")` and `flatten`, where the compiler takes
// that level's instructions for the very same operations, so the same bits.
// The few operations the vector types cannot say (a multiply-add of 16-bit
// halves, a saturating byte sum, whether any lane is set) take SSE2's
// instructions on each half. Present where SSE2 is; other processors run the
// kernels' plain loops.

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
 #define TAVO_LANES 1
 #include <emmintrin.h>

 #include <cstdint>
 #include <cstring>

 // Eight lanes passed by value outside the AVX2 builds would change the
 // calling convention; these functions are always inlined into those builds
 // and never called across it, so the compiler's note on it says nothing here.
 #if defined(__GNUC__) && ! defined(__clang__)
  #pragma GCC diagnostic ignored "-Wpsabi"
 #endif

namespace tavo::brum::ui::render::lanes
{
template <int W>
struct Of;

template <>
struct Of<4>
{
    typedef float F __attribute__ ((vector_size (16)));
    typedef std::int32_t I __attribute__ ((vector_size (16)));
    typedef std::uint32_t U __attribute__ ((vector_size (16)));
    typedef std::uint16_t U16 __attribute__ ((vector_size (16)));
};

template <>
struct Of<8>
{
    typedef float F __attribute__ ((vector_size (32)));
    typedef std::int32_t I __attribute__ ((vector_size (32)));
    typedef std::uint32_t U __attribute__ ((vector_size (32)));
    typedef std::uint16_t U16 __attribute__ ((vector_size (32)));
};

template <int W> using F = typename Of<W>::F;
template <int W> using I = typename Of<W>::I;
template <int W> using U = typename Of<W>::U;
template <int W> using U16 = typename Of<W>::U16;

 #define TAVO_LANE [[gnu::always_inline]] inline

// Every lane v (a float splat keeps the sign of zero).
template <int W>
TAVO_LANE F<W> splat (float v) noexcept
{
    F<W> out;
    for (int i = 0; i < W; ++i)
        out[i] = v;
    return out;
}

template <int W>
TAVO_LANE I<W> splat (std::int32_t v) noexcept
{
    return I<W> {} + v;
}

// 0, 1, 2 ... W - 1.
template <int W>
TAVO_LANE I<W> iota() noexcept
{
    I<W> out;
    for (int i = 0; i < W; ++i)
        out[i] = i;
    return out;
}

template <typename V>
TAVO_LANE V load (const void* from) noexcept
{
    V v;
    std::memcpy (&v, from, sizeof v);
    return v;
}

template <typename V>
TAVO_LANE void store (void* to, V v) noexcept
{
    std::memcpy (to, &v, sizeof v);
}

template <int W>
TAVO_LANE F<W> toFloat (I<W> v) noexcept
{
    return __builtin_convertvector (v, F<W>);
}

// Towards zero, for values inside the int range.
template <int W>
TAVO_LANE I<W> truncated (F<W> v) noexcept
{
    return __builtin_convertvector (v, I<W>);
}

// v where the mask is set, else 0.
template <int W>
TAVO_LANE F<W> keepWhere (F<W> v, I<W> mask) noexcept
{
    return (F<W>) ((I<W>) v & mask);
}

template <int W>
TAVO_LANE F<W> pick (I<W> mask, F<W> a, F<W> b) noexcept
{
    return (F<W>) (((I<W>) a & mask) | ((I<W>) b & ~mask));
}

// SSE's min and max: the second operand unless the first is smaller (larger).
template <int W>
TAVO_LANE F<W> lesser (F<W> a, F<W> b) noexcept
{
    return pick<W> (a < b, a, b);
}

template <int W>
TAVO_LANE F<W> greater (F<W> a, F<W> b) noexcept
{
    return pick<W> (a > b, a, b);
}

// Four-lane halves of eight lanes, and back. (Templates, like everything of
// eight lanes here, so that they are compiled only inside the AVX2 builds.)
template <int W = 8>
TAVO_LANE I<4> low (I<W> v) noexcept { return __builtin_shufflevector (v, v, 0, 1, 2, 3); }
template <int W = 8>
TAVO_LANE I<4> high (I<W> v) noexcept { return __builtin_shufflevector (v, v, 4, 5, 6, 7); }
template <int W = 8>
TAVO_LANE I<W> joined (I<4> lo, I<4> hi) noexcept { return __builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }

// Each lane's two 16-bit halves times b's, the products summed.
template <int W>
TAVO_LANE I<W> madd16 (I<W> a, I<W> b) noexcept
{
    if constexpr (W == 4)
        return (I<4>) _mm_madd_epi16 ((__m128i) a, (__m128i) b);
    else
        return joined<W> (madd16<4> (low<W> (a), low<W> (b)), madd16<4> (high<W> (a), high<W> (b)));
}

// The bytes of a and b summed, saturating at 255.
template <int W>
TAVO_LANE I<W> addSaturatedBytes (I<W> a, I<W> b) noexcept
{
    if constexpr (W == 4)
        return (I<4>) _mm_adds_epu8 ((__m128i) a, (__m128i) b);
    else
        return joined<W> (addSaturatedBytes<4> (low<W> (a), low<W> (b)), addSaturatedBytes<4> (high<W> (a), high<W> (b)));
}

// Whether any bit of any lane is set.
template <int W>
TAVO_LANE bool any (I<W> v) noexcept
{
    if constexpr (W == 4)
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 ((__m128i) v, _mm_setzero_si128())) != 0xffff;
    else
        return any<4> (low<W> (v) | high<W> (v));
}

 #undef TAVO_LANE
} // namespace tavo::brum::ui::render::lanes
#else
 #define TAVO_LANES 0
#endif
