#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace tavo::brum::render
{
// A layer of a picture that does not move between frames, kept as an image
// at the display's resolution and painted again only when what it is drawn
// from changes. The image lies on the display's pixel grid from pixel
// (left(), top()) on, so laying it into a frame of the same scale gives the
// pixels that painting the layer there would. The last two versions are
// kept: a picture that jitters between two places (a frozen cloud) paints
// neither again.
class LayerCache
{
public:
    // What the layer is drawn from; any change paints it anew. Each layer
    // fills in what it has and leaves the rest as it is.
    struct Key
    {
        juce::Point<float> place;  // where it is drawn, component units (a disc's centre, a text's corner)
        juce::Point<float> size;   // how large (a disc's radius both ways, the view's size)
        float shake = 0.0f;        // how far the picture is shaken down
        juce::uint32 ink = 0;      // the colours it is drawn in, ARGB
        juce::uint32 backdrop = 0;
        int version = 0;           // anything else: a text's version, the skin's inversion

        // Compares the numbers as numbers: a NaN never matches.
        bool operator== (const Key& o) const noexcept
        {
            return place.x == o.place.x && place.y == o.place.y && size.x == o.size.x && size.y == o.size.y && shake == o.shake
                && ink == o.ink && backdrop == o.backdrop && version == o.version;
        }
        bool operator!= (const Key& o) const noexcept { return ! operator== (o); }
    };

    // The layer over `area` (component units) at the physical scale: the
    // image as it was when the key and the scale are those it was made with,
    // else painted anew through paintLayer (which draws in component units).
    // Null when the area is empty or not finite.
    template <typename PaintLayer>
    const juce::Image& refresh (float scale, juce::Rectangle<float> area, const Key& key, PaintLayer&& paintLayer)
    {
        return refreshPixels (scale, area, key, [&] (juce::Image& image, const juce::AffineTransform& base)
        {
            juce::Graphics layer (image);
            layer.addTransform (base);
            paintLayer (layer);
        });
    }

    // The same, painted anew through paintPixels (image, base): straight into
    // the cleared image, `base` being the transform a context on it takes
    // from component units.
    template <typename PaintPixels>
    const juce::Image& refreshPixels (float scale, juce::Rectangle<float> area, const Key& key, PaintPixels&& paintPixels)
    {
        const auto left = std::floor (area.getX() * scale), right = std::ceil (area.getRight() * scale);
        const auto top = std::floor (area.getY() * scale), bottom = std::ceil (area.getBottom() * scale);
        constexpr float largest = 16384.0f;
        if (! (right - left > 0.0f && bottom - top > 0.0f && right - left <= largest && bottom - top <= largest
               && std::abs (left) <= largest && std::abs (top) <= largest))
        {
            latest = -1;
            return none;
        }
        const auto width = static_cast<int> (right - left);
        const auto height = static_cast<int> (bottom - top);

        for (int i = 0; i < 2; ++i)
        {
            const auto& slot = slots[static_cast<size_t> (i)];
            if (slot.image.isValid() && slot.key == key && slot.scale == scale && slot.top == top && slot.left == left
                && slot.image.getWidth() == width && slot.image.getHeight() == height)
            {
                latest = i;
                return slot.image;
            }
        }

        // The version not shown last is painted anew.
        latest = latest == 0 ? 1 : 0;
        auto& slot = slots[static_cast<size_t> (latest)];
        if (slot.image.isNull() || slot.image.getWidth() != width || slot.image.getHeight() != height)
            slot.image = juce::Image (juce::Image::ARGB, width, height, true);
        else
            slot.image.clear (slot.image.getBounds());
        paintPixels (slot.image, juce::AffineTransform::scale (scale).translated (-left, -top));
        slot.key = key;
        slot.scale = scale;
        slot.top = top;
        slot.left = left;
        return slot.image;
    }

    // The frame pixel the last refreshed image starts at.
    int left() const noexcept { return latest < 0 ? 0 : static_cast<int> (slots[static_cast<size_t> (latest)].left); }
    int top() const noexcept { return latest < 0 ? 0 : static_cast<int> (slots[static_cast<size_t> (latest)].top); }

private:
    struct Slot
    {
        juce::Image image;
        Key key {};
        float scale = 0.0f;
        float top = 0.0f;
        float left = 0.0f;
    };
    std::array<Slot, 2> slots;
    int latest = -1;
    juce::Image none;
};
} // namespace tavo::brum::render
