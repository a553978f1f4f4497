#pragma once

#include <juce_events/juce_events.h>

namespace tavo::brum
{
// A plug-in host may call in (a program change, a state restore) on a thread
// of its own, while the message thread's timers (the pad's tick, the
// processor's MIDI work and session watch, the tree's flush) read the state
// the call replaces. For as long as it lives, this holds the message thread
// between two of its messages, so the call runs as if it were on it. On the
// message thread itself, or where no message loop exists, it holds nothing.
//
// When the message loop has stopped (the application is quitting), the hold
// cannot be had and `isHeld` is false: the caller changes nothing. The audio
// thread never waits for the message thread, and the message thread never
// waits for a host's thread, so the wait cannot close a circle of ours.
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        held = messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager() || lock.tryEnter();
    }

    bool isHeld() const noexcept { return held; }

private:
    // Let go of in its own destructor, once the call is done.
    juce::MessageManager::Lock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
} // namespace tavo::brum
