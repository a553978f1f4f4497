#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace tavo::test
{
// Painting probes: draw on an opaque backdrop, then look at chosen pixels with
// a tolerance (antialiasing and blending round differently); never compare
// whole images.
inline juce::Image paintOn (juce::Colour backdrop, int width, int height,
                            const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    paint (g);
    return image;
}

inline juce::Image snapshot (juce::Component& c, juce::Colour backdrop)
{
    return paintOn (backdrop, c.getWidth(), c.getHeight(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
}

inline bool colourNear (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Whether a pixel within radius of (x, y) has the colour.
inline bool seenNear (const juce::Image& image, int x, int y, juce::Colour colour, int radius = 1, int tolerance = 4)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.getBounds().contains (x + dx, y + dy)
                && colourNear (image.getPixelAt (x + dx, y + dy), colour, tolerance))
                return true;
    return false;
}

// The share of the area's pixels that have the colour.
inline float shareOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 4)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return 0.0f;
    int hits = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            hits += colourNear (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return (float) hits / (float) (area.getWidth() * area.getHeight());
}

// How many pixels of two images of one size differ at all.
inline int countDifferent (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

inline juce::String describe (juce::Colour c) { return c.toDisplayString (true); }
} // namespace tavo::test
