#pragma once

#include <ctime>

namespace tavo::test
{
// Processor time spent by the calling thread, in seconds: it does not grow
// with the machine's load, as wall time does.
inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// The processor time past which a read of a hostile file has gone wrong: a
// loop or a walk quadratic in the input (the framework's reader appending
// 400,000 children, or checking 300,000 attributes against each other) runs
// for minutes, while the slowest of these reads finishes a pass in 0.4 s
// here and in a few seconds under the slowest sanitizer. A backstop, not a
// measure of cost: what a read costs is the benchmarks' to say.
inline constexpr double crawlBoundSeconds = 60.0;
} // namespace tavo::test
