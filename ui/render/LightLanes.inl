// The steps of a segment laid into a step run, written once over a lane
// width. LightBuffer.cpp includes this file twice inside a namespace of its
// own: four lanes with the baseline's SSE2, and eight lanes between a pragma
// that compiles everything after it for AVX2, so every helper here is built
// for its processor from the start instead of being split after inlining.
// Before the include the namespace provides the width's few primitives:
//   lanes (the lane count), Floats and Ints (vectors of that many lanes),
//   splat (one float or int in every lane), madd16 (each lane's 16-bit halves
//   multiplied pairwise and summed) and gather (a float per lane from a table
//   by an int per lane).
// The operations are the same lane by lane in both widths (no multiply-add
// contraction), so both lay the same light.

// Lays the steps first .. last of a block's segment (no more than the run
// has room for) after the run's steps, `lanes` at a time: lane by lane
// stepUnhidden's arithmetic, places worked out in 16-bit halves. Behind a
// horizon a hidden pixel's light is laid as 0, as stepColumnsInside and
// stepRowsInside add it: the horizon is read as the step is laid.
struct Lay
{
    template <Skyline skyline>
    static void lay (StepRun& run, const SegmentBlock& block, int i, float amount, const float* horizon, int width) noexcept
    {
        const auto first = block.first[i], last = block.last[i];
        const auto vStart = splat (block.ua[i]), vA = splat (block.va[i]), vQ = splat (block.q[i]);
        const auto vK = splat (block.k[i]), vAmount = splat (amount), one = splat (1.0f);
        const auto strides = splat (block.strides[i]), vAcross = splat (block.across[i]);
        const auto pastLast = splat (last + 1);
        auto to = run.count;
        for (int step = first; step <= last; step += lanes, to += lanes)
        {
            const Ints stepsI = splat (step) + laneIndex;
            const auto steps = __builtin_convertvector (stepsI, Floats);
            const auto at = vA + (steps - vStart) * vQ;
            const auto cellI = __builtin_convertvector (at, Ints); // at >= 0: truncation is the floor
            const auto f = at - __builtin_convertvector (cellI, Floats);
            const auto places = madd16 (cellI | (stepsI << 16), strides);
            auto near = (one - f) * vK * vAmount;
            auto far = f * vK * vAmount;
            if constexpr (skyline == Skyline::ofColumn)
            {
                // The lanes past the segment's last column read its skyline
                // where the plane's would end.
                Floats seen;
                if (step + lanes - 1 < width)
                    __builtin_memcpy (&seen, horizon + step, sizeof seen);
                else
                {
                    const Ints before = stepsI < pastLast;
                    seen = gather (horizon, (stepsI & before) | (splat (last) & ~before));
                }
                const auto row = __builtin_convertvector (cellI, Floats);
                near = (Floats) ((Ints) near & (row < seen));
                far = (Floats) ((Ints) far & (row + one < seen));
            }
            else if constexpr (skyline == Skyline::ofTwoColumns)
            {
                // The lanes past the segment's last row may stray off the plane: they read column 0.
                const Ints column = cellI & (stepsI < pastLast);
                near = (Floats) ((Ints) near & (steps < gather (horizon, column)));
                far = (Floats) ((Ints) far & (steps < gather (horizon + 1, column)));
            }
            const Ints acrossPlaces = places + vAcross;
            __builtin_memcpy (run.place + to, &places, sizeof places);
            __builtin_memcpy (run.across + to, &acrossPlaces, sizeof acrossPlaces);
            __builtin_memcpy (run.near + to, &near, sizeof near);
            __builtin_memcpy (run.far + to, &far, sizeof far);
        }
        run.count += last - first + 1;
    }
};

template <bool withHorizon>
void lightBlock (const Canvas& canvas, SegmentBlock& block, int segments, float margin, float amount, StepRun& run) noexcept
{
    lightBlockWith<Lay, withHorizon> (canvas, block, segments, margin, amount, run);
}
