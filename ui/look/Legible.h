#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tavo::legible
{
// Relative luminance of a colour by the WCAG 2 formula (alpha ignored).
float luminance (juce::Colour c);

// WCAG 2 contrast ratio of two colours, 1 .. 21.
float contrast (juce::Colour a, juce::Colour b);

// The foreground made opaque when it already reaches minRatio against the
// background; otherwise the first colour of its hue whose lightness, walked in
// hundredths toward white on a dark background (luminance below 0.18) or toward
// black on a light one, reaches it; white or black when nothing does.
juce::Colour reach (juce::Colour foreground, juce::Colour background, float minRatio);
} // namespace tavo::legible
