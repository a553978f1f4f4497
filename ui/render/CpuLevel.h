#pragma once

// The one answer to which CPU level the window's kernels run at. A kernel
// with several builds (plain, four lanes, eight lanes, with fused
// multiply-adds) asks here at each call, never the processor itself, so that
// the choice is made in one place and a test can lower it to try every build
// this machine can run (tests/support/CpuLevelProbe.h).

#include <atomic>

namespace tavo::test
{
struct CpuLevelProbe;
}

namespace tavo::brum::render
{
// The instructions a level of CPU offers; each level includes those before it.
enum class Cpu : int
{
    plain,   // no vector instructions: what a build for another processor runs
    sse2,    // four lanes, the baseline of every x86-64 processor
    sse41,   // four lanes with 32-bit products in one instruction
    avx2,    // eight lanes
    avx2fma, // eight lanes and fused multiply-adds (the C library's sine takes them then)
};

// "plain", "sse2", "sse41", "avx2", "avx2fma".
const char* nameOf (Cpu level) noexcept;

class CpuLevel
{
public:
    // The level the kernels run at: the machine's, unless a test set another.
    static Cpu current() noexcept
    {
        const auto level = chosen.load (std::memory_order_relaxed);
        return level != unknown ? static_cast<Cpu> (level) : firstAsked();
    }
    static bool atLeast (Cpu level) noexcept { return current() >= level; }

    // The highest level this processor and this build can run, read once
    // the runtime has initialised what it knows of the processor.
    static Cpu ofMachine() noexcept;

private:
    friend struct tavo::test::CpuLevelProbe;

    // Set on first use (a window painted from another static constructor
    // still finds the machine's level), and by tests; constant-initialised,
    // so that asking costs one load.
    static constexpr int unknown = -1;
    static inline std::atomic<int> chosen { unknown };

    static Cpu firstAsked() noexcept;
    static void set (Cpu level) noexcept { chosen.store (static_cast<int> (level), std::memory_order_relaxed); }
};
} // namespace tavo::brum::render
