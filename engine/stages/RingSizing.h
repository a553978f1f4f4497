#pragma once

// Sizing and clearing the stages' rings: prepare allocates, reset only clears.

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

inline void sizeRing (std::vector<float>& buffer, int& mask, double atLeast)
{
    const auto length = ringLength (atLeast);
    buffer.assign (static_cast<size_t> (length), 0.0f);
    mask = length - 1;
}

inline void sizeRing (dsp::Ring& ring, double atLeast)
{
    sizeRing (ring.buffer, ring.mask, atLeast);
    ring.index = 0;
}

inline void clearRing (dsp::Ring& ring)
{
    std::fill (ring.buffer.begin(), ring.buffer.end(), 0.0f);
    ring.index = 0;
}
} // namespace tavo::brum
