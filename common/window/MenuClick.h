#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum::ui
{
// The click that opens a menu instead of working the control: the right button
// or a click with ctrl (cmd) held. One rule for the editor's window and the pad
// window alike, so it sits below both, among the header-only window rules
// (tavo_common's data code never includes it). The framework's own
// juce::ModifierKeys::isPopupMenu() knows only the right button on Linux.
inline bool isMenuClick (const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

inline bool isMenuClick (const juce::MouseEvent& e) { return isMenuClick (e.mods); }
} // namespace tavo::brum::ui
