#pragma once

#include <functional>

namespace tavo::shell
{
// Opens the standalone shell's audio and MIDI device settings. The shell sets
// it before it makes its window; a build without the shell (a plug-in, the
// tests) leaves it empty, and the window then offers the host's ports.
inline std::function<void()> openPorts;
} // namespace tavo::shell
