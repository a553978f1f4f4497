#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
// JUCE's own one-message pump (juce_linux_Messaging.cpp); the modal loops that
// would offer it publicly are not compiled in.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tavo::test
{
// Runs the message loop until the condition holds: asynchronous menus, dialogs,
// list answers and calls. The time limit only stops a broken build from
// hanging; true when the condition held.
inline bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Runs the message loop until every message posted before this call has been
// delivered: the framework's queue keeps its order, so a message of our own
// posted now comes after a click's command message or a callAsync.
inline bool pumpMessagesPostedSoFar (int timeoutMs = 10000)
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpMessagesUntil ([delivered] { return *delivered; }, timeoutMs);
}

// Runs the message loop until a timer of `delayMs` started now has fired, so
// that a callback put off by at most that much, started before this call, has
// had its turn: timers fire in the order they fall due, and of two due at the
// same moment the older first.
inline bool pumpPastDelay (int delayMs, int timeoutMs = 10000)
{
    auto fired = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (delayMs, [fired] { *fired = true; });
    return pumpMessagesUntil ([fired] { return *fired; }, delayMs + timeoutMs);
}
} // namespace tavo::test
