/*
 * Computes smoothed lattice noise for one point, sums octaves of it, and does the same for four
 * points at a time. octaveNoise calls valueNoise once per octave, while octaveNoise4 reads the
 * current CPU level on each call and passes the points to the SSE4.1 build, the SSE2 build or a
 * plain loop over octaveNoise. The two vector builds share one body that is inlined into both. A
 * change to the scalar arithmetic needs the same change in the lanes, or the results would depend
 * on the processor.
 */
#include "ui/render/ValueNoise.h"

#include "ui/render/CpuLevel.h"
#include "ui/render/ValueNoiseLanes.h"

#include <cmath>

namespace tavo::brum::render
{
namespace
{
constexpr std::uint32_t u32 (int v) noexcept { return static_cast<std::uint32_t> (v); }

#if defined(__SSE2__)
// octaveNoise4 in four lanes, built once per level below.
[[gnu::always_inline]] inline void octaveNoise4Lanes (int octaves, const float* xs, const float* ys, float z, float* out) noexcept
{
    using namespace lanes::four;
    Floats x, y;
    // Copied bytewise, so xs and ys need no more than a float's alignment.
    __builtin_memcpy (&x, xs, sizeof x);
    __builtin_memcpy (&y, ys, sizeof y);
    OctaveSum noise { x, y };
    auto zz = splat (z);
    for (int o = 0; o < octaves; ++o, zz = octaveAbove (zz))
        noise.add (noiseZ (zz));
    const auto mean = noise.mean();
    __builtin_memcpy (out, &mean, sizeof mean);
}

void octaveNoise4Sse2 (int octaves, const float* xs, const float* ys, float z, float* out) noexcept
{
    octaveNoise4Lanes (octaves, xs, ys, z, out);
}

 #if defined(__x86_64__) && defined(__GNUC__)
  #define TAVO_NOISE_SSE41 1
// The same with SSE4.1's one-instruction products.
__attribute__ ((target ("sse4.1"), flatten)) void octaveNoise4Sse41 (int octaves, const float* xs, const float* ys, float z,
                                                                    float* out) noexcept
{
    octaveNoise4Lanes (octaves, xs, ys, z, out);
}
 #else
  #define TAVO_NOISE_SSE41 0
 #endif
#endif
} // namespace

float valueNoise (float x, float y, float z) noexcept
{
    // Rounding down, not towards zero, keeps the fractions in 0..1 left of the origin: x = -0.25
    // falls in cell -1 at 0.75.
    const auto fx0 = std::floor (x), fy0 = std::floor (y), fz0 = std::floor (z);
    // Going through int lets negative cells wrap: cell -1 becomes 0xFFFFFFFF, and its right-hand
    // corner wraps to 0.
    const auto ix = u32 (static_cast<int> (fx0)), iy = u32 (static_cast<int> (fy0)), iz = u32 (static_cast<int> (fz0));
    const auto fx = x - fx0, fy = y - fy0, fz = z - fz0;
    // The easing is flat at both ends, so slopes meet across cells: 0.25 becomes 0.0625 * 2.5 =
    // 0.15625.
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

float octaveNoise (int octaves, float x, float y, float z) noexcept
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
    // Dividing by the weights keeps the range whatever the count: two octaves give (0.5 a + 0.25
    // b) / 0.75. No octaves give 0.
    return weights > 0.0f ? sum / weights : 0.0f;
}

void octaveNoise4 (int octaves, const float* xs, const float* ys, float z, float* out) noexcept
{
#if defined(__SSE2__)
    const auto level = CpuLevel::current();
 #if TAVO_NOISE_SSE41
    // Highest level first, since the SSE2 test below would also accept it.
    if (level >= Cpu::sse41)
        return octaveNoise4Sse41 (octaves, xs, ys, z, out);
 #endif
    if (level >= Cpu::sse2)
        return octaveNoise4Sse2 (octaves, xs, ys, z, out);
#endif
    for (int i = 0; i < 4; ++i)
        out[i] = octaveNoise (octaves, xs[i], ys[i], z);
}
} // namespace tavo::brum::render
