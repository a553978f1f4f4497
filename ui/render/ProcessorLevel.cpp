#include "ui/render/ProcessorLevel.h"

namespace tavo::brum::ui::render
{
const char* nameOf (Level level) noexcept
{
    switch (level)
    {
        case Level::plain: return "plain";
        case Level::sse2: return "sse2";
        case Level::sse41: return "sse41";
        case Level::avx2: return "avx2";
        case Level::avx2fma: return "avx2fma";
    }
    return "plain";
}

Level ProcessorLevel::firstAsked() noexcept
{
    const auto machine = ofMachine();
    auto expected = unknown;
    // A level a test set meanwhile stays.
    chosen.compare_exchange_strong (expected, static_cast<int> (machine), std::memory_order_relaxed);
    return current();
}

Level ProcessorLevel::ofMachine() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The features are read by a constructor of the runtime, which another
    // static constructor may precede.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2"))
        return __builtin_cpu_supports ("fma") ? Level::avx2fma : Level::avx2;
    if (__builtin_cpu_supports ("sse4.1"))
        return Level::sse41;
    return Level::sse2;
#else
    return Level::plain;
#endif
}
} // namespace tavo::brum::ui::render
