#pragma once

namespace tavo::brum::dsp
{
// Sixteen lines read and written at sixteen places are more streams than the
// hardware follows on its own: ask for each line's next cache lines early.
constexpr int prefetchAhead = 64;

inline void prefetch (const float* address)
{
#if defined(__GNUC__)
    __builtin_prefetch (address);
#else
    (void) address;
#endif
}
} // namespace tavo::brum::dsp
