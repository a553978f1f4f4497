#include "pad/Engine.h"

#include "common/Finite.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavo::pad
{
namespace
{
constexpr double maxStepSeconds = 0.25;
constexpr juce::uint32 gestureEndMs = 400;
} // namespace

void Engine::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes());
}

void Engine::tick (double nowMs)
{
    const auto nowCounter = (juce::uint32) (juce::int64) nowMs;

    takeRehome();
    ensureSetup();
    carryMoves (touching, nowCounter);

    double dt = 0.0;
    if (lastTickMs > 0.0)
        dt = juce::jlimit (0.0, maxStepSeconds, (nowMs - lastTickMs) / 1000.0);
    lastTickMs = nowMs;

    if (isDriveOn() && ! touching && isOn())
        driveStep (dt);
    else if (gestureOpen && ! touching && (juce::uint32) (nowCounter - lastMoveMs) > gestureEndMs)
        endTouch();
}

void Engine::takeRehome()
{
    if (! rehome.exchange (false))
        return;

    // The restored axes become the engine's own without moving a target.
    // The open gestures are ended so that no host is left with one open.
    auto open = std::move (touched);
    touched.clear();
    gestureOpen = false;
    endGesturesOf (open);
    for (int axis = 0; axis < 4; ++axis)
    {
        axisMoved[(size_t) axis].exchange (false);
        axisValue[(size_t) axis] = axisNow (axis);
    }
    anchor = { axisValue[0], axisValue[1] };
}

void Engine::carryMoves (bool byHand, juce::uint32 nowCounter)
{
    std::array<bool, 4> moved {};
    bool anyMoved = false;
    for (int axis = 0; axis < 4; ++axis)
    {
        if (! axisMoved[(size_t) axis].exchange (false))
            continue;
        const auto value = axisNow (axis);
        if (std::abs (value - axisValue[(size_t) axis]) > 1.0e-6f)
        {
            axisValue[(size_t) axis] = value;
            moved[(size_t) axis] = anyMoved = true;
        }
    }

    if (anyMoved)
    {
        ++revision;
        // With the pad off the moves are taken in all the same, so that turning
        // it on later moves nothing until the axes move again.
        if (isOn())
        {
            // Carried from an axis that no hand holds (DRIVE, MIDI, the host):
            // motion, which the undo history lets pass.
            std::optional<GestureLedger::Motion> motion;
            if (! byHand)
                motion.emplace (gestures);
            lastMoveMs = nowCounter;
            beginTouch();
            if (isCorners())
            {
                if (moved[0] || moved[1])
                    blendCorners();
            }
            else
            {
                for (int axis = 0; axis < 4; ++axis)
                    if (moved[(size_t) axis])
                        writeTarget (axisTarget (axis), axisValue[(size_t) axis]);
            }
        }
    }
}

void Engine::blendCorners()
{
    const auto x = axisValue[0], y = axisValue[1];
    const std::array<float, 4> weights { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };

    std::array<int, 4> slotTarget {};
    for (int slot = 0; slot < 4; ++slot)
        slotTarget[(size_t) slot] = cornerTarget (slot);

    for (size_t slot = 0; slot < 4; ++slot)
    {
        const auto t = slotTarget[slot];
        auto* parameter = targetParameter (t);
        if (parameter == nullptr)
            continue;
        // Each parameter is written once, at its first slot, as the sum of its corners.
        if (std::find (slotTarget.begin(), slotTarget.begin() + (long) slot, t) != slotTarget.begin() + (long) slot)
            continue;

        auto start = tavo::finiteOr (parameter->getValue(), 0.0f);
        for (const auto& entry : touched)
            if (entry.first == t)
                start = entry.second;

        auto value = start;
        for (size_t k = 0; k < 4; ++k)
            if (slotTarget[k] == t)
                value += ((cornerDown ((int) k) ? 0.0f : 1.0f) - start) * weights[k];

        writeTarget (t, juce::jlimit (0.0f, 1.0f, value));
    }
}

float Engine::axisNow (int axis) const
{
    const auto* parameter = axes[(size_t) axis];
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, tavo::finiteOr (parameter->getValue(), 0.0f)) : 0.0f;
}

juce::RangedAudioParameter* Engine::targetParameter (int targetIndex) const
{
    return juce::isPositiveAndBelow (targetIndex, (int) setup.targets.size()) ? setup.targets[(size_t) targetIndex]
                                                                              : nullptr;
}

void Engine::writeTarget (int targetIndex, float normalised)
{
    auto* parameter = targetParameter (targetIndex);
    if (parameter != nullptr && std::isfinite (normalised))
        parameter->setValueNotifyingHost (normalised);
}

void Engine::writeAxis (int axis, float normalised)
{
    if (auto* parameter = axes[(size_t) axis]; parameter != nullptr && std::isfinite (normalised))
        parameter->setValueNotifyingHost (normalised);
}
} // namespace tavo::pad
