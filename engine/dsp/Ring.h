#pragma once

#include <cstddef>
#include <vector>

namespace tavo::brum::dsp
{
// A power-of-two delay ring, written one sample at a time.
struct Ring
{
    std::vector<float> buffer;
    int mask = 0;
    int index = 0; // where the next sample is written
};

// The value `back` samples behind the newest sample written (0 = the sample just written).
inline float readBack (const Ring& ring, int back)
{
    return ring.buffer[(size_t) ((ring.index - 1 - back) & ring.mask)];
}

// Linear interpolation `back` samples behind the newest sample written.
inline float readBackLinear (const Ring& ring, float back)
{
    const auto i = static_cast<int> (back);
    const auto f = back - static_cast<float> (i);
    return (1.0f - f) * readBack (ring, i) + f * readBack (ring, i + 1);
}

inline float readBackLinear (const Ring& ring, double back)
{
    const auto i = static_cast<int> (back);
    const auto f = static_cast<float> (back - static_cast<double> (i));
    return (1.0f - f) * readBack (ring, i) + f * readBack (ring, i + 1);
}

inline void write (Ring& ring, float x)
{
    ring.buffer[(size_t) ring.index] = x;
    ring.index = (ring.index + 1) & ring.mask;
}
} // namespace tavo::brum::dsp
