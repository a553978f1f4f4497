/*
 * Copies a picture straight into the window's pixels when it would land there unscaled and
 * unrotated, and otherwise leaves the drawing to the caller. All the tests in replace come before
 * the first write, so a result of false means the window is untouched and the picture can still be
 * drawn the usual way.
 */
#include "ui/look/WindowContext.h"

#include <cmath>
#include <cstring>

namespace tavo::brum
{
WindowContext::WindowContext (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& clip)
    : juce::LowLevelGraphicsSoftwareRenderer (target, origin, clip)
{
}

bool WindowContext::replace (const juce::Image& picture, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    if (state.clip == nullptr)
        return true; // nothing of it would show
    using Rectangles = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion;
    const auto* rectangles = dynamic_cast<const Rectangles*> (state.clip.get());
    // A row copy cannot fade pixels, follow a soft-edged clip or convert formats, so any of these
    // refuses the picture.
    if (rectangles == nullptr || picture.getFormat() != juce::Image::ARGB || state.image.getFormat() != juce::Image::ARGB
        || state.fillType.colour.getAlpha() != 0xff)
        return false;

    // Where the picture's pixel grid lies on the window's, as JUCE itself
    // places an image that needs no resampling.
    const auto t = state.transform.getTransformWith (transform);
    constexpr float nearlyOne = 0.002f;
    // The bound on the offsets keeps the conversion below within an int: 1.0e6 times 256 is
    // 2.56e8.
    if (! (std::abs (t.mat01) < nearlyOne && std::abs (t.mat10) < nearlyOne && std::abs (t.mat00 - 1.0f) < nearlyOne
           && std::abs (t.mat11 - 1.0f) < nearlyOne && std::isfinite (t.mat02) && std::isfinite (t.mat12)
           && std::abs (t.mat02) < 1.0e6f && std::abs (t.mat12) < 1.0e6f))
        return false;
    // This rounds to the nearest pixel in steps of 1/256: 10.6 becomes 2713, adding 128 gives
    // 2841, and the shift leaves 11.
    const auto x = (static_cast<int> (t.mat02 * 256.0f) + 128) >> 8;
    const auto y = (static_cast<int> (t.mat12 * 256.0f) + 128) >> 8;
    const juce::Rectangle<int> landing { x, y, picture.getWidth(), picture.getHeight() };

    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);
    for (const auto& clipped : rectangles->clip)
    {
        // Cutting to both the picture's landing place and the window image keeps the source and
        // target pointers inside their pixels. An empty result has no rows and copies nothing.
        const auto area = clipped.getIntersection (landing).getIntersection (state.image.getBounds());
        for (int row = area.getY(); row < area.getBottom(); ++row)
            std::memcpy (to.getPixelPointer (area.getX(), row), from.getPixelPointer (area.getX() - x, row - y),
                         static_cast<size_t> (area.getWidth()) * 4);
    }
    return true;
}
} // namespace tavo::brum
