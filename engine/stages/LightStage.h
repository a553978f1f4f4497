#pragma once

// THE LIGHT: two granular pitch shifters read the cloud's tail of the sample
// before, and their filtered, guarded sum is fed back into the cloud.

#include "engine/ChoiceValues.h"
#include "engine/ParamTable.h"
#include "engine/dsp/Limits.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/Prefetch.h"
#include "engine/dsp/Ring.h"
#include "engine/stages/RingSizing.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tavo::brum
{
struct LightStage
{
    struct Shifter
    {
        dsp::Ring ring;
        float phase = 0.0f;
        // Each grain reads from its own start behind the window, drawn anew
        // whenever the grain restarts: with a fixed start every restart jumps
        // back by exactly the window, and the shimmer's feedback builds a comb
        // on the window's harmonics whatever the input.
        std::array<float, 2> grainStart {};
        std::uint32_t grainSeed = 1;
    };

    struct Settings
    {
        float lightAmount = 0.0f;
        bool lightRuns = false;
        bool lightTwoRatios = false;
        float lightStep[2] {};
        float lightWindow = 0.0f;
        float lightStartSpan = 0.0f; // grain starts lie this many samples behind the window at most
        float lightTone = 0.0f;
    };

    std::array<Shifter, 2> shifters;
    std::array<float, 2> lightFilter {};
    float lightLowCut = 0.0f; // low-pass state of the feed's 40 Hz low cut
    float lightEnv = 0.0f;
    float lightLevel = 0.0f; // the meter, kept by reset

    void prepare (double sr)
    {
        for (auto& shifter : shifters)
            sizeRing (shifter.ring, std::trunc (0.25 * sr) + 8.0);
    }

    template <typename Visit>
    void forEachRing (Visit&& visit)
    {
        for (auto& shifter : shifters)
            visit (spanOf (shifter.ring));
    }

    // Touches the memory the next samples use first: the write and the two
    // grains' reads.
    void warm (const Settings& b) const
    {
        for (const auto& shifter : shifters)
        {
            const auto& ring = shifter.ring;
            const auto qA = shifter.phase;
            const auto qB = qA < 0.5f ? qA + 0.5f : qA - 0.5f;
            dsp::touchBack (ring.buffer.data(), ring.mask, ring.index, 0);
            dsp::touchBack (ring.buffer.data(), ring.mask, ring.index, static_cast<int> (qA * b.lightWindow) + 3);
            dsp::touchBack (ring.buffer.data(), ring.mask, ring.index, static_cast<int> (qB * b.lightWindow) + 3);
        }
    }

    // The rings start again at their first value; the engine clears them.
    void reset()
    {
        for (auto& shifter : shifters)
        {
            shifter.ring.index = 0;
            shifter.phase = 0.0f;
            shifter.grainStart = {};
            shifter.grainSeed = 1;
        }
        lightFilter = {};
        lightLowCut = 0.0f;
        lightEnv = 0.0f;
    }

    static void settle (Settings& b, const ParamValues& p, float minimumShimmer, double sr)
    {
        using namespace param;
        const bool lightIsOn = isOn (p[lightOn]);
        b.lightAmount = std::max (minimumShimmer, lightIsOn ? p[param::lightAmount] : 0.0f);
        b.lightRuns = b.lightAmount > 0.0001f;
        const auto pitchIndex = lightIsOn ? choiceIndex (p[lightPitch], 7) : 0;
        const auto ratio1 = getLightRatio (pitchIndex, false);
        const auto ratio2 = getLightRatio (pitchIndex, true);
        b.lightTwoRatios = ratio2 != ratio1;
        const auto tone = lightIsOn ? p[lightTone] : 0.6f;
        b.lightTone = dsp::cornerCoefficient (10500.0 * static_cast<double> (tone) + 1500.0, sr);
        b.lightWindow = 0.07f * static_cast<float> (sr);
        // A quarter window (17.5 ms) turns the restart's phase jump at random for
        // everything above 57 Hz, so no frequency comes back in step pass after pass.
        b.lightStartSpan = 0.25f * b.lightWindow;
        b.lightStep[0] = (1.0f - ratio1) / b.lightWindow;
        b.lightStep[1] = (1.0f - ratio2) / b.lightWindow;
    }

    // The feed into the cloud from the tail's middle; freeze holds it back.
    template <typename Coefficients>
    forcedinline float process (float source, float freeze, const Settings& b, const Coefficients& k)
    {
        float shifted[2] {};
        const int running = b.lightTwoRatios ? 2 : 1;
        for (int s = 0; s < running; ++s)
            shifted[s] = shift (shifters[(size_t) s], source, b.lightStep[s], b);
        if (! b.lightTwoRatios)
            shifted[1] = shifted[0];
        lightFilter[0] += (shifted[0] - lightFilter[0]) * b.lightTone;
        lightFilter[1] += (shifted[1] - lightFilter[1]) * b.lightTone;
        lightEnv += (std::abs (source) - lightEnv) * k.lightEnvGlide;
        const auto guard = 1.0f / (1.0f + 6.0f * std::max (lightEnv - 0.25f, 0.0f));
        const auto mixed = b.lightTwoRatios ? (lightFilter[0] + lightFilter[1]) * 0.5f : lightFilter[0];
        // The shifted copy keeps the tail's lowest end, and fed back at this
        // gain that end builds up below 40 Hz instead of dying away: the
        // feed is cut there so every shimmer decays.
        const auto fed = mixed * b.lightAmount * 0.62f * guard * (1.0f - freeze);
        lightLowCut += (fed - lightLowCut) * k.feedLowCut;
        const auto light = fed - lightLowCut;
        lightLevel += (std::abs (light) - lightLevel) * k.follower;
        return light;
    }

    template <typename Check>
    void checkFinite (Check&& add) const
    {
        for (int side = 0; side < 2; ++side)
        {
            add (lightFilter[(size_t) side]);
            add (dsp::readBack (shifters[(size_t) side].ring, 0));
            add (shifters[(size_t) side].phase);
        }
        for (auto v : { lightEnv, lightLowCut, lightLevel })
            add (v);
    }

private:
    // The shifters' own sequence of grain starts, 0..span samples; it leaves the
    // engine's random draws to the drift and the rain.
    static float nextGrainStart (std::uint32_t& seed, float span)
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) * (1.0f / 16777216.0f) * span;
    }

    // Two grains half a window apart, each weighed by sin², so their weights add up to 1.
    static forcedinline float shift (Shifter& shifter, float source, float step, const Settings& b)
    {
        using namespace dsp;
        write (shifter.ring, source);
        const auto before = shifter.phase;
        shifter.phase = wrapPhase (before + step);
        const auto qA = shifter.phase;
        const auto qB = wrapPhase (qA + 0.5f);
        // A grain restarts where its weight is nil: A as the phase wraps,
        // B as it passes one half. Each restart draws a new start.
        if (std::abs (qA - before) > 0.5f)
            shifter.grainStart[0] = nextGrainStart (shifter.grainSeed, b.lightStartSpan);
        if (std::abs (qB - wrapPhase (before + 0.5f)) > 0.5f)
            shifter.grainStart[1] = nextGrainStart (shifter.grainSeed, b.lightStartSpan);
        const auto sA = std::sin (pi * qA);
        const auto weightA = sA * sA;
        return readBackLinear (shifter.ring, qA * b.lightWindow + 2.0f + shifter.grainStart[0]) * weightA
             + readBackLinear (shifter.ring, qB * b.lightWindow + 2.0f + shifter.grainStart[1]) * (1.0f - weightA);
    }
};
} // namespace tavo::brum
