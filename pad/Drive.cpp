/*
 * Looks up the names and beat lengths of the drive's settings, and turns a shape and a phase into
 * a point on the pad. drivePoint works out an offset of -1..1 on each axis, scales it by half the
 * size, adds the centre and clips the result. No state is kept between calls, so the caller owns
 * the phase.
 */
#include "pad/Drive.h"

#include "common/Finite.h"

#include <cmath>

namespace tavo::pad
{
namespace
{
constexpr const char* shapeNames[] = { "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" };
constexpr const char* rateNames[] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
constexpr double rateBeats[] = { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };

// SQUARE visits top left, top right, bottom right, bottom left (y grows upward).
constexpr double squareX[] = { -1.0, 1.0, 1.0, -1.0 };
constexpr double squareY[] = { 1.0, 1.0, -1.0, -1.0 };

// The tables have six entries each, so 5 is their last index.
size_t clampIndex (int index)
{
    return (size_t) juce::jlimit (0, 5, index);
}

double fraction (double u)
{
    return u - std::floor (u);
}

// -1 at the start of a turn, 1 at its middle.
double triangle (double u)
{
    const auto f = fraction (u);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

// Wraps while still a double, so a large k cannot overflow the int. The floor turns -1 into 3, the
// corner before the first.
int wrapQuarter (double k)
{
    return (int) (k - 4.0 * std::floor (k / 4.0));
}
} // namespace

const char* driveShapeName (int shape) { return shapeNames[clampIndex (shape)]; }
const char* driveRateName (int rate)   { return rateNames[clampIndex (rate)]; }
double driveBeats (int rate)           { return rateBeats[clampIndex (rate)]; }

juce::Point<float> drivePoint (int shape, double phase, float size, float cx, float cy)
{
    phase = tavo::usablePosition (phase);
    const auto a = 2.0 * juce::MathConstants<double>::pi * phase;
    double dx = std::cos (a), dy = std::sin (a);

    switch (shape)
    {
        case 1: dx = std::sin (a); dy = 0.5 * std::sin (2.0 * a); break;
        case 2: dx = std::sin (a); dy = 0.0; break;
        case 3: dx = triangle (phase); dy = triangle (1.5 * phase + 0.25); break;
        case 4:
        {
            // Glide to the next corner in the first fifth of each quarter, rest for the rest.
            const auto k = std::floor (4.0 * phase);
            const auto j = wrapQuarter (k);
            const auto p = wrapQuarter ((double) j - 1.0);
            // At phase 0.025, 4 * phase is 0.1, so t and e are 0.5: halfway from corner 3 to
            // corner 0. From 0.05 to the end of the quarter t stays at 1 and the point rests.
            const auto t = juce::jlimit (0.0, 1.0, (4.0 * phase - k) / 0.2);
            const auto e = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t);
            dx = squareX[p] + e * (squareX[j] - squareX[p]);
            dy = squareY[p] + e * (squareY[j] - squareY[p]);
            break;
        }
        default: break;
    }

    const auto half = 0.5 * (double) size;
    return { (float) juce::jlimit (0.0, 1.0, (double) cx + half * dx),
             (float) juce::jlimit (0.0, 1.0, (double) cy + half * dy) };
}
} // namespace tavo::pad
