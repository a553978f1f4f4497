#include "ui/render/StrandWalk.h"

#include "ui/render/CpuLevel.h"
#include "ui/render/ValueNoise.h"
#include "ui/render/ValueNoiseLanes.h"
#include "ui/render/WideSinCos.h"

#include <cmath>

namespace tavo::brum::render
{
namespace
{
using strandWalk::iceHeading;
using strandWalk::noiseOctaves;
using strandWalk::noiseStretchY;
using strandWalk::noiseTurn;
using strandWalk::snapHeight;
using strandWalk::snapWidth;
using strandWalk::tearBand;
using strandWalk::unitMiddle;
using strandWalk::upwards;

constexpr std::uint32_t u32 (int v) noexcept { return static_cast<std::uint32_t> (v); }

#if TAVO_EIGHT_LANES
 #define TAVO_WIDE __attribute__ ((target ("avx2")))
 #define TAVO_WIDE_INLINE __attribute__ ((target ("avx2"), always_inline)) inline
namespace noise8 = lanes::eight;

// The strands' noise: octaveNoise of noiseOctaves. Its z is the
// same for a whole puff, so its lattice is worked out once, per octave.
using StrandNoiseZ8 = std::array<noise8::NoiseZ, noiseOctaves>;

TAVO_WIDE_INLINE StrandNoiseZ8 strandNoiseZ8 (float z) noexcept
{
    StrandNoiseZ8 lattice;
    auto zz = noise8::splat (z);
    for (auto& octave : lattice)
    {
        octave = noise8::noiseZ (zz);
        zz = noise8::octaveAbove (zz);
    }
    return lattice;
}

TAVO_WIDE_INLINE __m256 strandNoise8 (__m256 x, __m256 y, const StrandNoiseZ8& z) noexcept
{
    noise8::OctaveSum sum { (noise8::Floats) x, (noise8::Floats) y };
    for (const auto& octave : z)
        sum.add (octave);
    return (__m256) sum.mean();
}

TAVO_WIDE void strandNoise8Wide (const float* xs, const float* ys, float z, float* out) noexcept
{
    _mm256_storeu_ps (out, strandNoise8 (_mm256_loadu_ps (xs), _mm256_loadu_ps (ys), strandNoiseZ8 (z)));
}

 #if TAVO_WIDE_SINCOS
  #define TAVO_WIDE_WALK 1
// The wide walk has the library's bits where the processor has AVX2 and FMA.
inline bool takesWideWalk() noexcept { return sinCos8Exact(); }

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
// sums are never fused here, though FMA is enabled for the sine and cosine
// (which fuse exactly where the C library does): the renderer is built
// without contraction.
template <int groups>
__attribute__ ((target ("avx2,fma")))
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
    const auto middle = _mm256_set1_ps (unitMiddle), zero = _mm256_setzero_ps();
    const auto ice = _mm256_set1_ps (iceHeading);
    const auto gridWidth = _mm256_set1_ps (snapWidth), gridHeight = _mm256_set1_ps (snapHeight);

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
                const auto ny = _mm256_div_ps (_mm256_mul_ps (_mm256_set1_ps (noiseStretchY), y[g]), span);
                const auto noise = strandNoise8 (nx, ny, noiseZ);
                c[g] = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (noiseTurn), _mm256_sub_ps (noise, middle)),
                                                     _mm256_set1_ps (walk.turn)),
                                      heading[g]);
            }
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g)
            {
                const auto bent = _mm256_add_ps (c[g], _mm256_mul_ps (_mm256_set1_ps (walk.lightPull),
                                                                      _mm256_sub_ps (_mm256_set1_ps (upwards), c[g])));
                c[g] = _mm256_blendv_ps (c[g], bent, rising[g]);
                if (walk.jittering)
                {
                    const auto key = _mm256_add_epi32 (_mm256_set1_epi32 (static_cast<int> (u32 (k) * P2)), jitterKey[g]);
                    const auto hashed = (__m256) noise8::hashUnit ((noise8::Words) key);
                    c[g] = _mm256_add_ps (c[g], _mm256_mul_ps (_mm256_set1_ps (walk.jitter), _mm256_sub_ps (hashed, middle)));
                }
                if (walk.icy)
                {
                    const auto toIce = _mm256_sub_ps (_mm256_mul_ps (ice, round8 (_mm256_div_ps (c[g], ice))), c[g]);
                    c[g] = _mm256_add_ps (c[g], _mm256_mul_ps (_mm256_set1_ps (walk.freeze), toIce));
                }
            }
#pragma GCC unroll 2
            for (int g = 0; g < groups; ++g)
                far[g] = sinCos8 (c[g], sine[g], cosine[g]);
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
                storedX = _mm256_blendv_ps (storedX, _mm256_mul_ps (gridWidth, round8 (_mm256_div_ps (storedX, gridWidth))), snapped[g]);
                storedY = _mm256_blendv_ps (storedY, _mm256_mul_ps (gridHeight, round8 (_mm256_div_ps (storedY, gridHeight))), snapped[g]);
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
 #define TAVO_WIDE_WALK 0
#endif

// The strands' noise for eight points, exactly as eight calls of
// octaveNoise: in one go with AVX2, else four at a time.
void strandNoise8 (const float* xs, const float* ys, float z, float* out) noexcept
{
#if TAVO_EIGHT_LANES
    if (CpuLevel::atLeast (Cpu::avx2))
    {
        strandNoise8Wide (xs, ys, z, out);
        return;
    }
#endif
    octaveNoise4 (noiseOctaves, xs, ys, z, out);
    octaveNoise4 (noiseOctaves, xs + 4, ys + 4, z, out + 4);
}
} // namespace

bool walksWide() noexcept
{
#if TAVO_WIDE_WALK
    return takesWideWalk();
#else
    return false;
#endif
}

// Every strand of the groups (one or two) walks its points: a step of
// stepLength along a heading that wanders with the noise at the strand's
// point. Each step depends on the last, so strands walk side by side for the
// processor to overlap them; each walks exactly as it would alone.
void walkStrands (WalkLanes* groups, int count, const Walk& walk) noexcept
{
#if TAVO_WIDE_WALK
    if (takesWideWalk())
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
                    ny[lane] = noiseStretchY * lanes->y[lane] / walk.noiseSpan;
                }
                strandNoise8 (nx.data(), ny.data(), walk.noiseZ, noise.data());
            }

            for (size_t lane = 0; lane < static_cast<size_t> (lanes->used); ++lane)
            {
                auto& x = lanes->x[lane];
                auto& y = lanes->y[lane];
                if (k > 0)
                {
                    auto c = noiseTurn * (noise[lane] - unitMiddle) * walk.turn + lanes->heading[lane];
                    if (lanes->rising[lane] != 0)
                        c += walk.lightPull * (upwards - c); // THE LIGHT bends it upwards
                    if (walk.jittering)
                        c += walk.jitter * (hashUnit (u32 (k) * P2 + lanes->jitterKey[lane]) - unitMiddle);
                    if (walk.icy)
                        c += walk.freeze * (iceHeading * std::round (c / iceHeading) - c); // ice: 60° headings
                    x += std::cos (c) * walk.stepLength;
                    y += std::sin (c) * walk.stepLength;
                }

                if (k == lanes->tearIndex[lane])
                    lanes->tear[lane] = (*walk.tears)[static_cast<size_t> (tearBand (y, walk.height))];

                juce::Point<float> stored { x + lanes->tear[lane], y + 0.0f };
                if (lanes->snapped[lane] != 0)
                    stored = { snapWidth * std::round (stored.x / snapWidth), snapHeight * std::round (stored.y / snapHeight) };
                lanes->out[lane][k] = stored;
            }
        }
}
} // namespace tavo::brum::render
