// The light buffer's line kernels written once over a lane width (see
// LaneWidths.h): a block's segments set up, a line's steps worked out `lanes`
// at a time and laid into a step run or added straight into a plane, and the
// skyline lowered. LightBuffer.cpp includes this file twice: four lanes with
// the baseline's SSE2 and eight for AVX2. The operations are lane by lane
// those of the scalar kernels in LightBuffer.cpp, in their order (no
// multiply-add contraction), so every width lights the same floats.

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

// A line's numbers in every lane, and its steps from a given one on.
struct LaneLine
{
    Floats start, a, q, k, amount;

    LaneLine (float s, float a0, float q0, float k0, float amount0) noexcept
        : start (splat (s)), a (splat (a0)), q (splat (q0)), k (splat (k0)), amount (splat (amount0))
    {
    }

    TAVO_LANE_INLINE LaneSteps from (int step) const noexcept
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

// A mask's lanes of a where it is set, of b elsewhere.
TAVO_LANE_INLINE Floats pick (Ints mask, Floats a, Floats b) noexcept
{
    return (Floats) (((Ints) a & mask) | ((Ints) b & ~mask));
}

TAVO_LANE_INLINE Ints pick (Ints mask, Ints a, Ints b) noexcept
{
    return (a & mask) | (b & ~mask);
}

// Whether both ends lie beyond the same one of two edges (low, high).
TAVO_LANE_INLINE Ints beyond (Floats p0, Floats p1, Floats low, Floats high) noexcept
{
    return ((p0 < low) & (p1 < low)) | ((p0 > high) & (p1 > high));
}

// Sets up a block's segments (see SegmentBlock), `lanes` at a time: lane by
// lane orient's and insideLine's arithmetic, with line()'s tests of a
// segment inside the margin or wholly beyond an edge.
inline void setUp (SegmentBlock& block, int segments, float margin, int width, int height) noexcept
{
    const auto zero = splat (0.0f), one = splat (1.0f);
    const auto low = splat (margin), right = splat (static_cast<float> (width - 1) - margin),
               bottom = splat (static_cast<float> (height - 1) - margin);
    // line()'s margins beyond the edges.
    const auto before = splat (-2.0f), pastX = splat (static_cast<float> (width) + 1.0f), pastY = splat (static_cast<float> (height) + 1.0f);
    // Meaningful on a compact plane only; worked out in unsigned ints so a wider one cannot overflow.
    const auto w = static_cast<unsigned> (width);
    const auto columnStrides = splat (static_cast<int> (w | (1u << 16))), rowStrides = splat (static_cast<int> (1u | (w << 16)));
    const auto columnAcross = splat (width), rowAcross = splat (1);
    const auto magnitude = splat (0x7fffffff);
    auto rowsTop = splat (std::numeric_limits<float>::infinity()), rowsBottom = splat (-std::numeric_limits<float>::infinity());

    for (int i = 0; i < segments; i += lanes)
    {
        Floats x0, y0, x1, y1;
        __builtin_memcpy (&x0, block.x + i, sizeof x0);
        __builtin_memcpy (&y0, block.y + i, sizeof y0);
        __builtin_memcpy (&x1, block.toX + i, sizeof x1);
        __builtin_memcpy (&y1, block.toY + i, sizeof y1);
        const auto dx = x1 - x0, dy = y1 - y0;
        // Along rows when |dy| > |dx|, else along columns; u along the steps, v across.
        const Ints rows = (Floats) ((Ints) dy & magnitude) > (Floats) ((Ints) dx & magnitude);
        const auto u0 = pick (rows, y0, x0), v0 = pick (rows, x0, y0);
        const auto u1 = pick (rows, y1, x1), v1 = pick (rows, x1, y1);
        // From the end with the smaller u, the first on a tie.
        const Ints backward = u1 - u0 < zero;
        const auto a = pick (backward, u1, u0), b = pick (backward, u0, u1);
        const auto av = pick (backward, v1, v0), bv = pick (backward, v0, v1);
        const auto du = b - a;
        const auto gradient = (Floats) ((Ints) ((bv - av) / du) & (du != zero)); // no length: 0
        const auto whole = __builtin_convertvector (a, Ints); // a >= 0 inside: truncation is the floor
        const Ints ceiling = whole - (__builtin_convertvector (whole, Floats) < a);
        const Ints isInside = (x0 >= low) & (y0 >= low) & (x0 < right) & (y0 < bottom) & (x1 >= low) & (y1 >= low) & (x1 < right)
                            & (y1 < bottom);
        const Ints isAway = beyond (x0, x1, before, pastX) | beyond (y0, y1, before, pastY);

        const auto weight = root (one + gradient * gradient);
        const auto last = __builtin_convertvector (b, Ints);
        const auto away = ~isInside & isAway;
        const auto strides = pick (rows, rowStrides, columnStrides), across = pick (rows, rowAcross, columnAcross);
        __builtin_memcpy (block.ua + i, &a, sizeof a);
        __builtin_memcpy (block.va + i, &av, sizeof av);
        __builtin_memcpy (block.q + i, &gradient, sizeof gradient);
        __builtin_memcpy (block.k + i, &weight, sizeof weight);
        __builtin_memcpy (block.first + i, &ceiling, sizeof ceiling);
        __builtin_memcpy (block.last + i, &last, sizeof last);
        __builtin_memcpy (block.steep + i, &rows, sizeof rows);
        __builtin_memcpy (block.inside + i, &isInside, sizeof isInside);
        __builtin_memcpy (block.away + i, &away, sizeof away);
        __builtin_memcpy (block.strides + i, &strides, sizeof strides);
        __builtin_memcpy (block.across + i, &across, sizeof across);

        // The lanes past the block's last segment repeat its last end: leave them out.
        const Ints counted = isInside & (splat (i) + laneIndex < splat (segments));
        rowsTop = least (rowsTop, pick (counted, least (y0, y1), rowsTop));
        rowsBottom = most (rowsBottom, pick (counted, most (y0, y1), rowsBottom));
    }
    block.top = rowsTop[0];
    block.bottom = rowsBottom[0];
    for (int lane = 1; lane < lanes; ++lane)
    {
        block.top = std::min (block.top, rowsTop[lane]);
        block.bottom = std::max (block.bottom, rowsBottom[lane]);
    }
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

// A block's segments on a compact plane, set up, then those inside laid
// into the run, those reaching an edge through line() after the run before
// them is added, those wholly beyond an edge left out (line() would light
// nothing), and the rare one too long for the run laid a run at a time.
template <bool withHorizon>
void lightBlock (const Canvas& canvas, SegmentBlock& block, int segments, float margin, float amount, StepRun& run) noexcept
{
    setUp (block, segments, margin, canvas.width, canvas.height);
    const auto layOf = [&] (int i, int first, int last)
    {
        if (! withHorizon)
            lay<Skyline::none> (run, block, i, first, last, amount, nullptr, canvas.width);
        else if (block.steep[i] != 0)
            lay<Skyline::ofTwoColumns> (run, block, i, first, last, amount, canvas.horizon, canvas.width);
        else
            lay<Skyline::ofColumn> (run, block, i, first, last, amount, canvas.horizon, canvas.width);
    };
    for (int i = 0; i < segments; ++i)
    {
        if (block.inside[i] == 0)
        {
            if (block.away[i] != 0)
                continue;
            run.addInto (canvas.pixels);
            canvas.line (block.x[i], block.y[i], block.toX[i], block.toY[i], amount);
            continue;
        }
        auto first = block.first[i];
        const auto last = block.last[i];
        if (run.count + (last - first + 1) > StepRun::capacity)
            run.addInto (canvas.pixels);
        for (; last - first + 1 > StepRun::capacity; first += StepRun::capacity)
        {
            layOf (i, first, first + StepRun::capacity - 1);
            run.addInto (canvas.pixels);
        }
        layOf (i, first, last);
    }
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
