#pragma once

// Small pieces of signal processing shared by the engine's sources: coefficients,
// ring reads and writes in the engine's conventions, the allpass and the limits.

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace tavo::brum::dsp
{
// 2 pi in single precision, as it enters every coefficient.
constexpr double twoPi = static_cast<double> (juce::MathConstants<float>::twoPi);
constexpr float pi = juce::MathConstants<float>::pi;

// One-pole coefficient of a time constant of t seconds.
inline float timeCoefficient (double t, double sr)
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (t * sr)));
}

// One-pole coefficient of a corner of f Hz.
inline float cornerCoefficient (double f, double sr)
{
    return static_cast<float> (1.0 - std::exp (-twoPi * f / sr));
}

// The value `back` samples behind the newest sample written (0 = the sample just written).
inline float readBack (const Engine::Ring& ring, int back)
{
    return ring.buffer[(size_t) ((ring.index - 1 - back) & ring.mask)];
}

// Linear interpolation `back` samples behind the newest sample written.
inline float readBackLinear (const Engine::Ring& ring, float back)
{
    const auto i = static_cast<int> (back);
    const auto f = back - static_cast<float> (i);
    return (1.0f - f) * readBack (ring, i) + f * readBack (ring, i + 1);
}

inline float readBackLinear (const Engine::Ring& ring, double back)
{
    const auto i = static_cast<int> (back);
    const auto f = static_cast<float> (back - static_cast<double> (i));
    return (1.0f - f) * readBack (ring, i) + f * readBack (ring, i + 1);
}

inline void write (Engine::Ring& ring, float x)
{
    ring.buffer[(size_t) ring.index] = x;
    ring.index = (ring.index + 1) & ring.mask;
}

// Schroeder allpass: the delayed value is read before this sample is written.
inline float allpass (Engine::Allpass& ap, int length, float g, float x)
{
    const auto d = ap.buffer[(size_t) ((ap.index - length) & ap.mask)];
    const auto y = d - g * x;
    ap.buffer[(size_t) ap.index] = x + g * y;
    ap.index = (ap.index + 1) & ap.mask;
    return y;
}

// Above 2 in magnitude the value bends towards 4 and never reaches it.
inline float softLimit (float v)
{
    const auto a = std::abs (v);
    if (a <= 2.0f)
        return v;
    return std::copysign (2.0f + 2.0f * std::tanh ((a - 2.0f) * 0.5f), v);
}

// One stage of the 16-point Walsh-Hadamard transform in natural order.
template <int span>
inline void butterflies (float* y)
{
    for (int j = 0; j < Engine::numLines; j += 2 * span)
        for (int q = j; q < j + span; ++q)
        {
            const auto u = y[q];
            const auto w = y[q + span];
            y[q] = u + w;
            y[q + span] = u - w;
        }
}

inline float wrapPhase (float phase) { return phase - std::floor (phase); }

inline bool finite (float v) { return std::isfinite (v); }

// Input samples are held to +60 dBFS: far above any real signal, far enough
// below the float limit that no follower, square or feedback sum overflows.
inline constexpr float maxInputLevel = 1000.0f;

// Sixteen lines read and written at sixteen places are more streams than the
// hardware follows on its own: ask for each line's next cache lines early.
constexpr int prefetchAhead = 64;

inline void prefetch (const float* address)
{
#if defined(__GNUC__)
    __builtin_prefetch (address);
#else
    juce::ignoreUnused (address);
#endif
}

// Above 2 in magnitude the output bends towards 4; a non-finite value is never let out.
inline float outputClip (float v)
{
    if (! finite (v))
        return 0.0f;
    return softLimit (v);
}
} // namespace tavo::brum::dsp
