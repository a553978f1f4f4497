#include "Engine.h"
#include "VectorTanh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::brum
{
namespace
{
constexpr double defaultRate = 48000.0;

// The smallest power of two that is at least n.
int ringLength (double atLeast)
{
    int length = 1;
    while (length < atLeast)
        length <<= 1;
    return length;
}

void sizeRing (std::vector<float>& buffer, int& mask, double atLeast)
{
    const auto length = ringLength (atLeast);
    buffer.assign (static_cast<size_t> (length), 0.0f);
    mask = length - 1;
}

void sizeRing (Engine::Ring& ring, double atLeast)
{
    sizeRing (ring.buffer, ring.mask, atLeast);
    ring.index = 0;
}

void clearRing (Engine::Ring& ring)
{
    std::fill (ring.buffer.begin(), ring.buffer.end(), 0.0f);
    ring.index = 0;
}

// 2 pi in single precision, as it enters every coefficient.
constexpr double twoPi = static_cast<double> (6.2831854820251465f);
constexpr float pi = 3.14159265358979f;

// One-pole coefficient of a time constant of t seconds.
float timeCoefficient (double t, double sr)
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (t * sr)));
}

// One-pole coefficient of a corner of f Hz.
float cornerCoefficient (double f, double sr)
{
    return static_cast<float> (1.0 - std::exp (-twoPi * f / sr));
}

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

constexpr float fifthsRatios[] { 1.0f, 1.5f, 2.0f, 0.75f };
constexpr int scaleSteps[] { 0, 3, 5, 7, 10, 12, 15 };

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

bool on (float toggle) { return toggle >= 0.5f; }

int choiceIndex (float value, int last) { return std::clamp (static_cast<int> (value), 0, last); }

// The value `back` samples behind the newest sample written (0 = the sample just written).
inline float readBack (const Engine::Ring& ring, int back)
{
    return ring.buffer[(size_t) ((ring.index - 1 - back) & ring.mask)];
}

// Linear interpolation `back` samples behind the newest sample written.
inline float readBackLinear (const Engine::Ring& ring, float back)
{
    const auto i = static_cast<int> (back);
    const auto f = back - static_cast<float> (i);
    return (1.0f - f) * readBack (ring, i) + f * readBack (ring, i + 1);
}

inline float readBackLinear (const Engine::Ring& ring, double back)
{
    const auto i = static_cast<int> (back);
    const auto f = static_cast<float> (back - static_cast<double> (i));
    return (1.0f - f) * readBack (ring, i) + f * readBack (ring, i + 1);
}

inline void write (Engine::Ring& ring, float x)
{
    ring.buffer[(size_t) ring.index] = x;
    ring.index = (ring.index + 1) & ring.mask;
}

// Schroeder allpass: the delayed value is read before this sample is written.
inline float allpass (Engine::Allpass& ap, int length, float g, float x)
{
    const auto d = ap.buffer[(size_t) ((ap.index - length) & ap.mask)];
    const auto y = d - g * x;
    ap.buffer[(size_t) ap.index] = x + g * y;
    ap.index = (ap.index + 1) & ap.mask;
    return y;
}

// Above 2 in magnitude the value bends towards 4 and never reaches it.
inline float softLimit (float v)
{
    const auto a = std::abs (v);
    if (a <= 2.0f)
        return v;
    return std::copysign (2.0f + 2.0f * std::tanh ((a - 2.0f) * 0.5f), v);
}

// One stage of the 16-point Walsh-Hadamard transform in natural order.
template <int span>
inline void butterflies (float* y)
{
    for (int j = 0; j < Engine::numLines; j += 2 * span)
        for (int q = j; q < j + span; ++q)
        {
            const auto u = y[q];
            const auto w = y[q + span];
            y[q] = u + w;
            y[q + span] = u - w;
        }
}

inline float wrapPhase (float phase) { return phase - std::floor (phase); }

inline bool finite (float v) { return std::isfinite (v); }

// Sixteen lines read and written at sixteen places are more streams than the
// hardware follows on its own: ask for each line's next cache lines early.
constexpr int prefetchAhead = 64;

inline void prefetch (const float* address)
{
#if defined(__GNUC__)
    __builtin_prefetch (address);
#else
    juce::ignoreUnused (address);
#endif
}

// Above 2 in magnitude the output bends towards 4; a non-finite value is never let out.
inline float outputClip (float v)
{
    if (! finite (v))
        return 0.0f;
    return softLimit (v);
}
} // namespace

double getSyncBeats (int index)
{
    static constexpr double beats[] { 0.0, 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0 };
    return beats[std::clamp (index, 0, 6)];
}

float getLightRatio (int index, bool second)
{
    static constexpr int semis[] { 12, 7, 5, 19, 24, -12, -24, 12 };
    const auto i = std::clamp (index, 0, 7);
    if (i == 7 && second)
        return 0.5f;
    return std::pow (2.0f, static_cast<float> (semis[i]) / 12.0f);
}

double getGateBeats (int index, int numerator)
{
    static constexpr double beats[] { 0.25, 0.5, 1.0, 2.0 };
    const auto i = std::clamp (index, 0, 4);
    if (i == 4)
        return static_cast<double> (std::max (numerator, 1));
    return beats[i];
}

Engine::Engine()
{
    prepare (defaultRate, 0);
}

Engine::~Engine() = default;

void Engine::prepare (double newSampleRate, int)
{
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
        sampleRate = defaultRate;
    else
        sampleRate = std::clamp (newSampleRate, 8000.0, 768000.0);

    const auto sr = sampleRate;
    auto& k = coefficients;
    k.envUp = timeCoefficient (0.005, sr);
    k.envDown = timeCoefficient (0.25, sr);
    k.freezeGlide = timeCoefficient (0.05, sr);
    k.follower = timeCoefficient (0.08, sr);
    k.duckFast = timeCoefficient (0.01, sr);
    k.duckSlow = timeCoefficient (0.3, sr);
    k.gateOpen = timeCoefficient (0.001, sr);
    k.gateClose = timeCoefficient (0.012, sr);
    k.gateEnvDown = timeCoefficient (0.03, sr);
    k.mixGlide = timeCoefficient (0.02, sr);
    k.lineGlide = timeCoefficient (0.12, sr);
    k.lightEnvGlide = timeCoefficient (0.25, sr);
    k.lowSplit = cornerCoefficient (250.0, sr);
    k.thunderSplit = cornerCoefficient (160.0, sr);
    k.thunderSmooth = cornerCoefficient (95.0, sr);
    k.dcPole = static_cast<float> (1.0 - twoPi * 12.0 / sr);

    for (auto& line : lines)
    {
        sizeRing (line.buffer, line.mask, std::ceil (1.05 * sr) + 4096.0);
        sizeRing (line.diffuser, line.diffuserMask, std::trunc (0.02 * sr) + 8.0);
    }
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
    for (auto& shifter : shifters)
        sizeRing (shifter.ring, std::trunc (0.25 * sr) + 8.0);
    for (auto& ring : rainRings)
        sizeRing (ring, std::trunc (2.6 * sr) + 8.0);

    reset();
}

void Engine::reset()
{
    for (auto& line : lines)
    {
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        std::fill (line.diffuser.begin(), line.diffuser.end(), 0.0f);
        line.writeIndex = 0;
        line.diffuserIndex = 0;
        line.low = line.cold = line.drift = line.driftTarget = line.driftStep = 0.0f;
        line.driftCountdown = 0;
        line.level = line.springX = line.springY = 0.0f;
    }

    for (auto& ring : preDelay)
        clearRing (ring);
    for (auto& ring : early)
        clearRing (ring);
    for (auto& side : diffusers)
        for (auto& allpass : side)
            clearRing (allpass);
    for (auto& side : earlyDiffusers)
        for (auto& allpass : side)
            clearRing (allpass);
    for (auto& shifter : shifters)
    {
        clearRing (shifter.ring);
        shifter.phase = 0.0f;
    }
    for (auto& ring : rainRings)
        clearRing (ring);

    for (auto& drop : drops)
        drop.active = false;

    tail = {};
    for (auto& side : springX)
        side.fill (0.0f);
    for (auto& side : springY)
        side.fill (0.0f);

    lowCutState = {};
    highCutState = {};
    lightFilter = {};
    dcIn = {};
    dcOut = {};
    thunderLow = {};
    thunderSub = {};
    thunderEnv = 0.0f;
    thunderSign = 1.0f;
    thunderLast = 0.0f;

    freeze = 0.0f;
    swell = duckGain = gateGain = 1.0f;
    inputEnv = duckEnv = gateEnv = 0.0f;
    tankGain = 1.0f;

    // One second counts as already quiet, so a BLOOM swell starts with the first sound.
    quietCount = static_cast<int> (sampleRate);
    gateHold = 0;

    rainFeed = 0.0f;
    lightEnv = 0.0f;
    drySmoothed = 1.0f;
    wetSmoothed = 0.0f;
    lineEnergy = {};

    firstBlock = true;
}


namespace
{
// A Butterworth (damping sqrt 2) state-variable filter in trapezoidal form, for one g.
struct FilterCoefficients
{
    float g = 0.0f;
    float gPlusDamping = 0.0f;
    float a1 = 0.0f;

    static FilterCoefficients make (float g)
    {
        constexpr float damping = 1.41421356f;
        return { g, g + damping, 1.0f / (1.0f + g * (g + damping)) };
    }
};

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
    float lightTone = 0.0f;

    // RAIN
    bool rainOn = false;
    float spawnChance = 0.0f;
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
    if (on (p[windOn]))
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
    double meanEnergy = 0.0;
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
    }
    meanEnergy /= numLines;

    b.freezeOn = on (p[param::freeze]);
    if (! b.freezeOn)
    {
        const auto target = static_cast<float> (std::clamp (std::pow (5.0 / meanEnergy, 0.4), 0.12, 1.6));
        tankGain += (target - tankGain) * (snap ? 1.0f : 0.25f);
    }
    b.coldCoefficient = cornerCoefficient (std::min (static_cast<double> (p[cold]), 0.45 * sr), sr);

    // LIGHT.
    const bool lightIsOn = on (p[lightOn]);
    b.lightAmount = std::max (v.minimumShimmer, lightIsOn ? p[param::lightAmount] : 0.0f);
    b.lightRuns = b.lightAmount > 0.0001f;
    const auto pitchIndex = lightIsOn ? choiceIndex (p[lightPitch], 7) : 0;
    const auto ratio1 = getLightRatio (pitchIndex, false);
    const auto ratio2 = getLightRatio (pitchIndex, true);
    b.lightTwoRatios = ratio2 != ratio1;
    const auto tone = lightIsOn ? p[lightTone] : 0.6f;
    b.lightTone = cornerCoefficient (10500.0 * static_cast<double> (tone) + 1500.0, sr);
    b.lightWindow = 0.07f * srf;
    b.lightStep[0] = (1.0f - ratio1) / b.lightWindow;
    b.lightStep[1] = (1.0f - ratio2) / b.lightWindow;

    // RAIN.
    b.rainOn = on (p[rainOn]);
    const auto rainDensityValue = p[rainDensity];
    b.spawnChance = b.rainOn ? rainDensityValue * rainDensityValue * 70.0f / srf : 0.0f;
    b.lookBack = static_cast<int> (2.4 * sr);

    // STORM.
    const bool stormIsOn = on (p[stormOn]);
    b.drive = stormIsOn ? p[param::drive] : 0.0f;
    b.thunder = stormIsOn ? p[param::thunder] : 0.0f;
    b.boost = 1.0f + 3.0f * b.drive;
    b.saturation = 1.0f + 5.0f * b.drive;
    b.wetCompensation = 1.0f / std::sqrt (b.boost);

    // SHAPE.
    const bool shapeIsOn = on (p[shapeOn]);
    b.bloom = shapeIsOn ? p[param::bloom] : 0.0f;
    b.duck = shapeIsOn ? p[param::duck] : 0.0f;
    b.swellCoefficient = b.bloom > 0.0f ? timeCoefficient (0.35 * std::max (static_cast<double> (b.bloom), 0.001), sr) : 1.0f;
    b.gateWorks = shapeIsOn && on (p[gateOn]);
    // Held well inside int whatever the host's time signature.
    const auto hold = b.beatLength * getGateBeats (choiceIndex (p[gateLength], 4), transport.numerator);
    b.gateHoldLength = static_cast<int> (std::min (hold, static_cast<double> (std::numeric_limits<int>::max() / 2)));
    b.quietLimit = static_cast<int> (0.3 * sr);

    // Mixer.
    const auto mixValue = p[mix];
    const auto wetGain = std::min (2.0f * mixValue, 1.0f);
    const auto dryGain = on (p[dryOn]) ? std::min (2.0f * (1.0f - mixValue), 1.0f) : 0.0f;
    const auto outDb = p[output];
    const auto outGain = outDb > -100.0f ? std::pow (10.0f, outDb / 20.0f) : 0.0f;
    b.wetTarget = wetGain * outGain;
    b.dryTarget = dryGain * outGain;
    if (snap)
    {
        drySmoothed = b.dryTarget;
        wetSmoothed = b.wetTarget;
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
                shifter.phase = wrapPhase (shifter.phase + b.lightStep[s]);
                const auto qA = shifter.phase;
                const auto qB = wrapPhase (qA + 0.5f);
                const auto sA = std::sin (pi * qA);
                // Half a period on, sin² is cos²: the two weights add up to 1.
                const auto weightA = sA * sA;
                shifted[s] = readBackLinear (shifter.ring, qA * b.lightWindow + 2.0f) * weightA
                           + readBackLinear (shifter.ring, qB * b.lightWindow + 2.0f) * (1.0f - weightA);
            }
            if (! b.lightTwoRatios)
                shifted[1] = shifted[0];
            lightFilter[0] += (shifted[0] - lightFilter[0]) * b.lightTone;
            lightFilter[1] += (shifted[1] - lightFilter[1]) * b.lightTone;
            lightEnv += (std::abs (source) - lightEnv) * k.lightEnvGlide;
            const auto guard = 1.0f / (1.0f + 6.0f * std::max (lightEnv - 0.25f, 0.0f));
            const auto mixed = b.lightTwoRatios ? (lightFilter[0] + lightFilter[1]) * 0.5f : lightFilter[0];
            light = mixed * b.lightAmount * 0.62f * guard * (1.0f - freeze);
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
        butterflies<1> (y);
        butterflies<2> (y);
        butterflies<4> (y);
        butterflies<8> (y);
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
        float rainL = 0.0f, rainR = 0.0f;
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

            float sumL = 0.0f, sumR = 0.0f;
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
                drop.position -= drop.rate - 1.0;
                if (++drop.age >= drop.length)
                {
                    drop.active = false;
                    --playingDrops;
                }
            }
            rainL = 1.6f * sumL;
            rainR = 1.6f * sumR;
        }
        rainFeed = b.rainOn ? 0.12f * (rainL + rainR) * inputGain : 0.0f;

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

        const auto shape = duckGain * gateGain;
        wetL *= shape;
        wetR *= shape;

        // LOW CUT (high-pass) then HIGH CUT (low-pass): trapezoidal state-variable filters.
        const auto svf = [] (float x, const FilterCoefficients& c, float& s1, float& s2, bool highPass)
        {
            const auto hp = (x - c.gPlusDamping * s1 - s2) * c.a1;
            const auto bp = c.g * hp + s1;
            const auto lp = c.g * bp + s2;
            s1 = c.g * hp + bp;
            s2 = c.g * bp + lp;
            return highPass ? hp : lp;
        };
        wetL = svf (wetL, b.lowCut, lowCutState[0], lowCutState[1], true);
        wetR = svf (wetR, b.lowCut, lowCutState[2], lowCutState[3], true);
        wetL = svf (wetL, b.highCut, highCutState[0], highCutState[1], false);
        wetR = svf (wetR, b.highCut, highCutState[2], highCutState[3], false);

        // DC blocker.
        const auto blockedL = wetL - dcIn[0] + k.dcPole * dcOut[0];
        dcIn[0] = wetL;
        dcOut[0] = blockedL;
        const auto blockedR = wetR - dcIn[1] + k.dcPole * dcOut[1];
        dcIn[1] = wetR;
        dcOut[1] = blockedR;

        // WIDTH.
        const auto mid = (blockedL + blockedR) * 0.5f;
        const auto side = (blockedL - blockedR) * 0.5f * b.width;

        drySmoothed += (b.dryTarget - drySmoothed) * k.mixGlide;
        wetSmoothed += (b.wetTarget - wetSmoothed) * k.mixGlide;

        const auto leftOut = xL * drySmoothed + (mid + side) * wetSmoothed;
        const auto rightOut = xR * drySmoothed + (mid - side) * wetSmoothed;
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
        reset();

    sizeSmoothed += (std::clamp (p[param::size], 0.0f, 1.0f) - sizeSmoothed) * 0.2f;
    publishView (b, n);
}

bool Engine::stateIsFinite() const
{
    // Any recursive state that went non-finite would ring forever.
    bool ok = true;
    const auto add = [&] (float v) { ok = ok && finite (v); };
    for (const auto& line : lines)
    {
        add (line.low);
        add (line.cold);
        add (line.delay);
        add (line.drift);
        add (line.driftStep);
        add (line.springX);
        add (line.springY);
        add (line.buffer[(size_t) ((line.writeIndex - 1) & line.mask)]);
        add (line.diffuser[(size_t) ((line.diffuserIndex - 1) & line.diffuserMask)]);
    }
    for (int side = 0; side < 2; ++side)
    {
        for (auto v : springX[(size_t) side]) add (v);
        for (auto v : springY[(size_t) side]) add (v);
        add (tail[(size_t) side]);
        add (lightFilter[(size_t) side]);
        add (dcIn[(size_t) side]);
        add (dcOut[(size_t) side]);
        add (thunderLow[(size_t) side]);
        add (thunderSub[(size_t) side]);
        add (readBack (early[(size_t) side], 0));
        for (const auto& ap : diffusers[(size_t) side]) add (readBack (ap, 0));
        for (const auto& ap : earlyDiffusers[(size_t) side]) add (readBack (ap, 0));
        add (readBack (shifters[(size_t) side].ring, 0));
        add (shifters[(size_t) side].phase);
    }
    for (auto v : lowCutState) add (v);
    for (auto v : highCutState) add (v);
    for (auto v : { thunderEnv, thunderLast, thunderSign, lightEnv, rainFeed, freeze, swell, duckGain, gateGain,
                    inputEnv, duckEnv, gateEnv, tankGain, drySmoothed, wetSmoothed, windPhase,
                    inputLevel, outputLevel, lightLevel, thunderLevel })
        add (v);
    for (auto v : lineEnergy) add (v);
    return ok && std::isfinite (rumblePhase);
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
    view.gate = gateGain;
    view.swell = swell;
    view.duck = duckGain;
    view.windDepth = b.windDepthShown;
    view.preDelay = static_cast<float> (static_cast<double> (b.preDelaySamples) / sampleRate);
    view.ground = b.ground;
    view.cold = b.cold;
    view.spaceType = b.type;
    view.playing = b.playing;
    view.bpm = b.bpm;

    viewLock.exit();
}

EngineView Engine::readView()
{
    const juce::SpinLock::ScopedLockType lock (viewLock);
    return view;
}

void Engine::spawnDrop (const ParamValues& values, int slot)
{
    if (slot < 0 || slot >= numDrops)
        return;

    const auto sr = sampleRate;
    auto& drop = drops[(size_t) slot];

    double rate = 1.0;
    switch (choiceIndex (values[param::rainPitch], 5))
    {
        case 1: rate = 2.0; break;
        case 2: rate = 0.5; break;
        case 3: rate = fifthsRatios[random.nextInt (4)]; break;
        case 4: rate = std::exp2 (scaleSteps[random.nextInt (7)] / 12.0); break;
        case 5: rate = std::exp2 (2.0 * static_cast<double> (random.nextFloat()) - 1.0); break;
        default: break;
    }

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
} // namespace tavo::brum
