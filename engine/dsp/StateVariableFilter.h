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

// Sample is a float, or a vector of floats filtered side by side, each element
// taking the sums a float would.
template <typename Sample>
struct StateVariableFilter
{
    Sample s1 {};
    Sample s2 {};

    template <bool highPass>
    Sample process (Sample x, const FilterCoefficients& c)
    {
        const auto hp = (x - c.gPlusDamping * s1 - s2) * c.a1;
        const auto bp = c.g * hp + s1;
        const auto lp = c.g * bp + s2;
        s1 = c.g * hp + bp;
        s2 = c.g * bp + lp;
        return highPass ? hp : lp;
    }

    Sample highPass (Sample x, const FilterCoefficients& c) { return process<true> (x, c); }
    Sample lowPass (Sample x, const FilterCoefficients& c) { return process<false> (x, c); }
};
} // namespace tavo::brum::dsp
