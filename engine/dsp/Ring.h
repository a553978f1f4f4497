#pragma once

#include <algorithm>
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

namespace tavo::brum::dsp
{
// A power-of-two ring whose first three samples are repeated after its end, so
// that any four neighbours lie side by side in memory: an interpolating read
// takes them in one 16-byte load instead of four wrapped ones.
struct MirroredRing
{
    static constexpr int mirror = 3;

    std::vector<float> buffer; // the ring's length, then the mirror
    int mask = 0;
    int index = 0; // where the next sample is written

    // length is a power of two; allocates.
    void prepare (int length)
    {
        buffer.assign (static_cast<size_t> (length + mirror), 0.0f);
        mask = length - 1;
        index = 0;
    }

    void clear()
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        index = 0;
    }
};

inline float readBack (const MirroredRing& ring, int back)
{
    return ring.buffer[(size_t) ((ring.index - 1 - back) & ring.mask)];
}

// Four consecutive samples, oldest first, the last of them `back` samples behind
// the newest written: p[3] is readBack (ring, back), p[0] readBack (ring, back + 3).
inline const float* fourBack (const MirroredRing& ring, int back)
{
    return ring.buffer.data() + ((ring.index - 4 - back) & ring.mask);
}

// Writes x at index of a mirrored buffer, and into the mirror where it has a copy.
inline void writeMirrored (float* buffer, int mask, int index, float x)
{
    buffer[index] = x;
    if (index < MirroredRing::mirror)
        buffer[index + mask + 1] = x;
}

inline void write (MirroredRing& ring, float x)
{
    writeMirrored (ring.buffer.data(), ring.mask, ring.index, x);
    ring.index = (ring.index + 1) & ring.mask;
}
} // namespace tavo::brum::dsp
