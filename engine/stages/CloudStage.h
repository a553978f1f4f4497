#pragma once

// The cloud: sixteen modulated lines, each with its band decay, COLD, its own
// diffuser, SPRING's dispersion and DRIVE's saturation, mixed back by a Hadamard
// matrix. The lines' per-sample state is held side by side in a Run for the block.

#include "engine/ParamTable.h"
#include "engine/dsp/Hadamard.h"
#include "engine/dsp/Limits.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/Prefetch.h"
#include "engine/dsp/ReadPositions.h"
#include "engine/dsp/Transpose.h"
#include "engine/dsp/Ring.h"
#include "engine/dsp/VectorTanh.h"
#include "engine/stages/RingSizing.h"
#include "engine/stages/SettledFrom.h"
#include "engine/stages/Voicing.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tavo::brum
{
struct CloudStage
{
    static constexpr int numLines = 16;

    // A line's rings and the state its per-sample steps do not touch; the rest
    // is in the Run.
    struct Line
    {
        std::vector<float> buffer; // a power of two, then its mirror (dsp::MirroredRing)
        int mask = 0;
        std::vector<float> diffuser;
        int diffuserMask = 0;
        float driftTarget = 0.0f;
        float level = 0.0f;
        float springX = 0.0f;
        float springY = 0.0f;
        // This line's own WIND phase (0..1) where its phasor was last set: the
        // lines' rates differ, so one shared phase would make every line jump at
        // once when it wraps.
        double windPhase = 0.0;
    };

    struct Settings
    {
        float windDepth = 0.0f; // samples
        double windStep = 0.0;  // phase per sample
        bool windMoves = false;
        double windTurnSin[numLines] {}, windTurnCos[numLines] {}; // each line's turn per sample
        float windDepthShown = 0.0f;
        float driftDepth = 0.0f;
        float lineDiffuserGain = 0.0f;
        int inner[numLines] {};
        float gLow[numLines] {};
        float gMid[numLines] {};
        float hiDamp[numLines] {};
        float coldCoefficient = 0.0f;
        bool freezeOn = false;
        // The energy the lines gather from one feed, for the slower band:
        // 5.12 x gain² x (m - 1) on each side.
        double feedReturn = 0.0;
        float tankTarget = 1.0f;
        float body = 0.5f; // SIZE held to 0..1
        float lineTarget[numLines] {}; // each line's length, which its delay glides to
    };

    // What the settings' costly pieces were worked out from, kept with the
    // settings they wrote.
    struct SettledInputs
    {
        SettledFrom<6> lengths; // the lines' target lengths
        SettledFrom<4> decay;   // with the lengths, the decay per band
    };

    // The lines' per-sample state side by side, so that each step runs across
    // all 16 at once. Every line has the same length and is written every
    // sample, so they share one write position. The block works on a copy on
    // its own stack, which nothing else can write to.
    struct Run
    {
        float* buffer[numLines] {};
        float* diffuser[numLines] {};
        float delay[numLines] {};
        float low[numLines] {};
        float cold[numLines] {};
        float drift[numLines] {};
        float driftStep[numLines] {};
        int countdown[numLines] {};
        float modulation[numLines] {}; // the WIND offset of the last sample, in samples
        int lineMask = 0, diffuserMask = 0, writeIndex = 0, diffuserIndex = 0;
        // For the block only:
        float windRot = 0.0f;
        float longestRead = 0.0f;
        // Samples to come in which no line's DRIFT countdown falls due, and the
        // samples not yet taken off the countdowns.
        int driftQuiet = 0, driftPending = 0;
    };

    std::array<Line, numLines> lines;
    Run state; // between blocks
    std::array<float, numLines> lineEnergy {};
    std::array<float, 2> tail {};
    float tankGain = 1.0f;
    float windPhase = 0.0f;     // kept by reset
    float sizeSmoothed = 0.5f;  // SIZE for the view, kept by reset

    // WIND: each line turns its own phasor by its rate every sample. Rounding
    // would pile up, so the phasors are set again from the lines' exact phases
    // every windGrid samples and whenever the rate changes. The grid counts
    // samples, not blocks: every block size renders the same bits. Kept by reset.
    static constexpr int windGrid = 256;
    double windSin[numLines] {}, windCos[numLines] {};
    double windRunStep = 0.0; // the phase step the phasors turn at
    int windRun = 0;          // samples turned since they were set
    struct
    {
        double step = -1.0;
        double sin[numLines] {}, cos[numLines] {};
    } windTurns; // each line's turn per sample at the phase step `step`

    CloudStage() { std::fill (std::begin (state.delay), std::end (state.delay), 1000.0f); }

    void prepare (double sr)
    {
        for (int j = 0; j < numLines; ++j)
        {
            auto& line = lines[(size_t) j];
            sizeRing (line.buffer, line.mask, std::ceil (1.05 * sr) + 4096.0, dsp::MirroredRing::mirror);
            sizeRing (line.diffuser, line.diffuserMask, std::trunc (0.02 * sr) + 8.0);
            state.buffer[j] = line.buffer.data();
            state.diffuser[j] = line.diffuser.data();
        }
        state.lineMask = lines[0].mask;
        state.diffuserMask = lines[0].diffuserMask;
    }

    template <typename Visit>
    void forEachRing (Visit&& visit)
    {
        for (auto& line : lines)
        {
            visit (RingSpan { line.buffer.data(), line.mask + 1, dsp::MirroredRing::mirror });
            visit (RingSpan { line.diffuser.data(), line.diffuserMask + 1, 0 });
        }
    }

    // Touches the memory the next samples use first: each line's read where
    // its length and WIND put it, its diffuser's read, and the writes (with
    // the mirror's copy, which a ring started again writes first).
    template <typename Block>
    void warm (const Block& b) const
    {
        for (int j = 0; j < numLines; ++j)
        {
            auto offset = b.lineTarget[j];
            if (b.windMoves)
                offset += static_cast<float> (windSin[j] * b.windTurnCos[j] + windCos[j] * b.windTurnSin[j]) * b.windDepth;
            const auto back = static_cast<int> (offset);
            dsp::touchBack (state.buffer[j], state.lineMask, state.writeIndex, back + 2);
            dsp::touchBack (state.buffer[j], state.lineMask, state.writeIndex, back - 16);
            dsp::touchBack (state.buffer[j], state.lineMask, state.writeIndex, 0);
            if (state.writeIndex < dsp::MirroredRing::mirror)
                dsp::touch (state.buffer[j] + state.lineMask + 1 + state.writeIndex);
            dsp::touchBack (state.diffuser[j], state.diffuserMask, state.diffuserIndex, b.inner[j]);
            dsp::touchBack (state.diffuser[j], state.diffuserMask, state.diffuserIndex, 0);
        }
    }

    // Clears the state beside the rings (the engine clears those); the WIND
    // phases stay, and the lines' lengths with the settings.
    void reset()
    {
        for (auto& line : lines)
        {
            line.driftTarget = 0.0f;
            line.level = line.springX = line.springY = 0.0f;
        }
        state.writeIndex = state.diffuserIndex = 0;
        for (int j = 0; j < numLines; ++j)
        {
            state.low[j] = state.cold[j] = state.drift[j] = state.driftStep[j] = 0.0f;
            state.countdown[j] = 0;
        }
        tail = {};
        tankGain = 1.0f;
        lineEnergy = {};
    }

    // body is SIZE held to 0..1. Works out the settings and the lines' target
    // lengths from the values alone, so a block whose values did not change can
    // keep the last ones. The lengths and the decay keep theirs while what they
    // come from stays (in `kept`), unless `fresh` settings (all defaults) are given.
    void settle (Settings& b, SettledInputs& kept, const ParamValues& p, const Voicing& v, float body, double sr,
                 bool fresh)
    {
        using namespace param;
        settleWind (b, p, v, sr);
        const bool lengthsChange = kept.lengths.changes ({ body, v.lengthScale, v.spread, b.driftDepth, p[diffusion], sr }, fresh);
        if (lengthsChange)
            settleLengths (b, p, v, body, sr);
        if (kept.decay.changes ({ p[decay], p[ground], p[freeze], p[cold] }, fresh || lengthsChange))
            settleDecay (b, p, sr);
    }

    // Every block: the tank's gain glides to its target; snap makes the lengths
    // and the tank gain start at their targets.
    void glide (const Settings& b, bool snap)
    {
        if (snap)
        {
            for (int k = 0; k < numLines; ++k)
                state.delay[k] = b.lineTarget[k];
            sizeSmoothed = b.body;
        }
        if (! b.freezeOn)
            tankGain += (b.tankTarget - tankGain) * (snap ? 1.0f : 0.25f);
    }

    template <typename Block>
    void begin (Run& run, const Block& b)
    {
        if (b.windStep != windRunStep)
            setWind (b);
        run = state;
        std::fill (std::begin (run.modulation), std::end (run.modulation), 0.0f);
        run.windRot = static_cast<float> (b.windStep);
        run.longestRead = static_cast<float> (run.lineMask - 8);
        run.driftQuiet = quietSamples (run);
        run.driftPending = 0;
    }

    // One sample through the lines from the network's two inputs; leaves the tail.
    template <typename Block, typename Coefficients>
    forcedinline void process (Run& run, const float (&in)[2], float freeze, juce::Random& random,
                               const Block& b, const Coefficients& k, float srf)
    {
        windPhase = dsp::wrapPhase (windPhase + run.windRot);

        // Each step runs across all 16 lines at once so that it vectorises; only
        // the ring reads and writes go line by line.
        float position[numLines];
        move (run, position, random, b, k, srf, freeze);
        float v[numLines];
        read (run, position, v, b, k, freeze);
        diffuse (run, v, b);
        bend (v, b);
        feedBack (run, v, in);
    }

    void end (Run& run)
    {
        settleCountdowns (run);
        state = run;
    }

    // The lines' GROUND and COLD filters: every read of a line goes through
    // them, so a non-finite value in the network shows here soon.
    bool filtersAreFinite() const
    {
        bool ok = true;
        for (int j = 0; j < numLines; ++j)
            ok = ok && dsp::finite (state.low[j]) && dsp::finite (state.cold[j]);
        return ok;
    }

    template <typename Check>
    void checkFinite (Check&& add) const
    {
        for (int j = 0; j < numLines; ++j)
        {
            add (state.low[j]);
            add (state.cold[j]);
            add (state.delay[j]);
            add (state.drift[j]);
            add (state.driftStep[j]);
            add (state.buffer[j][(state.writeIndex - 1) & state.lineMask]);
            add (state.diffuser[j][(state.diffuserIndex - 1) & state.diffuserMask]);
            add (lines[(size_t) j].springX);
            add (lines[(size_t) j].springY);
        }
        for (auto v : tail) add (v);
        for (auto v : lineEnergy) add (v);
        for (auto v : { tankGain, windPhase })
            add (v);
    }

private:
    static constexpr float kJitter[numLines] { 0.013f, -0.021f, 0.007f, 0.029f, -0.011f, 0.017f, -0.027f, 0.003f,
                                               0.023f, -0.005f, 0.019f, -0.015f, 0.009f, -0.025f, 0.027f, -0.001f };

    // WIND and DRIFT.
    void settleWind (Settings& b, const ParamValues& p, const Voicing& v, double sr)
    {
        using namespace param;
        float driftAmount = 0.0f;
        b.windDepthShown = 0.0f;
        if (isOn (p[windOn]))
        {
            const auto depth = p[windDepth];
            b.windDepth = static_cast<float> ((static_cast<double> (depth * depth) * 0.012 + 0.00015) * sr);
            b.windStep = static_cast<double> (p[windRate]) / sr;
            driftAmount = p[param::drift];
            b.windDepthShown = depth;
        }
        else
        {
            b.windDepth = 0.0f;
            b.windStep = 0.0;
        }
        b.windMoves = b.windDepth > 0.0f;
        if (b.windMoves)
        {
            // Worked out again only for a new rate: a crossing between shores
            // changes other values at every block.
            if (b.windStep != windTurns.step)
            {
                windTurns.step = b.windStep;
                for (int j = 0; j < numLines; ++j)
                {
                    const auto rate = b.windStep * (0.7 + 0.04 * j);
                    windTurns.sin[j] = std::sin (dsp::twoPi * rate);
                    windTurns.cos[j] = std::cos (dsp::twoPi * rate);
                }
            }
            std::copy (std::begin (windTurns.sin), std::end (windTurns.sin), b.windTurnSin);
            std::copy (std::begin (windTurns.cos), std::end (windTurns.cos), b.windTurnCos);
        }
        driftAmount = std::min (driftAmount + v.extraDrift, 1.0f);
        b.driftDepth = driftAmount * 0.004f * static_cast<float> (sr);
    }

    // The lines' lengths and their diffusers'.
    void settleLengths (Settings& b, const ParamValues& p, const Voicing& v, float body, double sr)
    {
        const auto srf = static_cast<float> (sr);
        const auto longest = static_cast<float> (lines[0].mask - 64) - 0.015f * srf - b.driftDepth;
        const auto base = static_cast<double> (srf) * 0.001 * 8.0 * std::pow (75.0, static_cast<double> (body)) * v.lengthScale;
        for (int k = 0; k < numLines; ++k)
        {
            const auto spread = std::exp2 ((static_cast<double> (k) / 15.0 - 0.5) * v.spread);
            const auto target = static_cast<float> (base * spread * (1.0 + static_cast<double> (kJitter[k])));
            b.lineTarget[k] = std::max (std::min (target, longest), 8.0f);
        }

        b.body = body;
        b.lineDiffuserGain = 0.62f * p[param::diffusion];
        for (int k = 0; k < numLines; ++k)
            b.inner[k] = std::clamp (static_cast<int> ((body + 0.5f) * (0.9f + 0.29f * static_cast<float> (k)) * 0.001f * srf),
                                     1, lines[(size_t) k].diffuserMask - 2);
    }

    // Decay per band: 60 dB per DECAY in the middle, per DECAY x GROUND below 250 Hz,
    // per 0.2 x DECAY above COLD; the tank's gain follows the lines' mean energy.
    void settleDecay (Settings& b, const ParamValues& p, double sr)
    {
        using namespace param;
        const auto decaySeconds = static_cast<double> (p[decay]);
        const auto tMid = std::max (decaySeconds, 0.05);
        const auto tLow = std::max (decaySeconds * static_cast<double> (p[ground]), 0.05);
        const auto tHigh = std::max (0.2 * decaySeconds, 0.05);
        double meanEnergy = 0.0, meanLowEnergy = 0.0;
        for (int k = 0; k < numLines; ++k)
        {
            const auto loop = (static_cast<double> (b.inner[k]) + static_cast<double> (b.lineTarget[k])) / sr;
            const auto mid = std::min (std::pow (10.0, -3.0 * loop / tMid), 0.99995);
            const auto low = std::min (std::pow (10.0, -3.0 * loop / tLow), 0.99995);
            const auto high = std::min (std::pow (10.0, -3.0 * loop / tHigh), 0.99995);
            b.gMid[k] = static_cast<float> (mid);
            b.gLow[k] = static_cast<float> (low);
            b.hiDamp[k] = static_cast<float> (1.0 - high / std::max (mid, 0.000001));
            meanEnergy += 1.0 / (1.0 - mid * mid);
            meanLowEnergy += 1.0 / (1.0 - low * low);
        }
        meanEnergy /= numLines;
        meanLowEnergy /= numLines;

        b.freezeOn = isOn (p[param::freeze]);
        const auto tankTarget = static_cast<float> (std::clamp (std::pow (5.0 / meanEnergy, 0.4), 0.12, 1.6));
        b.tankTarget = tankTarget;
        b.coldCoefficient = dsp::cornerCoefficient (std::min (static_cast<double> (p[cold]), 0.45 * sr), sr);
        b.feedReturn = 5.12 * static_cast<double> (tankTarget * tankTarget) * (std::max (meanEnergy, meanLowEnergy) - 1.0);
    }

    // Each line's phase moves on exactly by the samples its phasor turned; then
    // the phasors start again from the new phases at the block's rate. Out of
    // the sample loop's line: it runs once in windGrid samples.
    template <typename Block>
    [[gnu::noinline]] void setWind (const Block& b)
    {
        for (int j = 0; j < numLines; ++j)
        {
            auto& line = lines[(size_t) j];
            const auto advanced = line.windPhase + windRunStep * (0.7 + 0.04 * j) * windRun;
            line.windPhase = advanced - std::floor (advanced);
        }
        windRun = 0;
        windRunStep = b.windStep;
        if (b.windMoves)
            for (int j = 0; j < numLines; ++j)
            {
                const auto angle = dsp::twoPi * (lines[(size_t) j].windPhase + j / 16.0);
                windSin[j] = std::sin (angle);
                windCos[j] = std::cos (angle);
            }
    }

    static int quietSamples (const Run& run)
    {
        return *std::min_element (run.countdown, run.countdown + numLines) - 1;
    }

    static void settleCountdowns (Run& run)
    {
        for (int j = 0; j < numLines; ++j)
            run.countdown[j] -= run.driftPending;
        run.driftPending = 0;
    }

    // A sample on which a line's DRIFT countdown falls due: a new segment is
    // drawn line by line, in line order.
    template <typename Block>
    void drawDrift (Run& run, juce::Random& random, const Block& b, float srf)
    {
        settleCountdowns (run);
        for (int j = 0; j < numLines; ++j)
        {
            if (run.countdown[j]-- < 2)
            {
                const auto u1 = random.nextFloat();
                run.countdown[j] = static_cast<int> ((0.5f * u1 + 0.3f) * srf);
                const auto u2 = random.nextFloat();
                const auto driftTarget = (2.0f * u2 - 1.0f) * b.driftDepth;
                lines[(size_t) j].driftTarget = driftTarget;
                run.driftStep[j] = (driftTarget - run.drift[j]) / static_cast<float> (std::max (run.countdown[j], 1));
            }
        }
        run.driftQuiet = quietSamples (run);
    }

    // The lengths glide, DRIFT and WIND move them; position is where each line
    // would be read, before it is held to the ring.
    template <typename Block, typename Coefficients>
    forcedinline void move (Run& run, float (&position)[numLines], juce::Random& random, const Block& b,
                            const Coefficients& k, float srf, float freeze)
    {
        for (int j = 0; j < numLines; ++j)
            run.delay[j] += (b.lineTarget[j] - run.delay[j]) * k.lineGlide;

        if (b.driftDepth > 0.0f)
        {
            if (run.driftQuiet > 0)
            {
                --run.driftQuiet;
                ++run.driftPending;
            }
            else
            {
                drawDrift (run, random, b, srf);
            }
            for (int j = 0; j < numLines; ++j)
                run.drift[j] += run.driftStep[j];
        }
        else
        {
            for (int j = 0; j < numLines; ++j)
                run.drift[j] *= 0.9995f;
        }

        if (b.windMoves)
        {
            if (windRun == windGrid)
                setWind (b);
            ++windRun;
            for (int j = 0; j < numLines; ++j)
            {
                const auto s = windSin[j] * b.windTurnCos[j] + windCos[j] * b.windTurnSin[j];
                windCos[j] = windCos[j] * b.windTurnCos[j] - windSin[j] * b.windTurnSin[j];
                windSin[j] = s;
                run.modulation[j] = static_cast<float> (s) * b.windDepth;
            }
        }

        const auto freezeScale = 1.0f - 0.7f * freeze;
        for (int j = 0; j < numLines; ++j)
            position[j] = freezeScale * run.modulation[j] + run.delay[j] + run.drift[j];
    }

    // 4-point Catmull-Rom read, then GROUND and the middle band, then COLD. The
    // line's current input is not written yet, so the newest value is one sample back.
    template <typename Block, typename Coefficients>
    static forcedinline void read (Run& run, const float (&position)[numLines], float (&v)[numLines], const Block& b,
                                   const Coefficients& k, float freeze)
    {
        const auto lineMask = run.lineMask;
        alignas (16) float ym1[numLines], y0[numLines], y1[numLines], y2[numLines];
        float fraction[numLines];
        int at[numLines];
        for (int j = 0; j < numLines; j += 4)
            dsp::splitReadPositions (position + j, 3.0f, run.longestRead, run.writeIndex, at + j, fraction + j);
        // The four points y2, y1, y0, y-1 lie side by side in the mirrored ring:
        // one load per line, then four lines turned into four points.
        for (int j = 0; j < numLines; j += 4)
        {
            const float* four[4];
            for (int q = 0; q < 4; ++q)
            {
                const auto* buf = run.buffer[j + q];
                dsp::prefetch (buf + ((at[j + q] + dsp::prefetchAhead) & lineMask));
                four[q] = buf + ((at[j + q] - 2) & lineMask);
            }
            dsp::transposeFour (four, y2 + j, y1 + j, y0 + j, ym1 + j);
        }

        const auto coldScale = 1.0f - freeze;
        for (int j = 0; j < numLines; ++j)
        {
            const auto f = fraction[j];
            const auto c1 = (y1[j] - ym1[j]) * 0.5f;
            const auto c2 = ym1[j] - 2.5f * y0[j] + 2.0f * y1[j] - 0.5f * y2[j];
            const auto c3 = 0.5f * (y2[j] - ym1[j]) + 1.5f * (y0[j] - y1[j]);
            const auto out = y0[j] + f * (c1 + f * (c2 + f * c3));

            run.low[j] += (out - run.low[j]) * k.lowSplit;
            const auto gl = b.gLow[j] + (1.0f - b.gLow[j]) * freeze;
            const auto gm = b.gMid[j] + (1.0f - b.gMid[j]) * freeze;
            auto x = gl * run.low[j] + gm * (out - run.low[j]);
            run.cold[j] += (x - run.cold[j]) * b.coldCoefficient;
            v[j] = x - (x - run.cold[j]) * b.hiDamp[j] * coldScale;
        }
    }

    // Each line's own diffuser (Schroeder allpass).
    template <typename Block>
    static forcedinline void diffuse (Run& run, float (&v)[numLines], const Block& b)
    {
        float delayed[numLines];
        for (int j = 0; j < numLines; ++j)
            delayed[j] = run.diffuser[j][(run.diffuserIndex - b.inner[j]) & run.diffuserMask];
        for (int j = 0; j < numLines; ++j)
        {
            const auto yd = delayed[j] - b.lineDiffuserGain * v[j];
            delayed[j] = v[j] + b.lineDiffuserGain * yd;
            v[j] = yd;
        }
        for (int j = 0; j < numLines; ++j)
            run.diffuser[j][run.diffuserIndex] = delayed[j];
        run.diffuserIndex = (run.diffuserIndex + 1) & run.diffuserMask;
    }

    // SPRING's dispersion on every fourth line, DRIVE's saturation and the limit.
    template <typename Block>
    forcedinline void bend (float (&v)[numLines], const Block& b)
    {
        if (b.spring)
        {
            for (int j = 0; j < numLines; j += 4)
            {
                auto& line = lines[(size_t) j];
                const auto ys = -0.5f * v[j] + line.springX + 0.5f * line.springY;
                line.springX = v[j];
                line.springY = ys;
                v[j] = ys;
            }
        }

        if (b.drive > 0.0f)
            for (int j = 0; j < numLines; ++j)
                v[j] = vectorTanh (b.saturation * v[j]) / b.saturation;

        // The limit leaves values up to 2 (and NaN) as they are: look first, then bend.
        int beyond = 0;
        for (int j = 0; j < numLines; ++j)
            beyond |= std::abs (v[j]) > 2.0f ? 1 : 0;
        if (beyond != 0)
            for (int j = 0; j < numLines; ++j)
                v[j] = dsp::softLimit (v[j]);
    }

    // The tail, then the lines mixed and written back with the network's input.
    forcedinline void feedBack (Run& run, float (&y)[numLines], const float (&in)[2])
    {
        for (int j = 0; j < numLines; ++j)
            lineEnergy[(size_t) j] += y[j] * y[j];

        const auto tailGain = 0.8f * tankGain;
        tail[0] = tailGain * (y[0] - y[2] + y[4] - y[6] + y[8] - y[10] + y[12] - y[14]);
        tail[1] = tailGain * (y[1] + y[3] - y[5] - y[7] + y[9] + y[11] - y[13] - y[15]);
        dsp::hadamard16 (y);
        const auto writeIndex = run.writeIndex;
        for (int j = 0; j < numLines; ++j)
        {
            const auto sign = (j & 2) == 0 ? 1.0f : -1.0f;
            dsp::writeMirrored (run.buffer[j], run.lineMask, writeIndex, 0.25f * y[j] + sign * in[j & 1]);
            dsp::prefetch (run.buffer[j] + ((writeIndex + dsp::prefetchAhead) & run.lineMask));
        }
        run.writeIndex = (writeIndex + 1) & run.lineMask;
    }
};
} // namespace tavo::brum
