// The rendering of one block: the values each stage works out once per block,
// then every sample through the stages in order, then the view.

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo::brum
{
using namespace dsp;

namespace
{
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
} // namespace

struct Engine::BlockSettings : InputStage::Settings,
                               CloudStage::Settings,
                               LightStage::Settings,
                               RainStage::Settings,
                               StormStage::Settings,
                               OutputStage::Settings
{
    // Tempo
    double bpm = 120.0;
    bool playing = true;
    double beatLength = 24000.0;

    int type = 0;
    bool spring = false;

    // For the view
    float decay = 2.8f;
    float ground = 1.1f;
    float cold = 7500.0f;
};

void Engine::prepareBlock (BlockSettings& b, const ParamValues& p, const Transport& transport)
{
    using namespace param;
    const auto sr = sampleRate;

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
    const bool snap = firstBlock;

    input.settle (b, p, v, body, b.beatLength, sr);
    cloud.settle (b, p, v, body, snap, sr);
    LightStage::settle (b, p, v.minimumShimmer, sr);
    RainStage::settle (b, p, b.feedReturn, sr);
    StormStage::settle (b, p);
    OutputStage::settle (b, p, b.beatLength, transport.numerator, sr);
    if (snap)
        output.snap (b);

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
        light.lightLevel *= 0.5f;
    if (! StormStage::thunders (b))
        storm.thunderLevel *= 0.5f;

    renderSamples (b, p, buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, n);

    recoverIfNotFinite();
    cloud.sizeSmoothed += (std::clamp (p[param::size], 0.0f, 1.0f) - cloud.sizeSmoothed) * 0.2f;
    publishView (b, n);
}

void Engine::renderSamples (const BlockSettings& b, const ParamValues& p, float* outL, float* outR, int n)
{
    const auto& k = coefficients;
    const auto sr = sampleRate;
    const auto srf = static_cast<float> (sr);

    int playingDrops = rain.countPlaying();
    CloudStage::Run run;
    cloud.begin (run, b);

    for (int i = 0; i < n; ++i)
    {
        const auto xL = InputStage::clean (outL[i]);
        const auto xR = InputStage::clean (outR != nullptr ? outR[i] : outL[i]);
        const auto a = std::abs ((xL + xR) * 0.5f);

        input.follow (a, b, k);
        const auto fed = input.feed (xL, xR, b);
        const auto early = input.reflections (b);
        const auto diffused = input.diffuse (fed, b);

        // THE LIGHT hears the previous sample's tail.
        const auto lightFeed = b.lightRuns ? light.process ((cloud.tail[0] + cloud.tail[1]) * 0.5f, input.freeze, b, k) : 0.0f;

        const float in[2] { 0.35f * diffused.left + lightFeed + rain.rainFeed, 0.35f * diffused.right + lightFeed + rain.rainFeed };
        cloud.process (run, in, input.freeze, random, b, k, srf);
        const auto& tail = cloud.tail;

        const auto drops = rain.process (tail, input.gain(), playingDrops, random, p, b, k, sr);
        const auto thunder = StormStage::thunders (b) ? storm.process ((tail[0] + tail[1]) * 0.5f, b, k, sr) : 0.0f;

        const auto [leftOut, rightOut, mid] = output.process (
            a, xL, xR, { tail[0], tail[1], early.left, early.right, drops.left, drops.right, thunder }, b, k);
        if (outR != nullptr)
        {
            outL[i] = outputClip (leftOut);
            outR[i] = outputClip (rightOut);
        }
        else
        {
            outL[i] = outputClip ((leftOut + rightOut) * 0.5f);
        }

        inputLevel += (a - inputLevel) * k.follower;
        outputLevel += (std::abs (mid) - outputLevel) * k.follower;
    }

    cloud.end (run, b, n);
}

void Engine::recoverIfNotFinite()
{
    if (stateIsFinite())
        return;

    // reset keeps the meters and the phases; one left non-finite would
    // trip this check again at every block.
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
