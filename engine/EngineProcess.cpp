// The rendering of one block: the values worked out once per block, then every
// sample through the stages in order, then the view.

#include "engine/Engine.h"
#include "engine/EngineDsp.h"
#include "engine/dsp/VectorTanh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::brum
{
using namespace dsp;

namespace
{
struct Voicing
{
    float lengthScale, spread, earlyLevel, earlySpacing, diffuserScale, extraDrift, minimumShimmer;
};

constexpr Voicing voicings[] {
    { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f },       // HALL
    { 0.42f, 0.8f, 1.25f, 0.55f, 0.7f, 0.0f, 0.0f },    // ROOM
    { 0.62f, 0.7f, 0.12f, 0.4f, 0.6f, 0.0f, 0.0f },     // PLATE
    { 0.55f, 0.45f, 0.55f, 0.7f, 0.5f, 0.05f, 0.0f },   // SPRING
    { 1.0f, 1.0f, 0.8f, 1.0f, 1.2f, 0.05f, 0.35f },     // SHIMMER
    { 1.0f, 1.4f, 0.0f, 1.0f, 2.5f, 0.4f, 0.0f },       // CLOUD
};

constexpr int springType = 3;

const Voicing& voice (int type)
{
    return voicings[std::clamp (type, 0, 5)];
}

// The shifters' own sequence of grain starts, 0..span samples; it leaves the
// engine's random draws to the drift and the rain.
float nextGrainStart (std::uint32_t& seed, float span)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float> (seed >> 8) * (1.0f / 16777216.0f) * span;
}

constexpr float kJitter[Engine::numLines] { 0.013f, -0.021f, 0.007f, 0.029f, -0.011f, 0.017f, -0.027f, 0.003f,
                                            0.023f, -0.005f, 0.019f, -0.015f, 0.009f, -0.025f, 0.027f, -0.001f };

struct Tap
{
    float ms, gain, pan;
};

constexpr Tap kTaps[] {
    { 7.1f, 0.30f, -0.6f }, { 11.3f, 0.45f, 0.7f }, { 16.9f, 0.58f, -0.3f }, { 23.2f, 0.66f, 0.5f },
    { 29.7f, 0.68f, -0.8f }, { 37.1f, 0.62f, 0.2f }, { 43.9f, 0.56f, 0.9f }, { 53.3f, 0.49f, -0.5f },
    { 61.7f, 0.42f, 0.4f }, { 71.2f, 0.35f, -0.2f }, { 83.9f, 0.28f, 0.6f }, { 97.4f, 0.22f, -0.7f },
};
constexpr int numTaps = 12;

constexpr float diffuserMs[2][4] { { 4.77f, 3.59f, 12.73f, 9.31f }, { 5.12f, 3.33f, 13.41f, 8.87f } };
constexpr float earlyDiffuserMs[2][3] { { 1.9f, 3.1f, 4.7f }, { 2.3f, 3.4f, 5.3f } };

// Non-finite values give way to the row's default; everything is held to its row.
ParamValues sanitise (const ParamValues& values)
{
    ParamValues clean;
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        const auto v = std::isfinite (values[(size_t) i]) ? values[(size_t) i] : spec.def;
        clean[(size_t) i] = std::clamp (v, spec.min, spec.max);
    }
    return clean;
}

// The per-sample state of the 16 lines, held side by side during a block.
struct NetworkState
{
    float* buffer[Engine::numLines];
    float* diffuser[Engine::numLines];
    float delay[Engine::numLines];
    float low[Engine::numLines];
    float cold[Engine::numLines];
    float drift[Engine::numLines];
    float driftStep[Engine::numLines];
    int countdown[Engine::numLines];
    float modulation[Engine::numLines];
};
} // namespace

struct Engine::BlockSettings
{
    // Tempo
    double bpm = 120.0;
    bool playing = true;
    double beatLength = 24000.0;

    int type = 0;
    bool spring = false;

    // Input stage and early reflections
    float preDelaySamples = 0.0f;
    int preDelayIndex = 0;    // trunc (D - 1)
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

    // The cloud
    float windDepth = 0.0f;         // samples
    double windStep = 0.0;          // phase per sample
    bool windMoves = false;
    float driftDepth = 0.0f;
    float lineDiffuserGain = 0.0f;
    int inner[numLines] {};
    float gLow[numLines] {};
    float gMid[numLines] {};
    float hiDamp[numLines] {};
    float coldCoefficient = 0.0f;
    bool freezeOn = false;

    // LIGHT
    float lightAmount = 0.0f;
    bool lightRuns = false;
    bool lightTwoRatios = false;
    float lightStep[2] {};
    float lightWindow = 0.0f;
    float lightStartSpan = 0.0f; // grain starts lie this many samples behind the window at most
    float lightTone = 0.0f;

    // RAIN
    bool rainOn = false;
    float spawnChance = 0.0f;
    float feedGain = 0.0f; // of the drops back into the cloud
    int lookBack = 0;

    // STORM
    float drive = 0.0f;
    float thunder = 0.0f;
    float boost = 1.0f;
    float saturation = 1.0f;
    float wetCompensation = 1.0f;

    // SHAPE and the mixer
    float bloom = 0.0f;
    float duck = 0.0f;
    float swellCoefficient = 1.0f;
    bool gateWorks = false;
    int gateHoldLength = 0;
    int quietLimit = 0;
    float dryTarget = 1.0f;
    float wetTarget = 0.0f;
    FilterCoefficients lowCut;
    FilterCoefficients highCut;
    float cloudLevel = 0.0f;
    float rainLevel = 0.0f;
    float thunderLevel = 0.0f;
    float width = 1.0f;

    // For the view
    float decay = 2.8f;
    float ground = 1.1f;
    float cold = 7500.0f;
    float windDepthShown = 0.0f;
};

void Engine::prepareBlock (BlockSettings& b, const ParamValues& p, const Transport& transport)
{
    using namespace param;
    const auto sr = sampleRate;
    const auto srf = static_cast<float> (sr);

    // Tempo: the host's when it leads, else TEMPO. The engine keeps no beat position.
    if (transport.hostSync)
    {
        b.bpm = (std::isfinite (transport.bpm) && transport.bpm > 0.0) ? transport.bpm : 120.0;
        b.playing = transport.isPlaying;
    }
    else
    {
        b.bpm = std::clamp (static_cast<double> (p[tempo]), 40.0, 240.0);
        b.playing = true;
    }
    b.beatLength = 60.0 * sr / std::clamp (b.bpm, 20.0, 999.0);

    b.type = choiceIndex (p[spaceType], 5);
    b.spring = b.type == springType;
    const auto& v = voice (b.type);
    const auto body = std::clamp (p[size], 0.0f, 1.0f);
    const auto density = p[diffusion];

    // Pre-delay, held to one second.
    const auto sync = choiceIndex (p[preSync], 6);
    const auto d = sync > 0 ? getSyncBeats (sync) * b.beatLength : static_cast<double> (p[param::preDelay]) * 0.001 * sr;
    b.preDelaySamples = static_cast<float> (std::clamp (d, 0.0, sr));
    b.preDelayOn = b.preDelaySamples >= 1.0f;
    if (b.preDelayOn)
    {
        const auto back = b.preDelaySamples - 1.0f;
        b.preDelayIndex = static_cast<int> (back);
        b.preDelayFraction = back - static_cast<float> (b.preDelayIndex);
    }

    // Input and early diffusers.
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
    b.diffuserGain = 0.72f * density;

    // Early taps.
    const auto spacing = (1.5f * body + 0.25f) * v.earlySpacing;
    b.earlyLevel = p[param::early] * v.earlyLevel;
    b.earlyOn = b.earlyLevel > 0.0001f;
    const auto longestTap = static_cast<float> (early[0].mask - 4);
    for (int t = 0; t < numTaps; ++t)
    {
        const auto& tap = kTaps[t];
        const auto position = std::max (std::min (tap.ms * spacing * 0.001f * srf, longestTap), 1.0f);
        b.tapIndex[t] = static_cast<int> (position);
        b.tapFraction[t] = position - static_cast<float> (b.tapIndex[t]);
        b.tapGainL[t] = tap.gain * std::sqrt ((1.0f - tap.pan) * 0.5f);
        b.tapGainR[t] = tap.gain * std::sqrt ((1.0f + tap.pan) * 0.5f);
        b.tapLeftPrimary[t] = tap.pan < 0.0f;
    }

    // WIND and DRIFT.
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
    driftAmount = std::min (driftAmount + v.extraDrift, 1.0f);
    b.driftDepth = driftAmount * 0.004f * srf;

    // Line lengths.
    const auto longest = static_cast<float> (lines[0].mask - 64) - 0.015f * srf - b.driftDepth;
    const auto base = static_cast<double> (srf) * 0.001 * 8.0 * std::pow (75.0, static_cast<double> (body)) * v.lengthScale;
    for (int k = 0; k < numLines; ++k)
    {
        const auto spread = std::exp2 ((static_cast<double> (k) / 15.0 - 0.5) * v.spread);
        const auto target = static_cast<float> (base * spread * (1.0 + static_cast<double> (kJitter[k])));
        lineTargets[(size_t) k] = std::max (std::min (target, longest), 8.0f);
    }

    const bool snap = firstBlock;
    if (snap)
    {
        for (int k = 0; k < numLines; ++k)
            lines[(size_t) k].delay = lineTargets[(size_t) k];
        sizeSmoothed = body;
    }

    b.lineDiffuserGain = 0.62f * density;
    for (int k = 0; k < numLines; ++k)
        b.inner[k] = std::clamp (static_cast<int> ((body + 0.5f) * (0.9f + 0.29f * static_cast<float> (k)) * 0.001f * srf),
                                 1, lines[(size_t) k].diffuserMask - 2);

    // Decay per band: 60 dB per DECAY in the middle, per DECAY x GROUND below 250 Hz,
    // per 0.2 x DECAY above COLD.
    const auto decaySeconds = static_cast<double> (p[decay]);
    const auto tMid = std::max (decaySeconds, 0.05);
    const auto tLow = std::max (decaySeconds * static_cast<double> (p[ground]), 0.05);
    const auto tHigh = std::max (0.2 * decaySeconds, 0.05);
    double meanEnergy = 0.0, meanLowEnergy = 0.0;
    for (int k = 0; k < numLines; ++k)
    {
        const auto loop = (static_cast<double> (b.inner[k]) + static_cast<double> (lineTargets[(size_t) k])) / sr;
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
    if (! b.freezeOn)
        tankGain += (tankTarget - tankGain) * (snap ? 1.0f : 0.25f);
    b.coldCoefficient = cornerCoefficient (std::min (static_cast<double> (p[cold]), 0.45 * sr), sr);

    // LIGHT.
    const bool lightIsOn = isOn (p[lightOn]);
    b.lightAmount = std::max (v.minimumShimmer, lightIsOn ? p[param::lightAmount] : 0.0f);
    b.lightRuns = b.lightAmount > 0.0001f;
    const auto pitchIndex = lightIsOn ? choiceIndex (p[lightPitch], 7) : 0;
    const auto ratio1 = getLightRatio (pitchIndex, false);
    const auto ratio2 = getLightRatio (pitchIndex, true);
    b.lightTwoRatios = ratio2 != ratio1;
    const auto tone = lightIsOn ? p[lightTone] : 0.6f;
    b.lightTone = cornerCoefficient (10500.0 * static_cast<double> (tone) + 1500.0, sr);
    b.lightWindow = 0.07f * srf;
    // A quarter window (17.5 ms) turns the restart's phase jump at random for
    // everything above 57 Hz, so no frequency comes back in step pass after pass.
    b.lightStartSpan = 0.25f * b.lightWindow;
    b.lightStep[0] = (1.0f - ratio1) / b.lightWindow;
    b.lightStep[1] = (1.0f - ratio2) / b.lightWindow;

    // RAIN.
    b.rainOn = isOn (p[rainOn]);
    const auto rainDensityValue = p[rainDensity];
    b.spawnChance = b.rainOn ? rainDensityValue * rainDensityValue * 70.0f / srf : 0.0f;
    b.lookBack = static_cast<int> (2.4 * sr);
    {
        // The drops feed the cloud, which feeds the drops. The energy that one
        // pass of this loop returns, for a tail of steady level: the feed holds
        // the drops that overlap (each weighed by its envelope's energy, 0.21,
        // and at most 2 for its pan) and the cloud turns a feed into a tail by
        // the energy its lines gather, 5.12 x gain² x (m - 1) on each side,
        // for the slower band. Held to a quarter, the loop can only stretch
        // the decay by a third and can never keep the cloud alive.
        const auto overlapping = std::min (static_cast<double> (numDrops),
                                           70.0 * static_cast<double> (rainDensityValue * rainDensityValue)
                                               * static_cast<double> (p[rainSize]) * 0.001);
        const auto fromDrops = 0.12 * 0.12 * 1.6 * 1.6 * 2.0 * 0.21 * overlapping;
        const auto cloud = 5.12 * static_cast<double> (tankTarget * tankTarget) * (std::max (meanEnergy, meanLowEnergy) - 1.0);
        const auto loop = fromDrops * cloud;
        constexpr double mostReturned = 0.25;
        b.feedGain = static_cast<float> (1.6 * 0.12 * (loop > mostReturned ? std::sqrt (mostReturned / loop) : 1.0));
    }

    // STORM.
    const bool stormIsOn = isOn (p[stormOn]);
    b.drive = stormIsOn ? p[param::drive] : 0.0f;
    b.thunder = stormIsOn ? p[param::thunder] : 0.0f;
    b.boost = 1.0f + 3.0f * b.drive;
    b.saturation = 1.0f + 5.0f * b.drive;
    b.wetCompensation = 1.0f / std::sqrt (b.boost);

    // SHAPE.
    const bool shapeIsOn = isOn (p[shapeOn]);
    b.bloom = shapeIsOn ? p[param::bloom] : 0.0f;
    b.duck = shapeIsOn ? p[param::duck] : 0.0f;
    b.swellCoefficient = b.bloom > 0.0f ? timeCoefficient (0.35 * std::max (static_cast<double> (b.bloom), 0.001), sr) : 1.0f;
    b.gateWorks = shapeIsOn && isOn (p[gateOn]);
    // Held well inside int whatever the host's time signature.
    const auto hold = b.beatLength * getGateBeats (choiceIndex (p[gateLength], 4), transport.numerator);
    b.gateHoldLength = static_cast<int> (std::min (hold, static_cast<double> (std::numeric_limits<int>::max() / 2)));
    b.quietLimit = static_cast<int> (0.3 * sr);

    // Mixer.
    const auto mixValue = p[mix];
    const auto wetGain = std::min (2.0f * mixValue, 1.0f);
    const auto dryGain = isOn (p[dryOn]) ? std::min (2.0f * (1.0f - mixValue), 1.0f) : 0.0f;
    const auto outDb = p[param::output];
    const auto outGain = outDb > -100.0f ? std::pow (10.0f, outDb / 20.0f) : 0.0f;
    b.wetTarget = wetGain * outGain;
    b.dryTarget = dryGain * outGain;
    if (snap)
    {
        output.snap (b);
    }
    const auto lowCutHz = std::min (static_cast<double> (p[lowCut]), 0.45 * sr);
    const auto highCutHz = std::min (static_cast<double> (p[highCut]), 0.45 * sr);
    b.lowCut = FilterCoefficients::make (std::tan (pi * static_cast<float> (lowCutHz) / srf));
    b.highCut = FilterCoefficients::make (std::tan (pi * static_cast<float> (highCutHz) / srf));
    b.cloudLevel = p[param::cloudLevel];
    b.rainLevel = p[param::rainLevel];
    b.thunderLevel = p[param::thunderLevel];
    b.width = p[param::width];

    b.decay = p[decay];
    b.ground = p[ground];
    b.cold = p[cold];

    firstBlock = false;
}

void Engine::process (const ParamValues& values, juce::AudioBuffer<float>& buffer, const Transport& transport)
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    const int n = buffer.getNumSamples();
    if (channels <= 0 || n <= 0)
        return;

    const auto p = sanitise (values);
    BlockSettings b;
    prepareBlock (b, p, transport);

    // A module that does not run lets its meter fall, once per block.
    if (! b.lightRuns)
        lightLevel *= 0.5f;
    if (! (b.thunder > 0.0001f))
        thunderLevel *= 0.5f;

    const auto& k = coefficients;
    const auto sr = sampleRate;
    const auto srf = static_cast<float> (sr);
    float* outL = buffer.getWritePointer (0);
    float* outR = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    const float freezeTarget = b.freezeOn ? 1.0f : 0.0f;
    const float windRot = static_cast<float> (b.windStep);

    // WIND: each line turns its own phasor; the rotation is exact up to rounding
    // and is set again from the line's phase at every block.
    double windSin[numLines] {}, windCos[numLines] {}, rotSin[numLines] {}, rotCos[numLines] {};
    if (b.windMoves)
    {
        for (int j = 0; j < numLines; ++j)
        {
            const auto& line = lines[(size_t) j];
            const auto rate = b.windStep * (0.7 + 0.04 * j);
            const auto angle = twoPi * (line.windPhase + j / 16.0);
            windSin[j] = std::sin (angle);
            windCos[j] = std::cos (angle);
            rotSin[j] = std::sin (twoPi * rate);
            rotCos[j] = std::cos (twoPi * rate);
        }
    }

    int playingDrops = 0;
    for (const auto& drop : drops)
        playingDrops += drop.active ? 1 : 0;

    // The lines' state, side by side for the block. Every line has the same
    // length and is written every sample, so they share one write position.
    NetworkState net;
    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[(size_t) j];
        net.buffer[j] = line.buffer.data();
        net.diffuser[j] = line.diffuser.data();
        net.delay[j] = line.delay;
        net.low[j] = line.low;
        net.cold[j] = line.cold;
        net.drift[j] = line.drift;
        net.driftStep[j] = line.driftStep;
        net.countdown[j] = line.driftCountdown;
        net.modulation[j] = 0.0f;
    }
    const auto lineMask = lines[0].mask;
    const auto diffuserMask = lines[0].diffuserMask;
    auto writeIndex = lines[0].writeIndex;
    auto diffuserIndex = lines[0].diffuserIndex;
    const auto longestRead = static_cast<float> (lineMask - 8);

    for (int i = 0; i < n; ++i)
    {
        // Stage 1: input.
        auto xL = outL[i];
        auto xR = outR != nullptr ? outR[i] : xL;
        if (! finite (xL))
            xL = 0.0f;
        if (! finite (xR))
            xR = 0.0f;
        // A finite 1e38 would still overflow the followers and the network.
        xL = std::clamp (xL, -maxInputLevel, maxInputLevel);
        xR = std::clamp (xR, -maxInputLevel, maxInputLevel);
        const auto a = std::abs ((xL + xR) * 0.5f);

        // Stage 2: input follower.
        inputEnv += (a - inputEnv) * (a > inputEnv ? k.envUp : k.envDown);

        // Stage 3: BLOOM restarts the swell after a pause.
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

        // Stage 4.
        {
            // A float glide stalls short of 1 (near 1 - 7e-5 at 48 kHz), which would
            // leave the held loop slightly lossy and let input leak in: where it
            // stalls, it ends.
            const auto next = freeze + (freezeTarget - freeze) * k.freezeGlide;
            freeze = next == freeze ? freezeTarget : next;
        }
        swell += (1.0f - swell) * b.swellCoefficient;

        // Stage 5: pre-delay.
        write (preDelay[0], xL);
        write (preDelay[1], xR);
        float pdL = xL, pdR = xR;
        if (b.preDelayOn)
        {
            const auto f = b.preDelayFraction;
            pdL = (1.0f - f) * readBack (preDelay[0], b.preDelayIndex) + f * readBack (preDelay[0], b.preDelayIndex + 1);
            pdR = (1.0f - f) * readBack (preDelay[1], b.preDelayIndex) + f * readBack (preDelay[1], b.preDelayIndex + 1);
        }

        // Stage 6: input gain.
        const auto inputGain = swell * (1.0f - freeze);
        const auto eL = pdL * inputGain;
        const auto eR = pdR * inputGain;
        write (early[0], eL);
        write (early[1], eR);

        // Stage 7: early reflections.
        float earlyL = 0.0f, earlyR = 0.0f;
        if (b.earlyOn)
        {
            const auto* ringL = early[0].buffer.data();
            const auto* ringR = early[1].buffer.data();
            const auto mask = early[0].mask;
            const auto newest = early[0].index - 1; // both rings are written together
            // Gather first, then weigh all taps at once; the sums keep the tap order.
            float nearL[numTaps], farL[numTaps], nearR[numTaps], farR[numTaps];
            for (int t = 0; t < numTaps; ++t)
            {
                const auto near = (newest - b.tapIndex[t]) & mask;
                const auto far = (near - 1) & mask;
                nearL[t] = ringL[near];
                farL[t] = ringL[far];
                nearR[t] = ringR[near];
                farR[t] = ringR[far];
            }
            float toLeft[numTaps], toRight[numTaps];
            for (int t = 0; t < numTaps; ++t)
            {
                const auto f = b.tapFraction[t];
                const auto l = (1.0f - f) * nearL[t] + f * farL[t];
                const auto r = (1.0f - f) * nearR[t] + f * farR[t];
                const auto value = b.tapLeftPrimary[t] ? l + 0.3f * r : r + 0.3f * l;
                toLeft[t] = value * b.tapGainL[t];
                toRight[t] = value * b.tapGainR[t];
            }
            for (int t = 0; t < numTaps; ++t)
            {
                earlyL += toLeft[t];
                earlyR += toRight[t];
            }
        }
        for (int j = 0; j < 3; ++j)
        {
            earlyL = allpass (earlyDiffusers[0][(size_t) j], b.earlyDiffuserLength[0][j], 0.62f, earlyL);
            earlyR = allpass (earlyDiffusers[1][(size_t) j], b.earlyDiffuserLength[1][j], 0.62f, earlyR);
        }

        // Stage 8: input diffusion (after STORM's boost), then SPRING's dispersion.
        auto dL = eL * b.boost;
        auto dR = eR * b.boost;
        for (int j = 0; j < 4; ++j)
        {
            dL = allpass (diffusers[0][(size_t) j], b.diffuserLength[0][j], b.diffuserGain, dL);
            dR = allpass (diffusers[1][(size_t) j], b.diffuserLength[1][j], b.diffuserGain, dR);
        }
        if (b.spring)
        {
            for (int side = 0; side < 2; ++side)
            {
                auto x = side == 0 ? dL : dR;
                auto& sx = springX[(size_t) side];
                auto& sy = springY[(size_t) side];
                for (int j = 0; j < 16; ++j)
                {
                    const auto y = -0.62f * x + sx[(size_t) j] + 0.62f * sy[(size_t) j];
                    sx[(size_t) j] = x;
                    sy[(size_t) j] = y;
                    x = y;
                }
                (side == 0 ? dL : dR) = x;
            }
        }

        // Stage 9: THE LIGHT, from the previous sample's tail.
        float light = 0.0f;
        if (b.lightRuns)
        {
            const auto source = (tail[0] + tail[1]) * 0.5f;
            float shifted[2] {};
            const int running = b.lightTwoRatios ? 2 : 1;
            for (int s = 0; s < running; ++s)
            {
                auto& shifter = shifters[(size_t) s];
                write (shifter.ring, source);
                const auto before = shifter.phase;
                shifter.phase = wrapPhase (before + b.lightStep[s]);
                const auto qA = shifter.phase;
                const auto qB = wrapPhase (qA + 0.5f);
                // A grain restarts where its weight is nil: A as the phase wraps,
                // B as it passes one half. Each restart draws a new start.
                if (std::abs (qA - before) > 0.5f)
                    shifter.grainStart[0] = nextGrainStart (shifter.grainSeed, b.lightStartSpan);
                if (std::abs (qB - wrapPhase (before + 0.5f)) > 0.5f)
                    shifter.grainStart[1] = nextGrainStart (shifter.grainSeed, b.lightStartSpan);
                const auto sA = std::sin (pi * qA);
                // Half a period on, sin² is cos²: the two weights add up to 1.
                const auto weightA = sA * sA;
                shifted[s] = readBackLinear (shifter.ring, qA * b.lightWindow + 2.0f + shifter.grainStart[0]) * weightA
                           + readBackLinear (shifter.ring, qB * b.lightWindow + 2.0f + shifter.grainStart[1]) * (1.0f - weightA);
            }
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
            light = fed - lightLowCut;
            lightLevel += (std::abs (light) - lightLevel) * k.follower;
        }

        // Stage 10.
        earlyL *= 0.45f * b.earlyLevel;
        earlyR *= 0.45f * b.earlyLevel;

        // Stage 11: WIND.
        windPhase = wrapPhase (windPhase + windRot);

        // Stage 12: network inputs.
        const float in[2] { 0.35f * dL + light + rainFeed, 0.35f * dR + light + rainFeed };

        // Stage 13: the lines. Each step runs across all 16 lines at once so
        // that it vectorises; only the ring reads and writes go line by line.
        float y[numLines];
        {
            const auto freezeScale = 1.0f - 0.7f * freeze;
            const auto coldScale = 1.0f - freeze;
            float position[numLines];
            for (int j = 0; j < numLines; ++j)
                net.delay[j] += (lineTargets[(size_t) j] - net.delay[j]) * k.lineGlide;

            if (b.driftDepth > 0.0f)
            {
                for (int j = 0; j < numLines; ++j)
                {
                    // A new segment is drawn line by line, in line order.
                    if (net.countdown[j]-- < 2)
                    {
                        const auto u1 = random.nextFloat();
                        net.countdown[j] = static_cast<int> ((0.5f * u1 + 0.3f) * srf);
                        const auto u2 = random.nextFloat();
                        const auto driftTarget = (2.0f * u2 - 1.0f) * b.driftDepth;
                        lines[(size_t) j].driftTarget = driftTarget;
                        net.driftStep[j] = (driftTarget - net.drift[j]) / static_cast<float> (std::max (net.countdown[j], 1));
                    }
                }
                for (int j = 0; j < numLines; ++j)
                    net.drift[j] += net.driftStep[j];
            }
            else
            {
                for (int j = 0; j < numLines; ++j)
                    net.drift[j] *= 0.9995f;
            }

            if (b.windMoves)
            {
                for (int j = 0; j < numLines; ++j)
                {
                    const auto s = windSin[j] * rotCos[j] + windCos[j] * rotSin[j];
                    windCos[j] = windCos[j] * rotCos[j] - windSin[j] * rotSin[j];
                    windSin[j] = s;
                    net.modulation[j] = static_cast<float> (s) * b.windDepth;
                }
            }

            for (int j = 0; j < numLines; ++j)
                position[j] = std::max (std::min (freezeScale * net.modulation[j] + net.delay[j] + net.drift[j], longestRead), 3.0f);

            // 4-point Catmull-Rom read; the line's current input is not written yet,
            // so the newest value is one sample back.
            float ym1[numLines], y0[numLines], y1[numLines], y2[numLines], fraction[numLines];
            for (int j = 0; j < numLines; ++j)
            {
                const auto ri = static_cast<int> (position[j]);
                fraction[j] = position[j] - static_cast<float> (ri);
                const auto* buf = net.buffer[j];
                const auto at = writeIndex - ri;
                prefetch (buf + ((at + prefetchAhead) & lineMask));
                ym1[j] = buf[(at + 1) & lineMask];
                y0[j] = buf[at & lineMask];
                y1[j] = buf[(at - 1) & lineMask];
                y2[j] = buf[(at - 2) & lineMask];
            }

            float v[numLines];
            for (int j = 0; j < numLines; ++j)
            {
                const auto f = fraction[j];
                const auto c1 = (y1[j] - ym1[j]) * 0.5f;
                const auto c2 = ym1[j] - 2.5f * y0[j] + 2.0f * y1[j] - 0.5f * y2[j];
                const auto c3 = 0.5f * (y2[j] - ym1[j]) + 1.5f * (y0[j] - y1[j]);
                const auto out = y0[j] + f * (c1 + f * (c2 + f * c3));

                // GROUND and the middle band, then COLD.
                net.low[j] += (out - net.low[j]) * k.lowSplit;
                const auto gl = b.gLow[j] + (1.0f - b.gLow[j]) * freeze;
                const auto gm = b.gMid[j] + (1.0f - b.gMid[j]) * freeze;
                auto x = gl * net.low[j] + gm * (out - net.low[j]);
                net.cold[j] += (x - net.cold[j]) * b.coldCoefficient;
                v[j] = x - (x - net.cold[j]) * b.hiDamp[j] * coldScale;
            }

            // Each line's own diffuser (Schroeder allpass).
            float delayed[numLines];
            for (int j = 0; j < numLines; ++j)
                delayed[j] = net.diffuser[j][(diffuserIndex - b.inner[j]) & diffuserMask];
            for (int j = 0; j < numLines; ++j)
            {
                const auto yd = delayed[j] - b.lineDiffuserGain * v[j];
                delayed[j] = v[j] + b.lineDiffuserGain * yd;
                v[j] = yd;
            }
            for (int j = 0; j < numLines; ++j)
                net.diffuser[j][diffuserIndex] = delayed[j];
            diffuserIndex = (diffuserIndex + 1) & diffuserMask;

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
                    v[j] = softLimit (v[j]);

            for (int j = 0; j < numLines; ++j)
            {
                y[j] = v[j];
                lineEnergy[(size_t) j] += v[j] * v[j];
            }
        }

        // Stage 14: tail, feedback and writing.
        const auto tailGain = 0.8f * tankGain;
        tail[0] = tailGain * (y[0] - y[2] + y[4] - y[6] + y[8] - y[10] + y[12] - y[14]);
        tail[1] = tailGain * (y[1] + y[3] - y[5] - y[7] + y[9] + y[11] - y[13] - y[15]);
        hadamard16 (y);
        for (int j = 0; j < numLines; ++j)
        {
            const auto sign = (j & 2) == 0 ? 1.0f : -1.0f;
            net.buffer[j][writeIndex] = 0.25f * y[j] + sign * in[j & 1];
            prefetch (net.buffer[j] + ((writeIndex + prefetchAhead) & lineMask));
        }
        writeIndex = (writeIndex + 1) & lineMask;

        // Stage 15: THE RAIN.
        write (rainRings[0], tail[0]);
        write (rainRings[1], tail[1]);
        float rainL = 0.0f, rainR = 0.0f, fedBack = 0.0f;
        if (b.rainOn || playingDrops > 0)
        {
            if (b.spawnChance > 0.0f)
            {
                const auto u = random.nextFloat();
                if (b.spawnChance > u)
                {
                    for (int slot = 0; slot < numDrops; ++slot)
                    {
                        if (! drops[(size_t) slot].active)
                        {
                            spawnDrop (p, slot);
                            ++playingDrops;
                            break;
                        }
                    }
                }
            }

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
                const auto value = (readBackLinear (rainRings[0], back) + readBackLinear (rainRings[1], back)) * 0.5f * envelope;
                sumL += value * drop.gainL;
                sumR += value * drop.gainR;
                sumFed += value * drop.feedGain * (drop.gainL + drop.gainR);
                drop.position -= drop.rate - 1.0;
                if (++drop.age >= drop.length)
                {
                    drop.active = false;
                    --playingDrops;
                }
            }
            rainL = 1.6f * sumL;
            rainR = 1.6f * sumR;
            fedBack = b.feedGain * sumFed;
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

        // Stage 16: THE STORM's thunder.
        float thunderOut = 0.0f;
        if (b.thunder > 0.0001f)
        {
            const auto source = (tail[0] + tail[1]) * 0.5f;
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
            const auto rumble = static_cast<float> (std::sin (twoPi * (rumblePhase - std::floor (rumblePhase))));
            thunderOut = std::tanh (2.0f * b.thunder * (2.2f * thunderSub[1] + 0.8f * lo) * (0.75f + 0.25f * rumble));
            thunderLevel += (std::abs (thunderOut) - thunderLevel) * k.follower;
        }

        // Stage 17: mixer, SHAPE, filters, width, output gains and clip.
        const auto thunderWet = 0.8f * b.thunderLevel * thunderOut;
        auto wetL = (b.cloudLevel * tail[0] + earlyL + b.rainLevel * rainL + thunderWet) * b.wetCompensation;
        auto wetR = (b.cloudLevel * tail[1] + earlyR + b.rainLevel * rainR + thunderWet) * b.wetCompensation;

        const auto shape = output.shape (a, b, k);
        wetL *= shape;
        wetR *= shape;
        const auto [leftOut, rightOut, mid] = output.mix (xL, xR, wetL, wetR, b, k);
        if (outR != nullptr)
        {
            outL[i] = outputClip (leftOut);
            outR[i] = outputClip (rightOut);
        }
        else
        {
            outL[i] = outputClip ((leftOut + rightOut) * 0.5f);
        }

        // Stage 18: level followers.
        inputLevel += (a - inputLevel) * k.follower;
        outputLevel += (std::abs (mid) - outputLevel) * k.follower;
    }

    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[(size_t) j];
        line.writeIndex = writeIndex;
        line.diffuserIndex = diffuserIndex;
        line.delay = net.delay[j];
        line.low = net.low[j];
        line.cold = net.cold[j];
        line.drift = net.drift[j];
        line.driftStep = net.driftStep[j];
        line.driftCountdown = net.countdown[j];
        line.modulation = net.modulation[j];
    }

    // Each line's WIND phase moves on by the block, exactly.
    if (b.windStep != 0.0)
        for (int j = 0; j < numLines; ++j)
        {
            auto& line = lines[(size_t) j];
            const auto advanced = line.windPhase + b.windStep * (0.7 + 0.04 * j) * n;
            line.windPhase = advanced - std::floor (advanced);
        }

    if (! stateIsFinite())
    {
        // reset keeps the meters and the phases; one left non-finite would
        // trip this check again at every block.
        reset();
        inputLevel = outputLevel = lightLevel = thunderLevel = 0.0f;
        if (! finite (windPhase))
            windPhase = 0.0f;
        if (! std::isfinite (rumblePhase))
            rumblePhase = 0.0;
    }

    sizeSmoothed += (std::clamp (p[param::size], 0.0f, 1.0f) - sizeSmoothed) * 0.2f;
    publishView (b, n);
}

void Engine::publishView (const BlockSettings& b, int numSamples)
{
    if (! viewLock.tryEnter())
    {
        lineEnergy = {};
        return;
    }

    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[(size_t) j];
        const auto rms = std::sqrt (lineEnergy[(size_t) j] / static_cast<float> (numSamples));
        line.level += (rms - line.level) * 0.3f;
        view.lineLevels[(size_t) j] = line.level;
    }
    lineEnergy = {};

    for (int slot = 0; slot < numDrops; ++slot)
    {
        const auto& drop = drops[(size_t) slot];
        auto& shown = view.drops[(size_t) slot];
        shown.pan = drop.gainR * drop.gainR - drop.gainL * drop.gainL;
        shown.progress = drop.active ? static_cast<float> (drop.age) / static_cast<float> (drop.length) : 0.0f;
        shown.rate = static_cast<float> (drop.rate);
        shown.active = drop.active;
    }
    view.spawns = spawns;
    view.spawnCount = spawnCount;
    view.inputLevel = inputLevel;
    view.outputLevel = outputLevel;
    view.lightLevel = lightLevel;
    view.thunderLevel = thunderLevel;
    view.size = sizeSmoothed;
    view.decay = b.decay;
    view.freeze = freeze;
    view.drive = b.drive;
    view.gate = output.gateGain;
    view.swell = swell;
    view.duck = output.duckGain;
    view.windDepth = b.windDepthShown;
    view.preDelay = static_cast<float> (static_cast<double> (b.preDelaySamples) / sampleRate);
    view.ground = b.ground;
    view.cold = b.cold;
    view.spaceType = b.type;
    view.playing = b.playing;
    view.bpm = b.bpm;

    viewLock.exit();
}
} // namespace tavo::brum
