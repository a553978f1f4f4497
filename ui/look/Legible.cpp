/*
 * Measures how well two colours stand apart and, where that is too little, moves the foreground's
 * lightness until it is enough. Channels are made linear, weighted into a luminance, and two
 * luminances give the ratio. reach() tests its input and each candidate by that same ratio, so its
 * results agree with contrast().
 */
#include "ui/look/Legible.h"

#include <algorithm>
#include <cmath>

namespace tavo::legible
{
namespace
{
float linear (juce::uint8 channel)
{
    const float x = (float) channel / 255.0f;
    return x <= 0.03928f ? x / 12.92f : std::pow ((x + 0.055f) / 1.055f, 2.4f);
}

float ratioOf (float la, float lb)
{
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}
} // namespace

float luminance (juce::Colour c)
{
    return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
}

float contrast (juce::Colour a, juce::Colour b)
{
    return ratioOf (luminance (a), luminance (b));
}

juce::Colour reach (juce::Colour foreground, juce::Colour background, float minRatio)
{
    const auto opaque = foreground.withAlpha ((juce::uint8) 0xff);
    const float lb = luminance (background);

    if (ratioOf (luminance (foreground), lb) >= minRatio)
        return opaque;

    // Hue and the HSB saturation from the bytes; the HSB saturation goes on as
    // the HSL one, so a grey stays grey.
    const int r = foreground.getRed(), g = foreground.getGreen(), b = foreground.getBlue();
    const int hi = std::max ({ r, g, b }), lo = std::min ({ r, g, b });
    const float s = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;

    float h = 0.0f;
    if (hi != 0 && hi != lo)
    {
        const float d = (float) (hi - lo);
        const float dr = (float) (hi - r) / d, dg = (float) (hi - g) / d, db = (float) (hi - b) / d;
        if (r == hi)
            h = db - dg;
        else if (g == hi)
            h = 2.0f + dr - db;
        else
            h = 4.0f + dg - dr;
        // The sector value becomes a fraction of a full turn; a red leaning to blue comes out
        // negative and wraps round by 1.
        h /= 6.0f;
        if (h < 0.0f)
            h += 1.0f;
    }

    const float l0 = (float) (hi + lo) / 2.0f / 255.0f;
    // Near 0.18 both ends offer about the same contrast: white 1.05 / 0.23 = 4.57, black 0.23 /
    // 0.05 = 4.6. Below it white has more to give, above it black.
    const bool dark = lb < 0.18f;

    for (int k = 1; k <= 100; ++k)
    {
        const float step = (float) k / 100.0f;
        const float l = dark ? l0 + step * (1.0f - l0) : (1.0f - step) * l0;
        const auto candidate = juce::Colour::fromHSL (h, s, l, 1.0f);
        if (ratioOf (luminance (candidate), lb) >= minRatio)
            return candidate;
    }

    return dark ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
}
} // namespace tavo::legible
