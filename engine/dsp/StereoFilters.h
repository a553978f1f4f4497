#pragma once

// The output's filters for a left and right pair side by side in one register:
// each side takes the same sums as StateVariableFilter and DcBlocker, in half
// the instructions.

#include "engine/dsp/StateVariableFilter.h"

namespace tavo::brum::dsp
{
// Element 0 is the left side, element 1 the right.
typedef float StereoPair __attribute__ ((vector_size (8)));

struct StereoStateVariableFilter
{
    StereoPair s1 {};
    StereoPair s2 {};

    template <bool highPass>
    StereoPair process (StereoPair x, const FilterCoefficients& c)
    {
        const auto hp = (x - c.gPlusDamping * s1 - s2) * c.a1;
        const auto bp = c.g * hp + s1;
        const auto lp = c.g * bp + s2;
        s1 = c.g * hp + bp;
        s2 = c.g * bp + lp;
        return highPass ? hp : lp;
    }

    StereoPair highPass (StereoPair x, const FilterCoefficients& c) { return process<true> (x, c); }
    StereoPair lowPass (StereoPair x, const FilterCoefficients& c) { return process<false> (x, c); }
};

struct StereoDcBlocker
{
    StereoPair in {};
    StereoPair out {};

    StereoPair process (StereoPair x, float pole)
    {
        const auto y = x - in + pole * out;
        in = x;
        out = y;
        return y;
    }
};
} // namespace tavo::brum::dsp
