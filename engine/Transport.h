#pragma once

namespace tavo::brum
{
// The timing the processor hands to the engine for one block.
struct Transport
{
    bool hostSync = false;    // a host supplies the timing (false in the standalone application)
    bool isPlaying = false;   // the host's play state
    double bpm = 120.0;       // the host's tempo; used only when hostSync
    double ppqPosition = 0.0; // position in quarter notes (the pad engine reads it, the engine does not)
    int numerator = 4;        // time-signature numerator, for the gate's "1 BAR"
};
} // namespace tavo::brum
