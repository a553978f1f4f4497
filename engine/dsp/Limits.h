#pragma once

#include <cmath>

namespace tavo::brum::dsp
{
inline bool finite (float v) { return std::isfinite (v); }

inline float wrapPhase (float phase) { return phase - std::floor (phase); }

// Input samples are held to +60 dBFS: far above any real signal, far enough
// below the float limit that no follower, square or feedback sum overflows.
inline constexpr float maxInputLevel = 1000.0f;

// Above 2 in magnitude the value bends towards 4 and never reaches it.
inline float softLimit (float v)
{
    const auto a = std::abs (v);
    if (a <= 2.0f)
        return v;
    return std::copysign (2.0f + 2.0f * std::tanh ((a - 2.0f) * 0.5f), v);
}

// Above 2 in magnitude the output bends towards 4; a non-finite value is never let out.
inline float outputClip (float v)
{
    if (! finite (v))
        return 0.0f;
    return softLimit (v);
}
} // namespace tavo::brum::dsp
