#pragma once

#include "engine/ParamTable.h"

namespace tavo::brum
{
// Rolls the modules named by their part keys (every module but VAIVÉN) in
// place. amount 0..1 sets how far real values step and how likely switches
// and choices change; the performance settings (HIELO, MIX, DRY, OUT and all
// of VAIVÉN) are never touched. The order of the draws
// from the generator is fixed, so a seed always gives the same roll.
void rollRandom (ParamValues& values, const juce::StringArray& keys, float amount, juce::Random& random);
} // namespace tavo::brum
