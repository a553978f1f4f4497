// A row of light turned into pixels, written once over a lane width (see
// LaneWidths.h). LightBuffer.cpp includes this file twice: four lanes with
// the baseline's SSE2 and eight for AVX2, each with laidOver (pixels blended
// lane by lane as over does, PixelBlendLanes.inl). Lane by lane the
// operations are pixelOf's (no multiply-add contraction; values of 0 .. 255
// truncate alike through the signed conversion), so both widths make the
// same pixels.

// Renders pixels 0 .. (a whole number of `lanes`) of the row, clearing the
// light read, and returns how many it rendered. Laid `over`, the light goes
// over what the pixels hold instead of replacing it.
template <bool invert, bool over>
int renderLanes (const RowOfInks& row, juce::uint32* out, int width, float cr, float cg, float cb) noexcept
{
    const auto one = splat (1.0f), full = splat (255.0f), dark = splat (0.002f);
    const auto tintR = splat (cr), tintG = splat (cg), tintB = splat (cb);
    const auto zero = splat (0.0f);
    int x = 0;
    for (; x + lanes <= width; x += lanes)
    {
        Ints any = splat (0);
        for (int i = 0; i < row.count; ++i)
        {
            Ints amount;
            __builtin_memcpy (&amount, row.planes[static_cast<size_t> (i)] + x, sizeof amount);
            any |= amount;
        }
        // Most of a row is dark: dark pixels stay dark and need no clearing.
        if (! anySet ((Floats) any != zero))
        {
            if (! over)
            {
                const auto none = splat (0);
                __builtin_memcpy (out + x, &none, sizeof none);
            }
            continue;
        }
        auto r = zero, g = zero, b = zero;
        for (int i = 0; i < row.count; ++i)
        {
            auto* plane = row.planes[static_cast<size_t> (i)] + x;
            Floats amount;
            __builtin_memcpy (&amount, plane, sizeof amount);
            __builtin_memcpy (plane, &zero, sizeof zero);
            const auto& ink = row.inks[static_cast<size_t> (i)];
            r = r + amount * splat (ink.r);
            g = g + amount * splat (ink.g);
            b = b + amount * splat (ink.b);
        }
        r = least (r, one);
        g = least (g, one);
        b = least (b, one);

        const auto m = most (r, most (g, b));
        const auto alpha = full * m;
        const auto red = invert ? alpha * tintR : full * r;
        const auto green = invert ? alpha * tintG : full * g;
        const auto blue = invert ? alpha * tintB : full * b;

        auto light = (__builtin_convertvector (alpha, Ints) << 24) | (__builtin_convertvector (red, Ints) << 16)
                   | (__builtin_convertvector (green, Ints) << 8) | __builtin_convertvector (blue, Ints);
        light &= m > dark;
        if (over)
        {
            Ints below;
            __builtin_memcpy (&below, out + x, sizeof below);
            light = laidOver (below, light);
        }
        __builtin_memcpy (out + x, &light, sizeof light);
    }
    return x;
}
