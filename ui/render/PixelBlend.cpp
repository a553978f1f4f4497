// Rows of pixels laid over rows: eight lanes at a time at the AVX2 level and
// four at SSE2 (PixelBlendLanes.h), then the pixels past the last whole lanes,
// and all of them at the plain level, one by one.

#include "ui/render/PixelBlend.h"

#include "ui/render/CpuLevel.h"
#include "ui/render/PixelBlendLanes.h"

namespace tavo::brum::render
{
namespace
{
// Where the lanes go on after x pixels: further along a row above, or the one pixel.
inline const juce::uint32* onFrom (const juce::uint32* above, int x) noexcept { return above + x; }
inline juce::uint32 onFrom (juce::uint32 above, int) noexcept { return above; }

// How many of the first n pixels the CPU level's lanes lay: eight at a
// time, then four while four remain.
template <typename Above>
int laidInLanes ([[maybe_unused]] juce::uint32* below, [[maybe_unused]] Above above, [[maybe_unused]] int n) noexcept
{
    [[maybe_unused]] const auto level = CpuLevel::current();
    int x = 0;
#if TAVO_EIGHT_LANES
    if (level >= Cpu::avx2 && n >= widths::eight::lanes)
        x = blendLanes::eight::overRowLanes (below, above, n);
#endif
#if defined(__SSE2__)
    if (level >= Cpu::sse2)
        x += blendLanes::four::overRowLanes (below + x, onFrom (above, x), n - x);
#endif
    return x;
}
} // namespace

void overRow (juce::uint32* below, const juce::uint32* above, int n) noexcept
{
    for (int x = laidInLanes (below, above, n); x < n; ++x)
        if (above[x] != 0u)
            below[x] = over (below[x], above[x]);
}

void overRow (juce::uint32* below, juce::uint32 above, int n) noexcept
{
    for (int x = laidInLanes (below, above, n); x < n; ++x)
        below[x] = over (below[x], above);
}
} // namespace tavo::brum::render
