// The value noise in lanes, written once over a lane width (see
// LaneWidths.h). ValueNoiseLanes.h includes this file twice: four lanes with
// the baseline's SSE2 (whose 32-bit products a build for SSE4.1 takes in one
// instruction), and eight lanes for AVX2.
// Terms: a lattice line is the integer below a coordinate times its prime,
// P1, P2 or P3 (ValueNoise.h); a corner is the hash of the sum of three
// lattice lines; a point's noise mixes its eight corners by its smoothed
// fractions, x first, then y, then z. Every lane takes the scalar
// valueNoise's and octaveNoise's operations in their order (no multiply-add
// contraction), so each lane gives those functions' bits.

// hashUnit lane by lane.
TAVO_LANE_INLINE Floats hashUnit (Words n) noexcept
{
    const auto m = (n ^ (n >> 13)) * splat (0x4BF19F61u);
    const auto r = (m & splat (0xFFFFFFu)) ^ (m >> 16);
    return __builtin_convertvector ((Ints) r, Floats) * splat (0x1.000002p-24f); // r < 2^24: exact as a signed int
}

// std::floor lane by lane, as an int, for values well inside the int range.
TAVO_LANE_INLINE Ints floorOf (Floats v) noexcept
{
    const auto truncated = __builtin_convertvector (v, Ints);
    return truncated + (Ints) (__builtin_convertvector (truncated, Floats) > v); // -1 where truncation went up
}

TAVO_LANE_INLINE Floats smooth (Floats f) noexcept
{
    return f * f * (splat (3.0f) - splat (2.0f) * f);
}

TAVO_LANE_INLINE Floats mix (Floats a, Floats b, Floats t) noexcept
{
    return a + (b - a) * t;
}

// One z's share of valueNoise: its two lattice lines and smoothed fraction,
// worked out once where many points share the z.
struct NoiseZ
{
    Words below, above;
    Floats smoothed;
};

TAVO_LANE_INLINE NoiseZ noiseZ (Floats z) noexcept
{
    const auto iz = floorOf (z);
    const auto below = (Words) iz * splat (P3);
    // (i + 1) P = i P + P modulo 2^32: the next lattice line costs an addition.
    return { below, below + splat (P3), smooth (z - __builtin_convertvector (iz, Floats)) };
}

TAVO_LANE_INLINE Floats valueNoise (Floats x, Floats y, const NoiseZ& z) noexcept
{
    const auto ix = floorOf (x), iy = floorOf (y);
    const auto sx = smooth (x - __builtin_convertvector (ix, Floats));
    const auto sy = smooth (y - __builtin_convertvector (iy, Floats));

    const auto x0 = (Words) ix * splat (P1), x1 = x0 + splat (P1);
    const auto y0 = (Words) iy * splat (P2), y1 = y0 + splat (P2);
    // The sums modulo 2^32 in any order are the scalar's.
    const auto y0z0 = y0 + z.below, y1z0 = y1 + z.below, y0z1 = y0 + z.above, y1z1 = y1 + z.above;

    const auto x00 = mix (hashUnit (x0 + y0z0), hashUnit (x1 + y0z0), sx);
    const auto x10 = mix (hashUnit (x0 + y1z0), hashUnit (x1 + y1z0), sx);
    const auto x01 = mix (hashUnit (x0 + y0z1), hashUnit (x1 + y0z1), sx);
    const auto x11 = mix (hashUnit (x0 + y1z1), hashUnit (x1 + y1z1), sx);
    return mix (mix (x00, x10, sy), mix (x01, x11, sy), z.smoothed);
}

// The z of the octave above, as octaveNoise steps it.
TAVO_LANE_INLINE Floats octaveAbove (Floats z) noexcept
{
    return splat (1.7f) * z;
}

// octaveNoise's sum, an octave at a time, each octave's z lattice given.
struct OctaveSum
{
    Floats x, y;
    Floats sum = splat (0.0f);
    float weights = 0.0f, amplitude = 0.5f;

    TAVO_LANE_INLINE void add (const NoiseZ& z) noexcept
    {
        sum = sum + splat (amplitude) * valueNoise (x, y, z);
        weights += amplitude;
        amplitude *= 0.5f;
        x = splat (2.03f) * x + splat (17.1f);
        y = splat (2.03f) * y + splat (3.7f);
    }

    TAVO_LANE_INLINE Floats mean() const noexcept
    {
        return weights > 0.0f ? sum / splat (weights) : splat (0.0f);
    }
};
