#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace tavo::brum::ui
{
// A layer of a picture that does not move between frames, kept as an image
// at the display's resolution and painted again only when what it is drawn
// from changes. The image lies on the display's pixel grid from pixel
// (left(), top()) on, so laying it into a frame of the same scale gives the
// pixels that painting the layer there would.
class LayerCache
{
public:
    // What the layer is drawn from; any change paints it anew.
    using Key = std::array<float, 10>;

    // The layer over `area` (component units) at the physical scale: the
    // image as it was when the key and the scale are those it was made with,
    // else painted anew through paintLayer (which draws in component units).
    // Null when the area is empty or not finite.
    template <typename PaintLayer>
    const juce::Image& refresh (float scale, juce::Rectangle<float> area, const Key& key, PaintLayer&& paintLayer)
    {
        const auto left = std::floor (area.getX() * scale), right = std::ceil (area.getRight() * scale);
        const auto top = std::floor (area.getY() * scale), bottom = std::ceil (area.getBottom() * scale);
        constexpr float largest = 16384.0f;
        if (! (right - left > 0.0f && bottom - top > 0.0f && right - left <= largest && bottom - top <= largest
               && std::abs (left) <= largest && std::abs (top) <= largest))
        {
            image = {};
            return image;
        }
        const auto width = static_cast<int> (right - left);
        const auto height = static_cast<int> (bottom - top);

        if (image.isNull() || key != madeFrom || scale != madeAt || top != madeTop || left != madeLeft
            || image.getWidth() != width || image.getHeight() != height)
        {
            if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
                image = juce::Image (juce::Image::ARGB, width, height, true);
            else
                image.clear (image.getBounds());
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale (scale).translated (-left, -top));
            paintLayer (layer);
            madeFrom = key;
            madeAt = scale;
            madeTop = top;
            madeLeft = left;
        }
        return image;
    }

    // The frame pixel the image starts at.
    int left() const noexcept { return static_cast<int> (madeLeft); }
    int top() const noexcept { return static_cast<int> (madeTop); }

    // Forgets the image: the next refresh paints the layer anew.
    void reset() { image = {}; }

private:
    juce::Image image;
    Key madeFrom {};
    float madeAt = 0.0f;
    float madeTop = 0.0f;
    float madeLeft = 0.0f;
};
} // namespace tavo::brum::ui
