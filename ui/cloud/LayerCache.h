#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace tavo::brum::ui
{
// A layer of a picture that does not move between frames, kept as an image
// at the display's resolution and painted again only when what it is drawn
// from changes. The image lies on the display's pixel grid, so stamping it
// gives the pixels that painting the layer there would.
class LayerCache
{
public:
    // What the layer is drawn from; any change paints it anew.
    using Key = std::array<float, 10>;

    // Draws the layer over `rows` (component units, full width) of a
    // component of width w: from the image when the key and the context's
    // scale are those it was made with, else through paintLayer (which draws
    // in component units) into a new image first. `lift` is a translation
    // down that the context holds and the layer was made with; it is undone
    // when the image is stamped, so the image lands where the layer belongs.
    template <typename PaintLayer>
    void draw (juce::Graphics& g, float w, juce::Range<float> rows, const Key& key, float lift, PaintLayer&& paintLayer)
    {
        const auto scale = physicalScale (g);
        const auto top = std::floor (rows.getStart() * scale);
        const auto bottom = std::ceil (rows.getEnd() * scale);
        const auto width = juce::roundToInt (w * scale);
        const auto height = static_cast<int> (bottom - top);
        if (width <= 0 || height <= 0)
            return;

        if (image.isNull() || key != madeFrom || scale != madeAt || top != madeTop
            || image.getWidth() != width || image.getHeight() != height)
        {
            if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
                image = juce::Image (format, width, height, true);
            else
                image.clear (image.getBounds());
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, -top));
            paintLayer (layer);
            madeFrom = key;
            madeAt = scale;
            madeTop = top;
        }

        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image, juce::AffineTransform::translation (0.0f, top).scaled (1.0f / scale).translated (0.0f, -lift));
    }

    // An opaque layer (one that covers every pixel it spans) is kept without
    // alpha: stamping it then copies its pixels instead of blending them.
    explicit LayerCache (bool opaqueLayer = false) : format (opaqueLayer ? juce::Image::RGB : juce::Image::ARGB) {}

    // Forgets the image: the next draw paints the layer anew.
    void reset() { image = {}; }

private:
    static float physicalScale (juce::Graphics& g)
    {
        const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
        return std::isfinite (s) && s > 0.0f ? s : 1.0f;
    }

    juce::Image::PixelFormat format;
    juce::Image image;
    Key madeFrom {};
    float madeAt = 0.0f;
    float madeTop = 0.0f;
};
} // namespace tavo::brum::ui
