#pragma once

#include <juce_core/juce_core.h>

namespace tavo::brum::ui::keys
{
// The modifier keys as this platform's keyboard labels them, for every text
// that tells the user which key to hold: a text naming a key the keyboard does
// not have is a wrong instruction. The framework's command modifier is ctrl
// outside macOS, and alt stands where macOS has option.
#if JUCE_MAC
inline const juce::String command { "cmd" };
inline const juce::String option { "Option" };
#else
inline const juce::String command { "ctrl" };
inline const juce::String option { "Alt" };
#endif
} // namespace tavo::brum::ui::keys
