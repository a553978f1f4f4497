#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum
{
// Whether the native window of a peer is mapped on the screen. The framework
// knows minimised windows (through the window manager) but not a window that
// is merely unmapped, which it keeps painting for nobody. Asks the display
// server directly; true where that cannot be asked.
bool isWindowMapped (const juce::ComponentPeer& peer);
} // namespace tavo::brum
