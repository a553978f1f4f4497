#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavo::test
{
// Runs `work` on a thread of its own and waits until it is done, at most
// `seconds`. A call that blocks for good (a read from a pipe without a
// writer) then fails the test instead of hanging the suite: its thread is
// left behind, blocked. Wall time, since a blocked read spends no processor
// time; the bound is far above what a finished call ever takes.
inline bool finishesWithin (double seconds, std::function<void()> work)
{
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread ([shared, work = std::move (work)]
    {
        work();
        const std::lock_guard<std::mutex> hold (shared->lock);
        shared->done = true;
        shared->changed.notify_all();
    }).detach();

    std::unique_lock<std::mutex> hold (shared->lock);
    return shared->changed.wait_for (hold, std::chrono::duration<double> (seconds), [&] { return shared->done; });
}
} // namespace tavo::test
