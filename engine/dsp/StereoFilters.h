#pragma once

// The output's filters for a left and right pair side by side in one register:
// each side takes the sums it would alone, in half the instructions.

#include "engine/dsp/StateVariableFilter.h"

namespace tavo::brum::dsp
{
// Element 0 is the left side, element 1 the right.
typedef float StereoPair __attribute__ ((vector_size (8)));

using StereoStateVariableFilter = StateVariableFilter<StereoPair>;

// First-order DC blocker: y = x - x[n-1] + pole * y[n-1].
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
