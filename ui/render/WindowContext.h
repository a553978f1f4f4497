#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tavo::brum::render
{
// The context a window paints through: JUCE's software renderer, with one
// thing more. A picture that lands on the window pixel for pixel can be put
// in place of what the window holds there, row by row, instead of being
// blended into it pixel by pixel.
class WindowContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    WindowContext (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& clip);

    // Puts `picture` (ARGB) where drawing it with `transform` would, inside
    // the clip, its pixels replacing the window's. Only when the transform
    // lands it on the window's pixel grid at its own size, the clip is made
    // of rectangles and the window is ARGB; else false, with nothing done.
    bool replace (const juce::Image& picture, const juce::AffineTransform& transform);

    // The window's own pixels where a picture of the given size drawn with
    // `transform` would land, as an image that shares them, so that a
    // picture can be made right there: only when it would land pixel for
    // pixel, wholly inside the clip and the window, and the window is ARGB;
    // else a null image.
    juce::Image pixelsUnder (int width, int height, const juce::AffineTransform& transform);

private:
    // Where a picture drawn with `transform` puts its top left pixel, when it
    // lands on the window's pixel grid at its own size, as JUCE itself places
    // an image that needs no resampling.
    std::optional<juce::Point<int>> landing (const juce::AffineTransform& transform) const;
};
} // namespace tavo::brum::render
