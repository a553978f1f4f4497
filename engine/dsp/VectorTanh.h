#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavo::brum
{
// tanh in single precision, within a few units in the last place of the exact
// value, written without branches or library calls so that a loop over the 16
// lines of the cloud vectorises. The library's tanh costs more than the rest of
// a driven cloud together.

// e^y for 0 <= y <= 40; any other y is held to that range first, NaN to 40,
// so that no NaN reaches the conversion to a whole number.
inline float vectorExp (float y)
{
    y = std::max (0.0f, std::min (40.0f, y));
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2High = 0.693359375f;      // few bits, so n * ln2High is exact
    constexpr float ln2Low = -2.12194440e-4f;    // ln 2 - ln2High
    constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23: adding and taking it away rounds to a whole number

    const auto n = (y * log2e + roundingShift) - roundingShift;
    const auto r = (y - n * ln2High) - n * ln2Low; // |r| <= ln 2 / 2

    // e^r by its series to r^7 (the rest is below 6e-9 of the result).
    auto p = 1.0f / 5040.0f;
    p = p * r + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;

    const auto bits = static_cast<std::int32_t> ((static_cast<std::int32_t> (n) + 127) << 23);
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

inline float vectorTanh (float x)
{
    const auto a = std::abs (x);

    // Below 0.55 the series of tanh, to x^17, is exact to float precision.
    const auto u = x * x;
    auto p = 6404582.0f / 10854718875.0f;
    p = p * u - 929569.0f / 638512875.0f;
    p = p * u + 21844.0f / 6081075.0f;
    p = p * u - 1382.0f / 155925.0f;
    p = p * u + 62.0f / 2835.0f;
    p = p * u - 17.0f / 315.0f;
    p = p * u + 2.0f / 15.0f;
    p = p * u - 1.0f / 3.0f;
    const auto small = x + x * (u * p);

    // Above it, 1 - 2 / (e^2a + 1) loses nothing to cancellation. tanh(20) is 1 in float.
    const auto e = vectorExp (2.0f * a);
    const auto large = std::copysign (1.0f - 2.0f / (e + 1.0f), x);
    return a < 0.55f ? small : large;
}
} // namespace tavo::brum
