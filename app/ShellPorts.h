#pragma once

// Opens the standalone shell's audio and MIDI device settings (defined with
// the shell, in StandaloneApp.cpp); does nothing while there is no shell.
void openShellPorts();
