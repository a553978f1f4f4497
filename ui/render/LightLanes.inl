// The light buffer's line kernels written once over a lane width: a line's
// steps worked out `lanes` at a time, laid into a step run or added straight
// into a plane, and the skyline lowered. LightBuffer.cpp includes this file
// twice inside a namespace of its own: four lanes with the baseline's SSE2,
// and eight lanes between a pragma that compiles everything after it for
// AVX2, so every helper here is built for its processor from the start
// instead of being split after inlining. Before the include the namespace
// provides the width's few primitives:
//   lanes (the lane count), Floats and Ints (vectors of that many lanes),
//   laneIndex (0, 1, 2 ... lane by lane), splat (one float or int in every
//   lane), madd16 (each lane's 16-bit halves multiplied pairwise and summed),
//   gather (a float per lane from a table by an int per lane) and least
//   (lane by lane minimum, as the processor's min instruction takes it).
// The operations are lane by lane those of the scalar kernels in
// LightBuffer.cpp, in their order (no multiply-add contraction), so every
// width lights the same floats.

// `lanes` consecutive steps of a line that crosses the other axis at
// a + (step - start) * q: the steps, the cell below the crossing and the
// light its two pixels share (near, far), weighted by k and the amount.
// The line lies inside the buffer, so the crossing is >= 0 and truncation
// is the floor.
struct LaneSteps
{
    Ints index;
    Floats at;
    Ints cell;
    Floats near, far;
};

struct LaneLine
{
    Floats start, a, q, k, amount;

    LaneLine (float s, float a0, float q0, float k0, float amount0) noexcept
        : start (splat (s)), a (splat (a0)), q (splat (q0)), k (splat (k0)), amount (splat (amount0))
    {
    }

    [[gnu::always_inline]] LaneSteps from (int step) const noexcept
    {
        const Ints index = splat (step) + laneIndex;
        const auto at = __builtin_convertvector (index, Floats);
        const auto crossing = a + (at - start) * q;
        const auto cell = __builtin_convertvector (crossing, Ints);
        const auto f = crossing - __builtin_convertvector (cell, Floats);
        return { index, at, cell, (splat (1.0f) - f) * k * amount, f * k * amount };
    }
};

// stepInside's whole rounds of lanes from step `first` on: light (step,
// cell, near, far) for each step, in order. Returns the first step not taken.
template <typename Light>
int stepLanes (int first, int last, float start, float a, float q, float k, float amount, Light&& light) noexcept
{
    const LaneLine line (start, a, q, k, amount);
    int i = first;
    for (; i + lanes - 1 <= last; i += lanes)
    {
        const auto steps = line.from (i);
        for (int lane = 0; lane < lanes; ++lane)
            light (i + lane, steps.cell[lane], steps.near[lane], steps.far[lane]);
    }
    return i;
}

// Lays the steps first .. last of a block's segment i (no more than the run
// has room for) after the run's steps, `lanes` at a time, their places
// worked out in 16-bit halves (see SegmentBlock::strides). Behind a horizon
// a hidden pixel's light is laid as 0, as stepColumnsInside and
// stepRowsInside add it: the horizon is read as the step is laid.
template <Skyline skyline>
void lay (StepRun& run, const SegmentBlock& block, int i, int first, int last, float amount, const float* horizon, int width) noexcept
{
    const LaneLine line (block.ua[i], block.va[i], block.q[i], block.k[i], amount);
    const auto strides = splat (block.strides[i]), across = splat (block.across[i]);
    const auto pastLast = splat (last + 1);
    auto to = run.count;
    for (int step = first; step <= last; step += lanes, to += lanes)
    {
        auto [index, at, cell, near, far] = line.from (step);
        const auto places = madd16 (cell | (index << 16), strides);
        if constexpr (skyline == Skyline::ofColumn)
        {
            // The lanes past the segment's last column read its skyline
            // where the plane's would end.
            Floats seen;
            if (step + lanes - 1 < width)
                __builtin_memcpy (&seen, horizon + step, sizeof seen);
            else
            {
                const Ints before = index < pastLast;
                seen = gather (horizon, (index & before) | (splat (last) & ~before));
            }
            const auto row = __builtin_convertvector (cell, Floats);
            near = (Floats) ((Ints) near & (row < seen));
            far = (Floats) ((Ints) far & (row + splat (1.0f) < seen));
        }
        else if constexpr (skyline == Skyline::ofTwoColumns)
        {
            // The lanes past the segment's last row may stray off the plane: they read column 0.
            const Ints column = cell & (index < pastLast);
            near = (Floats) ((Ints) near & (at < gather (horizon, column)));
            far = (Floats) ((Ints) far & (at < gather (horizon + 1, column)));
        }
        const Ints acrossPlaces = places + across;
        __builtin_memcpy (run.place + to, &places, sizeof places);
        __builtin_memcpy (run.across + to, &acrossPlaces, sizeof acrossPlaces);
        __builtin_memcpy (run.near + to, &near, sizeof near);
        __builtin_memcpy (run.far + to, &far, sizeof far);
    }
    run.count += last - first + 1;
}

template <bool withHorizon>
void lightBlock (const Canvas& canvas, SegmentBlock& block, int segments, float margin, float amount, StepRun& run) noexcept
{
    lightBlockWith<withHorizon> (canvas, block, segments, margin, amount, run, [&] (int i, int first, int last)
    {
        if (! withHorizon)
            lay<Skyline::none> (run, block, i, first, last, amount, nullptr, canvas.width);
        else if (block.steep[i] != 0)
            lay<Skyline::ofTwoColumns> (run, block, i, first, last, amount, canvas.horizon, canvas.width);
        else
            lay<Skyline::ofColumn> (run, block, i, first, last, amount, canvas.horizon, canvas.width);
    });
}

// lowerColumns's columns first .. last (at least `lanes` of them), `lanes` at
// a time, and the last `lanes` once more where the columns do not fill whole
// rounds: the lower of the same two floats is the same. Their skyline is read
// before any of the segment's is written, so that no read waits for a write
// it only half overlaps, and the next segment's columns begin past those
// written last.
inline void lowerColumnLanes (float* horizon, int first, int last, float x, float y, float slope) noexcept
{
    const auto vx = splat (x), vy = splat (y), vSlope = splat (slope);
    const auto at = [&] (int from)
    {
        Floats seen;
        __builtin_memcpy (&seen, horizon + from, sizeof seen);
        return least (vy + (__builtin_convertvector (splat (from) + laneIndex, Floats) - vx) * vSlope, seen);
    };
    const auto lastRound = at (last - lanes + 1);
    for (int col = first; col + lanes - 1 <= last; col += lanes)
    {
        const auto lowered = at (col);
        __builtin_memcpy (horizon + col, &lowered, sizeof lowered);
    }
    __builtin_memcpy (horizon + last - lanes + 1, &lastRound, sizeof lastRound);
}

// lowerSkyline's segments, a block at a time: their columns and slopes
// `lanes` segments at a time, lane by lane the one segment's arithmetic
// (worked out one by one, each segment's division and rounding would stand
// between its columns and the next's), then each segment's columns lowered.
inline void lowerSkylineLanes (float* horizon, int width, const juce::Point<float>* points, int count, float s) noexcept
{
    constexpr int blockSize = 64;
    alignas (32) float x[blockSize + lanes], y[blockSize + lanes], slopes[blockSize + lanes];
    alignas (32) int firsts[blockSize + lanes], lasts[blockSize + lanes];
    const auto zero = splat (0.0f), one = splat (1.0f), before = splat (-1.0f);
    const auto past = splat (static_cast<float> (width)), lastColumn = splat (static_cast<float> (width - 1));
    for (int from = 0; from + 1 < count; from += blockSize)
    {
        const auto segments = std::min (blockSize, count - 1 - from);
        for (int i = 0; i <= segments; ++i)
        {
            const auto p = points[from + i] * s;
            x[i] = p.x;
            y[i] = p.y;
        }
        // Lanes past the last segment repeat its end: of no width, they lower nothing.
        for (int i = segments + 1; i < segments + lanes; ++i)
        {
            x[i] = x[segments];
            y[i] = y[segments];
        }
        for (int i = 0; i < segments; i += lanes)
        {
            Floats px, py, qx, qy;
            __builtin_memcpy (&px, x + i, sizeof px);
            __builtin_memcpy (&py, y + i, sizeof py);
            __builtin_memcpy (&qx, x + i + 1, sizeof qx);
            __builtin_memcpy (&qy, y + i + 1, sizeof qy);
            // stepRange's columns, the ends first brought within -1 .. width,
            // which leaves the range as it was and keeps the conversions exact.
            const auto a = least (most (px, before), past), b = least (most (qx, before), past);
            const auto aWhole = __builtin_convertvector (__builtin_convertvector (a, Ints), Floats); // truncation: the ceiling below 0
            const auto lo = most (zero, aWhole + (Floats) ((Ints) one & (aWhole < a)));
            const auto hi = least (lastColumn, __builtin_convertvector (__builtin_convertvector (b, Ints), Floats));
            const Ints lowers = (px < qx) & (lo <= hi);
            // No columns: last -1 before first 0.
            const Ints first = lowers & __builtin_convertvector (lo, Ints);
            const Ints lastOne = (lowers & __builtin_convertvector (hi, Ints)) | ~lowers;
            const Floats slope = (qy - py) / (qx - px);
            __builtin_memcpy (firsts + i, &first, sizeof first);
            __builtin_memcpy (lasts + i, &lastOne, sizeof lastOne);
            __builtin_memcpy (slopes + i, &slope, sizeof slope);
        }
        for (int i = 0; i < segments; ++i)
        {
            if (lasts[i] - firsts[i] + 1 >= lanes)
                lowerColumnLanes (horizon, firsts[i], lasts[i], x[i], y[i], slopes[i]);
            else
                lowerColumns (horizon, firsts[i], lasts[i], x[i], y[i], slopes[i]);
        }
    }
}
