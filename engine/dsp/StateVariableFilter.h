#pragma once

namespace tavo::brum::dsp
{
// A Butterworth (damping sqrt 2) state-variable filter in trapezoidal form.
struct FilterCoefficients
{
    float g = 0.0f;
    float gPlusDamping = 0.0f;
    float a1 = 0.0f;

    // g = tan (pi * corner / rate).
    static FilterCoefficients make (float g)
    {
        constexpr float damping = 1.41421356f;
        return { g, g + damping, 1.0f / (1.0f + g * (g + damping)) };
    }
};

struct StateVariableFilter
{
    float s1 = 0.0f;
    float s2 = 0.0f;

    template <bool highPass>
    float process (float x, const FilterCoefficients& c)
    {
        const auto hp = (x - c.gPlusDamping * s1 - s2) * c.a1;
        const auto bp = c.g * hp + s1;
        const auto lp = c.g * bp + s2;
        s1 = c.g * hp + bp;
        s2 = c.g * bp + lp;
        return highPass ? hp : lp;
    }

    float highPass (float x, const FilterCoefficients& c) { return process<true> (x, c); }
    float lowPass (float x, const FilterCoefficients& c) { return process<false> (x, c); }
};
} // namespace tavo::brum::dsp
