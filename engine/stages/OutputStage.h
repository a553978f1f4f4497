#pragma once

// The engine's last stage: SHAPE's ducking and gate on the wet signal, LOW CUT and
// HIGH CUT, the DC blocker, WIDTH and the gliding dry and wet gains. Its functions
// take the engine's block settings and coefficients by type so that they inline in
// the one unit that renders the block.

#include "engine/ChoiceValues.h"
#include "engine/ParamTable.h"

#include "engine/dsp/OnePole.h"
#include "engine/dsp/StereoFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavo::brum
{
struct OutputStage
{
    struct Settings
    {
        float duck = 0.0f;
        bool gateWorks = false;
        int gateHoldLength = 0;
        float dryTarget = 1.0f;
        float wetTarget = 0.0f;
        dsp::FilterCoefficients lowCut;
        dsp::FilterCoefficients highCut;
        float cloudLevel = 0.0f;
        float rainLevel = 0.0f;
        float thunderLevel = 0.0f;
        float width = 1.0f;
    };

    dsp::StereoStateVariableFilter lowCutFilter;
    dsp::StereoStateVariableFilter highCutFilter;
    dsp::StereoDcBlocker dcBlocker;
    float duckEnv = 0.0f;
    float duckGain = 1.0f;
    float gateEnv = 0.0f;
    float gateGain = 1.0f;
    int gateHold = 0;
    float drySmoothed = 1.0f;
    float wetSmoothed = 0.0f;

    void reset() { *this = OutputStage {}; }

    // beatLength is in samples; numerator is the host's bar, for GATE LENGTH's "1 BAR".
    static void settle (Settings& b, const ParamValues& p, double beatLength, int numerator, double sr)
    {
        // SHAPE.
        const bool shapeIsOn = isOn (p[param::shapeOn]);
        b.duck = shapeIsOn ? p[param::duck] : 0.0f;
        b.gateWorks = shapeIsOn && isOn (p[param::gateOn]);
        // Held well inside int whatever the host's time signature.
        const auto hold = beatLength * getGateBeats (choiceIndex (p[param::gateLength], 4), numerator);
        b.gateHoldLength = static_cast<int> (std::min (hold, static_cast<double> (std::numeric_limits<int>::max() / 2)));

        // Mixer.
        const auto mixValue = p[param::mix];
        const auto wetGain = std::min (2.0f * mixValue, 1.0f);
        const auto dryGain = isOn (p[param::dryOn]) ? std::min (2.0f * (1.0f - mixValue), 1.0f) : 0.0f;
        const auto outDb = p[param::output];
        const auto outGain = outDb > -100.0f ? std::pow (10.0f, outDb / 20.0f) : 0.0f;
        b.wetTarget = wetGain * outGain;
        b.dryTarget = dryGain * outGain;
        const auto srf = static_cast<float> (sr);
        const auto lowCutHz = std::min (static_cast<double> (p[param::lowCut]), 0.45 * sr);
        const auto highCutHz = std::min (static_cast<double> (p[param::highCut]), 0.45 * sr);
        b.lowCut = dsp::FilterCoefficients::make (std::tan (dsp::pi * static_cast<float> (lowCutHz) / srf));
        b.highCut = dsp::FilterCoefficients::make (std::tan (dsp::pi * static_cast<float> (highCutHz) / srf));
        b.cloudLevel = p[param::cloudLevel];
        b.rainLevel = p[param::rainLevel];
        b.thunderLevel = p[param::thunderLevel];
        b.width = p[param::width];
    }

    // The glides start at their targets.
    template <typename Block>
    void snap (const Block& b)
    {
        drySmoothed = b.dryTarget;
        wetSmoothed = b.wetTarget;
    }

    // The gain of DUCK and GATE for this sample, from the input level a.
    template <typename Block, typename Coefficients>
    float shape (float a, const Block& b, const Coefficients& k)
    {
        duckEnv += (a - duckEnv) * (a > duckEnv ? k.duckFast : k.duckSlow);
        const auto duckTarget = 1.0f - b.duck * std::min (5.0f * duckEnv, 1.0f);
        duckGain += (duckTarget - duckGain) * (duckTarget < duckGain ? k.duckFast : k.duckSlow);

        if (b.gateWorks)
        {
            gateEnv += (a - gateEnv) * (a > gateEnv ? k.envUp : k.gateEnvDown);
            if (gateEnv > 0.02f)
                gateHold = b.gateHoldLength;
            else if (gateHold > 0)
                --gateHold;
            const auto gateTarget = gateHold > 0 ? 1.0f : 0.0f;
            gateGain += (gateTarget - gateGain) * (gateGain < gateTarget ? k.gateOpen : k.gateClose);
        }
        else
        {
            gateGain += (1.0f - gateGain) * k.gateClose;
        }
        return duckGain * gateGain;
    }

    struct Frame
    {
        float left, right, mid;
    };

    // What the modules give the wet signal this sample.
    struct Sources
    {
        float cloudL, cloudR, earlyL, earlyR, rainL, rainR, thunder;
    };

    // The wet mix at the modules' levels, shaped, filtered and mixed with the dry
    // input; a is the input level SHAPE follows.
    template <typename Block, typename Coefficients>
    Frame process (float a, float dryL, float dryR, const Sources& s, const Block& b, const Coefficients& k)
    {
        const auto thunderWet = 0.8f * b.thunderLevel * s.thunder;
        auto wetL = (b.cloudLevel * s.cloudL + s.earlyL + b.rainLevel * s.rainL + thunderWet) * b.wetCompensation;
        auto wetR = (b.cloudLevel * s.cloudR + s.earlyR + b.rainLevel * s.rainR + thunderWet) * b.wetCompensation;
        const auto gain = shape (a, b, k);
        wetL *= gain;
        wetR *= gain;
        return mix (dryL, dryR, wetL, wetR, b, k);
    }

    // Filters the shaped wet pair and mixes it with the dry input; mid is the
    // filtered wet signal's middle, for the output meter.
    template <typename Block, typename Coefficients>
    Frame mix (float dryL, float dryR, float wetL, float wetR, const Block& b, const Coefficients& k)
    {
        // LOW CUT (high-pass) then HIGH CUT (low-pass), then the DC blocker.
        auto wet = dsp::StereoPair { wetL, wetR };
        wet = lowCutFilter.highPass (wet, b.lowCut);
        wet = highCutFilter.lowPass (wet, b.highCut);
        wet = dcBlocker.process (wet, k.dcPole);
        const auto blockedL = wet[0];
        const auto blockedR = wet[1];

        // WIDTH.
        const auto mid = (blockedL + blockedR) * 0.5f;
        const auto side = (blockedL - blockedR) * 0.5f * b.width;

        drySmoothed += (b.dryTarget - drySmoothed) * k.mixGlide;
        wetSmoothed += (b.wetTarget - wetSmoothed) * k.mixGlide;

        return { dryL * drySmoothed + (mid + side) * wetSmoothed, dryR * drySmoothed + (mid - side) * wetSmoothed, mid };
    }

    template <typename Check>
    void checkFinite (Check&& add) const
    {
        for (int side = 0; side < 2; ++side)
        {
            add (dcBlocker.in[side]);
            add (dcBlocker.out[side]);
            add (lowCutFilter.s1[side]);
            add (lowCutFilter.s2[side]);
            add (highCutFilter.s1[side]);
            add (highCutFilter.s2[side]);
        }
        for (auto v : { duckEnv, duckGain, gateEnv, gateGain, drySmoothed, wetSmoothed })
            add (v);
    }
};
} // namespace tavo::brum
