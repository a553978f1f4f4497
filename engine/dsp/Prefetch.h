#pragma once

#include <cstddef>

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

// Reads one byte at the address, which brings its cache line and its page's
// translation in; nothing is kept.
inline void touch (const void* address)
{
    const auto byte = *static_cast<const volatile char*> (address);
    (void) byte;
}

// The value `back` places before `index` in a ring of mask + 1 values.
inline void touchBack (const float* ring, int mask, int index, int back)
{
    touch (ring + ((index - back) & mask));
}

// Every cache line of an object.
inline void touchAll (const void* object, std::size_t bytes)
{
    const auto* first = static_cast<const char*> (object);
    for (std::size_t at = 0; at < bytes; at += 64)
        touch (first + at);
}
} // namespace tavo::brum::dsp
