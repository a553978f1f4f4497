// Pixels laid over pixels, written once over a lane width (see
// LaneWidths.h): each lane one premultiplied ARGB pixel, blended with
// over's arithmetic. PixelBlendLanes.h includes this file twice:
// four lanes with the baseline's SSE2 and eight for AVX2.
// The 16-bit products are those of over's two channels per 32-bit
// lane, taken on a view of each lane as two 16-bit halves; no channel times
// its keep (at most 255 * 256) overflows a half.

using Halves = unsigned short __attribute__ ((vector_size (sizeof (Ints))));
using Unsigned = unsigned __attribute__ ((vector_size (sizeof (Ints))));

inline Ints overLanes (Ints below, Ints above) noexcept
{
    const Ints keep = 256 - (Ints) ((Unsigned) above >> 24);
    const auto keepBoth = (Halves) (keep | (keep << 16)); // in each 16-bit half
    const auto rb = (Halves) (below & 0x00ff00ff) * keepBoth >> 8;
    const auto ag = (Halves) ((Ints) ((Unsigned) below >> 8) & 0x00ff00ff) * keepBoth >> 8;
    return addBytesSaturated ((Ints) rb | ((Ints) ag << 8), above);
}

// above[0 .. n) laid over below[0 .. n), `lanes` pixels at a time, skipping
// each `lanes` pixels of above that are all transparent; returns how many
// pixels it laid (a whole number of `lanes`), the rest left to the caller.
inline int overRowLanes (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    int x = 0;
    for (; x + lanes <= n; x += lanes)
    {
        Ints upper, under;
        __builtin_memcpy (&upper, above + x, sizeof upper);
        if (allZero (upper))
            continue;
        __builtin_memcpy (&under, below + x, sizeof under);
        const auto laid = overLanes (under, upper);
        __builtin_memcpy (below + x, &laid, sizeof laid);
    }
    return x;
}

// One pixel laid over below[0 .. n), as above.
inline int overRowLanes (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    const auto upper = Ints {} + static_cast<int> (above);
    int x = 0;
    for (; x + lanes <= n; x += lanes)
    {
        Ints under;
        __builtin_memcpy (&under, below + x, sizeof under);
        const auto laid = overLanes (under, upper);
        __builtin_memcpy (below + x, &laid, sizeof laid);
    }
    return x;
}
