#pragma once

#include <cstddef>

namespace tavo::test
{
// Counts every global operator new made on any thread while at least one
// scope is alive. Used to prove that audio-thread code never allocates.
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
