#pragma once

#include "engine/ChoiceValues.h"
#include "engine/EngineView.h"
#include "engine/ParamTable.h"
#include "engine/Transport.h"
#include "engine/dsp/Allpass.h"
#include "engine/dsp/Prefetch.h"
#include "engine/dsp/Ring.h"
#include "engine/dsp/WideVectors.h"
#include "engine/stages/CloudStage.h"
#include "engine/stages/InputStage.h"
#include "engine/stages/LightStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/RainStage.h"
#include "engine/stages/RingSizing.h"
#include "engine/stages/SettledFrom.h"
#include "engine/stages/StormStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tavo::test
{
struct EngineProbe;
}

namespace tavo::brum
{
// The sample rate everything is timed by, engine and processor alike: a rate
// that is not a finite number above 0 counts as 48000; others are held to
// 8000..768000.
double usableSampleRate (double rate);

// The DSP core: renders one block in place from a parameter vector and a
// transport, and publishes a snapshot for the user interface. Everything is
// allocated in prepare; process and reset allocate nothing.
//
// Outside code sees the lifecycle, the block and the view; each stage owns
// its state and the engine runs them in order.
class Engine
{
public:
    using Ring = dsp::Ring;
    using Allpass = dsp::Allpass;
    using Line = CloudStage::Line;
    using Shifter = LightStage::Shifter;
    using Drop = RainStage::Drop;

    static constexpr int numLines = CloudStage::numLines;
    static constexpr int numDrops = RainStage::numDrops;
    static constexpr int numSpawns = RainStage::numSpawns;

    Engine();
    ~Engine();
    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    // Sizes every ring for usableSampleRate (rate) and clears the engine.
    void prepare (double newSampleRate, int maximumBlockSize);

    // Clears the sound and the per-sound state; the next block snaps its glides.
    void reset();

    // What reset() does, a share at a time, for an engine that is not heard
    // until it starts again: each call clears at most as many ring values as
    // rendering numSamples samples costs, and true comes back once the engine
    // is reset. Spread over the blocks before the start, the clearing leaves
    // the starting block only the small state to set.
    bool resetInSteps (int numSamples);

    // For an engine that waits to be heard, called with each block's length:
    // once in warmSpacing samples, touches the memory its next block uses
    // first, where its latest settings put it, so that the block it starts in
    // does not wait for memory (and its page translations) gone cold. True in
    // the blocks in which it touched.
    bool warm (int numSamples);

    // Works out the block settings for these values and this transport without
    // rendering, kept beside those the engine plays with: the first block that
    // brings them finds them ready. For an engine about to be given other
    // values, so that the block in which they come costs what any other does.
    void settleAhead (const ParamValues& values, const Transport& transport);

    // Whether any settings were worked out (or played) since prepare, which drops them.
    bool hasSettings() const;

    // Renders the first one or two channels of the buffer in place.
    void process (const ParamValues& values, juce::AudioBuffer<float>& buffer, const Transport& transport);

    // Copy of the view, taken under viewLock (message thread).
    EngineView readView();

private:
    friend struct tavo::test::EngineProbe;

    double sampleRate = 48000.0;
    bool firstBlock = true;
    // One sequence for DRIFT and the rain, drawn in the order of the block.
    juce::Random random { 7 };

    // The stages, in the order a sample goes through them.
    InputStage input;
    LightStage light;
    CloudStage cloud;
    RainStage rain;
    StormStage storm;

public:
    juce::SpinLock viewLock; // guards view
    EngineView view;

private:
    float inputLevel = 0.0f;
    float outputLevel = 0.0f;

    // Coefficients that depend on the sample rate only, made in prepare.
    struct Coefficients
    {
        float envUp = 0, envDown = 0;     // input follower: 5 ms up, 250 ms down
        float freezeGlide = 0;            // HIELO ramp, 50 ms
        float follower = 0;               // level followers, 80 ms
        float duckFast = 0, duckSlow = 0; // 10 ms, 300 ms
        float gateOpen = 0, gateClose = 0, gateEnvDown = 0; // 1 ms, 12 ms, 30 ms
        float mixGlide = 0;               // dry and wet gains, 20 ms
        float lineGlide = 0;              // line delays, 120 ms
        float lightEnvGlide = 0;          // 250 ms
        float lowSplit = 0;               // 250 Hz
        float thunderSplit = 0;           // 160 Hz
        float thunderSmooth = 0;          // 95 Hz
        float dcPole = 0;                 // 12 Hz blocker
        float feedLowCut = 0;             // 40 Hz, the low cut of the LIGHT and RAIN feeds
    };

    // The values worked out once per block from the parameter values and the transport.
    struct BlockSettings : InputStage::Settings,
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

    // The last block's settings, kept while its values and transport stay the same.
    struct SettingsCache
    {
        bool valid = false;
        ParamValues values {};
        ParamValues clean {};
        Transport transport;
        BlockSettings settings;
        // The stages' pieces that cost powers, tangents or exponentials.
        SettledFrom<10> input;
        SettledFrom<6> light;
        SettledFrom<16> output;
        CloudStage::SettledInputs cloud;

        bool holds (const ParamValues& v, const Transport& t) const;
    };

    // Makes `cache` hold the settings of these values and this transport.
    void settle (SettingsCache& cache, const ParamValues& values, const Transport& transport);
    // fresh: the cache's settings hold the defaults, and every piece is worked out.
    void prepareBlock (SettingsCache& cache, const ParamValues& values, const Transport& transport, bool fresh);
    void startBlock (const BlockSettings& block);
    void renderSamples (const BlockSettings& block, const ParamValues& values, float* left, float* right, int numSamples);
    void renderBaseline (const BlockSettings& block, const ParamValues& values, float* left, float* right, int numSamples);
    void renderWide (const BlockSettings& block, const ParamValues& values, float* left, float* right, int numSamples);
    void recoverIfNotFinite (int numSamples);
    void resetState();
    bool clearRings (size_t budget);
    bool stateIsFinite() const;
    void publishView (const BlockSettings& block, int numSamples);

    Coefficients coefficients;
    OutputStage output;

    // Every ring, for clearing; listed in prepare.
    static constexpr int maxRings = 64;
    std::array<RingSpan, maxRings> rings {};
    int numRings = 0;
    // After a reset every ring is written from its first value on, at most one
    // value a sample: only the first samplesSinceReset values of each (and its
    // mirror) can be other than 0, and only those are cleared.
    juce::int64 samplesSinceReset = 0;
    // How far resetInSteps has cleared: a ring and the value in it.
    int clearingRing = 0;
    int clearingAt = 0;
    // Ring values cleared per sample of the blocks that wait: at any rate a
    // whole engine is clear in about 0.14 s, at less than one sample's
    // rendering per sample.
    static constexpr size_t clearedPerSample = 256;
    static constexpr int warmSpacing = 256;
    int samplesSinceWarm = 0;

    // Two sets of settings: those the blocks play with and those worked out
    // ahead (or last played). A block whose values either holds takes it.
    std::array<SettingsCache, 2> settingsCaches;
    int playing = 0; // the set the last block played with
    int latest = 0;  // the set last worked out or played, which warm follows
    static constexpr int fullCheckSpacing = 256;
    int samplesSinceFullCheck = 0;
    // The samples go through code built for AVX2 where the processor has it;
    // the baseline x86-64 code renders the same bits.
    bool wide = dsp::hasWideVectors();
};
} // namespace tavo::brum
