#pragma once

#include <juce_core/juce_core.h>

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

// Moves state towards target by the coefficient's share of the distance; as a
// low-pass it returns the new state.
inline float glide (float& state, float target, float coefficient)
{
    state += (target - state) * coefficient;
    return state;
}
} // namespace tavo::brum::dsp
