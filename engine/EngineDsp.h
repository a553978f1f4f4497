#pragma once

// The engine's view of the small DSP types, and the cache hints of its lines.

#include "engine/Engine.h"
#include "engine/dsp/Allpass.h"
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/Hadamard.h"
#include "engine/dsp/Limits.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/Ring.h"
#include "engine/dsp/StateVariableFilter.h"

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
    juce::ignoreUnused (address);
#endif
}
} // namespace tavo::brum::dsp
