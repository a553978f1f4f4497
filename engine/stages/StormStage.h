#pragma once

// STORM: DRIVE's boost into the cloud and saturation of its lines (applied by the
// input and cloud stages from these settings), and THUNDER, a sub-octave of the
// tail's lowest band with a slow rumble, which this stage renders.

#include "engine/ParamTable.h"
#include "engine/dsp/OnePole.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tavo::brum
{
struct StormStage
{
    struct Settings
    {
        float drive = 0.0f;
        float thunder = 0.0f;
        float boost = 1.0f;
        float saturation = 1.0f;
        float wetCompensation = 1.0f;
    };

    std::array<float, 2> thunderLow {};
    std::array<float, 2> thunderSub {};
    float thunderEnv = 0.0f;
    float thunderSign = 1.0f;
    float thunderLast = 0.0f;
    double rumblePhase = 0.0; // kept by reset
    float thunderLevel = 0.0f; // the meter, kept by reset

    static void settle (Settings& b, const ParamValues& p)
    {
        const bool stormIsOn = isOn (p[param::stormOn]);
        b.drive = stormIsOn ? p[param::drive] : 0.0f;
        b.thunder = stormIsOn ? p[param::thunder] : 0.0f;
        b.boost = 1.0f + 3.0f * b.drive;
        b.saturation = 1.0f + 5.0f * b.drive;
        b.wetCompensation = 1.0f / std::sqrt (b.boost);
    }

    static bool thunders (const Settings& b) { return b.thunder > 0.0001f; }

    void reset()
    {
        thunderLow = {};
        thunderSub = {};
        thunderEnv = 0.0f;
        thunderSign = 1.0f;
        thunderLast = 0.0f;
    }

    // The thunder of this sample from the middle of the cloud's tail.
    template <typename Coefficients>
    forcedinline float process (float source, const Settings& b, const Coefficients& k, double sr)
    {
        thunderLow[0] += (source - thunderLow[0]) * k.thunderSplit;
        thunderLow[1] += (thunderLow[0] - thunderLow[1]) * k.thunderSplit;
        const auto lo = thunderLow[1];
        if (thunderLast <= 0.0f && lo > 0.0f)
            thunderSign = -thunderSign;
        thunderLast = lo;
        thunderEnv += (std::abs (lo) - thunderEnv) * 0.002f;
        const auto sub = thunderEnv * thunderSign * 1.6f;
        thunderSub[0] += (sub - thunderSub[0]) * k.thunderSmooth;
        thunderSub[1] += (thunderSub[0] - thunderSub[1]) * k.thunderSmooth;
        rumblePhase += 0.23 / sr;
        const auto rumble = static_cast<float> (std::sin (dsp::twoPi * (rumblePhase - std::floor (rumblePhase))));
        const auto out = std::tanh (2.0f * b.thunder * (2.2f * thunderSub[1] + 0.8f * lo) * (0.75f + 0.25f * rumble));
        thunderLevel += (std::abs (out) - thunderLevel) * k.follower;
        return out;
    }

    template <typename Check>
    void checkFinite (Check&& add) const
    {
        for (int side = 0; side < 2; ++side)
        {
            add (thunderLow[(size_t) side]);
            add (thunderSub[(size_t) side]);
        }
        for (auto v : { thunderEnv, thunderLast, thunderSign, thunderLevel })
            add (v);
    }
};
} // namespace tavo::brum
