#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>

namespace tavo::brum
{
// A plug-in host may call in (a program change, a state restore or save) on a
// thread of its own, while the message thread's timers (the pad's tick, the
// processor's MIDI work and session watch, the tree's flush) and the window
// read and replace the state the call touches. This runs each such call on
// the message thread, between two of its messages, in the order the calls
// came, so nothing of ours ever runs beside it.
//
// On the message thread, or on a thread that holds this framework's
// message-manager lock, or where no message loop exists, a call runs at once
// (after any call still waiting its turn). From any other thread it is handed
// to the message thread, and its caller waits until it is done, at most
// `waitMs` (the waiting included), one thread at a time in the whole process.
// When the message thread does not answer in time (a host's own lock parks
// it, or it is busy), the caller goes on and the call is done when the message
// thread is free; until then, later calls from other threads wait no more.
// When the message loop has stopped, no message of ours runs again: the calls
// run on the caller's thread, one at a time.
//
// The audio thread never comes here. The message thread waits for a host's
// thread only while that thread runs a call itself (it holds the lock, or the
// loop has stopped), never while it waits, so no wait closes a circle of
// ours. No framework lock object is used: the handed calls and the messages
// that run them share their state by reference count, so a late message
// touches nothing that has gone.
class HostCalls
{
public:
    using Call = std::function<void()>;

    // A second and a half: far above any call's own work, short enough that a
    // host that parks the message thread is not held up for long.
    static constexpr int waitMs = 1500;

    HostCalls();
    // Closes first (see close).
    ~HostCalls();

    // Runs `call` as described above. True when it was done before this
    // returned; false when the message thread does it later.
    bool run (Call call);

    // Whether a call from this thread runs at once.
    static bool runsHere();

    // Calls not yet run are dropped, and a call running on the message thread
    // is waited for: the owner is going. Call it before the owner's members go.
    void close();

private:
    struct Queue;
    std::shared_ptr<Queue> queue;

    JUCE_DECLARE_NON_COPYABLE (HostCalls)
};

// A value handed between threads whole: readers get an immutable copy that
// stays as it was for as long as they hold it; writers publish a new one.
template <typename Value>
class Published
{
public:
    void publish (Value value)
    {
        auto fresh = std::make_shared<const Value> (std::move (value));
        const std::lock_guard<std::mutex> hold (lock);
        current.swap (fresh);
    }

    std::shared_ptr<const Value> read() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return current;
    }

private:
    mutable std::mutex lock;
    std::shared_ptr<const Value> current;
};
} // namespace tavo::brum
