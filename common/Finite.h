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
} // namespace tavo
