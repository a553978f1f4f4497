#pragma once

#include <juce_core/juce_core.h>

namespace tavo::brum
{
// The product's folder for the user's files: Music / "Quillmoor" / "TAVO BRUM".
// Computed here only; nothing is created.
juce::File getDataFolder();
} // namespace tavo::brum
