#pragma once

#include <ctime>

namespace tavo::test
{
// Processor time spent by the calling thread, in seconds: bounds on the cost
// of a step hold however loaded the machine is, which wall time does not.
inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}
} // namespace tavo::test
