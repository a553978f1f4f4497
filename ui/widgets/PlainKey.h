#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum::ui
{
// A key pressed without shift, ctrl, alt or command: the panels' own close
// and scroll keys act only on these, leaving combinations to the editor.
inline bool isPlainKey (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! (m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown());
}
} // namespace tavo::brum::ui
