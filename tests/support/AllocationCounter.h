#pragma once

#include <cstddef>

namespace tavo::test
{
// Counts the global operator new calls made on the thread that opened the
// scope while it is alive. Used to prove that audio-thread code, run here on
// the test's thread, never allocates.
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope (const AllocationScope&) = delete;
    AllocationScope& operator= (const AllocationScope&) = delete;

    // Allocations counted since this scope opened.
    std::size_t count() const;

private:
    std::size_t start;
};
} // namespace tavo::test
