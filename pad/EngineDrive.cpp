#include "pad/Engine.h"

#include "common/Finite.h"
#include "pad/PadKeys.h"

#include <algorithm>
#include <cmath>

namespace tavo::pad
{
namespace
{
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };

using HeldValues = std::vector<std::pair<juce::RangedAudioParameter*, float>>;

// The dot and the targets DRIVE moves, as they stood when DRIVE was switched.
// The drive's own motion never reaches the history, so without them an undo
// or a redo across the switch would leave them wherever the drive last put
// them. Undo and redo both put them back: the switch itself moves nothing.
class DriveSwitch : public juce::UndoableAction
{
public:
    DriveSwitch (juce::AudioProcessorValueTreeState& tree, HeldValues held) : apvts (tree), values (std::move (held)) {}

    bool perform() override
    {
        // Recorded at the switch, where they stand already.
        if (first)
            first = false;
        else
            put();
        return true;
    }

    bool undo() override
    {
        put();
        return true;
    }

private:
    // Through the tree, as every undo writes a parameter, so that each lands
    // on its value exactly. The tree may not hold the drive's last value yet:
    // it takes it first, so that the switch's value is always a change.
    void put()
    {
        for (const auto& [parameter, plain] : values)
        {
            const auto id = parameter->getParameterID();
            auto node = apvts.state.getChildWithProperty (idKey, id);
            const auto* raw = apvts.getRawParameterValue (id);
            if (! node.isValid() || raw == nullptr)
                continue;
            node.setProperty (valueKey, raw->load(), nullptr);
            node.setProperty (valueKey, plain, nullptr);
        }
    }

    juce::AudioProcessorValueTreeState& apvts;
    HeldValues values;
    bool first = true;
};
} // namespace

void Engine::setDrive (bool on)
{
    if (isDriveOn() == on)
        return;

    // A move of the dot that no tick has carried yet belongs before the
    // switch, where the switch's step holds what it moved.
    carryMoves (touching, juce::Time::getMillisecondCounter());

    if (on)
    {
        anchor = { axisNow (0), axisNow (1) };
        phase = 0.0;
        driftStep = -1;
    }
    else
    {
        endTouch();
    }
    set (padKeys().drive.toString(), on);
    recordDriven();
}

void Engine::recordDriven()
{
    auto* history = setup.history != nullptr ? setup.history : apvts.undoManager;
    if (history == nullptr || history->isPerformingUndoRedo())
        return;

    HeldValues held;
    const auto hold = [this, &held] (juce::RangedAudioParameter* parameter)
    {
        if (parameter == nullptr
            || std::any_of (held.begin(), held.end(), [parameter] (const auto& h) { return h.first == parameter; }))
            return;
        if (const auto* raw = apvts.getRawParameterValue (parameter->getParameterID()))
            held.emplace_back (parameter, raw->load());
    };

    // The drive moves X and Y: in AXES mode their two targets, in CORNERS
    // mode the four corners' blend.
    hold (axes[0]);
    hold (axes[1]);
    const auto corners = isCorners();
    for (int slot = 0; slot < (corners ? 4 : 2); ++slot)
        hold (targetParameter (corners ? cornerTarget (slot) : axisTarget (slot)));

    history->perform (new DriveSwitch (apvts, std::move (held)));
}

void Engine::driveStep (double dt)
{
    const auto beats = driveBeats (driveRate());

    double turns;
    if (isPlaying.load())
    {
        const auto position = ppqPosition.load();
        turns = tavo::usablePosition (position / beats);
    }
    else
    {
        auto tempo = bpm.load();
        if (! (tempo > 1.0) || ! std::isfinite (tempo))
            tempo = 120.0;
        phase = tavo::usablePosition (phase + dt * tempo / 60.0 / beats);
        turns = phase;
    }

    const auto shape = juce::jlimit (0, 5, driveShape());
    const auto size = driveSize();

    juce::Point<float> point;
    if (shape == driftShape)
    {
        // A new leg every quarter turn, to a random spot within size / 2 of the anchor.
        const auto quarters = std::floor (4.0 * turns);
        const auto q = (int) (quarters - 1073741824.0 * std::floor (quarters / 1073741824.0));
        if (q != driftStep)
        {
            driftFrom = driftStep < 0 ? anchor : driftTo;
            for (size_t axis = 0; axis < 2; ++axis)
            {
                const auto r = random.nextFloat();
                driftTo[axis] = juce::jlimit (0.0f, 1.0f, anchor[axis] + size * 0.5f * (2.0f * r - 1.0f));
            }
            driftStep = q;
        }
        const auto f = 4.0 * turns - quarters;
        const auto e = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * f);
        point = { (float) (driftFrom[0] + e * (driftTo[0] - driftFrom[0])),
                  (float) (driftFrom[1] + e * (driftTo[1] - driftFrom[1])) };
    }
    else
    {
        point = drivePoint (shape, turns, size, anchor[0], anchor[1]);
    }

    const GestureLedger::Motion motion (gestures);
    writeAxis (0, juce::jlimit (0.0f, 1.0f, point.x));
    writeAxis (1, juce::jlimit (0.0f, 1.0f, point.y));
}
} // namespace tavo::pad
