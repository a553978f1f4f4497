#pragma once

#include "engine/dsp/Ring.h"

#include <algorithm>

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

// The allpass over count samples in place, the same sums as sample by sample.
// A run reads no further than the delay back, so it never reads what it writes
// and the loop vectorises; runs also end where the reads or writes wrap.
inline void allpass (Allpass& ap, int length, float g, float* x, int count)
{
    auto* buffer = ap.buffer.data();
    const auto size = ap.mask + 1;
    for (int i = 0; i < count;)
    {
        const auto write = ap.index;
        const auto read = (write - length) & ap.mask;
        const auto run = std::min ({ count - i, length, size - write, size - read });
        auto* xs = x + i;
        for (int q = 0; q < run; ++q)
        {
            const auto y = buffer[read + q] - g * xs[q];
            buffer[write + q] = xs[q] + g * y;
            xs[q] = y;
        }
        ap.index = (write + run) & ap.mask;
        i += run;
    }
}
} // namespace tavo::brum::dsp
