#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tavo::brum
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
};
} // namespace tavo::brum
