#include "ui/cloud/LightBuffer.h"

#include <algorithm>
#include <cmath>

namespace tavo::brum::ui
{
namespace
{
// Adds weight times the light to pixel (x, y) when it lies in the buffer and
// above the horizon of its column.
struct Plotter
{
    float* data;
    int width;
    int height;
    const float* horizon;
    float r, g, b;

    void add (int x, int y, float weight) const noexcept
    {
        if (x < 0 || x >= width || y < 0 || y >= height)
            return;
        if (horizon != nullptr && ! (static_cast<float> (y) < horizon[x]))
            return;
        auto* p = data + 3 * (static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x));
        p[0] += weight * r;
        p[1] += weight * g;
        p[2] += weight * b;
    }
};

// First and last whole step from a to b (a <= b) that lies in 0 .. size - 1,
// computed in floats so that far-off ends never overflow an int.
bool stepRange (float a, float b, int size, int& first, int& last) noexcept
{
    const auto lo = std::max (0.0f, std::ceil (a));
    const auto hi = std::min (static_cast<float> (size - 1), std::trunc (b));
    if (lo > hi)
        return false;
    first = static_cast<int> (lo);
    last = static_cast<int> (hi);
    return true;
}

// The pixel index below a coordinate, or false when neither it nor the next
// pixel can lie in 0 .. size - 1.
bool cellOf (float v, int size, int& cell, float& fraction) noexcept
{
    const auto below = std::floor (v);
    if (! (below >= -1.0f && below < static_cast<float> (size)))
        return false;
    cell = static_cast<int> (below);
    fraction = v - below;
    return true;
}
} // namespace

void Canvas::line (float x0, float y0, float x1, float y1, float r, float g, float b) const noexcept
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;

    const auto dx = x1 - x0;
    const auto dy = y1 - y0;
    // A non-finite end, or ends so far apart that their distance overflows.
    if (! (std::isfinite (dx) && std::isfinite (dy)))
        return;

    const Plotter plot { pixels->data(), width, height, horizon, r, g, b };

    if (std::abs (dx) >= std::abs (dy))
    {
        const bool forward = dx >= 0.0f;
        const auto xa = forward ? x0 : x1, ya = forward ? y0 : y1;
        const auto xb = forward ? x1 : x0, yb = forward ? y1 : y0;
        const auto q = dx == 0.0f ? 0.0f : (yb - ya) / (xb - xa);
        const auto k = std::sqrt (1.0f + q * q);

        int first = 0, last = -1;
        if (! stepRange (xa, xb, width, first, last))
            return;

        for (int x = first; x <= last; ++x)
        {
            int yi = 0;
            float f = 0.0f;
            if (! cellOf (ya + (static_cast<float> (x) - xa) * q, height, yi, f))
                continue;
            plot.add (x, yi, (1.0f - f) * k);
            plot.add (x, yi + 1, f * k);
        }
        return;
    }

    const bool forward = dy >= 0.0f;
    const auto xa = forward ? x0 : x1, ya = forward ? y0 : y1;
    const auto xb = forward ? x1 : x0, yb = forward ? y1 : y0;
    const auto q = (xb - xa) / (yb - ya);
    const auto k = std::sqrt (1.0f + q * q);

    int first = 0, last = -1;
    if (! stepRange (ya, yb, height, first, last))
        return;

    for (int y = first; y <= last; ++y)
    {
        int xi = 0;
        float f = 0.0f;
        if (! cellOf (xa + (static_cast<float> (y) - ya) * q, width, xi, f))
            continue;
        plot.add (xi, y, (1.0f - f) * k);
        plot.add (xi + 1, y, f * k);
    }
}

float LightBuffer::begin (juce::Graphics& g, int componentWidth, int componentHeight)
{
    return begin (g.getInternalContext().getPhysicalPixelScaleFactor(), componentWidth, componentHeight);
}

float LightBuffer::begin (float physicalScale, int componentWidth, int componentHeight)
{
    // Sharp lines on dense screens, but never more than 3 x 3 buffer pixels a pixel.
    const auto s = physicalScale > 3.0f ? 3.0f : (physicalScale >= 1.0f ? physicalScale : 1.0f);

    width = std::max (0, juce::roundToInt (static_cast<float> (componentWidth) * s));
    height = std::max (0, juce::roundToInt (static_cast<float> (componentHeight) * s));

    const auto imageWidth = image.isNull() ? 0 : image.getWidth();
    const auto imageHeight = image.isNull() ? 0 : image.getHeight();
    if (image.isNull() || imageWidth != width || imageHeight != height)
        image = juce::Image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true);

    // assign keeps the capacity, so a pass of unchanged size allocates nothing.
    buffer.assign (static_cast<size_t> (width) * static_cast<size_t> (height) * 3, 0.0f);
    return s;
}

void LightBuffer::render (juce::Colour c, bool invert)
{
    if (width <= 0 || height <= 0)
        return;

    const juce::Image::BitmapData bitmap (image, 0, 0, width, height, juce::Image::BitmapData::writeOnly);
    const auto cr = c.getFloatRed(), cg = c.getFloatGreen(), cb = c.getFloatBlue();
    const auto* source = buffer.data();

    for (int y = 0; y < height; ++y)
    {
        auto* row = bitmap.getLinePointer (y);
        for (int x = 0; x < width; ++x, source += 3, row += bitmap.pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (row);
            const auto r = std::min (source[0], 1.0f);
            const auto g = std::min (source[1], 1.0f);
            const auto b = std::min (source[2], 1.0f);
            const auto m = std::max (r, std::max (g, b));

            if (! (m > 0.002f))
            {
                pixel->setARGB (0, 0, 0, 0);
                continue;
            }

            const auto alpha = static_cast<juce::uint8> (255.0f * m);
            // Both forms are valid premultiplied pixels: no channel exceeds alpha.
            if (invert)
                pixel->setARGB (alpha,
                                static_cast<juce::uint8> (255.0f * m * cr),
                                static_cast<juce::uint8> (255.0f * m * cg),
                                static_cast<juce::uint8> (255.0f * m * cb));
            else
                pixel->setARGB (alpha,
                                static_cast<juce::uint8> (255.0f * r),
                                static_cast<juce::uint8> (255.0f * g),
                                static_cast<juce::uint8> (255.0f * b));
        }
    }
}

void LightBuffer::show (juce::Graphics& g, juce::Colour c, bool invert, int componentWidth, int componentHeight)
{
    if (width <= 0 || height <= 0)
        return;

    render (c, invert);

    if (g.isClipEmpty())
        return;

    const auto transform = juce::AffineTransform::scale (static_cast<float> (componentWidth) / static_cast<float> (image.getWidth()),
                                                         static_cast<float> (componentHeight) / static_cast<float> (image.getHeight()));
    // The image is made at the display's own resolution, so it lands almost
    // pixel for pixel: the cheapest resampling shows the same picture.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, transform, false);
}
} // namespace tavo::brum::ui
