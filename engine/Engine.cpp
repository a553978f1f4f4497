#include "engine/Engine.h"
#include "engine/EngineDsp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::brum
{
using namespace dsp;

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


constexpr float fifthsRatios[] { 1.0f, 1.5f, 2.0f, 0.75f };
constexpr int scaleSteps[] { 0, 3, 5, 7, 10, 12, 15 };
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
    // process reads every row's range; build the table here, never on the audio thread.
    juce::ignoreUnused (getParamSpec (0));
    // Until the first block the engine's view shows the defaults of BODY and DECAY.
    view.size = getParamSpec (3).def;
    view.decay = getParamSpec (4).def;
    prepare (defaultRate, 0);
}

Engine::~Engine() = default;

double usableSampleRate (double rate)
{
    if (! std::isfinite (rate) || rate <= 0.0)
        return defaultRate;
    return std::clamp (rate, 8000.0, 768000.0);
}

void Engine::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);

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
    k.feedLowCut = cornerCoefficient (40.0, sr);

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
        shifter.grainStart = {};
        shifter.grainSeed = 1;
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

    lightFilter = {};
    lightLowCut = 0.0f;
    rainLowCut = 0.0f;
    output.reset();
    thunderLow = {};
    thunderSub = {};
    thunderEnv = 0.0f;
    thunderSign = 1.0f;
    thunderLast = 0.0f;

    freeze = 0.0f;
    swell = 1.0f;
    inputEnv = 0.0f;
    tankGain = 1.0f;

    // One second counts as already quiet, so a BLOOM swell starts with the first sound.
    quietCount = static_cast<int> (sampleRate);

    rainFeed = 0.0f;
    lightEnv = 0.0f;
    lineEnergy = {};

    firstBlock = true;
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
        add (thunderLow[(size_t) side]);
        add (thunderSub[(size_t) side]);
        add (readBack (early[(size_t) side], 0));
        for (const auto& ap : diffusers[(size_t) side]) add (readBack (ap, 0));
        for (const auto& ap : earlyDiffusers[(size_t) side]) add (readBack (ap, 0));
        add (readBack (shifters[(size_t) side].ring, 0));
        add (shifters[(size_t) side].phase);
    }
    for (auto v : { thunderEnv, thunderLast, thunderSign, lightEnv, lightLowCut, rainLowCut, rainFeed, freeze, swell,
                    inputEnv, tankGain, windPhase,
                    inputLevel, outputLevel, lightLevel, thunderLevel })
        add (v);
    for (auto v : lineEnergy) add (v);
    output.checkFinite (add);
    return ok && std::isfinite (rumblePhase);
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
} // namespace tavo::brum
