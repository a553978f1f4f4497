#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace tavo::brum::ui
{
// A layer of a picture that does not move between frames, kept as an image
// at the display's resolution and painted again only when what it is drawn
// from changes. The image lies on the display's pixel grid, full width, from
// row top() down, so laying it into a frame of the same scale gives the
// pixels that painting the layer there would.
class LayerCache
{
public:
    // What the layer is drawn from; any change paints it anew.
    using Key = std::array<float, 10>;

    // The layer for `rows` (component units, full width) of a component of
    // width w at the physical scale: the image as it was when the key and the
    // scale are those it was made with, else painted anew through paintLayer
    // (which draws in component units). Null when the rows are empty.
    template <typename PaintLayer>
    const juce::Image& refresh (float scale, float w, juce::Range<float> rows, const Key& key, PaintLayer&& paintLayer)
    {
        const auto top = std::floor (rows.getStart() * scale);
        const auto bottom = std::ceil (rows.getEnd() * scale);
        const auto width = juce::roundToInt (w * scale);
        const auto height = static_cast<int> (bottom - top);
        if (width <= 0 || height <= 0)
        {
            image = {};
            return image;
        }

        if (image.isNull() || key != madeFrom || scale != madeAt || top != madeTop
            || image.getWidth() != width || image.getHeight() != height)
        {
            if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
                image = juce::Image (juce::Image::ARGB, width, height, true);
            else
                image.clear (image.getBounds());
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, -top));
            paintLayer (layer);
            madeFrom = key;
            madeAt = scale;
            madeTop = top;
        }
        return image;
    }

    // The frame row the image starts at.
    int top() const noexcept { return static_cast<int> (madeTop); }

    // Forgets the image: the next refresh paints the layer anew.
    void reset() { image = {}; }

private:
    juce::Image image;
    Key madeFrom {};
    float madeAt = 0.0f;
    float madeTop = 0.0f;
};
} // namespace tavo::brum::ui
