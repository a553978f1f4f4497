#include "ui/cloud/CloudView.h"
#include "ui/cloud/WideSinCos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
#endif

namespace tavo::brum::ui
{
namespace
{
// The hash's recurring multipliers (products and sums wrap modulo 2^32).
constexpr std::uint32_t P1 = 0x165667B1u;
constexpr std::uint32_t P2 = 0x27D4EB2Fu;
constexpr std::uint32_t P3 = 0x85EBCA77u;

constexpr float pi = 3.14159265358979f;
constexpr float ln20 = 2.9957323f;
constexpr float ln60 = 4.0943446f;
constexpr float sixtyDegrees = 1.0471976f;

constexpr std::uint32_t u32 (int v) noexcept { return static_cast<std::uint32_t> (v); }

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// v moves towards the target by min(rate dt, 1) of the distance.
void follow (float& v, float target, float rate, float dt) noexcept
{
    v += std::min (rate * dt, 1.0f) * (target - v);
}

// Where each delay line's puff sits in the cloud, in units of the cloud's radii.
struct Puff
{
    float x, y, size;
};

constexpr Puff kPuffs[16] {
    { -0.78f, 0.25f, 0.55f }, { -0.55f, -0.10f, 0.75f }, { -0.30f, 0.30f, 0.70f }, { -0.18f, -0.35f, 0.85f },
    { 0.05f, 0.15f, 0.95f },  { 0.22f, -0.30f, 0.80f },  { 0.42f, 0.22f, 0.75f },  { 0.62f, -0.08f, 0.65f },
    { 0.82f, 0.28f, 0.5f },   { -0.66f, 0.45f, 0.45f },  { -0.05f, 0.50f, 0.60f }, { 0.35f, 0.48f, 0.55f },
    { -0.40f, -0.45f, 0.55f }, { 0.08f, -0.55f, 0.60f }, { 0.52f, -0.40f, 0.50f }, { 0.70f, 0.42f, 0.40f }
};

#if defined(__SSE2__)
 // The noise is built twice, for processors with SSE4.1 (one instruction
 // multiplies four 32-bit lanes; SSE2 needs six) and for the rest, and the
 // loader picks one. Every helper below is inlined into both.
 #if JUCE_LINUX && defined(__GNUC__)
  #define TAVO_NOISE_CLONES __attribute__ ((target_clones ("sse4.1", "default")))
 #else
  #define TAVO_NOISE_CLONES
 #endif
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
#endif

// CloudView::octaveNoise for four points (x[i], y[i], z), exactly as four calls.
#if defined(__SSE2__)
TAVO_NOISE_CLONES
#endif
void octaveNoise4 (int octaves, const float* xs, const float* ys, float z, float* out) noexcept
{
#if defined(__SSE2__)
    auto x = _mm_loadu_ps (xs), y = _mm_loadu_ps (ys), zz = _mm_set1_ps (z);
    auto sum = _mm_setzero_ps();
    float weights = 0.0f, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o)
    {
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (amplitude), valueNoise4 (x, y, zz)));
        weights += amplitude;
        amplitude *= 0.5f;
        x = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (2.03f), x), _mm_set1_ps (17.1f));
        y = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (2.03f), y), _mm_set1_ps (3.7f));
        zz = _mm_mul_ps (_mm_set1_ps (1.7f), zz);
    }
    _mm_storeu_ps (out, weights > 0.0f ? _mm_div_ps (sum, _mm_set1_ps (weights)) : _mm_setzero_ps());
#else
    for (int i = 0; i < 4; ++i)
        out[i] = CloudView::octaveNoise (octaves, xs[i], ys[i], z);
#endif
}

// The octaves of the strands' noise.
constexpr int strandOctaves = 2;

// One puff's walk: what its strands share, worked out once per puff.
struct Walk
{
    int points = 0;          // per strand
    float noiseSpan = 1.0f;  // pixels to one unit of the noise
    float noiseZ = 0.0f;
    float turn = 1.0f;       // the noise's share of a heading, less with WIND
    float stepLength = 0.0f;
    float lightPull = 0.0f;  // how far a rising strand bends upwards, from THE LIGHT
    bool jittering = false;  // STORM jitters every step's heading...
    float jitter = 0.0f;     // ...by up to half of this either way
    bool icy = false;        // HIELO pulls the headings to 60 degrees...
    float freeze = 0.0f;     // ...by this share
    float height = 1.0f;     // of the view, for the tear's band
    const std::array<float, 24>* tears = nullptr; // each band's tear this step
};

// Eight strands of a puff walking side by side, one lane each. Lanes past
// the puff's last strand walk as a copy of the first and are not stored.
struct WalkLanes
{
    static constexpr int count = 8;
    alignas (32) std::array<float, count> x, y, heading, tear;
    alignas (32) std::array<std::int32_t, count> tearIndex;
    alignas (32) std::array<std::uint32_t, count> jitterKey;
    alignas (32) std::array<std::int32_t, count> rising, snapped; // -1 where set, else 0
    std::array<juce::Point<float>*, count> out; // the strand's first point
    int used = 0; // lanes that are strands
};

// The band (0..23) a point's tear is taken from.
inline int tearBand (float y, float height) noexcept
{
    const auto band = juce::jlimit (0.0f, 23.0f, std::trunc (24.0f * y / height));
    return band > 0.0f ? static_cast<int> (band) : 0; // a lost point (NaN) tears with the top band
}

#if defined(__x86_64__) && defined(__GNUC__)
 #define TAVO_WIDE_NOISE 1
 #define TAVO_WIDE __attribute__ ((target ("avx2")))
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

// The strands' noise: CloudView::octaveNoise of strandOctaves. Its z is the
// same for a whole puff, so its lattice is worked out once, per octave.
using StrandNoiseZ8 = std::array<NoiseZ8, strandOctaves>;

TAVO_WIDE_INLINE StrandNoiseZ8 strandNoiseZ8 (float z) noexcept
{
    StrandNoiseZ8 lattice;
    auto zz = _mm256_set1_ps (z);
    for (auto& octave : lattice)
    {
        octave = noiseZ8 (zz);
        zz = _mm256_mul_ps (_mm256_set1_ps (1.7f), zz);
    }
    return lattice;
}

TAVO_WIDE_INLINE __m256 strandNoise8 (__m256 x, __m256 y, const StrandNoiseZ8& z) noexcept
{
    auto sum = _mm256_setzero_ps();
    float weights = 0.0f, amplitude = 0.5f;
    for (const auto& octave : z)
    {
        sum = _mm256_add_ps (sum, _mm256_mul_ps (_mm256_set1_ps (amplitude), valueNoise8 (x, y, octave)));
        weights += amplitude;
        amplitude *= 0.5f;
        x = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (2.03f), x), _mm256_set1_ps (17.1f));
        y = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (2.03f), y), _mm256_set1_ps (3.7f));
    }
    return _mm256_div_ps (sum, _mm256_set1_ps (weights));
}

TAVO_WIDE void strandNoise8Wide (const float* xs, const float* ys, float z, float* out) noexcept
{
    _mm256_storeu_ps (out, strandNoise8 (_mm256_loadu_ps (xs), _mm256_loadu_ps (ys), strandNoiseZ8 (z)));
}

 #if TAVO_WIDE_SINCOS
  #define TAVO_WIDE_WALK 1
// std::round in eight lanes: halfway cases away from zero, the sign kept.
TAVO_WIDE_INLINE __m256 round8 (__m256 v) noexcept
{
    const auto whole = _mm256_round_ps (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const auto sign = _mm256_and_ps (v, _mm256_set1_ps (-0.0f));
    const auto fraction = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), _mm256_sub_ps (v, whole)); // exact
    const auto away = _mm256_and_ps (_mm256_cmp_ps (fraction, _mm256_set1_ps (0.5f), _CMP_GE_OQ), _mm256_set1_ps (1.0f));
    return _mm256_add_ps (whole, _mm256_or_ps (away, sign));
}

// The walk of walkStrands in eight lanes a group, for processors with AVX2 and
// FMA, every operation the scalar one's lane by lane. One step of a strand
// waits on its last, so two groups walk together, each phase written for
// both, for the processor to work on one while the other waits. Products and
// sums are never fused here (with FMA enabled for the sine and cosine, which
// fuse exactly where the C library does, the compiler would fuse them).
template <int groups>
__attribute__ ((target ("avx2,fma"), optimize ("fp-contract=off")))
void walkStrandsWide (WalkLanes* lanes, const Walk& walk) noexcept
{
    __m256 x[groups], y[groups], tear[groups], heading[groups], rising[groups], snapped[groups];
    __m256i tearIndex[groups], jitterKey[groups];
    int usedMask[groups];
    bool anySnapped[groups];
    for (int g = 0; g < groups; ++g)
    {
        auto& l = lanes[g];
        x[g] = _mm256_load_ps (l.x.data());
        y[g] = _mm256_load_ps (l.y.data());
        tear[g] = _mm256_load_ps (l.tear.data());
        heading[g] = _mm256_load_ps (l.heading.data());
        rising[g] = _mm256_load_ps (reinterpret_cast<const float*> (l.rising.data()));
        snapped[g] = _mm256_load_ps (reinterpret_cast<const float*> (l.snapped.data()));
        tearIndex[g] = _mm256_load_si256 (reinterpret_cast<const __m256i*> (l.tearIndex.data()));
        jitterKey[g] = _mm256_load_si256 (reinterpret_cast<const __m256i*> (l.jitterKey.data()));
        usedMask[g] = (1 << l.used) - 1;
        anySnapped[g] = _mm256_movemask_ps (snapped[g]) != 0;
    }

    const auto span = _mm256_set1_ps (walk.noiseSpan), stepLength = _mm256_set1_ps (walk.stepLength);
    const auto noiseZ = strandNoiseZ8 (walk.noiseZ);
    const auto half = _mm256_set1_ps (0.5f), zero = _mm256_setzero_ps();
    const auto sixty = _mm256_set1_ps (sixtyDegrees), five = _mm256_set1_ps (5.0f), three = _mm256_set1_ps (3.0f);

    for (int k = 0; k < walk.points; ++k)
    {
        if (k > 0) // the first point stands where the strand starts
        {
            __m256 c[groups], sine[groups], cosine[groups];
            int far[groups];
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g)
            {
                const auto nx = _mm256_div_ps (x[g], span);
                const auto ny = _mm256_div_ps (_mm256_mul_ps (_mm256_set1_ps (1.6f), y[g]), span);
                const auto noise = strandNoise8 (nx, ny, noiseZ);
                c[g] = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (3.2f), _mm256_sub_ps (noise, half)),
                                                     _mm256_set1_ps (walk.turn)),
                                      heading[g]);
            }
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g)
            {
                const auto bent = _mm256_add_ps (c[g], _mm256_mul_ps (_mm256_set1_ps (walk.lightPull),
                                                                      _mm256_sub_ps (_mm256_set1_ps (-pi / 2.0f), c[g])));
                c[g] = _mm256_blendv_ps (c[g], bent, rising[g]);
                if (walk.jittering)
                {
                    const auto key = _mm256_add_epi32 (_mm256_set1_epi32 (static_cast<int> (u32 (k) * P2)), jitterKey[g]);
                    c[g] = _mm256_add_ps (c[g], _mm256_mul_ps (_mm256_set1_ps (walk.jitter), _mm256_sub_ps (hashUnit8 (key), half)));
                }
                if (walk.icy)
                {
                    const auto toIce = _mm256_sub_ps (_mm256_mul_ps (sixty, round8 (_mm256_div_ps (c[g], sixty))), c[g]);
                    c[g] = _mm256_add_ps (c[g], _mm256_mul_ps (_mm256_set1_ps (walk.freeze), toIce));
                }
            }
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g)
                far[g] = wide::sinCos8 (c[g], sine[g], cosine[g]);
            for (int g = 0; g < groups; ++g)
                if (far[g] != 0) // never for a heading of the picture: left to the library
                {
                    alignas (32) std::array<float, 8> a, s, co;
                    _mm256_store_ps (a.data(), c[g]);
                    _mm256_store_ps (s.data(), sine[g]);
                    _mm256_store_ps (co.data(), cosine[g]);
                    for (size_t lane = 0; lane < 8; ++lane)
                        if ((far[g] >> lane) & 1)
                        {
                            s[lane] = std::sin (a[lane]);
                            co[lane] = std::cos (a[lane]);
                        }
                    sine[g] = _mm256_load_ps (s.data());
                    cosine[g] = _mm256_load_ps (co.data());
                }
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g)
            {
                x[g] = _mm256_add_ps (x[g], _mm256_mul_ps (cosine[g], stepLength));
                y[g] = _mm256_add_ps (y[g], _mm256_mul_ps (sine[g], stepLength));
            }
        }

        for (int g = 0; g < groups; ++g)
        {
            // A strand tears once, at its tear point, by its band's offset.
            auto tearing = _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (tearIndex[g], _mm256_set1_epi32 (k))))
                         & usedMask[g];
            if (tearing != 0)
            {
                alignas (32) std::array<float, 8> ys, tears;
                _mm256_store_ps (ys.data(), y[g]);
                _mm256_store_ps (tears.data(), tear[g]);
                for (; tearing != 0; tearing &= tearing - 1)
                {
                    const auto lane = static_cast<size_t> (__builtin_ctz (static_cast<unsigned> (tearing)));
                    tears[lane] = (*walk.tears)[static_cast<size_t> (tearBand (ys[lane], walk.height))];
                }
                tear[g] = _mm256_load_ps (tears.data());
            }

            auto storedX = _mm256_add_ps (x[g], tear[g]), storedY = _mm256_add_ps (y[g], zero);
            if (anySnapped[g])
            {
                storedX = _mm256_blendv_ps (storedX, _mm256_mul_ps (five, round8 (_mm256_div_ps (storedX, five))), snapped[g]);
                storedY = _mm256_blendv_ps (storedY, _mm256_mul_ps (three, round8 (_mm256_div_ps (storedY, three))), snapped[g]);
            }

            // Each lane's point to its strand: (x, y) pairs from the interleaved halves.
            const auto low = _mm256_unpacklo_ps (storedX, storedY), high = _mm256_unpackhi_ps (storedX, storedY);
            const __m128 pairs[4] { _mm256_castps256_ps128 (low), _mm256_castps256_ps128 (high),
                                    _mm256_extractf128_ps (low, 1), _mm256_extractf128_ps (high, 1) };
            for (int lane = 0; lane < lanes[g].used; ++lane)
            {
                auto* point = reinterpret_cast<__m64*> (lanes[g].out[static_cast<size_t> (lane)] + k);
                if ((lane & 1) == 0)
                    _mm_storel_pi (point, pairs[lane / 2]);
                else
                    _mm_storeh_pi (point, pairs[lane / 2]);
            }
        }
    }
    for (int g = 0; g < groups; ++g)
        _mm256_store_ps (lanes[g].tear.data(), tear[g]);
}
 #else
  #define TAVO_WIDE_WALK 0
 #endif
 #undef TAVO_WIDE
 #undef TAVO_WIDE_INLINE
#else
 #define TAVO_WIDE_NOISE 0
 #define TAVO_WIDE_WALK 0
#endif

// The strands' noise for eight points, exactly as eight calls of
// CloudView::octaveNoise: in one go with AVX2, else four at a time.
void strandNoise8 (const float* xs, const float* ys, float z, float* out) noexcept
{
#if TAVO_WIDE_NOISE
    static const bool wide = __builtin_cpu_supports ("avx2");
    if (wide)
    {
        strandNoise8Wide (xs, ys, z, out);
        return;
    }
#endif
    octaveNoise4 (strandOctaves, xs, ys, z, out);
    octaveNoise4 (strandOctaves, xs + 4, ys + 4, z, out + 4);
}

// Every strand of the groups (one or two) walks its points: a step of
// stepLength along a heading that wanders with the noise at the strand's
// point. Each step depends on the last, so strands walk side by side for the
// processor to overlap them; each walks exactly as it would alone.
void walkStrands (WalkLanes* groups, int count, const Walk& walk) noexcept
{
#if TAVO_WIDE_WALK
    if (wide::sinCos8Exact())
    {
        if (count == 2)
            walkStrandsWide<2> (groups, walk);
        else
            walkStrandsWide<1> (groups, walk);
        return;
    }
#endif
    for (auto* lanes = groups; lanes != groups + count; ++lanes)
        for (int k = 0; k < walk.points; ++k)
        {
            std::array<float, WalkLanes::count> nx {}, ny {}, noise {};
            if (k > 0)
            {
                for (size_t lane = 0; lane < nx.size(); ++lane)
                {
                    nx[lane] = lanes->x[lane] / walk.noiseSpan;
                    ny[lane] = 1.6f * lanes->y[lane] / walk.noiseSpan;
                }
                strandNoise8 (nx.data(), ny.data(), walk.noiseZ, noise.data());
            }

            for (size_t lane = 0; lane < static_cast<size_t> (lanes->used); ++lane)
            {
                auto& x = lanes->x[lane];
                auto& y = lanes->y[lane];
                if (k > 0)
                {
                    auto c = 3.2f * (noise[lane] - 0.5f) * walk.turn + lanes->heading[lane];
                    if (lanes->rising[lane] != 0)
                        c += walk.lightPull * (-pi / 2.0f - c); // THE LIGHT bends it upwards
                    if (walk.jittering)
                        c += walk.jitter * (CloudView::hashUnit (u32 (k) * P2 + lanes->jitterKey[lane]) - 0.5f);
                    if (walk.icy)
                        c += walk.freeze * (sixtyDegrees * std::round (c / sixtyDegrees) - c); // ice: 60° headings
                    x += std::cos (c) * walk.stepLength;
                    y += std::sin (c) * walk.stepLength;
                }

                if (k == lanes->tearIndex[lane])
                    lanes->tear[lane] = (*walk.tears)[static_cast<size_t> (tearBand (y, walk.height))];

                juce::Point<float> stored { x + lanes->tear[lane], y + 0.0f };
                if (lanes->snapped[lane] != 0)
                    stored = { 5.0f * std::round (stored.x / 5.0f), 3.0f * std::round (stored.y / 3.0f) };
                lanes->out[lane][k] = stored;
            }
        }
}

#if defined(__SSE2__)
 #undef TAVO_NOISE_CLONES
 #undef TAVO_NOISE_INLINE
#endif

// std::round (m) clamped to a line index 0..15, without the library call:
// below 0 it is 0, else the truncation, one up from a fraction of a half
// (exact: m's fraction is representable below 2^23).
inline int nearestLine (float m) noexcept
{
    if (! (m >= 0.0f))
        return 0;
    if (m >= 15.5f)
        return 15;
    const auto whole = static_cast<int> (m);
    return whole + (m - static_cast<float> (whole) >= 0.5f ? 1 : 0);
}

constexpr int numGroundRows = 26;
constexpr int groundColumns = 72;
} // namespace

float CloudView::valueNoise (float x, float y, float z) noexcept
{
    const auto fx0 = std::floor (x), fy0 = std::floor (y), fz0 = std::floor (z);
    const auto ix = u32 (static_cast<int> (fx0)), iy = u32 (static_cast<int> (fy0)), iz = u32 (static_cast<int> (fz0));
    const auto fx = x - fx0, fy = y - fy0, fz = z - fz0;
    const auto sx = fx * fx * (3.0f - 2.0f * fx);
    const auto sy = fy * fy * (3.0f - 2.0f * fy);
    const auto sz = fz * fz * (3.0f - 2.0f * fz);

    const auto corner = [&] (std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        return hashUnit ((ix + a) * P1 + (iy + b) * P2 + (iz + c) * P3);
    };
    const auto mix = [] (float a, float b, float t) { return a + (b - a) * t; };

    const auto x00 = mix (corner (0, 0, 0), corner (1, 0, 0), sx);
    const auto x10 = mix (corner (0, 1, 0), corner (1, 1, 0), sx);
    const auto x01 = mix (corner (0, 0, 1), corner (1, 0, 1), sx);
    const auto x11 = mix (corner (0, 1, 1), corner (1, 1, 1), sx);
    return mix (mix (x00, x10, sy), mix (x01, x11, sy), sz);
}

float CloudView::octaveNoise (int octaves, float x, float y, float z) noexcept
{
    float sum = 0.0f, weights = 0.0f, amplitude = 0.5f;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amplitude * valueNoise (x, y, z);
        weights += amplitude;
        amplitude *= 0.5f;
        x = 2.03f * x + 17.1f;
        y = 2.03f * y + 3.7f;
        z = 1.7f * z;
    }
    return weights > 0.0f ? sum / weights : 0.0f;
}

void CloudView::advance (float dt, bool seen)
{
    step (dt);
    if (seen)
        makeKeptShapes();
}

void CloudView::step (float dt)
{
    ++tick;
    followLevels (dt);
    startFlashes (dt);
    placeDrops (dt);
    updateGeometry();

    // A frozen picture keeps its shape; a stutter keeps it a few steps.
    if (freezeAmount > 0.5f && shapesSized)
        return;
    if (holdTicks > 0)
    {
        --holdTicks;
        return;
    }

    const auto energy = 0.6f * view.drive + 0.12f + 0.25f * view.windDepth + flash;
    if (0.05f * energy > rng.nextFloat())
        holdTicks = 2 + rng.nextInt (5);

    shapeFrom = { tick, getWidth(), getHeight(), juce::jlimit (0.0f, 1.5f, energy),
                  view.windDepth, view.decay, view.drive, view.ground,
                  lineGlow, driftPhase, lightGlow, freezeAmount, thunderGlow, flash,
                  cloudCentre, cloudRadii, groundY };
    shapesKept = true;
    shapesSized = getWidth() > 0 && getHeight() > 0;
}

void CloudView::makeKeptShapes()
{
    if (! std::exchange (shapesKept, false))
        return;
    rebuildStrands (shapeFrom);
    rebuildGround (shapeFrom);
    placeSparks (shapeFrom);
}

void CloudView::followLevels (float dt)
{
    for (size_t i = 0; i < lineGlow.size(); ++i)
    {
        const auto target = std::min (1.0f, std::sqrt (6.0f * view.lineLevels[i]));
        follow (lineGlow[i], target, lineGlow[i] < target ? 12.0f : 2.5f, dt);
    }

    const auto frozen = view.freeze;
    clock += static_cast<double> ((1.0f - frozen) * dt);
    driftPhase += (1.0f + 0.8f * view.windDepth) * (1.0f - frozen) * dt;
    follow (freezeAmount, frozen, 3.0f, dt);
    follow (lightGlow, clamp01 (25.0f * view.lightLevel), 4.0f, dt);
    follow (thunderGlow, clamp01 (8.0f * view.thunderLevel), 6.0f, dt);
}

void CloudView::startFlashes (float dt)
{
    const auto moving = 1.0f - view.freeze > 0.5f;

    // A sudden rise of the input flashes the sky, now and then with a strike.
    const auto input = clamp01 (4.0f * view.inputLevel);
    if (moving && input > 1.9f * inputFollow + 0.06f)
    {
        flash = std::max (flash, 0.5f * input + 0.5f);
        if (rng.nextFloat() < 0.25f)
            strike = 1.0f;
    }
    follow (inputFollow, input, 3.0f, dt);

    flash = std::max (0.0f, flash - 2.5f * dt);
    strike = std::max (0.0f, strike - 12.0f * dt);

    // THE STORM throws lightning, more often the louder the cloud.
    bool struck = false;
    if (moving && view.drive > 0.05f)
    {
        const auto r = rng.nextFloat();
        if (4.0f * view.drive * dt * clamp01 (10.0f * view.outputLevel) > r)
        {
            flash = 1.0f;
            strike = std::max (0.9f, strike);
            for (auto& line : strikeLines)
                line = rng.nextFloat();
            struck = true;
        }
    }
    if (! struck && flash < 0.3f)
        strikeLines.fill (-1.0f);
}

void CloudView::placeDrops (float dt)
{
    // The engine keeps its last 32 spawns in a ring; counts are compared as
    // unsigned so a wrapped or reset counter never indexes below the ring.
    auto seen = u32 (seenSpawns);
    const auto count = u32 (view.spawnCount);
    if (count - seen > 32u)
        seen = count - 32u;

    for (auto k = seen; k != count; ++k)
    {
        const auto idle = std::find_if (drops.begin(), drops.end(), [] (const Raindrop& d) { return ! d.live; });
        if (idle == drops.end())
            continue; // all 64 falling: the spawn is dropped
        const auto& spawn = view.spawns[k & 31u];
        idle->pan = spawn.pan;
        idle->rate = spawn.rate;
        idle->fall = 0.0f;
        idle->speed = 0.9f + 0.6f * rng.nextFloat();
        idle->live = true;
    }
    seenSpawns = view.spawnCount;

    for (auto& drop : drops)
    {
        if (! drop.live)
            continue;
        drop.fall += 1.3f * drop.speed * dt * (1.0f - view.freeze);
        if (drop.fall >= 1.0f)
            drop.live = false;
    }
}

void CloudView::updateGeometry()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    groundY = static_cast<float> (juce::roundToInt (0.56f * h));

    const auto p = clamp01 (view.preDelay);
    cloudCentre = { 0.5f * w, h * (0.3f - 0.22f * std::sqrt (p)) };

    const auto s = 0.35f + 0.65f * clamp01 (view.size);
    cloudRadii = { 0.42f * w * s, 0.17f * h * (0.65f + 0.35f * s) };

    // At 7500 Hz the sun's centre sits 4 pixels above the horizon; COLD moves it by 0.9 R.
    const auto k = juce::jlimit (1.0f, 20.0f, view.cold / 1000.0f);
    sunCentre = { 0.5f * w, groundY - 4.0f + 0.9f * sunRadius() * (0.67259115f - std::log (k) / ln20) };
}

float CloudView::tearOffset (int band, const ShapeInputs& in) noexcept
{
    const auto key = u32 (band) * P1;
    if (hashUnit (key + u32 (in.tick / 2) * P2 + 0xA9728941u) <= 0.35f * in.agitation + 0.04f)
        return (50.0f * in.agitation + 6.0f) * 2.0f * (hashUnit (key + u32 (in.tick) * P2 + 0x91C35F65u) - 0.5f);
    return 0.0f;
}

void CloudView::rebuildStrands (const ShapeInputs& in)
{
    const auto w = static_cast<float> (in.width);
    const auto h = static_cast<float> (in.height);
    // Without a size the walk's noise and bands would divide by zero.
    const bool sized = w > 0.0f && h > 0.0f;

    const auto wind = in.windDepth;
    const auto decayShare = clamp01 (std::log (std::max (in.decay, 0.3f)) / ln60);
    const auto baseLength = static_cast<int> (22.0f * decayShare + 10.0f * wind);
    const auto pointsPerStrand = baseLength + 15;

    std::array<float, 24> tears {};
    if (sized)
        for (int band = 0; band < 24; ++band)
            tears[static_cast<size_t> (band)] = tearOffset (band, in);

    Walk walk;
    walk.points = pointsPerStrand;
    walk.noiseSpan = 0.22f * w;
    walk.turn = 1.0f - 0.6f * wind;
    walk.stepLength = 3.0f * wind + 4.0f;
    walk.lightPull = 0.55f * in.lightGlow;
    walk.jittering = in.drive > 0.05f;
    walk.jitter = 1.6f * in.drive;
    walk.icy = in.freezeAmount > 0.01f;
    walk.freeze = in.freezeAmount;
    walk.height = h;
    walk.tears = &tears;
    const auto startOffset = -walk.stepLength * static_cast<float> (baseLength + 14) / 2.0f;

    // Every puff's strands in one go: the points are sized once per step.
    const auto strandsOf = [] (float glow) { return static_cast<int> (44.0f * glow) + 8; };
    size_t totalStrands = 0;
    if (sized)
        for (const auto glow : in.lineGlow)
            totalStrands += static_cast<size_t> (strandsOf (glow));
    strands.clear();
    strandPoints.resize (totalStrands * static_cast<size_t> (pointsPerStrand));

    double weight = 0.0, weightedX = 0.0, weightedY = 0.0;
    const auto tickKey = u32 (in.tick);
    size_t nextPoint = 0;

    for (int i = 0; i < 16; ++i)
    {
        const auto glow = in.lineGlow[static_cast<size_t> (i)];
        const auto& puff = kPuffs[i];
        const juce::Point<float> p0 { in.cloudCentre.x + puff.x * in.cloudRadii.x, in.cloudCentre.y + puff.y * in.cloudRadii.y };

        weight += glow;
        weightedX += static_cast<double> (glow) * p0.x;
        weightedY += static_cast<double> (glow) * p0.y;
        if (! sized)
            continue;

        const auto lineKey = u32 (i) * P1;
        const auto angle = 1.4f * (hashUnit (lineKey + 0xADC0B5A6u) - 0.5f) * (1.0f - wind)
                         + 0.15f * std::sin (0.1f * in.driftPhase + static_cast<float> (i));
        const juce::Point<float> along { std::cos (angle), std::sin (angle) };
        const juce::Point<float> across { -along.y, along.x };
        const auto spread = (0.7f * glow + 0.5f) * in.cloudRadii.y * (0.45f * puff.size + 0.1f);
        const auto bright = 0.55f * glow + 0.3f;
        const auto dim = 0.32f * glow + 0.1f;
        const auto numStrands = strandsOf (glow);
        walk.noiseZ = 0.08f * in.driftPhase + 0.37f * static_cast<float> (i);

        // Sixteen strands at a time, in two groups of eight lanes.
        for (int j0 = 0; j0 < numStrands; j0 += 2 * WalkLanes::count)
        {
            std::array<WalkLanes, 2> groups;
            const auto count = numStrands - j0 > WalkLanes::count ? 2 : 1;
            for (int g = 0; g < count; ++g)
            {
                auto& lanes = groups[static_cast<size_t> (g)];
                const auto first = j0 + g * WalkLanes::count;
                lanes.used = std::min (WalkLanes::count, numStrands - first);
                for (int lane = 0; lane < WalkLanes::count; ++lane)
                {
                    const auto at = static_cast<size_t> (lane);
                    if (lane >= lanes.used)
                    {
                        lanes.x[at] = lanes.x[0];
                        lanes.y[at] = lanes.y[0];
                        lanes.heading[at] = lanes.heading[0];
                        lanes.rising[at] = lanes.rising[0];
                        lanes.tearIndex[at] = -1;
                        lanes.snapped[at] = 0;
                        lanes.jitterKey[at] = lanes.jitterKey[0];
                        lanes.tear[at] = 0.0f;
                        lanes.out[at] = nullptr;
                        continue;
                    }
                    const auto j = first + lane;
                    const auto n = lineKey + u32 (j) * P2;
                    const auto alongStart = startOffset + (hashUnit (n + 0x17AF29DCu) - 0.5f) * in.cloudRadii.x * 0.5f * puff.size;
                    const auto acrossStart = spread * (hashUnit (n + 0x0BD794EEu) + hashUnit (n + 0x91C35F65u) - 1.0f);
                    const auto start = p0 + along * alongStart + across * acrossStart;
                    lanes.x[at] = start.x;
                    lanes.y[at] = start.y;
                    lanes.heading[at] = angle + 0.35f * (hashUnit (n + 0x9D9AF453u) - 0.5f);
                    lanes.rising[at] = in.lightGlow > 0.05f && hashUnit (n + 0x2386BECAu) < 0.3f * in.lightGlow ? -1 : 0;
                    lanes.tearIndex[at] = hashUnit (n + u32 (in.tick / 2) * P3 + 0xB54A1E2Fu) < 0.5f
                                        ? static_cast<int> (hashUnit (n + 0x2F5E53B8u) * static_cast<float> (baseLength + 14))
                                        : baseLength + 15;
                    lanes.snapped[at] = hashUnit (n + u32 (in.tick / 3) * P3) < 0.18f * in.agitation ? -1 : 0;
                    lanes.jitterKey[at] = u32 (j + 97 * i) * P1 + tickKey * P3;
                    lanes.tear[at] = 0.0f;
                    lanes.out[at] = strandPoints.data() + nextPoint + static_cast<size_t> (first - j0 + lane) * static_cast<size_t> (pointsPerStrand);
                }
            }

            walkStrands (groups.data(), count, walk);

            for (int g = 0; g < count; ++g)
                for (int lane = 0; lane < groups[static_cast<size_t> (g)].used; ++lane)
                {
                    const auto j = j0 + g * WalkLanes::count + lane;
                    strands.push_back ({ static_cast<int> (nextPoint), pointsPerStrand, j % 9 == 0 ? bright : dim,
                                         std::abs (groups[static_cast<size_t> (g)].tear[static_cast<size_t> (lane)]) > 4.0f });
                    nextPoint += static_cast<size_t> (pointsPerStrand);
                }
        }
    }

    glowCentre = weight > 0.01 ? juce::Point<float> { static_cast<float> (weightedX / weight), static_cast<float> (weightedY / weight) }
                               : in.cloudCentre;
}

void CloudView::rebuildGround (const ShapeInputs& in)
{
    const auto w = static_cast<float> (in.width);
    const auto h = static_cast<float> (in.height);
    if (! (w > 0.0f && h > 0.0f))
    {
        groundRows.clear();
        return;
    }

    groundRows.resize (numGroundRows);
    for (auto& row : groundRows)
        row.resize (groundColumns);

    const auto groundFactor = std::pow (juce::jlimit (0.25f, 2.0f, in.ground) / 1.1f, 0.7f);
    const auto d = 0.6f * in.driftPhase;
    const auto fd = std::floor (d);
    const auto u = d - fd;
    const auto wholeDrift = static_cast<int> (fd);
    const auto stormy = in.drive > 0.3f;

    // The hills move only with the whole steps of the drift: worked out again only then.
    // Four columns of a row take their noise in one go, each exactly as alone.
    if (! hillsValid || hillsDrift != fd)
    {
        static_assert (groundColumns % 4 == 0);
        for (int r = 0; r < numGroundRows; ++r)
        {
            const auto y = 0.3f * (static_cast<float> (r) - fd);
            for (int c0 = 0; c0 < groundColumns; c0 += 4)
            {
                std::array<float, 4> xs {}, ys {}, noise {};
                for (int lane = 0; lane < 4; ++lane)
                {
                    xs[static_cast<size_t> (lane)] = 4.0f * (static_cast<float> (c0 + lane) / 71.0f);
                    ys[static_cast<size_t> (lane)] = y;
                }
                octaveNoise4 (3, xs.data(), ys.data(), 3.1f, noise.data());
                for (int lane = 0; lane < 4; ++lane)
                    hills[static_cast<size_t> (r * groundColumns + c0 + lane)] = std::pow (noise[static_cast<size_t> (lane)], 1.6f);
            }
        }
        hillsDrift = fd;
        hillsValid = true;
    }

    for (int r = 0; r < numGroundRows; ++r)
    {
        // Rows crowd near the horizon and slide down as the phase grows.
        const auto t = (u + static_cast<float> (r)) / 26.0f;
        const auto baseY = in.groundY + (h - in.groundY + 30.0f) * t * t;
        const auto amplitude = (105.0f * t + 10.0f)
                             * (1.0f + 0.5f * in.thunderGlow * hashUnit (u32 (r) * P1 + u32 (in.tick) * P2 + 0xCCF9480Bu))
                             * groundFactor;
        const auto band = juce::jlimit (0.0f, 23.0f, std::trunc (24.0f * baseY / h));
        const auto tear = tearOffset (static_cast<int> (band), in);
        const auto rowKey = u32 (r - wholeDrift) * P2;
        auto& row = groundRows[static_cast<size_t> (r)];

        for (int c = 0; c < groundColumns; ++c)
        {
            const auto v = static_cast<float> (c) / 71.0f;
            const auto x = (v - 0.5f) * w * (1.6f * t + 0.9f) + w / 2.0f;
            const auto e = std::min (std::abs (2.0f * x / w - 1.0f), 1.0f);
            const auto hill = hills[static_cast<size_t> (r * groundColumns + c)];

            // The left half shows lines 0..7 from the middle outwards, the right half 8..15.
            const auto m = 8.0f * e + (x < w / 2.0f ? 0.0f : 8.0f) - 0.5f;
            const auto li = nearestLine (m);
            // e is clamped to exactly 1 at the sides, where the power is 1.
            const auto rise = (1.5f * (e == 1.0f ? 1.0f : std::pow (e, 1.8f)) + 0.06f) * hill;

            // A dark line adds a bump of exactly zero to a rise that is never
            // negative: the sum is the rise, so its exponential is skipped.
            const auto glow = in.lineGlow[static_cast<size_t> (li)];
            auto y = baseY - amplitude * rise;
            if (glow != 0.0f)
            {
                const auto bump = 0.5f * glow * std::exp (-5.0f * (m - static_cast<float> (li)) * (m - static_cast<float> (li)));
                y = baseY - amplitude * ((0.6f * hashUnit (u32 (li) * P1 + rowKey + 0x72C36D0Fu) + 0.4f) * (0.8f * e + 0.2f) * bump + rise);
            }

            const auto spikeKey = u32 (c) * P2 + u32 (r) * P1;
            if (stormy && hashUnit (spikeKey + u32 (in.tick / 2) * P3) < 0.03f * in.drive)
                y -= 0.4f * amplitude * hashUnit (spikeKey + 0xE4A871E7u);

            row[static_cast<size_t> (c)] = { x + tear, y };
        }
    }
}

void CloudView::placeSparks (const ShapeInputs& in)
{
    const auto w = static_cast<float> (in.width);
    const auto h = static_cast<float> (in.height);
    const auto count = std::min (8, static_cast<int> (4.0f * in.agitation * in.agitation + (in.flash > 0.6f ? 2.0f : 0.0f)));
    const auto z = u32 (in.tick) * P2;

    for (int s = 0; s < 8; ++s)
    {
        const auto key = z + u32 (s) * P1;
        sparks[static_cast<size_t> (s)] = s < count ? Spark { w * hashUnit (key + 0x8243663Au),
                                                              h * hashUnit (key + 0x082F30B1u),
                                                              70.0f * hashUnit (key + 0x8E1AFB28u) + 12.0f,
                                                              18.0f * hashUnit (key + 0x1406C59Fu) + 4.0f }
                                                    : Spark {};
    }
}
} // namespace tavo::brum::ui
