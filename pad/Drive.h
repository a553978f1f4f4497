#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tavo::pad
{
// The DRIVE tables; each clamps its index to 0..5.
const char* driveShapeName (int shape);   // CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE, DRIFT
const char* driveRateName (int rate);     // 1/4, 1/2, 1 BAR, 2 BARS, 4 BARS, 8 BARS
double driveBeats (int rate);             // beats (quarter notes) per turn: 1 .. 32

inline constexpr int driftShape = 5;

// The point of shapes 0..4 at a phase in turns, reaching size / 2 from the
// centre (cx, cy), each coordinate limited to 0..1. DRIFT (random legs) is
// the engine's; any other shape value draws a circle.
juce::Point<float> drivePoint (int shape, double phase, float size, float cx, float cy);
} // namespace tavo::pad
