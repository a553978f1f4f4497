#pragma once

namespace tavo::brum::dsp
{
// First-order DC blocker: y = x - x[n-1] + pole * y[n-1].
struct DcBlocker
{
    float in = 0.0f;
    float out = 0.0f;

    float process (float x, float pole)
    {
        const auto y = x - in + pole * out;
        in = x;
        out = y;
        return y;
    }
};
} // namespace tavo::brum::dsp
