#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::test
{
// Brings a window's painting up to date with the display server: a state, not
// a while. When it returns true,
//   - every message ready on the message loop has been delivered,
//   - the server has done everything the framework's connection asked of it
//     (maps, unmaps, pictures) and every event it sent back (exposes, the
//     answers to pictures) has been handled,
//   - the window waits for no picture the server has not taken yet, and
//   - whatever the window was asked to repaint has been painted.
// So a paint counted afterwards was asked for afterwards, and a repaint asked
// for before it cannot land later. The framework paints a window only once
// the server has taken its last picture, which a busy machine answers late:
// waiting for a quiet while cannot tell "nothing asked" from "not answered
// yet". The time limit only stops a broken build from hanging; false then.
bool catchUpPainting (juce::ComponentPeer& peer, int timeoutMs = 10000);
} // namespace tavo::test
