#pragma once

// The input: its follower, BLOOM's swell and HIELO's ramp, the pre-delay, the
// early reflections and the diffusion (with SPRING's dispersion) into the cloud.

#include "engine/ChoiceValues.h"
#include "engine/ParamTable.h"
#include "engine/dsp/Allpass.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/Prefetch.h"
#include "engine/dsp/Ring.h"
#include "engine/stages/RingSizing.h"
#include "engine/stages/Voicing.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavo::brum
{
struct InputStage
{
    static constexpr int numTaps = 12;

    struct Settings
    {
        float preDelaySamples = 0.0f;
        int preDelayIndex = 0; // trunc (D - 1)
        float preDelayFraction = 0.0f;
        bool preDelayOn = false;
        int diffuserLength[2][4] {};
        float diffuserGain = 0.0f;
        int earlyDiffuserLength[2][3] {};
        float earlyLevel = 0.0f;
        bool earlyOn = false;
        int tapIndex[numTaps] {};
        float tapFraction[numTaps] {};
        float tapGainL[numTaps] {};
        float tapGainR[numTaps] {};
        bool tapLeftPrimary[numTaps] {};
        // BLOOM
        float bloom = 0.0f;
        float swellCoefficient = 1.0f;
        int quietLimit = 0;
    };

    struct Frame
    {
        float left, right;
    };

    // The stage runs ahead of the cloud by up to a chunk: nothing in it hears
    // the cloud, and the early reflections go tap by tap over the whole chunk.
    static constexpr int chunk = 64;

    // What the rest of the engine takes from the input, sample by sample.
    struct Chunk
    {
        float left[chunk], right[chunk]; // the clean input
        float level[chunk];              // |mid| of the input, for the followers and SHAPE
        float gain[chunk];               // the input gain into the space
        float freeze[chunk];             // HIELO's ramp
        float diffusedL[chunk], diffusedR[chunk];
        float earlyL[chunk], earlyR[chunk];
    };

    std::array<dsp::Ring, 2> preDelay;
    std::array<dsp::Ring, 2> early;
    std::array<std::array<dsp::Allpass, 4>, 2> diffusers;
    std::array<std::array<dsp::Allpass, 3>, 2> earlyDiffusers;
    std::array<std::array<float, 16>, 2> springX {};
    std::array<std::array<float, 16>, 2> springY {};
    float inputEnv = 0.0f;
    int quietCount = 0; // saturates instead of overflowing
    float freeze = 0.0f;
    float swell = 1.0f;

    void prepare (double sr)
    {
        for (auto& ring : preDelay)
            sizeRing (ring, std::trunc (1.05 * sr) + 8.0);
        for (auto& ring : early)
            sizeRing (ring, std::trunc (0.35 * sr) + 8.0);
        for (auto& side : diffusers)
            for (auto& allpass : side)
                sizeRing (allpass, std::trunc (0.13 * sr) + 8.0);
        for (auto& side : earlyDiffusers)
            for (auto& allpass : side)
                sizeRing (allpass, std::trunc (0.01 * sr) + 8.0);
    }

    template <typename Visit>
    void forEachRing (Visit&& visit)
    {
        for (auto& ring : preDelay)
            visit (spanOf (ring));
        for (auto& ring : early)
            visit (spanOf (ring));
        for (auto& side : diffusers)
            for (auto& allpass : side)
                visit (spanOf (allpass));
        for (auto& side : earlyDiffusers)
            for (auto& allpass : side)
                visit (spanOf (allpass));
    }

    // Touches the memory the next samples use first: the writes, and the
    // reads the settings put behind them.
    void warm (const Settings& b) const
    {
        using dsp::touchBack;
        for (size_t side = 0; side < 2; ++side)
        {
            const auto& pre = preDelay[side];
            touchBack (pre.buffer.data(), pre.mask, pre.index, 0);
            touchBack (pre.buffer.data(), pre.mask, pre.index, b.preDelayIndex + 1);
            const auto& earlyRing = early[side];
            touchBack (earlyRing.buffer.data(), earlyRing.mask, earlyRing.index, 0);
            for (int t = 0; t < numTaps; ++t)
                touchBack (earlyRing.buffer.data(), earlyRing.mask, earlyRing.index, b.tapIndex[t]);
            for (size_t j = 0; j < 4; ++j)
            {
                const auto& ap = diffusers[side][j];
                touchBack (ap.buffer.data(), ap.mask, ap.index, 0);
                touchBack (ap.buffer.data(), ap.mask, ap.index, b.diffuserLength[side][j]);
            }
            for (size_t j = 0; j < 3; ++j)
            {
                const auto& ap = earlyDiffusers[side][j];
                touchBack (ap.buffer.data(), ap.mask, ap.index, 0);
                touchBack (ap.buffer.data(), ap.mask, ap.index, b.earlyDiffuserLength[side][j]);
            }
        }
    }

    // The rings start again at their first value; the engine clears them.
    void reset (double sr)
    {
        for (auto& ring : preDelay)
            ring.index = 0;
        for (auto& ring : early)
            ring.index = 0;
        for (auto& side : diffusers)
            for (auto& allpass : side)
                allpass.index = 0;
        for (auto& side : earlyDiffusers)
            for (auto& allpass : side)
                allpass.index = 0;
        springX = {};
        springY = {};
        inputEnv = 0.0f;
        // One second counts as already quiet, so a BLOOM swell starts with the first sound.
        quietCount = static_cast<int> (sr);
        freeze = 0.0f;
        swell = 1.0f;
    }

    // body is SIZE held to 0..1; beatLength is in samples.
    void settle (Settings& b, const ParamValues& p, const Voicing& v, float body, double beatLength, double sr) const
    {
        using namespace param;
        const auto srf = static_cast<float> (sr);

        // Pre-delay, held to one second.
        const auto sync = choiceIndex (p[preSync], 6);
        const auto d = sync > 0 ? getSyncBeats (sync) * beatLength : static_cast<double> (p[param::preDelay]) * 0.001 * sr;
        b.preDelaySamples = static_cast<float> (std::clamp (d, 0.0, sr));
        b.preDelayOn = b.preDelaySamples >= 1.0f;
        if (b.preDelayOn)
        {
            const auto back = b.preDelaySamples - 1.0f;
            b.preDelayIndex = static_cast<int> (back);
            b.preDelayFraction = back - static_cast<float> (b.preDelayIndex);
        }

        // Input and early diffusers.
        constexpr float diffuserMs[2][4] { { 4.77f, 3.59f, 12.73f, 9.31f }, { 5.12f, 3.33f, 13.41f, 8.87f } };
        constexpr float earlyDiffuserMs[2][3] { { 1.9f, 3.1f, 4.7f }, { 2.3f, 3.4f, 5.3f } };
        const auto scale = (0.9f * body + 0.55f) * v.diffuserScale;
        for (int side = 0; side < 2; ++side)
        {
            for (int j = 0; j < 4; ++j)
                b.diffuserLength[side][j] = std::clamp (static_cast<int> (scale * diffuserMs[side][j] * 0.001f * srf),
                                                        1, diffusers[(size_t) side][(size_t) j].mask - 2);
            for (int j = 0; j < 3; ++j)
                b.earlyDiffuserLength[side][j] = std::clamp (static_cast<int> (earlyDiffuserMs[side][j] * 0.001f * srf),
                                                             1, earlyDiffusers[(size_t) side][(size_t) j].mask - 2);
        }
        b.diffuserGain = 0.72f * p[diffusion];

        settleTaps (b, p, v, body, srf);

        // BLOOM.
        const bool shapeIsOn = isOn (p[shapeOn]);
        b.bloom = shapeIsOn ? p[param::bloom] : 0.0f;
        b.swellCoefficient = b.bloom > 0.0f ? dsp::timeCoefficient (0.35 * std::max (static_cast<double> (b.bloom), 0.001), sr) : 1.0f;
        b.quietLimit = static_cast<int> (0.3 * sr);
    }

    // The input sample, finite and held to the input's limit.
    static forcedinline float clean (float x)
    {
        if (! dsp::finite (x))
            x = 0.0f;
        // A finite 1e38 would still overflow the followers and the network.
        return std::clamp (x, -dsp::maxInputLevel, dsp::maxInputLevel);
    }

    // The follower, BLOOM's restart after a pause, HIELO's ramp and the swell, from the input level a.
    template <typename Block, typename Coefficients>
    forcedinline void follow (float a, const Block& b, const Coefficients& k)
    {
        inputEnv += (a - inputEnv) * (a > inputEnv ? k.envUp : k.envDown);

        if (inputEnv > 0.003f)
        {
            if (b.bloom > 0.0f && quietCount > b.quietLimit)
                swell = 0.0f;
            quietCount = 0;
        }
        else if (quietCount < std::numeric_limits<int>::max())
        {
            ++quietCount;
        }

        // A float glide stalls short of 1 (near 1 - 7e-5 at 48 kHz), which would
        // leave the held loop slightly lossy and let input leak in: where it
        // stalls, it ends.
        const auto freezeTarget = b.freezeOn ? 1.0f : 0.0f;
        const auto next = freeze + (freezeTarget - freeze) * k.freezeGlide;
        freeze = next == freeze ? freezeTarget : next;
        swell += (1.0f - swell) * b.swellCoefficient;
    }

    // The gain of the input into the space: the swell, and nothing while frozen.
    float gain() const { return swell * (1.0f - freeze); }

    // The pre-delayed input at the input gain; it is what the early reflections hear.
    forcedinline Frame feed (float xL, float xR, const Settings& b)
    {
        using namespace dsp;
        write (preDelay[0], xL);
        write (preDelay[1], xR);
        float pdL = xL, pdR = xR;
        if (b.preDelayOn)
        {
            const auto f = b.preDelayFraction;
            pdL = (1.0f - f) * readBack (preDelay[0], b.preDelayIndex) + f * readBack (preDelay[0], b.preDelayIndex + 1);
            pdR = (1.0f - f) * readBack (preDelay[1], b.preDelayIndex) + f * readBack (preDelay[1], b.preDelayIndex + 1);
        }
        const auto inputGain = gain();
        const Frame e { pdL * inputGain, pdR * inputGain };
        write (early[0], e.left);
        write (early[1], e.right);
        return e;
    }

    // count (at most chunk) input samples through the stage; right is null for a mono input.
    template <typename Block, typename Coefficients>
    forcedinline void process (Chunk& out, const float* left, const float* right, int count, const Block& b,
                               const Coefficients& k)
    {
        const auto firstEarly = early[0].index;
        for (int i = 0; i < count; ++i)
        {
            const auto xL = clean (left[i]);
            const auto xR = clean (right != nullptr ? right[i] : left[i]);
            const auto a = std::abs ((xL + xR) * 0.5f);
            follow (a, b, k);
            const auto fed = feed (xL, xR, b);
            out.left[i] = xL;
            out.right[i] = xR;
            out.level[i] = a;
            out.gain[i] = gain();
            out.freeze[i] = freeze;
            // After STORM's boost.
            out.diffusedL[i] = fed.left * b.boost;
            out.diffusedR[i] = fed.right * b.boost;
        }
        diffuse (out, count, b);
        reflections (out, firstEarly, count, b);
    }

    // The input diffusion (after STORM's boost), then SPRING's dispersion.
    template <typename Block>
    forcedinline void diffuse (Chunk& out, int count, const Block& b)
    {
        for (int j = 0; j < 4; ++j)
        {
            dsp::allpass (diffusers[0][(size_t) j], b.diffuserLength[0][j], b.diffuserGain, out.diffusedL, count);
            dsp::allpass (diffusers[1][(size_t) j], b.diffuserLength[1][j], b.diffuserGain, out.diffusedR, count);
        }
        if (b.spring)
            for (int i = 0; i < count; ++i)
            {
                out.diffusedL[i] = disperse (out.diffusedL[i], springX[0], springY[0]);
                out.diffusedR[i] = disperse (out.diffusedR[i], springX[1], springY[1]);
            }
    }

    template <typename Check>
    void checkFinite (Check&& add) const
    {
        for (int side = 0; side < 2; ++side)
        {
            for (auto v : springX[(size_t) side]) add (v);
            for (auto v : springY[(size_t) side]) add (v);
            add (dsp::readBack (early[(size_t) side], 0));
            for (const auto& ap : diffusers[(size_t) side]) add (dsp::readBack (ap, 0));
            for (const auto& ap : earlyDiffusers[(size_t) side]) add (dsp::readBack (ap, 0));
        }
        for (auto v : { freeze, swell, inputEnv })
            add (v);
    }

private:
    struct Tap
    {
        float ms, gain, pan;
    };

    static constexpr Tap taps[numTaps] {
        { 7.1f, 0.30f, -0.6f }, { 11.3f, 0.45f, 0.7f }, { 16.9f, 0.58f, -0.3f }, { 23.2f, 0.66f, 0.5f },
        { 29.7f, 0.68f, -0.8f }, { 37.1f, 0.62f, 0.2f }, { 43.9f, 0.56f, 0.9f }, { 53.3f, 0.49f, -0.5f },
        { 61.7f, 0.42f, 0.4f }, { 71.2f, 0.35f, -0.2f }, { 83.9f, 0.28f, 0.6f }, { 97.4f, 0.22f, -0.7f },
    };

    void settleTaps (Settings& b, const ParamValues& p, const Voicing& v, float body, float srf) const
    {
        const auto spacing = (1.5f * body + 0.25f) * v.earlySpacing;
        b.earlyLevel = p[param::early] * v.earlyLevel;
        b.earlyOn = b.earlyLevel > 0.0001f;
        const auto longestTap = static_cast<float> (early[0].mask - 4);
        for (int t = 0; t < numTaps; ++t)
        {
            const auto& tap = taps[t];
            const auto position = std::max (std::min (tap.ms * spacing * 0.001f * srf, longestTap), 1.0f);
            b.tapIndex[t] = static_cast<int> (position);
            b.tapFraction[t] = position - static_cast<float> (b.tapIndex[t]);
            b.tapGainL[t] = tap.gain * std::sqrt ((1.0f - tap.pan) * 0.5f);
            b.tapGainR[t] = tap.gain * std::sqrt ((1.0f + tap.pan) * 0.5f);
            b.tapLeftPrimary[t] = tap.pan < 0.0f;
        }
    }

    // The early reflections of the chunk's samples at their level in the wet
    // signal; the chunk's input is in the early rings from index first on.
    forcedinline void reflections (Chunk& out, int first, int count, const Settings& b)
    {
        std::fill (out.earlyL, out.earlyL + count, 0.0f);
        std::fill (out.earlyR, out.earlyR + count, 0.0f);
        if (b.earlyOn)
            for (int t = 0; t < numTaps; ++t)
                addTap (out, t, first, count, b);

        for (int j = 0; j < 3; ++j)
        {
            dsp::allpass (earlyDiffusers[0][(size_t) j], b.earlyDiffuserLength[0][j], 0.62f, out.earlyL, count);
            dsp::allpass (earlyDiffusers[1][(size_t) j], b.earlyDiffuserLength[1][j], 0.62f, out.earlyR, count);
        }
        for (int i = 0; i < count; ++i)
        {
            out.earlyL[i] *= 0.45f * b.earlyLevel;
            out.earlyR[i] *= 0.45f * b.earlyLevel;
        }
    }

    // One tap added into every sample of the chunk: the sums keep the tap order,
    // and the reads run along the ring without wrapping, so the loop vectorises.
    forcedinline void addTap (Chunk& out, int t, int first, int count, const Settings& b) const
    {
        // The tap's own side is heard fully, the other at 0.3.
        const auto* ownRing = early[b.tapLeftPrimary[t] ? 0 : 1].buffer.data();
        const auto* otherRing = early[b.tapLeftPrimary[t] ? 1 : 0].buffer.data();
        const auto mask = early[0].mask; // both rings are written together
        const auto f = b.tapFraction[t];
        const auto gainL = b.tapGainL[t];
        const auto gainR = b.tapGainR[t];
        for (int i = 0; i < count;)
        {
            const auto near = (first + i - b.tapIndex[t]) & mask;
            const auto far = (near - 1) & mask;
            // A run ends where the ring wraps; where the far sample wraps, it is one sample long.
            const auto run = near == 0 ? 1 : std::min (count - i, mask + 1 - near);
            const auto* ownNear = ownRing + near;
            const auto* ownFar = ownRing + far;
            const auto* otherNear = otherRing + near;
            const auto* otherFar = otherRing + far;
            auto* toLeft = out.earlyL + i;
            auto* toRight = out.earlyR + i;
            for (int q = 0; q < run; ++q)
            {
                const auto own = (1.0f - f) * ownNear[q] + f * ownFar[q];
                const auto other = (1.0f - f) * otherNear[q] + f * otherFar[q];
                const auto value = own + 0.3f * other;
                toLeft[q] += value * gainL;
                toRight[q] += value * gainR;
            }
            i += run;
        }
    }

    // Sixteen first-order allpasses in a row.
    static forcedinline float disperse (float x, std::array<float, 16>& sx, std::array<float, 16>& sy)
    {
        for (int j = 0; j < 16; ++j)
        {
            const auto y = -0.62f * x + sx[(size_t) j] + 0.62f * sy[(size_t) j];
            sx[(size_t) j] = x;
            sy[(size_t) j] = y;
            x = y;
        }
        return x;
    }
};
} // namespace tavo::brum
