#pragma once

namespace tavo::test
{
// JUCE puts in its own forgiving X error handler only for a standalone
// application. A test binary is none, and without a window manager (Xvfb) the
// window-manager atoms JUCE reads when a top-level window (a dialog) appears
// do not exist: Xlib's default handler would end the run on the first one.
// This handler forgives them as the application's does.
void ignoreXErrors();
} // namespace tavo::test
