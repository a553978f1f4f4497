/*
 * Finds where a transformed picture would land in the target image and, when it lands without
 * scaling or rotation, gives direct access to those pixels. Both replace and pixelsUnder ask
 * landing for the position and read the clip, transform and image from the renderer's current
 * saved state. One copies a finished picture in, the other hands out a view to draw into; a
 * refusal tells the caller to paint in another way.
 */
#include "ui/render/WindowContext.h"

#include <cmath>
#include <cstring>

namespace tavo::brum::render
{
WindowContext::WindowContext (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& clip)
    : juce::LowLevelGraphicsSoftwareRenderer (target, origin, clip)
{
}

namespace
{
using Rectangles = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion;
}

std::optional<juce::Point<int>> WindowContext::landing (const juce::AffineTransform& transform) const
{
    // The context's own transform is included, so the result is in pixels of the target image.
    const auto t = stack->transform.getTransformWith (transform);
    constexpr float nearlyOne = 0.002f;
    // Written as a negated "all hold", so a NaN anywhere is refused. The limit of a million keeps
    // the product with 256 below within an int.
    if (! (std::abs (t.mat01) < nearlyOne && std::abs (t.mat10) < nearlyOne && std::abs (t.mat00 - 1.0f) < nearlyOne
           && std::abs (t.mat11 - 1.0f) < nearlyOne && std::isfinite (t.mat02) && std::isfinite (t.mat12)
           && std::abs (t.mat02) < 1.0e6f && std::abs (t.mat12) < 1.0e6f))
        return std::nullopt;
    // Rounds to the nearest pixel in 1/256 steps: 10.5 gives (2688 + 128) >> 8 = 11, while 10.25
    // gives 10.
    return juce::Point<int> { (static_cast<int> (t.mat02 * 256.0f) + 128) >> 8, (static_cast<int> (t.mat12 * 256.0f) + 128) >> 8 };
}

bool WindowContext::replace (const juce::Image& picture, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    if (state.clip == nullptr)
        return true; // nothing of it would show
    const auto* rectangles = dynamic_cast<const Rectangles*> (state.clip.get());
    const auto at = landing (transform);
    // A row copy can apply no opacity, hence the demand for a full alpha.
    if (rectangles == nullptr || ! at.has_value() || picture.getFormat() != juce::Image::ARGB
        || state.image.getFormat() != juce::Image::ARGB || state.fillType.colour.getAlpha() != 0xff)
        return false;

    const juce::Rectangle<int> landed { at->x, at->y, picture.getWidth(), picture.getHeight() };
    const juce::Image::BitmapData from (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);
    for (const auto& clipped : rectangles->clip)
    {
        // Cutting to the clip, the picture and the image keeps each copy inside both buffers; an
        // empty cut has no rows.
        const auto area = clipped.getIntersection (landed).getIntersection (state.image.getBounds());
        for (int row = area.getY(); row < area.getBottom(); ++row)
            std::memcpy (to.getPixelPointer (area.getX(), row), from.getPixelPointer (area.getX() - at->x, row - at->y),
                         static_cast<size_t> (area.getWidth()) * 4);
    }
    return true;
}

juce::Image WindowContext::pixelsUnder (int width, int height, const juce::AffineTransform& transform)
{
    auto& state = *stack;
    const auto* rectangles = state.clip == nullptr ? nullptr : dynamic_cast<const Rectangles*> (state.clip.get());
    const auto at = landing (transform);
    if (rectangles == nullptr || ! at.has_value() || state.image.getFormat() != juce::Image::ARGB)
        return {};
    const juce::Rectangle<int> landed { at->x, at->y, width, height };
    // The whole area must be inside, because drawing into the shared pixels bypasses this
    // context's clip.
    if (landed.isEmpty() || ! state.image.getBounds().contains (landed) || ! rectangles->clip.containsRectangle (landed))
        return {};
    return state.image.getClippedImage (landed);
}
} // namespace tavo::brum::render
