// The light buffer's kernels. Terms: a line is stepped along its major axis
// (columns for a mostly horizontal line, rows for a steep one), and at each
// whole step it lights the two pixels nearest it across, weighted by its
// slope. A skyline (the canvas's horizon) hides, per column, the rows at and
// below it; lowerSkyline lowers it to the ground's ridge. A block
// (SegmentBlock) is up to 64 consecutive segments whose set-up (axis, end,
// gradient, weight, whole steps) is worked out together, lane by lane; a step
// run (StepRun) is where the block's inside segments lay their steps (place
// and light of both pixels) before the additions run as one loop in the
// segments' order. A line so travels: polyline or lines fill a block, the
// block is set up, each inside segment lays its steps into the run (eight or
// four lanes at a time, its skyline read as it is laid), a segment reaching an
// edge first empties the run and takes line() with its bounds tests, and the
// run is added into the plane. render then turns the planes, row by row, into
// premultiplied pixels.
// This file holds the plain kernels (what the plain level and a build for
// another processor run) and picks the lane builds by CpuLevel; the
// lane kernels are written once, in LightLanes.inl and LightRowLanes.inl, and
// built below for four and for eight lanes. Every build lights the same floats
// in the same order, so the same bits.

#include "ui/render/LightBuffer.h"

#include "ui/render/CpuLevel.h"
#include "ui/render/LaneWidths.h"
#include "ui/render/PixelBlend.h"
#include "ui/render/PixelBlendLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::brum::render
{
namespace
{
// Whether the kernels' four-lane builds are to run.
inline bool fourLanes() noexcept
{
    return CpuLevel::atLeast (Cpu::sse2);
}

// How far inside the buffer's edges both ends of a segment lie for it to
// need none of the tests that keep a line in bounds.
constexpr float insideMargin = 0.01f;

// First and last whole step from a to b (a <= b) that lies in 0 .. size - 1,
// computed in floats so that far-off ends never overflow an int.
bool stepRange (float a, float b, int size, int& first, int& last) noexcept
{
    const auto lo = std::max (0.0f, std::ceil (a));
    const auto hi = std::min (static_cast<float> (size - 1), std::trunc (b));
    if (lo > hi)
        return false;
    first = static_cast<int> (lo);
    last = static_cast<int> (hi);
    return true;
}

// floor(v) when it lies in -1 .. size - 1, so that it or the next pixel is
// inside; v is range-checked before its int conversion.
inline bool floorInRange (float v, int size, int& cell) noexcept
{
    if (! (v >= -1.0f && v < static_cast<float> (size)))
        return false;
    cell = static_cast<int> (v); // truncates towards zero: one too high for negative fractions
    if (static_cast<float> (cell) > v)
        --cell;
    return true;
}

// Lowers the skyline over the columns first .. last to a segment from
// (x, y) with the given slope: y + (column - x) * slope, or what it was if
// lower.
void lowerColumns (float* horizon, int first, int last, float x, float y, float slope) noexcept
{
    for (int col = first; col <= last; ++col)
    {
        const auto lowered = y + (static_cast<float> (col) - x) * slope;
        if (lowered < horizon[col])
            horizon[col] = lowered;
    }
}

// A segment as it is stepped: along columns when mostly horizontal (also
// when of no length), else along rows; from the end with the smaller step
// coordinate (the first end on a tie), with the gradient q of the other
// coordinate per step and the weight k that gives a diagonal as much light
// per unit of length as a straight line.
struct Stepped
{
    bool alongColumns;
    float xa, ya, xb, yb, q, k;
};

[[gnu::always_inline]] inline Stepped orient (float x0, float y0, float x1, float y1) noexcept
{
    const auto dx = x1 - x0;
    const auto dy = y1 - y0;
    if (std::abs (dx) >= std::abs (dy))
    {
        const bool forward = dx >= 0.0f;
        const auto xa = forward ? x0 : x1, ya = forward ? y0 : y1;
        const auto xb = forward ? x1 : x0, yb = forward ? y1 : y0;
        const auto q = dx == 0.0f ? 0.0f : (yb - ya) / (xb - xa);
        return { true, xa, ya, xb, yb, q, std::sqrt (1.0f + q * q) };
    }
    const bool forward = dy >= 0.0f;
    const auto xa = forward ? x0 : x1, ya = forward ? y0 : y1;
    const auto xb = forward ? x1 : x0, yb = forward ? y1 : y0;
    const auto q = (xb - xa) / (yb - ya);
    return { false, xa, ya, xb, yb, q, std::sqrt (1.0f + q * q) };
}
#if defined(__SSE2__)
// A block of consecutive segments set up ahead (setUp in LightLanes.inl,
// `lanes` segments at a time): orient's choice of axis and end, its gradient
// and weight, and the whole steps inside the segment. Done one segment at a
// time, a segment's division and square root lay on the way to its first
// pixel and the processor could hardly start the next segment before; done
// ahead for the block, the segments' steps follow one another freely.
struct SegmentBlock
{
    // A whole strand (46 segments at the most) in one block.
    static constexpr int size = 64;
    // The widest round's lanes beyond the last segment.
    static constexpr int spare = 8;

    // The segments' starts, scaled and shifted, and more copies of the last
    // so that every round of lanes reads inside the arrays. Segment i ends at
    // (toX[i], toY[i]): along a polyline the next start, for lines of their
    // own their ends in endX and endY, padded alike.
    alignas (32) float x[size + spare];
    alignas (32) float y[size + spare];
    alignas (32) float endX[size + spare];
    alignas (32) float endY[size + spare];
    const float* toX = x + 1;
    const float* toY = y + 1;

    alignas (32) float ua[size], va[size], q[size], k[size];
    alignas (32) int first[size], last[size], steep[size], inside[size];
    // A segment that is not inside and lies wholly beyond one edge, as line()
    // finds it: it lights nothing.
    alignas (32) int away[size];
    // Where a step lights in a compact plane (see placesCompact): the step and
    // the cell times their strides, `strides` holding the cell's in the low
    // half and the step's in the high one, and `across` floats on to the
    // cell's neighbour.
    alignas (32) int strides[size], across[size];
    // The rows the inside segments' ends reach: top > bottom when none is inside.
    float top = 0.0f, bottom = -1.0f;

    // Copies of values[last] after it, to the end of the widest round.
    static void pad (float* values, int last) noexcept
    {
        for (int i = last + 1; i < last + spare; ++i)
            values[i] = values[last];
    }
};

// The steps of consecutive segments, worked out ahead and laid end to end:
// step j adds near[j] at the pixel `place[j]` floats into the plane and
// far[j] at the one `across[j]` floats in. A strand's segments
// are only a few steps long; stepped one by one, most of a segment's steps
// would fall to a short tail, and a segment's additions could hardly start
// before the last one's were done. Laid out, a segment is a round or two of
// whole lanes, whose spare lanes the next segment overwrites, and the
// additions run as one plain loop in the very order of the segments, so each
// pixel sums its light as line() one segment at a time would.
struct StepRun
{
    static constexpr int capacity = 512;
    static constexpr int spare = 8; // the widest round's lanes beyond a segment's last step

    alignas (32) int place[capacity + spare];
    alignas (32) int across[capacity + spare];
    alignas (32) float near[capacity + spare];
    alignas (32) float far[capacity + spare];
    int count = 0;

    void addInto (float* data) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            data[place[j]] += near[j];
            data[across[j]] += far[j];
        }
        count = 0;
    }
};

// Which skyline may hide a laid step's two pixels: none (no horizon), the
// one of the step's column (a segment along columns: its pixels lie one
// above the other), or those of the step's two columns (along rows).
enum class Skyline
{
    none,
    ofColumn,
    ofTwoColumns
};

using BlockLighter = void (*) (const Canvas&, SegmentBlock&, int, float, float, StepRun&) noexcept;

// One row of light: the row of each ink that may hold light there.
struct RowOfInks
{
    std::array<float*, LightBuffer::maxInks> planes;
    std::array<Ink, LightBuffer::maxInks> inks;
    int count = 0;
};

// The lanes that step lines, lower the skyline and render rows of light,
// written once (LightLanes.inl, LightRowLanes.inl) and built for four lanes
// and for eight (see LaneWidths.h).
namespace four
{
using namespace widths::four;
inline Ints laidOver (Ints below, Ints above) noexcept { return blendLanes::four::overLanes (below, above); }
 #include "ui/render/LightLanes.inl"
 #include "ui/render/LightRowLanes.inl"
} // namespace four

 #if TAVO_EIGHT_LANES
TAVO_EIGHT_LANES_BEGIN
namespace eight
{
using namespace widths::eight;
inline Ints laidOver (Ints below, Ints above) noexcept { return blendLanes::eight::overLanes (below, above); }
 #include "ui/render/LightLanes.inl"
 #include "ui/render/LightRowLanes.inl"
} // namespace eight
TAVO_EIGHT_LANES_END
 #endif

BlockLighter blockLighter (bool withHorizon) noexcept
{
 #if TAVO_EIGHT_LANES
    if (CpuLevel::atLeast (Cpu::avx2))
        return withHorizon ? eight::lightBlock<true> : eight::lightBlock<false>;
 #endif
    return withHorizon ? four::lightBlock<true> : four::lightBlock<false>;
}

// Blocks of a canvas's segments lit one after another through one run; the
// rows their inside segments reach join the canvas's lit rows at the end,
// once the last steps are added.
class BlockPass
{
public:
    explicit BlockPass (const Canvas& c) noexcept
        : canvas (c), lightBlock (blockLighter (c.horizon != nullptr)), litTop (static_cast<float> (c.height))
    {
    }

    void light (SegmentBlock& block, int segments, float amount) noexcept
    {
        lightBlock (canvas, block, segments, insideMargin, amount, run);
        litTop = std::min (litTop, block.top);
        litBottom = std::max (litBottom, block.bottom);
    }

    void finish() noexcept
    {
        run.addInto (canvas.pixels);
        if (canvas.lit != nullptr && litTop <= litBottom)
            canvas.lit->include (static_cast<int> (litTop), static_cast<int> (litBottom) + 1);
    }

private:
    const Canvas& canvas;
    StepRun run;
    BlockLighter lightBlock;
    float litTop, litBottom = -1.0f;
};
#endif

// A mostly horizontal line: per column, the two rows nearest the line share
// the weight k. A row lights only inside the buffer and above the horizon.
template <bool withHorizon>
void stepColumns (float* data, int width, int height, const float* horizon, float xa, float ya, float q, float k,
                  int first, int last, float amount) noexcept
{
    for (int x = first; x <= last; ++x)
    {
        const auto y = ya + (static_cast<float> (x) - xa) * q;
        int yi = 0;
        if (! floorInRange (y, height, yi))
            continue;
        const auto f = y - static_cast<float> (yi);
        const auto skyline = withHorizon ? horizon[x] : 0.0f;
        auto* pixel = data + static_cast<ptrdiff_t> (yi) * width + x;

        if (yi >= 0 && (! withHorizon || static_cast<float> (yi) < skyline))
            pixel[0] += (1.0f - f) * k * amount;
        if (yi + 1 < height && (! withHorizon || static_cast<float> (yi + 1) < skyline))
            pixel[width] += f * k * amount;
    }
}

// Steps a line known to lie inside the buffer from step `first` to `last`:
// at step i the line crosses the other axis at a + (i - start) * q, and
// light(i, cell, near, far) shares its light between the pixel at that
// cell and the next one (rows for a mostly horizontal line, columns for a
// steep one). Four steps at a time at the lane levels (their arithmetic lane
// by lane the one step's, and four steps never touch the same pixel), the
// rest one by one.
template <typename Light>
void stepInside (int first, int last, float start, float a, float q, float k, float amount, Light&& light) noexcept
{
    int i = first;
#if defined(__SSE2__)
    if (fourLanes())
        i = four::stepLanes (first, last, start, a, q, k, amount, light);
#endif
    for (; i <= last; ++i)
    {
        const auto at = a + (static_cast<float> (i) - start) * q;
        const auto cell = static_cast<int> (at);
        const auto f = at - static_cast<float> (cell);
        light (i, cell, (1.0f - f) * k * amount, f * k * amount);
    }
}

// The same, for a line whose two rows lie inside the buffer at every drawn
// column: no bounds to test a pixel, only the horizon if there is one. The
// bulk of the strands and of the ground's rows.
template <bool withHorizon>
void stepColumnsInside (float* data, int width, const float* horizon, float xa, float ya, float q, float k, int first, int last,
                        float amount) noexcept
{
    // A hidden pixel takes no light: adding nothing leaves it as it was,
    // and the ground's skyline cuts through a line too often for a branch.
    stepInside (first, last, xa, ya, q, k, amount, [=] (int x, int yi, float near, float far)
    {
        auto* pixel = data + static_cast<ptrdiff_t> (yi) * width + x;
        const auto skyline = withHorizon ? horizon[x] : 0.0f;
        pixel[0] += ! withHorizon || static_cast<float> (yi) < skyline ? near : 0.0f;
        pixel[width] += ! withHorizon || static_cast<float> (yi + 1) < skyline ? far : 0.0f;
    });
}

// A mostly vertical line whose two columns lie inside the buffer in every drawn row.
template <bool withHorizon>
void stepRowsInside (float* data, int width, const float* horizon, float xa, float ya, float q, float k, int first, int last,
                     float amount) noexcept
{
    stepInside (first, last, ya, xa, q, k, amount, [=] (int y, int xi, float near, float far)
    {
        auto* pixel = data + static_cast<ptrdiff_t> (y) * width + xi;
        const auto row = static_cast<float> (y);
        pixel[0] += ! withHorizon || row < horizon[xi] ? near : 0.0f;
        pixel[1] += ! withHorizon || row < horizon[xi + 1] ? far : 0.0f;
    });
}

// Whether a pixel's place in a plane of this size can be worked out in 16-bit
// halves: both sides below 2^15.
bool placesCompact (int width, int height) noexcept
{
    return width < 32768 && height < 32768;
}

// stepInside for a line no horizon hides, along either axis: step i lights
// the pixel i * major + cell * minor floats into the plane and the one
// `minor` floats on (major 1 and minor the width along columns, the other
// way round along rows). The lane levels lay such lines through a step run
// (see lay in LightLanes.inl); this is the plain level's and a plane too
// large for the run's places.
void stepUnhidden (float* data, int major, int minor, int first, int last, float start, float a, float q, float k,
                   float amount) noexcept
{
    for (int i = first; i <= last; ++i)
    {
        const auto at = a + (static_cast<float> (i) - start) * q;
        const auto cell = static_cast<int> (at);
        const auto f = at - static_cast<float> (cell);
        auto* pixel = data + static_cast<ptrdiff_t> (i) * major + static_cast<ptrdiff_t> (cell) * minor;
        pixel[0] += (1.0f - f) * k * amount;
        pixel[minor] += f * k * amount;
    }
}

// A mostly vertical line: per row, the two columns nearest the line.
template <bool withHorizon>
void stepRows (float* data, int width, const float* horizon, float xa, float ya, float q, float k,
               int first, int last, float amount) noexcept
{
    for (int y = first; y <= last; ++y)
    {
        const auto x = xa + (static_cast<float> (y) - ya) * q;
        int xi = 0;
        if (! floorInRange (x, width, xi))
            continue;
        const auto f = x - static_cast<float> (xi);
        const auto row = static_cast<float> (y);
        auto* pixel = data + static_cast<ptrdiff_t> (y) * width + xi;

        if (xi >= 0 && (! withHorizon || row < horizon[xi]))
            pixel[0] += (1.0f - f) * k * amount;
        if (xi + 1 < width && (! withHorizon || row < horizon[xi + 1]))
            pixel[1] += f * k * amount;
    }
}
// A segment as it is stepped: along columns when mostly horizontal (also
// when of no length), else along rows; from the end with the smaller step
// coordinate (the first end on a tie), with the gradient q of the other
// coordinate per step and the weight k that gives a diagonal as much light
} // namespace

void Canvas::line (float x0, float y0, float x1, float y1, float amount) const noexcept
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;

    // Both ends beyond one edge: no pixel can take light. Many strands reach
    // far above the view, and their segments there would otherwise be stepped
    // column by column for nothing. The margins are wider than a stepped
    // coordinate can stray past its ends (half a step where a range's end
    // rounds towards zero).
    const auto right = static_cast<float> (width) + 1.0f, bottom = static_cast<float> (height) + 1.0f;
    if ((x0 < -2.0f && x1 < -2.0f) || (x0 > right && x1 > right) || (y0 < -2.0f && y1 < -2.0f) || (y0 > bottom && y1 > bottom))
        return;

    // A non-finite end, or ends so far apart that their distance overflows.
    if (! (std::isfinite (x1 - x0) && std::isfinite (y1 - y0)))
        return;

    auto* data = pixels;
    const auto [alongColumns, xa, ya, xb, yb, q, k] = orient (x0, y0, x1, y1);
    int first = 0, last = -1;

    if (alongColumns)
    {
        if (! stepRange (xa, xb, width, first, last))
            return;
        // The line is straight: its rows over the drawn columns lie between those at the two ends.
        const auto yFirst = ya + (static_cast<float> (first) - xa) * q;
        const auto yLast = ya + (static_cast<float> (last) - xa) * q;
        const auto yLow = std::min (yFirst, yLast), yHigh = std::max (yFirst, yLast);
        if (yLow >= 0.0f && yHigh < static_cast<float> (height - 1))
        {
            if (lit != nullptr)
                lit->include (static_cast<int> (yLow), static_cast<int> (yHigh) + 1);
            if (horizon != nullptr)
                stepColumnsInside<true> (data, width, horizon, xa, ya, q, k, first, last, amount);
            else
                stepColumnsInside<false> (data, width, nullptr, xa, ya, q, k, first, last, amount);
            return;
        }
        if (lit != nullptr)
        {
            const auto rowsFrom = juce::jlimit (-1.0f, static_cast<float> (height), std::floor (yLow));
            const auto rowsTo = juce::jlimit (-1.0f, static_cast<float> (height), std::floor (yHigh) + 1.0f);
            if (std::isfinite (rowsFrom) && std::isfinite (rowsTo))
                lit->include (std::max (0, static_cast<int> (rowsFrom)), std::min (height - 1, static_cast<int> (rowsTo)));
        }
        if (horizon != nullptr)
            stepColumns<true> (data, width, height, horizon, xa, ya, q, k, first, last, amount);
        else
            stepColumns<false> (data, width, height, nullptr, xa, ya, q, k, first, last, amount);
        return;
    }

    if (! stepRange (ya, yb, height, first, last))
        return;
    if (lit != nullptr)
        lit->include (first, last);
    const auto xFirst = xa + (static_cast<float> (first) - ya) * q;
    const auto xLast = xa + (static_cast<float> (last) - ya) * q;
    if (std::min (xFirst, xLast) >= 0.0f && std::max (xFirst, xLast) < static_cast<float> (width - 1))
    {
        if (horizon != nullptr)
            stepRowsInside<true> (data, width, horizon, xa, ya, q, k, first, last, amount);
        else
            stepRowsInside<false> (data, width, nullptr, xa, ya, q, k, first, last, amount);
        return;
    }
    if (horizon != nullptr)
        stepRows<true> (data, width, horizon, xa, ya, q, k, first, last, amount);
    else
        stepRows<false> (data, width, nullptr, xa, ya, q, k, first, last, amount);
}

void Canvas::polyline (const juce::Point<float>* points, int count, float s, float amount, float shiftX) const noexcept
{
    if (count < 2 || pixels == nullptr)
        return;

    const auto at = [&] (int i) { auto p = points[i] * s; p.x += shiftX; return p; };

    // Most segments lie well inside the buffer: they need none of the tests
    // a pixel or a segment that keep a line in bounds, and their rows are
    // lit once for all of them. Only those that reach an edge take line().
    constexpr auto margin = insideMargin;
    const auto right = static_cast<float> (width - 1) - margin, bottom = static_cast<float> (height - 1) - margin;
    const auto inside = [&] (juce::Point<float> p) { return p.x >= margin && p.y >= margin && p.x < right && p.y < bottom; };
    auto litTop = static_cast<float> (height), litBottom = -1.0f;

#if defined(__SSE2__)
    // A block of segments at a time, their steps laid into a run: the
    // strands, and the ground's rows behind their skyline. Only a plane too
    // wide for the run's places goes one segment at a time.
    if (placesCompact (width, height) && fourLanes())
    {
        SegmentBlock block;
        BlockPass pass (*this);
        for (int from = 0; from + 1 < count; from += SegmentBlock::size)
        {
            const auto segments = std::min (SegmentBlock::size, count - 1 - from);
            for (int i = 0; i <= segments; ++i)
            {
                const auto p = at (from + i);
                block.x[i] = p.x;
                block.y[i] = p.y;
            }
            SegmentBlock::pad (block.x, segments);
            SegmentBlock::pad (block.y, segments);
            pass.light (block, segments, amount);
        }
        pass.finish();
        return;
    }
#endif

    auto p = at (0);
    auto pInside = inside (p);
    for (int i = 1; i < count; ++i)
    {
        const auto q = at (i);
        const auto qInside = inside (q);
        if (pInside && qInside)
        {
            insideLine (p.x, p.y, q.x, q.y, amount);
            litTop = std::min (litTop, std::min (p.y, q.y));
            litBottom = std::max (litBottom, std::max (p.y, q.y));
        }
        else
        {
            line (p.x, p.y, q.x, q.y, amount);
        }
        p = q;
        pInside = qInside;
    }
    if (lit != nullptr && litTop <= litBottom)
        lit->include (static_cast<int> (litTop), static_cast<int> (litBottom) + 1);
}

void Canvas::lines (const juce::Point<float>* from, const juce::Point<float>* to, int count, int stride, float s, float amount) const noexcept
{
    if (pixels == nullptr || stride < 1)
        return;
#if defined(__SSE2__)
    // Set up a block at a time and laid into a run as a polyline's segments
    // are: each pixel still sums the lines' light in their order.
    if (placesCompact (width, height) && fourLanes())
    {
        SegmentBlock block;
        block.toX = block.endX;
        block.toY = block.endY;
        BlockPass pass (*this);
        for (int i = 0; i < count;)
        {
            int segments = 0;
            for (; i < count && segments < SegmentBlock::size; i += stride, ++segments)
            {
                const auto p = from[i] * s, q = to[i] * s;
                block.x[segments] = p.x;
                block.y[segments] = p.y;
                block.endX[segments] = q.x;
                block.endY[segments] = q.y;
            }
            for (auto* values : { block.x, block.y, block.endX, block.endY })
                SegmentBlock::pad (values, segments - 1);
            pass.light (block, segments, amount);
        }
        pass.finish();
        return;
    }
#endif
    for (int i = 0; i < count; i += stride)
    {
        const auto p = from[i] * s, q = to[i] * s;
        line (p.x, p.y, q.x, q.y, amount);
    }
}

// line() for a segment known to lie inside the buffer with a margin: the
// same columns or rows and the same light, without the bounds.
void Canvas::insideLine (float x0, float y0, float x1, float y1, float amount) const noexcept
{
    // Ceiling of a value inside the buffer, as an int.
    const auto ceilOf = [] (float v) { const auto i = static_cast<int> (v); return static_cast<float> (i) < v ? i + 1 : i; };
    const auto [alongColumns, xa, ya, xb, yb, q, k] = orient (x0, y0, x1, y1);
    if (alongColumns && horizon != nullptr)
        stepColumnsInside<true> (pixels, width, horizon, xa, ya, q, k, ceilOf (xa), static_cast<int> (xb), amount);
    else if (alongColumns)
        stepUnhidden (pixels, 1, width, ceilOf (xa), static_cast<int> (xb), xa, ya, q, k, amount);
    else if (horizon != nullptr)
        stepRowsInside<true> (pixels, width, horizon, xa, ya, q, k, ceilOf (ya), static_cast<int> (yb), amount);
    else
        stepUnhidden (pixels, width, 1, ceilOf (ya), static_cast<int> (yb), ya, xa, q, k, amount);
}

void lowerSkyline (float* horizon, int width, const juce::Point<float>* points, int count, float s) noexcept
{
#if TAVO_EIGHT_LANES
    if (CpuLevel::atLeast (Cpu::avx2))
        return eight::lowerSkylineLanes (horizon, width, points, count, s);
#endif
#if defined(__SSE2__)
    if (fourLanes())
        return four::lowerSkylineLanes (horizon, width, points, count, s);
#endif
    for (int i = 1; i < count; ++i)
    {
        const auto p = points[i - 1] * s, q = points[i] * s;
        int first = 0, last = -1;
        if (p.x < q.x && stepRange (p.x, q.x, width, first, last))
            lowerColumns (horizon, first, last, p.x, p.y, (q.y - p.y) / (q.x - p.x));
    }
}

LitRows LightBuffer::litRows() const noexcept
{
    LitRows all;
    for (int i = 0; i < inkCount; ++i)
        all.include (lit[static_cast<size_t> (i)].top, lit[static_cast<size_t> (i)].bottom);
    return all;
}

Canvas LightBuffer::canvas (int ink, const float* horizon) noexcept
{
    if (! juce::isPositiveAndBelow (ink, inkCount) || buffer.empty())
        return { nullptr, width, height, horizon, nullptr };
    return { buffer.data() + static_cast<size_t> (ink) * static_cast<size_t> (width) * static_cast<size_t> (height),
             width, height, horizon, &lit[static_cast<size_t> (ink)] };
}

float LightBuffer::begin (juce::Graphics& g, int componentWidth, int componentHeight, std::initializer_list<Ink> passInks)
{
    return begin (g.getInternalContext().getPhysicalPixelScaleFactor(), componentWidth, componentHeight, passInks);
}

float LightBuffer::begin (float physicalScale, int componentWidth, int componentHeight, std::initializer_list<Ink> passInks)
{
    inkCount = 0;
    for (const auto& ink : passInks)
        if (inkCount < maxInks)
            inks[static_cast<size_t> (inkCount++)] = ink;
    inkCount = std::max (inkCount, 1);

    // Sharp lines on dense screens, but never more than 3 x 3 buffer pixels a pixel.
    const auto s = physicalScale > 3.0f ? 3.0f : (physicalScale >= 1.0f ? physicalScale : 1.0f);
    // Below 1 the buffer holds more pixels than the display shows.
    shownSmaller = physicalScale < 1.0f;

    width = std::max (0, juce::roundToInt (static_cast<float> (componentWidth) * s));
    height = std::max (0, juce::roundToInt (static_cast<float> (componentHeight) * s));

    const auto imageWidth = image.isNull() ? 0 : image.getWidth();
    const auto imageHeight = image.isNull() ? 0 : image.getHeight();
    if (image.isNull() || imageWidth != width || imageHeight != height)
        image = juce::Image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true);

    // The last render left the light dark; otherwise clear it. assign keeps
    // the capacity, so a pass of unchanged size allocates nothing.
    // Room for every ink whatever this pass uses, so that passes of one and
    // of three inks take turns without clearing: a plane no line reached is
    // dark, and render leaves the ones it read dark.
    const auto size = static_cast<size_t> (width) * static_cast<size_t> (height) * static_cast<size_t> (maxInks);
    if (dirty || buffer.size() != size)
        buffer.assign (size, 0.0f);
    dirty = true;
    lit = {};
    return s;
}

namespace
{
// One pixel of light (capped at 1 per channel) as a premultiplied ARGB pixel:
// not inverted, the light's own colour; inverted, the colour c at the
// opacity of the brightest channel. Both are valid premultiplied pixels (no
// channel exceeds alpha); light of 0.002 or less is fully transparent. JUCE's
// native ARGB pixel on this platform packs a, r, g, b from the top byte down.
template <bool invert>
juce::uint32 pixelOf (float r, float g, float b, float cr, float cg, float cb) noexcept
{
    r = std::min (r, 1.0f);
    g = std::min (g, 1.0f);
    b = std::min (b, 1.0f);
    const auto m = std::max (r, std::max (g, b));
    if (! (m > 0.002f))
        return 0u;
    const auto alpha = 255.0f * m;
    const auto red = invert ? alpha * cr : 255.0f * r;
    const auto green = invert ? alpha * cg : 255.0f * g;
    const auto blue = invert ? alpha * cb : 255.0f * b;
    return (static_cast<juce::uint32> (alpha) << 24) | (static_cast<juce::uint32> (red) << 16)
         | (static_cast<juce::uint32> (green) << 8) | static_cast<juce::uint32> (blue);
}

// The rest of a row of light from pixel x on, one pixel at a time (see
// renderLanes in LightRowLanes.inl).
template <bool invert, bool over>
void renderRest (const RowOfInks& row, juce::uint32* out, int x, int width, float cr, float cg, float cb) noexcept
{
    for (; x < width; ++x)
    {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        for (int i = 0; i < row.count; ++i)
        {
            auto& amount = row.planes[static_cast<size_t> (i)][x];
            const auto& ink = row.inks[static_cast<size_t> (i)];
            r += amount * ink.r;
            g += amount * ink.g;
            b += amount * ink.b;
            amount = 0.0f;
        }
        const auto light = pixelOf<invert> (r, g, b, cr, cg, cb);
        out[x] = over ? render::over (out[x], light) : light;
    }
}

// One row of light into pixels, clearing the light as it goes so the next
// pass starts dark without a second sweep over the buffer: four pixels at a
// time where SSE2 is there, the rest one by one.
template <bool invert, bool over, bool lanes>
void renderRow (RowOfInks row, juce::uint32* out, int width, float cr, float cg, float cb) noexcept
{
    const auto x = lanes ? four::renderLanes<invert, over> (row, out, width, cr, cg, cb) : 0;
    renderRest<invert, over> (row, out, x, width, cr, cg, cb);
}

using RowRenderer = void (*) (RowOfInks, juce::uint32*, int, float, float, float) noexcept;

 #if TAVO_EIGHT_LANES
// Eight pixels at a time for processors with AVX2 (picked at run time); the
// last few pixels of a row go the four-at-a-time way.
template <bool invert, bool over>
__attribute__ ((target ("avx2"))) void renderRowWide (RowOfInks row, juce::uint32* out, int width, float cr, float cg, float cb) noexcept
{
    const auto x = eight::renderLanes<invert, over> (row, out, width, cr, cg, cb);
    if (x < width)
    {
        for (int i = 0; i < row.count; ++i)
            row.planes[static_cast<size_t> (i)] += x;
        renderRow<invert, over, true> (row, out + x, width - x, cr, cg, cb);
    }
}
 #endif

template <bool invert, bool over>
RowRenderer rowRenderer() noexcept
{
#if TAVO_EIGHT_LANES
    if (CpuLevel::atLeast (Cpu::avx2))
        return renderRowWide<invert, over>;
#endif
    return fourLanes() ? renderRow<invert, over, true> : renderRow<invert, over, false>;
}
} // namespace

void LightBuffer::render (juce::Colour c, bool invert)
{
    if (width <= 0 || height <= 0)
        return;
    const juce::Image::BitmapData bitmap (image, 0, 0, width, height, juce::Image::BitmapData::writeOnly);
    renderRows (bitmap, 0, c, invert, 0, height - 1, false);
}

void LightBuffer::renderRows (const juce::Image::BitmapData& bitmap, int shift, juce::Colour c, bool invert, int firstRow,
                              int lastRow, bool over)
{
    jassert (bitmap.pixelFormat == juce::Image::ARGB && bitmap.pixelStride == 4 && bitmap.width >= width);
    firstRow = std::max (firstRow, 0);
    lastRow = std::min (lastRow, height - 1);

    const auto cr = c.getFloatRed(), cg = c.getFloatGreen(), cb = c.getFloatBlue();
    const auto planeStride = static_cast<size_t> (width) * static_cast<size_t> (height);

    const auto allRows = litRows();
    const auto renderOne = over ? (invert ? rowRenderer<true, true>() : rowRenderer<false, true>())
                                : (invert ? rowRenderer<true, false>() : rowRenderer<false, false>());

    for (int y = firstRow; y <= lastRow; ++y)
    {
        // A row that lands outside the bitmap shows nothing, but is left dark all the same.
        if (! juce::isPositiveAndBelow (y + shift, bitmap.height))
        {
            for (int i = 0; i < inkCount; ++i)
            {
                auto* plane = buffer.data() + static_cast<size_t> (i) * planeStride + static_cast<size_t> (y) * static_cast<size_t> (width);
                std::fill (plane, plane + width, 0.0f);
            }
            continue;
        }
        auto* out = reinterpret_cast<juce::uint32*> (bitmap.getLinePointer (y + shift));
        // Rows no line reached are dark in the buffer already; so is an ink's
        // plane in the rows none of its lines reached (the ghosts of a tear
        // are rare), and it is left out there.
        RowOfInks row;
        if (y >= allRows.top && y <= allRows.bottom)
            for (int i = 0; i < inkCount; ++i)
            {
                const auto& rows = lit[static_cast<size_t> (i)];
                if (y < rows.top || y > rows.bottom)
                    continue;
                row.planes[static_cast<size_t> (row.count)] = buffer.data() + static_cast<size_t> (i) * planeStride
                                                              + static_cast<size_t> (y) * static_cast<size_t> (width);
                row.inks[static_cast<size_t> (row.count)] = inks[static_cast<size_t> (i)];
                ++row.count;
            }
        if (row.count == 0)
        {
            if (! over)
                std::fill (out, out + width, 0u);
            continue;
        }
        renderOne (row, out, width, cr, cg, cb);
    }
    dirty = false;
}

bool LightBuffer::showOn (juce::Image& frame, int shift, juce::Colour c, bool invert)
{
    if (width <= 0 || height <= 0 || frame.getWidth() != width || frame.getHeight() != height
        || frame.getFormat() != juce::Image::ARGB)
        return false;
    const auto rows = litRows();
    if (! rows.empty())
    {
        const juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::readWrite);
        renderRows (bitmap, shift, c, invert, rows.top, rows.bottom, true);
    }
    dirty = false;
    return true;
}

void LightBuffer::show (juce::Graphics& g, juce::Colour c, bool invert, int componentWidth, int componentHeight)
{
    if (width <= 0 || height <= 0)
        return;

    // Only the lit rows, with a margin wider than the clip's below and the
    // resampling's reach, are drawn from: the image is made only there. Every
    // lit row is among them, so the buffer is dark after all the same.
    const auto rows = litRows();
    if (rows.empty())
    {
        dirty = false;
        return;
    }
    {
        const juce::Image::BitmapData bitmap (image, 0, 0, width, height, juce::Image::BitmapData::writeOnly);
        renderRows (bitmap, 0, c, invert, rows.top - 6, rows.bottom + 6, false);
    }

    if (g.isClipEmpty())
        return;

    const auto transform = juce::AffineTransform::scale (static_cast<float> (componentWidth) / static_cast<float> (image.getWidth()),
                                                         static_cast<float> (componentHeight) / static_cast<float> (image.getHeight()));
    juce::Graphics::ScopedSaveState state (g);
    // Rows beyond the lit ones are transparent and would blend to nothing:
    // leave them out, with two rows to spare against the clip's soft edge.
    const auto rowHeight = static_cast<float> (componentHeight) / static_cast<float> (image.getHeight());
    const auto top = static_cast<float> (rows.top - 2) * rowHeight;
    const auto bottom = static_cast<float> (rows.bottom + 3) * rowHeight;
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, top, static_cast<float> (componentWidth), bottom - top).getSmallestIntegerContainer());
    // At the display's own resolution the image lands almost pixel for pixel
    // and the cheapest resampling shows the same picture. Shown smaller, the
    // nearest pixel would skip whole rows and columns and break thin lines
    // into dashes: there every pixel of the buffer must count.
    g.setImageResamplingQuality (shownSmaller ? juce::Graphics::mediumResamplingQuality : juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, transform, false);
}
} // namespace tavo::brum::render