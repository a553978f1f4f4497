#pragma once

#include <cmath>

namespace tavo
{
// Numbers from outside (saved state, shores, presets, settings) may be "nan",
// "inf" or beyond float range: such a number gives way to the fallback.
inline float finiteOr (double value, float fallback)
{
    if (! std::isfinite (value) || std::abs (value) > 3.4e38)
        return fallback;
    return static_cast<float> (value);
}

// A play position in beats or a phase in turns from outside (a host, a state):
// one that is not finite, or so large that its fraction of a turn is lost to
// rounding (and a corner index made from it would be garbage), counts as 0.
inline double usablePosition (double value)
{
    constexpr double limit = 4294967296.0; // 2^32: a turn still splits into a million steps
    return std::isfinite (value) && std::abs (value) < limit ? value : 0.0;
}
} // namespace tavo
