/*
 * Gets the engine ready for a sample rate, empties it again and keeps it warm while it waits to be
 * heard. prepare derives the rate's coefficients, prepares the stages and lists their rings, then
 * ends in a reset. Both ways of resetting go through clearRings, which works from a sample count
 * and a cursor: process raises the count and rewinds the cursor. The lookups at the top turn
 * choice indices into beats and pitch ratios.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::brum
{
using namespace dsp;

namespace
{
constexpr double defaultRate = 48000.0;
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
    // Semitones become a ratio in equal temperament: index 1 is 7 semitones, 2^(7/12) or about
    // 1.498; index 4 gives 4.
    return std::pow (2.0f, static_cast<float> (semis[i]) / 12.0f);
}

double getGateBeats (int index, int numerator)
{
    static constexpr double beats[] { 0.25, 0.5, 1.0, 2.0 };
    const auto i = std::clamp (index, 0, 4);
    // Index 4 has no entry in the table, so it must return before the lookup below.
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
    // This test comes before the clamp because a NaN would pass through std::clamp unchanged.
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
    // At 48000 this is about 0.9984; the lowest usable rate, 8000, still keeps it near 0.99, below
    // 1.
    k.dcPole = static_cast<float> (1.0 - twoPi * 12.0 / sr);
    k.feedLowCut = cornerCoefficient (40.0, sr);

    input.prepare (sr);
    light.prepare (sr);
    cloud.prepare (sr);
    rain.prepare (sr);

    // The rings were made silent above.
    numRings = 0;
    // The stages together may list at most maxRings spans. These hold raw pointers, so the list is
    // rebuilt after the stages are prepared.
    const auto list = [this] (RingSpan span)
    {
        jassert (numRings < maxRings);
        rings[(size_t) numRings++] = span;
    };
    input.forEachRing (list);
    light.forEachRing (list);
    cloud.forEachRing (list);
    rain.forEachRing (list);
    samplesSinceReset = 0;
    clearingRing = clearingAt = 0;
    // holds compares values and transport but not the sample rate, so sets made for the former
    // rate must be dropped here.
    for (auto& cache : settingsCaches)
        cache.valid = false;
    playing = latest = 0;

    reset();
}

void Engine::reset()
{
    clearRings (std::numeric_limits<size_t>::max());
    resetState();
}

bool Engine::resetInSteps (int numSamples)
{
    if (samplesSinceReset == 0)
        return true;
    // A block of 64 samples clears up to 16384 values; a length of 0 counts as 1, so each call
    // still advances.
    if (! clearRings (static_cast<size_t> (std::max (numSamples, 1)) * clearedPerSample))
        return false;
    resetState();
    return true;
}

bool Engine::warm (int numSamples)
{
    samplesSinceWarm += std::max (numSamples, 0);
    const auto& cache = settingsCaches[(size_t) latest];
    // The count is kept while no settings are valid, so the first call after they appear can touch
    // at once.
    if (samplesSinceWarm < warmSpacing || ! cache.valid)
        return false;
    samplesSinceWarm = 0;
    const auto& b = cache.settings;
    input.warm (b);
    light.warm (b);
    cloud.warm (b);
    rain.warm();
    // The engine's own state, which the block reads and writes throughout.
    dsp::touchAll (this, sizeof (*this));
    return true;
}

bool Engine::clearRings (size_t budget)
{
    for (; clearingRing < numRings; ++clearingRing, clearingAt = 0)
    {
        const auto& ring = rings[(size_t) clearingRing];
        // After 300 samples a ring of 1000 has 300 values to clear, after 5000 all 1000. The
        // minimum is taken in 64 bits because recoverIfNotFinite sets the count to its maximum.
        const auto written = static_cast<int> (std::min (samplesSinceReset, static_cast<juce::int64> (ring.length)));
        const auto count = std::min (static_cast<size_t> (written - clearingAt), budget);
        std::fill_n (ring.data + clearingAt, count, 0.0f);
        clearingAt += static_cast<int> (count);
        budget -= count;
        // The budget ran out inside this ring; the cursor stays for the next call.
        if (clearingAt < written)
            return false;
        if (written > 0)
            std::fill_n (ring.data + ring.length, ring.mirror, 0.0f);
    }
    clearingRing = clearingAt = 0;
    samplesSinceReset = 0;
    return true;
}

void Engine::resetState()
{
    input.reset (sampleRate);
    light.reset();
    cloud.reset();
    rain.reset();
    storm.reset();
    output.reset();
    firstBlock = true;
    // The block settings stay: they depend on the values, the transport and
    // the ring lengths alone (prepare drops them).
}

bool Engine::stateIsFinite() const
{
    // Any recursive state that went non-finite would ring forever.
    bool ok = true;
    const auto add = [&] (float v) { ok = ok && finite (v); };
    input.checkFinite (add);
    light.checkFinite (add);
    cloud.checkFinite (add);
    rain.checkFinite (add);
    storm.checkFinite (add);
    output.checkFinite (add);
    for (auto v : { inputLevel, outputLevel })
        add (v);
    return ok && std::isfinite (storm.rumblePhase);
}

EngineView Engine::readView()
{
    // publishView only tries this lock and skips its update when it is held, so rendering never
    // waits for this copy.
    const juce::SpinLock::ScopedLockType lock (viewLock);
    return view;
}

} // namespace tavo::brum
