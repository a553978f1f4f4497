#pragma once

// Sizing the stages' rings (prepare allocates). The engine clears them
// (Engine::reset), as far as they were written.

#include "engine/dsp/Ring.h"

#include <algorithm>
#include <vector>

namespace tavo::brum
{
// The smallest power of two that is at least atLeast.
inline int ringLength (double atLeast)
{
    int length = 1;
    while (length < atLeast)
        length <<= 1;
    return length;
}

// A ring of the power of two, then `mirror` samples after it, in storage of
// exactly that size: a vector that grew or shrank would keep its old capacity.
// Every value is written here, so its pages are in memory before the audio
// thread reaches them.
inline void sizeRing (std::vector<float>& buffer, int& mask, double atLeast, int mirror = 0)
{
    const auto length = ringLength (atLeast);
    const auto size = static_cast<size_t> (length + mirror);
    if (buffer.size() != size || buffer.capacity() != size)
        std::vector<float>().swap (buffer);
    buffer.assign (size, 0.0f);
    mask = length - 1;
}

inline void sizeRing (dsp::Ring& ring, double atLeast)
{
    sizeRing (ring.buffer, ring.mask, atLeast);
    ring.index = 0;
}

// Where a ring's values lie, for the engine's clearing: `length` values, then
// `mirror` more that copy the first ones.
struct RingSpan
{
    float* data = nullptr;
    int length = 0;
    int mirror = 0;
};

inline RingSpan spanOf (dsp::Ring& ring)
{
    return { ring.buffer.data(), ring.mask + 1, 0 };
}
} // namespace tavo::brum
