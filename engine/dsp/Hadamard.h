#pragma once

namespace tavo::brum::dsp
{
// One stage of the size-point Walsh-Hadamard transform in natural order.
template <int span, int size>
inline void butterflies (float* y)
{
    for (int j = 0; j < size; j += 2 * span)
        for (int q = j; q < j + span; ++q)
        {
            const auto u = y[q];
            const auto w = y[q + span];
            y[q] = u + w;
            y[q + span] = u - w;
        }
}

// The whole unnormalised transform of 16 values.
inline void hadamard16 (float* y)
{
    butterflies<1, 16> (y);
    butterflies<2, 16> (y);
    butterflies<4, 16> (y);
    butterflies<8, 16> (y);
}
} // namespace tavo::brum::dsp
