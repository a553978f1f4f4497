#pragma once

#include "engine/ParamTable.h"
#include "engine/Transport.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace tavo::test
{
struct FerryProbe;
}

namespace tavo::vaiven
{
// How a parameter crosses between shores.
enum class CarryMode : int
{
    Kept = 0,     // never carried: both engines use the live value
    Blended = 1,  // interpolated in the normalised domain; both engines get it
    Switched = 2  // taken whole from one shore per engine; the crossfade mixes them
};

// Carries the shores from the message thread to the audio thread and moves the
// crossing point. The message thread writes `pending`/`present`/`version` under
// `lock`; the audio thread only tries the lock once per block and otherwise
// keeps the shores it already copied. Storage is fixed, so nothing allocates
// once the ferry is built.
class Ferry
{
public:
    static constexpr int numShores = 8;
    static constexpr int numCorners = 4;

    // A parameter vector in the normalised (skewed 0..1) domain.
    using Vector = std::array<float, brum::numParams>;

    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Written by the audio thread, read by the editor at any time: a torn
    // pair (x from one block, y from the next) is harmless.
    struct ShownPoint
    {
        std::atomic<float> x { 0.0f };
        std::atomic<float> y { 0.0f };
    };

    // Where the point is put down by the program rather than carried: a
    // route position and a pad point, each 0..1. With `restartTide` a running
    // tide begins its cycle again in that block, from where the cycle comes
    // nearest A: station A on the route, corner W for STEP and HOLD on the pad.
    struct Landing
    {
        float position = 0.0f;
        Point pad;
        bool restartTide = false;
    };

    // What the blend needs to know of the block's time: the engine's
    // transport, whether the host gave a position, and the block's length.
    struct Clock
    {
        brum::Transport transport;
        bool positionKnown = false;
        int numSamples = 0;
        double sampleRate = 44100.0;
    };

    // Takes each parameter's carry mode from the table.
    Ferry();

    Ferry (const Ferry&) = delete;
    Ferry& operator= (const Ferry&) = delete;

    //==== message thread ======================================================
    // Hands shore `slot` (1..7), already normalised, to the audio thread.
    void putShore (int slot, const Vector& normalised);
    // Marks shore `slot` (1..7) empty: it then behaves as the knobs.
    void emptyShore (int slot);
    // The point lands at the next block VAIVÉN plays, without a crossing.
    void land (const Landing& landing);

    //==== audio thread ========================================================
    // One block's blend while VAIVÉN is on. `values` is the block's snapshot on
    // entry and engine A's vector on return; `valuesB` becomes engine B's.
    // `live`, `blendA` and `blendB` are the caller's work arrays. Returns the
    // weight of engine B at the end of the block.
    float blend (brum::ParamValues& values, brum::ParamValues& valuesB,
                 Vector& live, Vector& blendA, Vector& blendB, const Clock& clock) noexcept;

    // What blend would give if VAIVÉN came on in the next block with these
    // values and this clock, without moving the point or showing it.
    float preview (brum::ParamValues& values, brum::ParamValues& valuesB,
                   Vector& live, Vector& blendA, Vector& blendB, const Clock& clock) noexcept;

    // While VAIVÉN is off the point rests on the knobs, so that it starts
    // from them when VAIVÉN comes on; the shores come over as while on.
    void park (const brum::ParamValues& values) noexcept;

    // Counts the shores the audio thread took: a new count, new shores.
    int shoresTaken() const noexcept { return seenVersion; }

    // Touches what the blend reads and writes, which waits unused while VAIVÉN is off.
    void warm() const noexcept;

    //==== members =============================================================
    std::vector<int> modes;                 // CarryMode per parameter, fixed

private:
    friend struct tavo::test::FerryProbe;

    int count = brum::numParams;

    juce::SpinLock lock;                    // guards pending, present, version
    std::array<Vector, numShores> pending {};
    std::array<bool, numShores> present {};
    int version = 0;
    Landing pendingLanding;                 // also guarded by lock
    int landingVersion = 0;

    std::array<Vector, numShores> audioShores {};   // audio thread from here on
    std::array<bool, numShores> audioPresent {};
    int seenVersion = 0;
    int seenLandingVersion = 0;
    float position = 0.0f;
    Point pad;
    std::array<int, 2> engineCorner { 0, 1 };
    double tidePhase = 0.0;
    double tideShiftBeats = 0.0; // a playing host's beats to the tide's restart
    bool showing = true; // false while previewing

    // Each row's last conversion, kept while its value stays the same bits:
    // a crossing moves only the rows in which the shores differ, and one
    // conversion can cost a power.
    struct Conversions
    {
        std::array<juce::uint32, brum::numParams> from {};
        std::array<float, brum::numParams> to {};
        std::array<bool, brum::numParams> made {};

        template <typename Convert>
        float operator() (int row, float value, Convert&& convert) noexcept;
    };
    Conversions toNormalised, toPlainA, toPlainB;

public:
    std::atomic<float> shownPosition { 0.0f };
    ShownPoint shownPad;

private:
    void takeShores() noexcept;
    bool takeLanding (Landing& landing) noexcept;
    double advanceTide (bool tideOn, int tideIndex, const Clock& clock, double beats,
                        std::optional<double> restartAt) noexcept;
    float routeBlend (int stations, bool tideOn, int shape, int crossing, double phaseFraction,
                      double beats, float target, const Vector& live,
                      Vector& blendA, Vector& blendB) noexcept;
    float padBlend (bool tideOn, int shape, int crossing, double phaseFraction, double beats,
                    Point target, const Vector& live, Vector& blendA, Vector& blendB) noexcept;
    void assignCorners (const std::array<float, numCorners>& weights) noexcept;
    const Vector& station (int k, const Vector& live) const noexcept;
};
} // namespace tavo::vaiven
