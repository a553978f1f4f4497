#include "Engine.h"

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

void Engine::process (const ParamValues&, juce::AudioBuffer<float>& buffer, const Transport&)
{
    if (buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0)
        return;
    // Stages not yet written: the block passes through unchanged.
}

EngineView Engine::readView()
{
    const juce::SpinLock::ScopedLockType lock (viewLock);
    return view;
}

void Engine::spawnDrop (const ParamValues&, int) {}
} // namespace tavo::brum
