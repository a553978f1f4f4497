/*
 * Replaces the program's global operator new and delete with versions over malloc and free, and
 * counts allocations while a scope is open. The forms of new go through two helpers, which raise
 * the calling thread's total only when openScopes is above zero. A scope notes the total when it
 * opens and count() subtracts that, so nested scopes work without a reset, the outer one including
 * what the inner one saw. Open, read and close a scope on one thread, since both counters are
 * thread-local.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Counted per thread: the code under test runs on the test's own thread, while
// JUCE's timer and message threads may allocate at any moment beside it.
thread_local int openScopes = 0;
thread_local std::size_t allocations = 0;

void* countedAllocate (std::size_t size)
{
    if (openScopes > 0)
        ++allocations;
    // malloc may return null for zero bytes, which would pass for exhausted memory here, so one
    // byte is requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned (std::size_t size, std::align_val_t align)
{
    if (openScopes > 0)
        ++allocations;
    const auto alignment = static_cast<std::size_t> (align);
    // Rounds the size up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 give
    // 163 / 64 = 2, so 128.
    const auto rounded = ((size == 0 ? 1 : size) + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc (alignment, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The exception has to end here, as one leaving a noexcept function terminates the program.
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return countedAllocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAllocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace tavo::test
{
AllocationScope::AllocationScope() : start (allocations)
{
    ++openScopes;
}

AllocationScope::~AllocationScope()
{
    --openScopes;
}

std::size_t AllocationScope::count() const
{
    return allocations - start;
}
} // namespace tavo::test
