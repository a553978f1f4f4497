#include "processor/HostCalls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>

namespace tavo::brum
{
namespace
{
using Clock = std::chrono::steady_clock;

// The turn to wait for the message thread: one thread at a time in the whole
// process. A flag under a plain mutex rather than a timed mutex, whose timed
// lock the thread sanitizer cannot follow.
class WaitingTurn
{
public:
    bool takeBefore (Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> hold (lock);
        if (! freed.wait_until (hold, deadline, [this] { return ! taken; }))
            return false;
        taken = true;
        return true;
    }

    void give()
    {
        const std::lock_guard<std::mutex> hold (lock);
        taken = false;
        freed.notify_one();
    }

    // Never destroyed: a host's thread may still be leaving it as the process ends.
    static WaitingTurn& get()
    {
        static auto* const turn = new WaitingTurn;
        return *turn;
    }

private:
    std::mutex lock;
    std::condition_variable freed;
    bool taken = false;
};

// Holds the turn, when it was had, until the call returns.
struct TurnHeld
{
    ~TurnHeld()
    {
        if (held)
            WaitingTurn::get().give();
    }

    bool held = false;
};

// A call handed to the message thread, and whether it is done yet.
struct Handed
{
    explicit Handed (HostCalls::Call c) : call (std::move (c)) {}

    void finish()
    {
        const std::lock_guard<std::mutex> hold (lock);
        done = true;
        changed.notify_all();
    }

    bool waitUntil (Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> hold (lock);
        return changed.wait_until (hold, deadline, [this] { return done; });
    }

    HostCalls::Call call;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};
} // namespace

struct HostCalls::Queue
{
    // Runs the calls waiting, oldest first, unless a call runs on this thread
    // already (it called in again): those keep their turn after it.
    void runWaiting()
    {
        const std::lock_guard<std::recursive_mutex> hold (running);
        if (depth > 0)
            return;
        for (;;)
        {
            std::shared_ptr<Handed> next;
            {
                const std::lock_guard<std::mutex> holdWaiting (lock);
                if (! open || waiting.empty())
                {
                    unanswered = false;
                    return;
                }
                next = waiting.front();
                waiting.pop_front();
            }
            runOne (next->call);
            next->finish();
        }
    }

    // Runs `call` on this thread after the calls waiting.
    void runNow (const Call& call)
    {
        const std::lock_guard<std::recursive_mutex> hold (running);
        runWaiting();
        runOne (call);
    }

    void runOne (const Call& call)
    {
        struct Depth
        {
            explicit Depth (int& d) : depth (d) { ++depth; }
            ~Depth() { --depth; }
            int& depth;
        } const inside (depth);
        call();
    }

    std::mutex lock; // guards `waiting` and `open`
    std::deque<std::shared_ptr<Handed>> waiting;
    bool open = true;
    // Held while calls run, so that they run one at a time wherever they run.
    std::recursive_mutex running;
    int depth = 0; // calls running on the thread that holds `running`
    // A handed call found the message thread not answering in time; cleared
    // once it has run the calls waiting.
    std::atomic<bool> unanswered { false };
};

HostCalls::HostCalls() : queue (std::make_shared<Queue>()) {}

HostCalls::~HostCalls()
{
    close();
}

bool HostCalls::runsHere()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

bool HostCalls::run (Call call)
{
    if (runsHere())
    {
        queue->runNow (call);
        return true;
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds (waitMs);
    auto handed = std::make_shared<Handed> (std::move (call));

    // Its turn to wait, unless the message thread is known not to answer.
    TurnHeld turn;
    if (! queue->unanswered.load())
        turn.held = WaitingTurn::get().takeBefore (deadline);

    {
        const std::lock_guard<std::mutex> hold (queue->lock);
        if (! queue->open)
            return false;
        queue->waiting.push_back (handed);
    }

    // The message keeps the queue alive: it may come after its caller and
    // its owner have gone, and then finds nothing to run.
    if (! juce::MessageManager::callAsync ([q = queue] { q->runWaiting(); }))
    {
        // The loop has stopped: no message of ours runs again.
        queue->runWaiting();
        return true;
    }

    const bool waits = turn.held && ! queue->unanswered.load();
    if (waits && handed->waitUntil (deadline))
        return true;

    // A call posted as the loop stopped lands behind its end and never runs:
    // it is done here once the message thread has had its time.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
    {
        if (! waits)
            (void) handed->waitUntil (deadline);
        queue->runWaiting();
        return true;
    }

    // Still waiting its turn: until the message thread has run it, later
    // calls wait no more. (Taken already, it is running: the thread answers.)
    const std::lock_guard<std::mutex> hold (queue->lock);
    if (std::find (queue->waiting.begin(), queue->waiting.end(), handed) != queue->waiting.end())
        queue->unanswered = true;
    return false;
}

void HostCalls::close()
{
    {
        const std::lock_guard<std::mutex> hold (queue->lock);
        queue->open = false;
        queue->waiting.clear();
    }
    // A call running on another thread ends before the owner's members go.
    const std::lock_guard<std::recursive_mutex> hold (queue->running);
}
} // namespace tavo::brum
