#include "pad/Engine.h"

#include "common/Finite.h"

#include <algorithm>
#include <cmath>

namespace tavo::pad
{
void Engine::beginTouch()
{
    if (gestureOpen)
        return;

    gestureOpen = true;
    home = { axisNow (0), axisNow (1) };
    touched.clear();

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto t = target (slot);
        auto* parameter = targetParameter (t);
        if (parameter == nullptr)
            continue;
        const auto listed = std::any_of (touched.begin(), touched.end(),
                                         [t] (const auto& entry) { return entry.first == t; });
        if (listed)
            continue;
        touched.emplace_back (t, tavo::finiteOr (parameter->getValue(), 0.0f));
        gestures.begin (*parameter);
    }
}

void Engine::endTouch()
{
    // Asked from another thread (a host's program change or state restore):
    // the touch is the message thread's, so its next tick ends it, as it
    // takes a re-home, and so does a release before that tick.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
    {
        rehome.exchange (true);
        ++revision;
        return;
    }
    closeTouch();
}

void Engine::closeTouch()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;
    auto open = std::move (touched);
    touched.clear();
    endGesturesOf (open);
    ++revision;
}

void Engine::endGesturesOf (const std::vector<std::pair<int, float>>& entries)
{
    for (const auto& entry : entries)
        if (auto* parameter = targetParameter (entry.first))
            gestures.end (*parameter);
}

void Engine::handMove (int axis, float normalised)
{
    auto* parameter = axes[(size_t) juce::jlimit (0, 3, axis)];
    if (parameter == nullptr || ! std::isfinite (normalised))
        return;
    gestures.begin (*parameter);
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    gestures.end (*parameter);
    carryMoves (true, juce::Time::getMillisecondCounter());
}

void Engine::letGo()
{
    // A state restored or an undo made while the hand held the pad, before a
    // tick took it in: what it put there stands, nothing springs back over it.
    takeRehome();
    // A stroke quicker than a tick: its last moves reach the targets now, as
    // the hand's, before the touch ends.
    carryMoves (true, juce::Time::getMillisecondCounter());

    if (isDriveOn())
    {
        // The drive carries on from where the hand left the dot.
        anchor = { axisNow (0), axisNow (1) };
        phase = 0.0;
        driftStep = -1;
        endTouch();
        return;
    }

    const auto hold = isHold();
    if (! gestureOpen)
        return;

    gestureOpen = false;
    for (const auto& [t, start] : touched)
    {
        if (! hold)
            writeTarget (t, start);
        if (auto* parameter = targetParameter (t))
            gestures.end (*parameter);
    }

    if (! hold)
    {
        // Raised so that the dot's return is not taken for a move.
        for (int axis = 0; axis < 2; ++axis)
        {
            if (axes[(size_t) axis] == nullptr)
                continue;
            // The hand's own return, inside a gesture like the stroke it ends.
            writingAxes.store (true);
            gestures.begin (*axes[(size_t) axis]);
            writeAxis (axis, home[(size_t) axis]);
            gestures.end (*axes[(size_t) axis]);
            writingAxes.store (false);
            axisMoved[(size_t) axis].exchange (false);
            axisValue[(size_t) axis] = axisNow (axis);
        }
    }

    touched.clear();
    ++revision;
}
} // namespace tavo::pad
