/*
 * Paints one frame at the display's physical resolution. Each frame starts with begin, which takes
 * the window's own pixels when the context lends them and an image kept here otherwise, then opens
 * a context on them that is scaled to component units. The steps in between write straight into
 * those pixels, so their order decides what covers what. present ends the frame and copies the
 * kept image out if the window lent nothing. The masks for corners and outline outlive the frame
 * and are found anew only when their shape changes.
 */
#include "ui/cloud/FrameImage.h"

#include "ui/cloud/PixelBlend.h"
#include "ui/look/WindowContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavo::brum::ui
{
namespace
{
// Holds only for images of four bytes a pixel; the single-channel mask in findCoverage is read
// through getPixelPointer instead.
juce::uint32* row (const juce::Image::BitmapData& bitmap, int y) noexcept
{
    return reinterpret_cast<juce::uint32*> (bitmap.getLinePointer (y));
}
} // namespace

void FrameImage::begin (juce::Graphics& g, int width, int height)
{
    context.reset();
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The scale is divided by later, so zero, negative or non-finite values fall back to 1.
    scale = std::isfinite (physicalScale) && physicalScale > 0.0f ? physicalScale : 1.0f;
    componentWidth = width;
    componentHeight = height;

    // At least one pixel each way, even for an empty component. A width of 401 at scale 1.25 gives
    // 501.25, so 501 pixels.
    const auto w = std::max (1, juce::roundToInt (static_cast<float> (width) * scale));
    const auto h = std::max (1, juce::roundToInt (static_cast<float> (height) * scale));
    auto* window = dynamic_cast<WindowContext*> (&g.getInternalContext());
    pixels = window != nullptr ? window->pixelsUnder (w, h, juce::AffineTransform::scale (1.0f / scale)) : juce::Image();
    inWindow = pixels.isValid();
    if (! inWindow)
    {
        // An image of the right size is reused without clearing: whatever a frame leaves unwritten
        // still shows the frame before.
        if (own.isNull() || own.getWidth() != w || own.getHeight() != h)
            own = juce::Image (juce::Image::ARGB, w, h, true);
        pixels = own;
    }

    context.emplace (pixels);
    context->addTransform (juce::AffineTransform::scale (scale));
}

void FrameImage::spreadColumn()
{
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (column, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < to.height; ++y)
    {
        auto* out = row (to, y);
        // Only the first pixel of each row of column is read, so column needs at least as many
        // rows as the frame.
        std::fill (out, out + to.width, *row (from, y));
    }
}

void FrameImage::blend (const juce::Image& layer, int left, int top)
{
    if (layer.isNull())
        return;
    const auto area = pixels.getBounds().getIntersection ({ left, top, layer.getWidth(), layer.getHeight() });
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (layer, juce::Image::BitmapData::readOnly);
    jassert (from.pixelFormat == juce::Image::ARGB);
    // The clipped start is carried over to the layer: with left at -3 the area starts at frame
    // pixel 0 and reads from layer pixel 3.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        pixels::overRow (row (to, y) + area.getX(), row (from, y - top) + (area.getX() - left), area.getWidth());
}

void FrameImage::screenLines (juce::uint8 alpha)
{
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    // Each line from y to y + 1 in component units, its ends on a 1/256 pixel
    // grid as JUCE's edge tables place them; a row darkens by its coverage.
    for (float y = 0.0f; y < static_cast<float> (componentHeight); y += 2.0f)
    {
        const auto from = juce::roundToInt (y * scale * 256.0f);
        const auto to256 = juce::roundToInt ((y + 1.0f) * scale * 256.0f);
        // At scale 1.5 the line at y = 2 runs from 768 to 1152: row 3 is covered by 256, row 4 by
        // 128. The - 1 keeps a line that ends on a row's edge out of the next row.
        for (int r = from >> 8; r <= (to256 - 1) >> 8 && r < to.height; ++r)
        {
            if (r < 0)
                continue;
            const auto covered = std::min (to256, (r + 1) * 256) - std::max (from, r * 256);
            if (covered <= 0)
                continue;
            const auto level = static_cast<juce::uint32> (std::min (covered, 255));
            // With alpha 40, a level of 128 gives (40 * 129) >> 8 = 20; a full row takes alpha
            // unchanged.
            const auto a = level >= 255 ? static_cast<juce::uint32> (alpha) : (static_cast<juce::uint32> (alpha) * (level + 1)) >> 8;
            pixels::overRow (row (to, r), a << 24, to.width);
        }
    }
}

// With inside set, keeps the pixels the path touches; without it, those it does not fully cover,
// partly covered edges included.
void FrameImage::findCoverage (Coverage& found, const juce::Path& path, bool inside)
{
    found.pixels.clear();
    juce::Image mask (juce::Image::SingleChannel, pixels.getWidth(), pixels.getHeight(), true);
    {
        // The block ends the context before the mask is read back.
        juce::Graphics g (mask);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    }
    // Filled in white, a mask pixel holds the very level JUCE's edge table gave it.
    const juce::Image::BitmapData coverage (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < coverage.height; ++y)
        for (int x = 0; x < coverage.width; ++x)
        {
            const auto level = *coverage.getPixelPointer (x, y);
            if (inside ? level > 0 : level < 255)
                found.pixels.push_back ({ x, y, level });
        }
}

void FrameImage::roundCorners (float radius)
{
    const std::array<float, 8> shape { radius, scale, static_cast<float> (componentWidth), static_cast<float> (componentHeight) };
    if (shape != corners.shape)
    {
        corners.shape = shape;
        juce::Path frame;
        frame.addRoundedRectangle (0.0f, 0.0f, static_cast<float> (componentWidth), static_cast<float> (componentHeight), radius);
        findCoverage (corners, frame, false);
    }
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    for (const auto& pixel : corners.pixels)
    {
        auto& p = row (to, pixel.y)[pixel.x];
        // Scales what is already there, so anything blended over the corners later is not cut, and
        // a second call in one frame would thin the edges again.
        p = pixel.coverage == 0 ? 0u : pixels::scaled (p, pixel.coverage);
    }
}

void FrameImage::outline (juce::Rectangle<float> area, float radius, float thickness, juce::Colour colour)
{
    const std::array<float, 8> shape { area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, thickness, scale,
                                       static_cast<float> (pixels.getWidth() * 65536 + pixels.getHeight()) };
    // The colour is not part of the shape: it is applied pixel by pixel below, so a new colour
    // alone reuses the mask.
    if (shape != rim.shape)
    {
        rim.shape = shape;
        juce::Path rounded, stroke;
        rounded.addRoundedRectangle (area, radius);
        // Flattened for the display's resolution, as a stroke through the context would be.
        juce::PathStrokeType (thickness).createStrokedPath (stroke, rounded, {}, scale);
        findCoverage (rim, stroke, true);
    }
    // As JUCE fills a solid colour: the colour scaled by a pixel's level, laid over it.
    const auto argb = colour.getPixelARGB();
    // The ink is premultiplied, so scaling it by coverage fades its colour and alpha together.
    const auto ink = argb.getNativeARGB();
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    for (const auto& pixel : rim.pixels)
    {
        auto& p = row (to, pixel.y)[pixel.x];
        p = pixels::over (p, pixel.coverage == 255 ? ink : pixels::scaled (ink, pixel.coverage));
    }
}

void FrameImage::present (juce::Graphics& g)
{
    context.reset();
    pixels = {}; // the window's pixels are lent for one paint only
    // The frame was painted in the window's own pixels, so nothing is left to copy.
    if (inWindow)
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    const auto onto = juce::AffineTransform::scale (1.0f / scale);
    // The frame is opaque but for its cut corners, where the window holds
    // nothing (what is beneath an opaque view is never painted): copied in,
    // its pixels are those blending it would give, for a fraction of the work.
    if (auto* window = dynamic_cast<WindowContext*> (&g.getInternalContext()); window != nullptr && window->replace (own, onto))
        return;
    // Reached when the context is no WindowContext or its replace returns false; the image is then
    // blended as usual.
    g.drawImageTransformed (own, onto);
}
} // namespace tavo::brum::ui
