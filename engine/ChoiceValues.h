#pragma once

// What the engine's timing and pitch choices stand for.

namespace tavo::brum
{
// Length in beats of an ALTITUDE SYNC choice: "FREE" 0, "1/64" 0.0625 .. "1/2" 2.
// The index is clamped into 0..6.
double getSyncBeats (int index);

// Pitch ratio of a LIGHT PITCH choice; index 7 ("+12 / -12") gives 0.5 for the
// second shifter. The index is clamped into 0..7.
float getLightRatio (int index, bool second);

// GATE LENGTH in beats: "1/16" 0.25 .. "1/2" 2, "1 BAR" the numerator (at least 1).
// The index is clamped into 0..4.
double getGateBeats (int index, int numerator);
} // namespace tavo::brum
