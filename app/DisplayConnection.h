#pragma once

#include <juce_core/juce_core.h>

namespace tavo::shell
{
// Why no window can open, in the run command's own words; empty when a
// display server answers. Call on the message thread before any window is made.
juce::String missingDisplayAdvice();

// Calls `lastWords` when the connection to the display server breaks (the
// server killed or crashed, a remote session dropped), before the process
// ends: Xlib ends it as soon as its handler returns, so this is the last
// moment anything can be saved. Installed after the framework's own handler,
// which it then calls. Message thread.
void onDisplayLost (std::function<void()> lastWords);
} // namespace tavo::shell
