// The rendering of one block: the values each stage works out once per block,
// then every sample through the stages in order, then the view.

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavo::brum
{
using namespace dsp;

namespace
{
struct RowLimits
{
    float min, max, def;
};

// Each row's limits, copied from the table once, before any block.
const std::array<RowLimits, numParams> rowLimits = []
{
    std::array<RowLimits, numParams> limits {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        limits[(size_t) i] = { spec.min, spec.max, spec.def };
    }
    return limits;
}();

// Non-finite values give way to the row's default; everything is held to its row.
// Only rows whose value changed are held again (all of them when `fresh`).
void sanitise (ParamValues& clean, const ParamValues& values, const ParamValues& last, bool fresh)
{
    for (size_t i = 0; i < (size_t) numParams; ++i)
    {
        if (! fresh && std::memcmp (&values[i], &last[i], sizeof (float)) == 0)
            continue;
        const auto& row = rowLimits[i];
        const auto v = std::isfinite (values[i]) ? values[i] : row.def;
        clean[i] = std::clamp (v, row.min, row.max);
    }
}
} // namespace

void Engine::prepareBlock (SettingsCache& kept, const ParamValues& p, const Transport& transport, bool fresh)
{
    using namespace param;
    const auto sr = sampleRate;
    auto& b = kept.settings;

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

    // A piece kept from an earlier block was worked out from the same inputs:
    // its fields in b hold what working it out again would write.
    if (kept.input.changes ({ p[preSync], p[preDelay], b.beatLength, body, static_cast<double> (b.type), p[diffusion],
                              p[early], p[shapeOn], p[bloom], sr }, fresh))
        input.settle (b, p, v, body, b.beatLength, sr);
    cloud.settle (b, kept.cloud, p, v, body, sr, fresh);
    if (kept.light.changes ({ p[lightOn], p[lightAmount], p[lightPitch], p[lightTone], v.minimumShimmer, sr }, fresh))
        LightStage::settle (b, p, v.minimumShimmer, sr);
    RainStage::settle (b, p, b.feedReturn, sr);
    StormStage::settle (b, p);
    if (kept.output.changes ({ p[shapeOn], p[duck], p[gateOn], p[gateLength], static_cast<double> (transport.numerator),
                               b.beatLength, p[mix], p[dryOn], p[param::output], p[lowCut], p[highCut], p[cloudLevel],
                               p[rainLevel], p[thunderLevel], p[width], sr }, fresh))
        OutputStage::settle (b, p, b.beatLength, transport.numerator, sr);

    b.decay = p[decay];
    b.ground = p[ground];
    b.cold = p[cold];
}

bool Engine::SettingsCache::holds (const ParamValues& v, const Transport& t) const
{
    // Bit patterns, so that a NaN compares equal to itself; the engine reads no beat position.
    return valid && std::memcmp (v.data(), values.data(), sizeof (values)) == 0 && t.hostSync == transport.hostSync
           && t.isPlaying == transport.isPlaying && t.numerator == transport.numerator
           && std::memcmp (&t.bpm, &transport.bpm, sizeof (t.bpm)) == 0;
}

void Engine::startBlock (const BlockSettings& b)
{
    const bool snap = firstBlock;
    cloud.glide (b, snap);
    if (snap)
        output.snap (b);
    firstBlock = false;
}

void Engine::process (const ParamValues& values, juce::AudioBuffer<float>& buffer, const Transport& transport)
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    const int n = buffer.getNumSamples();
    if (channels <= 0 || n <= 0)
        return;
    // The rings are written from here on; a clearing under way starts over.
    samplesSinceReset += n;
    clearingRing = clearingAt = 0;

    // Most blocks bring the values of the last: the settings are worked out
    // only when the values or the transport change, and not at all when they
    // were worked out ahead.
    if (! settingsCaches[(size_t) playing].holds (values, transport))
    {
        if (settingsCaches[(size_t) (1 - playing)].holds (values, transport))
            playing = 1 - playing;
        else
            settle (settingsCaches[(size_t) playing], values, transport);
    }
    latest = playing;
    const auto& cache = settingsCaches[(size_t) playing];
    const auto& p = cache.clean;
    const auto& b = cache.settings;
    startBlock (b);

    // A module that does not run lets its meter fall, once per block.
    if (! b.lightRuns)
        light.lightLevel *= 0.5f;
    if (! StormStage::thunders (b))
        storm.thunderLevel *= 0.5f;

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    if (wide)
        renderWide (b, p, left, right, n);
    else
        renderBaseline (b, p, left, right, n);

    recoverIfNotFinite (n);
    cloud.sizeSmoothed += (std::clamp (p[param::size], 0.0f, 1.0f) - cloud.sizeSmoothed) * 0.2f;
    publishView (b, n);
}

void Engine::settle (SettingsCache& cache, const ParamValues& values, const Transport& transport)
{
    // A set never worked out starts from the defaults; later ones keep the
    // pieces whose inputs did not change.
    const bool fresh = ! cache.valid;
    sanitise (cache.clean, values, cache.values, fresh);
    cache.values = values;
    cache.transport = transport;
    if (fresh)
        cache.settings = {};
    prepareBlock (cache, cache.clean, transport, fresh);
    cache.valid = true;
}

void Engine::settleAhead (const ParamValues& values, const Transport& transport)
{
    const int ahead = 1 - playing;
    if (settingsCaches[(size_t) playing].holds (values, transport))
    {
        latest = playing;
        return;
    }
    auto& cache = settingsCaches[(size_t) ahead];
    if (! cache.holds (values, transport))
        settle (cache, values, transport);
    latest = ahead;
}

bool Engine::hasSettings() const
{
    return settingsCaches[(size_t) latest].valid;
}

forcedinline void Engine::renderSamples (const BlockSettings& b, const ParamValues& p, float* outL, float* outR, int n)
{
    const auto& k = coefficients;
    const auto sr = sampleRate;
    const auto srf = static_cast<float> (sr);

    int playingDrops = rain.countPlaying();
    CloudStage::Run run;
    cloud.begin (run, b);

    InputStage::Chunk fromInput;
    for (int start = 0; start < n; start += InputStage::chunk)
    {
        const auto count = std::min (InputStage::chunk, n - start);
        auto* left = outL + start;
        auto* right = outR != nullptr ? outR + start : nullptr;
        input.process (fromInput, left, right, count, b, k);

        for (int i = 0; i < count; ++i)
        {
            const auto freeze = fromInput.freeze[i];
            // THE LIGHT hears the previous sample's tail.
            const auto lightFeed = b.lightRuns ? light.process ((cloud.tail[0] + cloud.tail[1]) * 0.5f, freeze, b, k) : 0.0f;

            const float in[2] { 0.35f * fromInput.diffusedL[i] + lightFeed + rain.rainFeed,
                                0.35f * fromInput.diffusedR[i] + lightFeed + rain.rainFeed };
            cloud.process (run, in, freeze, random, b, k, srf);
            const auto& tail = cloud.tail;

            const auto drops = rain.process (tail, fromInput.gain[i], playingDrops, random, p, b, k, sr);
            const auto thunder = StormStage::thunders (b) ? storm.process ((tail[0] + tail[1]) * 0.5f, b, k, sr) : 0.0f;

            const auto a = fromInput.level[i];
            const auto [leftOut, rightOut, mid] = output.process (
                a, fromInput.left[i], fromInput.right[i],
                { tail[0], tail[1], fromInput.earlyL[i], fromInput.earlyR[i], drops.left, drops.right, thunder }, b, k);
            if (right != nullptr)
            {
                left[i] = outputClip (leftOut);
                right[i] = outputClip (rightOut);
            }
            else
            {
                left[i] = outputClip ((leftOut + rightOut) * 0.5f);
            }

            inputLevel += (a - inputLevel) * k.follower;
            outputLevel += (std::abs (mid) - outputLevel) * k.follower;
        }
    }

    cloud.end (run);
}

// The same loop twice: each copy is built for its instruction set with every
// stage inlined. Neither contracts a multiply and an add (the build turns that
// off), so both give the same bits.
void Engine::renderBaseline (const BlockSettings& b, const ParamValues& p, float* left, float* right, int n)
{
    renderSamples (b, p, left, right, n);
}

TAVO_WIDE_VECTORS void Engine::renderWide (const BlockSettings& b, const ParamValues& p, float* left, float* right, int n)
{
    renderSamples (b, p, left, right, n);
}

void Engine::recoverIfNotFinite (int numSamples)
{
    // The lines' filters are looked at after every block. The rest of the
    // recursive state, which could otherwise ring on non-finite for ever, once
    // in fullCheckSpacing samples (after every block as long): in small blocks
    // its look would cost more than the samples, and until it comes the output
    // clip lets out zeros.
    samplesSinceFullCheck += numSamples;
    const bool full = samplesSinceFullCheck >= fullCheckSpacing;
    if (full)
        samplesSinceFullCheck = 0;
    if (cloud.filtersAreFinite() && (! full || stateIsFinite()))
        return;

    // reset keeps the meters and the phases; one left non-finite would
    // trip this check again at every block. Every ring value is cleared, not
    // only those written since the last reset.
    samplesSinceReset = std::numeric_limits<juce::int64>::max();
    reset();
    inputLevel = outputLevel = light.lightLevel = storm.thunderLevel = 0.0f;
    if (! finite (cloud.windPhase))
        cloud.windPhase = 0.0f;
    if (! std::isfinite (storm.rumblePhase))
        storm.rumblePhase = 0.0;
}

void Engine::publishView (const BlockSettings& b, int numSamples)
{
    if (! viewLock.tryEnter())
    {
        cloud.lineEnergy = {};
        return;
    }

    for (int j = 0; j < numLines; ++j)
    {
        auto& line = cloud.lines[(size_t) j];
        const auto rms = std::sqrt (cloud.lineEnergy[(size_t) j] / static_cast<float> (numSamples));
        line.level += (rms - line.level) * 0.3f;
        view.lineLevels[(size_t) j] = line.level;
    }
    cloud.lineEnergy = {};

    for (int slot = 0; slot < numDrops; ++slot)
    {
        const auto& drop = rain.drops[(size_t) slot];
        auto& shown = view.drops[(size_t) slot];
        shown.pan = drop.gainR * drop.gainR - drop.gainL * drop.gainL;
        shown.progress = drop.active ? static_cast<float> (drop.age) / static_cast<float> (drop.length) : 0.0f;
        shown.rate = static_cast<float> (drop.rate);
        shown.active = drop.active;
    }
    view.spawns = rain.spawns;
    view.spawnCount = rain.spawnCount;
    view.inputLevel = inputLevel;
    view.outputLevel = outputLevel;
    view.lightLevel = light.lightLevel;
    view.thunderLevel = storm.thunderLevel;
    view.size = cloud.sizeSmoothed;
    view.decay = b.decay;
    view.freeze = input.freeze;
    view.drive = b.drive;
    view.gate = output.gateGain;
    view.swell = input.swell;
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
