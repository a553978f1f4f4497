#include "ui/render/CpuLevel.h"

namespace tavo::brum::render
{
const char* nameOf (Cpu level) noexcept
{
    switch (level)
    {
        case Cpu::plain: return "plain";
        case Cpu::sse2: return "sse2";
        case Cpu::sse41: return "sse41";
        case Cpu::avx2: return "avx2";
        case Cpu::avx2fma: return "avx2fma";
    }
    return "plain";
}

Cpu CpuLevel::firstAsked() noexcept
{
    const auto machine = ofMachine();
    auto expected = unknown;
    // A level a test set meanwhile stays.
    chosen.compare_exchange_strong (expected, static_cast<int> (machine), std::memory_order_relaxed);
    return current();
}

Cpu CpuLevel::ofMachine() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The features are read by a constructor of the runtime, which another
    // static constructor may precede.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2"))
        return __builtin_cpu_supports ("fma") ? Cpu::avx2fma : Cpu::avx2;
    if (__builtin_cpu_supports ("sse4.1"))
        return Cpu::sse41;
    return Cpu::sse2;
#else
    return Cpu::plain;
#endif
}
} // namespace tavo::brum::render
