#pragma once

#include "engine/dsp/Ring.h"

namespace tavo::brum::dsp
{
// A Schroeder allpass keeps the same state as a ring.
using Allpass = Ring;

// The delayed value is read before this sample is written.
inline float allpass (Allpass& ap, int length, float g, float x)
{
    const auto d = ap.buffer[(size_t) ((ap.index - length) & ap.mask)];
    const auto y = d - g * x;
    ap.buffer[(size_t) ap.index] = x + g * y;
    ap.index = (ap.index + 1) & ap.mask;
    return y;
}
} // namespace tavo::brum::dsp
