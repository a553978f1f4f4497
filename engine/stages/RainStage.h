#pragma once

// THE RAIN: drops read the cloud's tail back at their own rate from a long ring,
// each under its own envelope and pan; their sum is heard and fed back into the cloud.

#include "engine/EngineView.h"
#include "engine/ParamTable.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/Prefetch.h"
#include "engine/dsp/Ring.h"
#include "engine/stages/RingSizing.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavo::brum
{
struct RainStage
{
    struct Drop
    {
        bool active = false;
        double position = 0.0; // samples behind the newest sample of the rain rings
        double rate = 1.0;
        int age = 0;
        int length = 1;
        float gainL = 0.0f;
        float gainR = 0.0f;
        // The drop's share in the feed back into the cloud: what it reads has
        // since decayed in the cloud, and it goes back no louder than that.
        float feedGain = 0.0f;
    };

    static constexpr int numDrops = 24;
    static constexpr int numSpawns = 32;

    struct Settings
    {
        bool rainOn = false;
        float spawnChance = 0.0f;
        float feedGain = 0.0f; // of the drops back into the cloud
        int lookBack = 0;
    };

    struct Frame
    {
        float left, right;
    };

    std::array<dsp::Ring, 2> rainRings;
    std::array<Drop, numDrops> drops;
    float rainLowCut = 0.0f; // low-pass state of the feed's 40 Hz low cut
    float rainFeed = 0.0f;   // into the cloud at the next sample
    // The spawns for the view; reset keeps them.
    std::array<EngineView::Spawn, numSpawns> spawns {};
    int spawnCount = 0;

    void prepare (double sr)
    {
        for (auto& ring : rainRings)
            sizeRing (ring, std::trunc (2.6 * sr) + 8.0);
    }

    template <typename Visit>
    void forEachRing (Visit&& visit)
    {
        for (auto& ring : rainRings)
            visit (spanOf (ring));
    }

    // Touches the memory the next samples write first.
    void warm() const
    {
        for (const auto& ring : rainRings)
            dsp::touchBack (ring.buffer.data(), ring.mask, ring.index, 0);
    }

    // The rings start again at their first value; the engine clears them.
    void reset()
    {
        for (auto& ring : rainRings)
            ring.index = 0;
        for (auto& drop : drops)
            drop.active = false;
        rainLowCut = 0.0f;
        rainFeed = 0.0f;
    }

    // cloudReturn is the energy the cloud turns one feed into (see the cloud's settings).
    static void settle (Settings& b, const ParamValues& p, double cloudReturn, double sr)
    {
        using namespace param;
        b.rainOn = isOn (p[rainOn]);
        const auto rainDensityValue = p[rainDensity];
        b.spawnChance = b.rainOn ? rainDensityValue * rainDensityValue * 70.0f / static_cast<float> (sr) : 0.0f;
        b.lookBack = static_cast<int> (2.4 * sr);

        // The drops feed the cloud, which feeds the drops. The energy that one
        // pass of this loop returns, for a tail of steady level: the feed holds
        // the drops that overlap (each weighed by its envelope's energy, 0.21,
        // and at most 2 for its pan) and the cloud turns a feed into a tail by
        // cloudReturn. Held to a quarter, the loop can only stretch the decay
        // by a third and can never keep the cloud alive.
        const auto overlapping = std::min (static_cast<double> (numDrops),
                                           70.0 * static_cast<double> (rainDensityValue * rainDensityValue)
                                               * static_cast<double> (p[rainSize]) * 0.001);
        const auto fromDrops = 0.12 * 0.12 * 1.6 * 1.6 * 2.0 * 0.21 * overlapping;
        const auto loop = fromDrops * cloudReturn;
        constexpr double mostReturned = 0.25;
        b.feedGain = static_cast<float> (1.6 * 0.12 * (loop > mostReturned ? std::sqrt (mostReturned / loop) : 1.0));
    }

    int countPlaying() const
    {
        int playing = 0;
        for (const auto& drop : drops)
            playing += drop.active ? 1 : 0;
        return playing;
    }

    // Takes this sample's tail, perhaps starts a drop, and plays the drops;
    // inputGain weighs the feed back into the cloud as it weighs the input.
    template <typename Coefficients>
    forcedinline Frame process (const std::array<float, 2>& tail, float inputGain, int& playing, juce::Random& random,
                                const ParamValues& p, const Settings& b, const Coefficients& k, double sr)
    {
        dsp::write (rainRings[0], tail[0]);
        dsp::write (rainRings[1], tail[1]);
        Frame out { 0.0f, 0.0f };
        float fedBack = 0.0f;
        if (b.rainOn || playing > 0)
        {
            if (b.spawnChance > 0.0f)
            {
                const auto u = random.nextFloat();
                if (b.spawnChance > u)
                    spawnInFreeSlot (p, playing, random, sr);
            }
            fedBack = play (out, playing, b);
        }
        if (b.rainOn)
        {
            // Cut below 40 Hz as the LIGHT's feed is: the cloud's lowest end
            // lasts longest and would otherwise gather in the loop.
            const auto fed = fedBack * inputGain;
            rainLowCut += (fed - rainLowCut) * k.feedLowCut;
            rainFeed = fed - rainLowCut;
        }
        else
        {
            rainLowCut = 0.0f;
            rainFeed = 0.0f;
        }
        return out;
    }

    // Starts a drop in the given free slot.
    void spawn (const ParamValues& values, int slot, juce::Random& random, double sr)
    {
        if (slot < 0 || slot >= numDrops)
            return;

        auto& drop = drops[(size_t) slot];
        const auto rate = drawRate (values, random);
        const auto sizeMs = std::clamp (values[param::rainSize], 5.0f, 250.0f);
        const auto u = static_cast<double> (random.nextFloat());
        drop.length = std::max (16, static_cast<int> ((0.6 * u + 0.7) * static_cast<double> (sizeMs) * 0.001 * sr));
        drop.rate = rate;

        const auto lookBack = static_cast<int> (2.4 * sr);
        const auto span = static_cast<int> (std::ceil (std::max (rate, 1.0) * drop.length));
        auto room = lookBack - (span + 64);
        if (room < 2)
            room = 1;
        drop.position = static_cast<double> (span + random.nextInt (room) + 64);
        drop.age = 0;

        // Over its life the drop reads from this far back on average; the cloud has
        // since fallen by DECAY's rate, and the drop's feed falls with it.
        const auto meanBack = drop.position - 0.5 * (rate - 1.0) * drop.length;
        const auto decaySeconds = std::max (static_cast<double> (values[param::decay]), 0.05);
        drop.feedGain = static_cast<float> (std::pow (10.0, -3.0 * meanBack / (sr * decaySeconds)));

        const auto spread = std::clamp (values[param::rainSpread], 0.0f, 1.0f);
        const auto pan = (2.0f * random.nextFloat() - 1.0f) * spread;
        drop.gainL = std::sqrt ((1.0f - pan) * 0.5f);
        drop.gainR = std::sqrt ((1.0f + pan) * 0.5f);
        drop.active = true;

        spawns[(size_t) (spawnCount % numSpawns)] = { pan, static_cast<float> (rate) };
        // Past the largest int the count starts again at a multiple of the ring,
        // so the newest spawn stays where the count says.
        static_assert (std::numeric_limits<int>::max() % numSpawns == numSpawns - 1);
        spawnCount = spawnCount < std::numeric_limits<int>::max() ? spawnCount + 1 : numSpawns;
    }

    template <typename Check>
    void checkFinite (Check&& add) const
    {
        for (auto v : { rainLowCut, rainFeed })
            add (v);
    }

private:
    void spawnInFreeSlot (const ParamValues& p, int& playing, juce::Random& random, double sr)
    {
        for (int slot = 0; slot < numDrops; ++slot)
        {
            if (! drops[(size_t) slot].active)
            {
                spawn (p, slot, random, sr);
                ++playing;
                return;
            }
        }
    }

    // RAIN PITCH's playback rate for a new drop.
    static double drawRate (const ParamValues& values, juce::Random& random)
    {
        static constexpr float fifthsRatios[] { 1.0f, 1.5f, 2.0f, 0.75f };
        static constexpr int scaleSteps[] { 0, 3, 5, 7, 10, 12, 15 };
        switch (choiceIndex (values[param::rainPitch], 5))
        {
            case 1: return 2.0;
            case 2: return 0.5;
            case 3: return fifthsRatios[random.nextInt (4)];
            case 4: return std::exp2 (scaleSteps[random.nextInt (7)] / 12.0);
            case 5: return std::exp2 (2.0 * static_cast<double> (random.nextFloat()) - 1.0);
            default: return 1.0;
        }
    }

    // Sums the playing drops into out and returns their feed back into the cloud.
    template <typename Block>
    forcedinline float play (Frame& out, int& playing, const Block& b)
    {
        float sumL = 0.0f, sumR = 0.0f, sumFed = 0.0f;
        const auto farthest = static_cast<double> (rainRings[0].mask - 2);
        for (auto& drop : drops)
        {
            if (! drop.active)
                continue;
            const auto t = static_cast<float> (drop.age) / static_cast<float> (drop.length);
            float envelope;
            if (t < 0.08f)
            {
                envelope = t / 0.08f;
            }
            else
            {
                const auto fall = 1.0f - (t - 0.08f) / 0.92f;
                envelope = fall * fall;
            }
            const auto back = std::min (std::max (drop.position, 1.0), farthest);
            const auto value = (dsp::readBackLinear (rainRings[0], back) + dsp::readBackLinear (rainRings[1], back)) * 0.5f * envelope;
            sumL += value * drop.gainL;
            sumR += value * drop.gainR;
            sumFed += value * drop.feedGain * (drop.gainL + drop.gainR);
            drop.position -= drop.rate - 1.0;
            if (++drop.age >= drop.length)
            {
                drop.active = false;
                --playing;
            }
        }
        out = { 1.6f * sumL, 1.6f * sumR };
        return b.feedGain * sumFed;
    }
};
} // namespace tavo::brum
