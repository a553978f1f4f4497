#pragma once

#include "engine/EngineView.h"
#include "engine/ParamTable.h"
#include "engine/Transport.h"
#include "engine/dsp/Allpass.h"
#include "engine/dsp/Ring.h"
#include "engine/stages/OutputStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tavo::test
{
struct EngineProbe;
}

namespace tavo::brum
{
// Length in beats of an ALTITUDE SYNC choice: "FREE" 0, "1/64" 0.0625 .. "1/2" 2.
// The index is clamped into 0..6.
double getSyncBeats (int index);

// Pitch ratio of a LIGHT PITCH choice; index 7 ("+12 / -12") gives 0.5 for the
// second shifter. The index is clamped into 0..7.
float getLightRatio (int index, bool second);

// GATE LENGTH in beats: "1/16" 0.25 .. "1/2" 2, "1 BAR" the numerator (at least 1).
// The index is clamped into 0..4.
double getGateBeats (int index, int numerator);

// The sample rate everything is timed by, engine and processor alike: a rate
// that is not a finite number above 0 counts as 48000; others are held to
// 8000..768000.
double usableSampleRate (double rate);

// The DSP core: renders one block in place from a parameter vector and a
// transport, and publishes a snapshot for the user interface. Everything is
// allocated in prepare; process and reset allocate nothing.
//
// Outside code sees the lifecycle, the block and the view; the state shapes
// stay public for the DSP helpers that work on them.
class Engine
{
public:
    using Ring = dsp::Ring;
    using Allpass = dsp::Allpass;

    struct Line
    {
        std::vector<float> buffer;
        int mask = 0;
        int writeIndex = 0;
        float delay = 1000.0f;
        float low = 0.0f;
        float cold = 0.0f;
        float drift = 0.0f;
        float driftTarget = 0.0f;
        float driftStep = 0.0f;
        int driftCountdown = 0;
        float level = 0.0f;
        float springX = 0.0f;
        float springY = 0.0f;
        std::vector<float> diffuser;
        int diffuserIndex = 0;
        int diffuserMask = 0;
        // This line's own WIND phase (0..1): the lines' rates differ, so one
        // shared phase would make every line jump at once when it wraps.
        double windPhase = 0.0;
        float modulation = 0.0f; // the WIND offset of the last sample, in samples
    };

    struct Shifter
    {
        Ring ring;
        float phase = 0.0f;
        // Each grain reads from its own start behind the window, drawn anew
        // whenever the grain restarts: with a fixed start every restart jumps
        // back by exactly the window, and the shimmer's feedback builds a comb
        // on the window's harmonics whatever the input.
        std::array<float, 2> grainStart {};
        std::uint32_t grainSeed = 1;
    };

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

    static constexpr int numLines = 16;
    static constexpr int numDrops = 24;
    static constexpr int numSpawns = 32;

    Engine();
    ~Engine();
    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    // Sizes every ring for usableSampleRate (rate) and clears the engine.
    void prepare (double newSampleRate, int maximumBlockSize);

    // Clears the sound and the per-sound state; the next block snaps its glides.
    void reset();

    // Renders the first one or two channels of the buffer in place.
    void process (const ParamValues& values, juce::AudioBuffer<float>& buffer, const Transport& transport);

    // Copy of the view, taken under viewLock (message thread).
    EngineView readView();

private:
    friend struct tavo::test::EngineProbe;

    // Starts a drop in the given free slot.
    void spawnDrop (const ParamValues& values, int slot);

    double sampleRate = 48000.0;
    std::array<Line, numLines> lines;
    bool firstBlock = true;
    std::array<Ring, 2> preDelay;
    std::array<Ring, 2> early;
    std::array<std::array<Allpass, 4>, 2> diffusers;
    std::array<std::array<Allpass, 3>, 2> earlyDiffusers;
    std::array<std::array<float, 16>, 2> springX {};
    std::array<std::array<float, 16>, 2> springY {};
    std::array<Shifter, 2> shifters;
    std::array<Ring, 2> rainRings;
    std::array<Drop, numDrops> drops;
    juce::Random random { 7 };
    std::array<float, 2> lightFilter {};
    float lightLowCut = 0.0f; // low-pass state of the LIGHT feed's 40 Hz low cut
    float rainLowCut = 0.0f;  // low-pass state of the RAIN feed's 40 Hz low cut
    std::array<float, 2> thunderLow {};
    std::array<float, 2> thunderSub {};
    float thunderEnv = 0.0f;
    float thunderSign = 1.0f;
    float thunderLast = 0.0f;
    double rumblePhase = 0.0;
    float freeze = 0.0f;
    float swell = 1.0f;
    float inputEnv = 0.0f;
    float tankGain = 1.0f;
    int quietCount = 0; // saturates instead of overflowing
    float windPhase = 0.0f;
    float sizeSmoothed = 0.5f;
    std::array<float, numLines> lineTargets {};
    std::array<float, 2> tail {};
    float rainFeed = 0.0f;
    float lightEnv = 0.0f;
    std::array<EngineView::Spawn, numSpawns> spawns {};
    int spawnCount = 0;

public:
    juce::SpinLock viewLock; // guards view
    EngineView view;

private:
    float inputLevel = 0.0f;
    float outputLevel = 0.0f;
    float lightLevel = 0.0f;
    float thunderLevel = 0.0f;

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

    struct BlockSettings; // the values worked out once per block

    void prepareBlock (BlockSettings& block, const ParamValues& values, const Transport& transport);
    bool stateIsFinite() const;
    void publishView (const BlockSettings& block, int numSamples);

    Coefficients coefficients;
    std::array<float, numLines> lineEnergy {};
    OutputStage output;
};
} // namespace tavo::brum
