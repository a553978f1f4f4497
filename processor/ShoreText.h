#pragma once

#include "engine/ParamTable.h"

#include <juce_core/juce_core.h>

namespace tavo::vaiven
{
// Whether a shore stores row `index`: HIELO and VAIVÉN's rows (TEMPO and MIX
// LOCK among them) stay with the knobs.
bool isStoredInShore (int index);

// A shore's values as saved text: "id=number" pieces of the stored rows,
// joined by single spaces, numbers the same on every machine.
juce::String shoreValuesText (const brum::ParamValues& values);

// Every row starts at its default; each "id=number" piece that names a
// row sets it, clamped into the row. A number that is not finite counts as
// missing.
brum::ParamValues shoreValuesFromText (const juce::String& text);
} // namespace tavo::vaiven
