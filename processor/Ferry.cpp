#include "processor/Ferry.h"

#include "common/Finite.h"
#include "engine/ModuleGroups.h"
#include "engine/dsp/Prefetch.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace tavo::vaiven
{
namespace
{
using brum::param::Index;

// Beats per tide cycle for each TIDE RATE choice.
constexpr std::array<double, 9> tideBeats { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0, 256.0 };

// Beats per crossing for each CROSSING choice; "CUT" jumps.
constexpr std::array<double, 9> crossingBeats { 0.0, 0.25, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };

// The tide's tour of the pad's corners: W, X, Z, Y.
constexpr std::array<Ferry::Point, 4> tour { Ferry::Point { 0.0f, 0.0f }, Ferry::Point { 1.0f, 0.0f },
                                             Ferry::Point { 1.0f, 1.0f }, Ferry::Point { 0.0f, 1.0f } };

enum Shape { sine = 0, ramp = 1, step = 2, hold = 3 };

using brum::choiceIndex;
using brum::isOn;

float clamp01 (float v) noexcept
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

double clamp01 (double v) noexcept
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

// Back to plain units as the host parameter converts: a toggle or choice
// lands on a whole index, so a trip through the normalised domain can never
// leave 2.9999998 where an engine truncates to 2.
float toPlain (int index, float normalised) noexcept
{
    const float plain = brum::getParamRange (index).convertFrom0to1 (normalised);
    switch (brum::getParamSpec (index).kind)
    {
        case brum::ParamKind::Toggle: return std::floor (plain + 0.5f);
        case brum::ParamKind::Choice: return (float) juce::roundToInt (plain);
        case brum::ParamKind::Real:
        case brum::ParamKind::Integer:
        default: return plain;
    }
}

// Rest in the lower half of a hop, then glide through the upper half.
double smoothHop (double x, int i) noexcept
{
    const double g = clamp01 ((x - i - 0.5) * 2.0);
    return g * g * (3.0 - 2.0 * g);
}

// The tide's point on the pad at phase fraction f, around the hand's point.
Ferry::Point padTidePoint (int shape, double f, Ferry::Point target) noexcept
{
    const double cx = juce::jlimit (0.3f, 0.7f, target.x);
    const double cy = juce::jlimit (0.3f, 0.7f, target.y);
    double px = 0.0, py = 0.0;
    switch (shape)
    {
        case ramp: // a figure of eight
            px = cx + 0.3 * std::sin (juce::MathConstants<double>::twoPi * f);
            py = cy + 0.18 * std::sin (2.0 * juce::MathConstants<double>::twoPi * f);
            break;
        case step:
        {
            const auto& corner = tour[(size_t) std::min (std::floor (4.0 * f), 3.0)];
            px = corner.x;
            py = corner.y;
            break;
        }
        case hold:
        {
            const double x = 4.0 * f;
            const int i = (int) std::min (std::floor (x), 3.0);
            const double g = smoothHop (x, i);
            const auto& from = tour[(size_t) i];
            const auto& to = tour[(size_t) ((i + 1) % 4)];
            px = from.x + g * (to.x - from.x);
            py = from.y + g * (to.y - from.y);
            break;
        }
        default: // a circle
            px = cx + 0.3 * std::cos (juce::MathConstants<double>::twoPi * f);
            py = cy + 0.3 * std::sin (juce::MathConstants<double>::twoPi * f);
            break;
    }
    return { clamp01 ((float) px), clamp01 ((float) py) };
}

// Where a restarted tide begins its cycle on the pad: the phase at which its
// shape comes nearest corner W, the knobs (STEP and HOLD begin on W itself;
// the circle and the figure of eight never reach it).
double padTideStart (int shape, Ferry::Point target) noexcept
{
    constexpr int steps = 360;
    double best = 0.0;
    float bestWeight = -1.0f;
    for (int k = 0; k < steps; ++k)
    {
        const double f = (double) k / steps;
        const auto p = padTidePoint (shape, f, target);
        const float weightW = (1.0f - p.x) * (1.0f - p.y);
        if (weightW > bestWeight)
        {
            bestWeight = weightW;
            best = f;
        }
    }
    return best;
}
} // namespace

template <typename Convert>
float Ferry::Conversions::operator() (int row, float value, Convert&& convert) noexcept
{
    const auto i = (size_t) row;
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    if (! made[i] || from[i] != bits)
    {
        from[i] = bits;
        to[i] = convert (row, value);
        made[i] = true;
    }
    return to[i];
}

Ferry::Ferry()
{
    // The shared ranges are built on first use: build them here, on the
    // message thread, so the audio thread's first blend allocates nothing.
    brum::getParamRange (0);

    modes.resize ((size_t) brum::numParams);
    for (int i = 0; i < brum::numParams; ++i)
    {
        // HIELO, the MIXER and VAIVÉN itself stay with the live knobs.
        const auto kind = brum::getParamSpec (i).kind;
        const auto module = brum::moduleOfRow (i)->module;
        CarryMode mode = CarryMode::Kept;
        if (i != brum::param::freeze && module != brum::Module::mixer && module != brum::Module::vaiven)
            mode = kind == brum::ParamKind::Real ? CarryMode::Blended : CarryMode::Switched;
        modes[(size_t) i] = (int) mode;
    }
}

void Ferry::putShore (int slot, const Vector& normalised)
{
    if (slot < 1 || slot >= numShores || count != brum::numParams)
        return;
    const juce::SpinLock::ScopedLockType held (lock);
    pending[(size_t) slot] = normalised;
    present[(size_t) slot] = true;
    ++version;
}

void Ferry::emptyShore (int slot)
{
    if (slot < 1 || slot >= numShores)
        return;
    const juce::SpinLock::ScopedLockType held (lock);
    present[(size_t) slot] = false;
    ++version;
}

void Ferry::land (const Landing& landing)
{
    Landing clean = landing;
    clean.position = clamp01 (landing.position);
    clean.pad = { clamp01 (landing.pad.x), clamp01 (landing.pad.y) };
    const juce::SpinLock::ScopedLockType held (lock);
    pendingLanding = clean;
    ++landingVersion;
}

void Ferry::park (const brum::ParamValues& values) noexcept
{
    takeShores();
    // While VAIVÉN is off the point is the knobs': a landing has nothing to move.
    Landing dropped;
    takeLanding (dropped);
    position = clamp01 (values[brum::param::vaivenPos]);
    pad = { clamp01 (values[brum::param::vaivenPadX]), clamp01 (values[brum::param::vaivenPadY]) };
    shownPosition.store (position, std::memory_order_relaxed);
    shownPad.x.store (pad.x, std::memory_order_relaxed);
    shownPad.y.store (pad.y, std::memory_order_relaxed);
}

void Ferry::takeShores() noexcept
{
    // One compare-and-swap: a busy lock means this block keeps the old shores.
    if (! lock.tryEnter())
        return;
    if (version != seenVersion)
    {
        for (size_t k = 1; k < (size_t) numShores; ++k)
        {
            audioPresent[k] = present[k];
            if (present[k])
                audioShores[k] = pending[k];
        }
        seenVersion = version;
    }
    lock.exit();
}

bool Ferry::takeLanding (Landing& landing) noexcept
{
    // One compare-and-swap, as for the shores: a busy lock lands a block later.
    if (! lock.tryEnter())
        return false;
    const bool landed = landingVersion != seenLandingVersion;
    if (landed)
    {
        landing = pendingLanding;
        seenLandingVersion = landingVersion;
    }
    lock.exit();
    return landed;
}

const Ferry::Vector& Ferry::station (int k, const Vector& live) const noexcept
{
    if (k >= 1 && k < numShores && audioPresent[(size_t) k])
        return audioShores[(size_t) k];
    return live;
}

double Ferry::advanceTide (bool tideOn, int tideIndex, const Clock& clock, double beats,
                           std::optional<double> restartAt) noexcept
{
    if (! tideOn)
    {
        // A tide switched on again keeps to the host's bars.
        tideShiftBeats = 0.0;
        return 0.0;
    }
    const double cycleBeats = std::max (tideBeats[(size_t) tideIndex], 0.25);
    const bool followHost = clock.transport.hostSync && clock.positionKnown && clock.transport.isPlaying;
    // A host position of NaN, inf or 1e300 must not poison the point.
    const double ppq = clock.transport.ppqPosition;
    if (restartAt.has_value())
        tideShiftBeats = *restartAt * cycleBeats - std::fmod (tavo::usablePosition (ppq), cycleBeats);
    double phase = 0.0;
    if (followHost)
        phase = tavo::usablePosition ((ppq + tideShiftBeats) / cycleBeats);
    else if (restartAt.has_value())
        phase = *restartAt;
    else
        phase = tavo::usablePosition (tidePhase + beats / cycleBeats);
    tidePhase = phase;
    return phase - std::floor (phase);
}

float Ferry::routeBlend (int stations, bool tideOn, int shape, int crossing, double f, double beats,
                         float target, const Vector& live, Vector& blendA, Vector& blendB) noexcept
{
    const int m = stations;
    const double hops = (double) (m - 1);

    if (tideOn)
    {
        double p = 0.0;
        switch (shape)
        {
            case ramp: p = f; break;
            case step: p = std::min (std::floor (m * f), hops) / hops; break;
            case hold:
            {
                const double x = (1.0 - std::abs (2.0 * f - 1.0)) * hops;
                const int i = (int) std::min (std::floor (x), (double) (m - 2));
                p = (i + smoothHop (x, i)) / hops;
                break;
            }
            default: p = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * f); break;
        }
        position = (float) p;
    }
    else if (crossing <= 0)
    {
        position = target;
    }
    else
    {
        const auto stepSize = (float) ((beats / crossingBeats[(size_t) crossing]) / hops);
        if (position < target)
            position = std::min (position + stepSize, target);
        else if (position > target)
            position = std::max (position - stepSize, target);
        else
            position = target; // also mends a NaN position
    }
    if (showing)
        shownPosition.store (position, std::memory_order_relaxed);

    const float x = (float) hops * clamp01 (position);
    const int s = juce::jlimit (0, m - 2, (int) std::floor (x));
    const float frac = clamp01 (x - (float) s);
    const Vector& a = station (s, live);
    const Vector& b = station (s + 1, live);
    const bool evenFirst = (s % 2) == 0;
    const Vector& even = evenFirst ? a : b;
    const Vector& odd = evenFirst ? b : a;

    for (size_t i = 0; i < (size_t) brum::numParams; ++i)
    {
        switch ((CarryMode) modes[i])
        {
            case CarryMode::Switched:
                blendA[i] = even[i];
                blendB[i] = odd[i];
                break;
            case CarryMode::Blended:
                blendA[i] = blendB[i] = clamp01 (a[i] + (b[i] - a[i]) * frac);
                break;
            case CarryMode::Kept:
            default:
                blendA[i] = blendB[i] = live[i];
                break;
        }
    }
    // How close the point is to the odd station of the segment.
    return evenFirst ? frac : 1.0f - frac;
}

void Ferry::assignCorners (const std::array<float, numCorners>& weights) noexcept
{
    int best = 0;
    for (int c = 1; c < numCorners; ++c)
        if (weights[(size_t) c] > weights[(size_t) best])
            best = c;
    int second = -1;
    for (int c = 0; c < numCorners; ++c)
        if (c != best && (second < 0 || weights[(size_t) c] > weights[(size_t) second]))
            second = c;

    // Keep what the engines hold where possible: a switch costs a crossfade.
    int& a = engineCorner[0];
    int& b = engineCorner[1];
    if (a == best && b == best)
        a = second;
    else if (a == best)
    {
        if (b != second)
            b = second;
    }
    else if (b == best)
    {
        if (a != second)
            a = second;
    }
    else if ((a == second) != (b == second))
    {
        if (a == second)
            b = best;
        else
            a = best;
    }
    else
    {
        const auto weightOf = [&] (int c) { return c >= 0 && c < numCorners ? weights[(size_t) c] : 0.0f; };
        if (weightOf (b) < weightOf (a))
        {
            b = best;
            a = second;
        }
        else
        {
            a = best;
            b = second;
        }
    }
}

float Ferry::padBlend (bool tideOn, int shape, int crossing, double f, double beats, Point target,
                       const Vector& live, Vector& blendA, Vector& blendB) noexcept
{
    if (tideOn)
    {
        pad = padTidePoint (shape, f, target);
    }
    else if (crossing <= 0)
    {
        pad = target;
    }
    else
    {
        const auto stepSize = (float) (beats / crossingBeats[(size_t) crossing]);
        const float dx = target.x - pad.x;
        const float dy = target.y - pad.y;
        const float distance = std::sqrt (dx * dx + dy * dy);
        if (! (stepSize < distance))
            pad = target;
        else
            pad = { pad.x + dx * stepSize / distance, pad.y + dy * stepSize / distance };
    }
    if (showing)
    {
        shownPad.x.store (pad.x, std::memory_order_relaxed);
        shownPad.y.store (pad.y, std::memory_order_relaxed);
    }

    const float x = clamp01 (pad.x);
    const float y = clamp01 (pad.y);
    const std::array<float, numCorners> weights { (1.0f - x) * (1.0f - y), x * (1.0f - y),
                                                  (1.0f - x) * y, x * y };
    const std::array<const Vector*, numCorners> corners { &live, &station (1, live),
                                                          &station (2, live), &station (3, live) };
    assignCorners (weights);
    const Vector& heldA = *corners[(size_t) engineCorner[0]];
    const Vector& heldB = *corners[(size_t) engineCorner[1]];

    for (size_t i = 0; i < (size_t) brum::numParams; ++i)
    {
        switch ((CarryMode) modes[i])
        {
            case CarryMode::Switched:
                blendA[i] = heldA[i];
                blendB[i] = heldB[i];
                break;
            case CarryMode::Blended:
                // Four rounded weights can sum to a hair over 1: a row at its
                // top on every corner would leave its range.
                blendA[i] = blendB[i] = clamp01 (((weights[0] * live[i] + weights[1] * (*corners[1])[i])
                                                  + weights[2] * (*corners[2])[i])
                                                 + weights[3] * (*corners[3])[i]);
                break;
            case CarryMode::Kept:
            default:
                blendA[i] = blendB[i] = live[i];
                break;
        }
    }

    const float weightA = weights[(size_t) engineCorner[0]];
    const float weightB = weights[(size_t) engineCorner[1]];
    return weightA + weightB > 1.0e-6f ? weightB / (weightA + weightB) : 0.5f;
}

float Ferry::blend (brum::ParamValues& values, brum::ParamValues& valuesB, Vector& live,
                    Vector& blendA, Vector& blendB, const Clock& clock) noexcept
{
    const auto normalise = [] (int row, float plain) { return brum::getParamRange (row).convertTo0to1 (plain); };
    for (int i = 0; i < brum::numParams; ++i)
        live[(size_t) i] = toNormalised (i, values[(size_t) i], normalise);

    const int route = choiceIndex (values[brum::param::vaivenRoute], 6);
    const bool tideOn = isOn (values[brum::param::vaivenTide]);
    const int tideIndex = choiceIndex (values[brum::param::vaivenTideRate], 8);
    const int shape = choiceIndex (values[brum::param::vaivenTideShape], 3);
    const int crossing = choiceIndex (values[brum::param::vaivenCrossing], 8);
    const bool padMode = isOn (values[brum::param::vaivenPad]);
    const Point padTarget { clamp01 (values[brum::param::vaivenPadX]),
                            clamp01 (values[brum::param::vaivenPadY]) };

    takeShores();
    // A landing puts the point down before it moves this block; a preview leaves it waiting.
    Landing landing;
    const bool landed = showing && takeLanding (landing);
    if (landed)
    {
        position = landing.position;
        pad = landing.pad;
    }

    double tempo = clock.transport.bpm > 0.0 ? clock.transport.bpm : 120.0;
    tempo = tempo < 20.0 ? 20.0 : std::min (tempo, 999.0);
    const double beats = clock.sampleRate > 0.0 ? clock.numSamples / clock.sampleRate * tempo / 60.0 : 0.0;

    // A restarted tide begins where its cycle comes nearest A: on the route
    // every shape starts there.
    std::optional<double> restartAt;
    if (landed && landing.restartTide && tideOn)
        restartAt = padMode ? padTideStart (shape, padTarget) : 0.0;
    const double f = advanceTide (tideOn, tideIndex, clock, beats, restartAt);

    const float w = padMode
        ? padBlend (tideOn, shape, crossing, f, beats, padTarget, live, blendA, blendB)
        : routeBlend (route + 2, tideOn, shape, crossing, f, beats,
                      clamp01 (values[brum::param::vaivenPos]), live, blendA, blendB);

    valuesB = values;
    for (int i = 0; i < brum::numParams; ++i)
    {
        if ((CarryMode) modes[(size_t) i] == CarryMode::Kept)
            continue;
        values[(size_t) i] = toPlainA (i, blendA[(size_t) i], toPlain);
        valuesB[(size_t) i] = toPlainB (i, blendB[(size_t) i], toPlain);
    }
    return w;
}

float Ferry::preview (brum::ParamValues& values, brum::ParamValues& valuesB, Vector& live,
                      Vector& blendA, Vector& blendB, const Clock& clock) noexcept
{
    // The point's state, put back after: the conversions' caches may keep
    // what the preview converted, which is what the next blend converts.
    const auto keptPosition = position;
    const auto keptPad = pad;
    const auto keptCorners = engineCorner;
    const auto keptTide = tidePhase;
    const auto keptShift = tideShiftBeats;
    showing = false;
    const float w = blend (values, valuesB, live, blendA, blendB, clock);
    showing = true;
    position = keptPosition;
    pad = keptPad;
    engineCorner = keptCorners;
    tidePhase = keptTide;
    tideShiftBeats = keptShift;
    return w;
}

void Ferry::warm() const noexcept
{
    brum::dsp::touchAll (this, sizeof (*this));
    brum::dsp::touchAll (modes.data(), modes.size() * sizeof (int));
}
} // namespace tavo::vaiven
