/*
 * Paints one frame in physical pixels, writing straight into 32-bit image rows where a fill by
 * coverage would otherwise go through the graphics context. The begin call picks the pixels,
 * either lent by the window or kept in an image of its own, and sets the scale that the later
 * calls share. Shapes become coverage through JUCE edge tables, cached pixel lists or the
 * hand-built rows of edge points, and two fill classes blend that coverage into the pixels. The
 * present call ends the frame, copying the frame's own image to the window if the window lent
 * nothing.
 */
#include "ui/render/FrameImage.h"

#include "ui/render/PixelBlend.h"
#include "ui/render/WindowContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavo::brum::render
{
namespace
{
// Treats a line as packed 32-bit pixels with no check of y or of the format, so callers clip y
// first and pass four-byte images.
juce::uint32* row (const juce::Image::BitmapData& bitmap, int y) noexcept
{
    return reinterpret_cast<juce::uint32*> (bitmap.getLinePointer (y));
}

// A solid colour laid into pixels by coverage with the very arithmetic of
// JUCE's solid fill (a lone pixel, a run, a block), runs of pixels at a time.
class SolidFill
{
public:
    // getPixelARGB gives a premultiplied colour, so the ink can be scaled by coverage as one
    // 32-bit word and laid over premultiplied pixels.
    SolidFill (const juce::Image::BitmapData& to, juce::Colour colour) noexcept
        : bitmap (to), ink (colour.getPixelARGB().getNativeARGB())
    {
    }

    // Must come before the pixel and line calls, which write through this row; the rectangle calls
    // find their own rows.
    void setEdgeTableYPos (int y) noexcept { line = row (bitmap, y); }

    void handleEdgeTablePixel (int x, int alpha) const noexcept
    {
        line[x] = overAt (line[x], ink, static_cast<juce::uint32> (alpha));
    }

    void handleEdgeTablePixelFull (int x) const noexcept { line[x] = over (line[x], ink); }

    // The coverage is folded into the ink once, so the whole run blends with one ready colour.
    void handleEdgeTableLine (int x, int width, int alpha) const noexcept { run (line, x, width, scaled (ink, static_cast<juce::uint32> (alpha))); }

    void handleEdgeTableLineFull (int x, int width) const noexcept { run (line, x, width, ink); }

    void handleEdgeTableRectangle (int x, int y, int width, int height, int alpha) const noexcept
    {
        // One scaled colour serves the whole block, since its coverage is the same in each row.
        const auto p = scaled (ink, static_cast<juce::uint32> (alpha));
        for (int r = y; r < y + height; ++r)
            run (row (bitmap, r), x, width, p);
    }

    void handleEdgeTableRectangleFull (int x, int y, int width, int height) const noexcept
    {
        handleEdgeTableRectangle (x, y, width, height, 255);
    }

private:
    static void run (juce::uint32* pixelsOfRow, int x, int width, juce::uint32 p) noexcept
    {
        // An opaque premultiplied colour hides what lies beneath, so the run can be overwritten
        // without reading it.
        if ((p >> 24) >= 0xffu)
            std::fill (pixelsOfRow + x, pixelsOfRow + x + width, p);
        else
            overRow (pixelsOfRow + x, p, width);
    }

    // Held by reference: the bitmap data must outlive the fill object.
    const juce::Image::BitmapData& bitmap;
    juce::uint32 ink;
    juce::uint32* line = nullptr;
};

// A linear gradient laid into pixels by coverage with the very arithmetic of
// JUCE's gradient fill; where it runs up or down, a row is one colour and
// goes in runs of pixels at a time.
class GradientFill
{
public:
    // The iterator takes the index of the last table entry, not the count, hence numColours - 1.
    // It keeps a pointer to the colours, so the table must live as long as this object.
    GradientFill (const juce::Image::BitmapData& to, const juce::ColourGradient& gradient, const juce::AffineTransform& transform,
                  const juce::PixelARGB* colours, int numColours) noexcept
        : bitmap (to), colour (gradient, transform, colours, numColours - 1)
    {
    }

    void setEdgeTableYPos (int y) noexcept
    {
        line = row (bitmap, y);
        // The iterator works out its per-row terms here; at() would give another row's colours if
        // this were left out.
        colour.setY (y);
    }

    void handleEdgeTablePixel (int x, int alpha) const noexcept
    {
        line[x] = overAt (line[x], at (x), static_cast<juce::uint32> (alpha));
    }

    void handleEdgeTablePixelFull (int x) const noexcept { line[x] = over (line[x], at (x)); }

    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        // Full coverage takes the route that blends the gradient's colour unscaled.
        if (alpha >= 0xff)
            return handleEdgeTableLineFull (x, width);
        // With a vertical gradient the colour does not depend on x, so it is looked up and scaled
        // once for the run.
        if (colour.vertical)
            return overRow (line + x, atLevel (at (x), static_cast<juce::uint32> (alpha)), width);
        for (int i = x; i < x + width; ++i)
            handleEdgeTablePixel (i, alpha);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        if (colour.vertical)
            return overRow (line + x, at (x), width);
        for (int i = x; i < x + width; ++i)
            handleEdgeTablePixelFull (i);
    }

private:
    juce::uint32 at (int x) const noexcept { return colour.getPixel (x).getNativeARGB(); }

    const juce::Image::BitmapData& bitmap;
    juce::RenderingHelpers::GradientPixelIterators::Linear colour;
    juce::uint32* line = nullptr;
};
// The part of a clip that a rectangle (in the image's pixels) covers: empty
// when they do not meet.
juce::EdgeTable rectangleInside (const juce::EdgeTable& clip, juce::Rectangle<float> area)
{
    // Cutting the rectangle to the clip's bounds first keeps the new table no larger than the
    // overlap.
    const auto clipped = clip.getMaximumBounds().toFloat().getIntersection (area);
    if (clipped.isEmpty())
        return juce::EdgeTable (juce::Rectangle<int>());
    // Built from the float rectangle, the table keeps fractional edges as partial coverage;
    // clipping it to the other table then combines both coverages.
    juce::EdgeTable shape (clipped);
    shape.clipToEdgeTable (clip);
    return shape;
}
} // namespace

// Starts a frame of width by height component units; the painting calls below rely on the pixels
// and scale set here, until present() lets the pixels go.
void FrameImage::begin (juce::Graphics& g, int width, int height)
{
    // The context of the last frame draws into the old pixels, so it goes before they are
    // replaced.
    context.reset();
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The scale is divided by below, so a zero, negative or non-finite factor falls back to 1.
    scale = std::isfinite (physicalScale) && physicalScale > 0.0f ? physicalScale : 1.0f;
    componentWidth = width;
    componentHeight = height;

    // At least one pixel each way, even for an empty component. A width of 101 at scale 1.25 is
    // 126.25, which rounds to 126 pixels.
    const auto w = std::max (1, juce::roundToInt (static_cast<float> (width) * scale));
    const auto h = std::max (1, juce::roundToInt (static_cast<float> (height) * scale));
    auto* window = dynamic_cast<WindowContext*> (&g.getInternalContext());
    // The transform maps physical pixels back to component units. An invalid image in return means
    // the frame is painted into its own image instead.
    pixels = window != nullptr ? window->pixelsUnder (w, h, juce::AffineTransform::scale (1.0f / scale)) : juce::Image();
    inWindow = pixels.isValid();
    if (! inWindow)
    {
        // Kept from frame to frame while the size holds. It is cleared only when allocated, so a
        // reused image still shows the previous frame until painted over.
        if (own.isNull() || own.getWidth() != w || own.getHeight() != h)
            own = juce::Image (juce::Image::ARGB, w, h, true);
        // A juce::Image is a shared handle: painting into pixels paints into own, which present()
        // then reads.
        pixels = own;
    }

    context.emplace (pixels);
    // Lets callers draw through the context in component units, landing on the same physical
    // pixels as the direct fills.
    context->addTransform (juce::AffineTransform::scale (scale));
}

// Repeats the first pixel of each row of the column image across the frame, replacing what was
// there. The column needs at least as many rows as the frame.
void FrameImage::spreadColumn()
{
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (column, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < to.height; ++y)
    {
        auto* out = row (to, y);
        std::fill (out, out + to.width, *row (from, y));
    }
}

// Lays a layer over the frame with its top left corner at a frame pixel, without scaling; parts
// outside the frame are left out.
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
    // The source start makes up for what was clipped: a layer 10 wide at left -3 covers frame
    // columns 0 to 6 and is read from column 0 - (-3) = 3.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        overRow (row (to, y) + area.getX(), row (from, y - top) + (area.getX() - left), area.getWidth());
}

void FrameImage::screenLines (juce::uint8 alpha)
{
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    // Each line from y to y + 1 in component units, its ends on a 1/256 pixel
    // grid as JUCE's edge tables place them; a row darkens by its coverage.
    for (float y = 0.0f; y < static_cast<float> (componentHeight); y += 2.0f)
    {
        // At scale 1.5 the line at y = 0 runs from 0 to 384, covering row 0 by 256 and row 1 by
        // 128; the next one, at y = 2, runs from 768 to 1152.
        const auto from = juce::roundToInt (y * scale * 256.0f);
        const auto to256 = juce::roundToInt ((y + 1.0f) * scale * 256.0f);
        // The - 1 keeps a line that ends exactly on a row boundary out of the next row: an end of
        // 256 stops at row 0.
        for (int r = from >> 8; r <= (to256 - 1) >> 8 && r < to.height; ++r)
        {
            if (r < 0)
                continue;
            const auto covered = std::min (to256, (r + 1) * 256) - std::max (from, r * 256);
            if (covered <= 0)
                continue;
            // A fully covered row counts 256, but levels end at 255.
            const auto level = static_cast<juce::uint32> (std::min (covered, 255));
            // With alpha 40 and a level of 128, this gives 40 * 129 >> 8 = 20.
            const auto a = level >= 255 ? static_cast<juce::uint32> (alpha) : (static_cast<juce::uint32> (alpha) * (level + 1)) >> 8;
            // An alpha with zero colour channels is premultiplied black, so the row darkens
            // towards black by that alpha.
            overRow (row (to, r), a << 24, to.width);
        }
    }
}

// Collects the pixels a path in component units touches (inside), or those it does not fully cover
// (not inside). It rasterises a mask the size of the whole frame and visits each of its pixels, so
// callers keep the result and ask again only when their shape changes.
void FrameImage::findCoverage (Coverage& found, const juce::Path& path, bool inside)
{
    found.pixels.clear();
    juce::Image mask (juce::Image::SingleChannel, pixels.getWidth(), pixels.getHeight(), true);
    {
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
            // Pixels that would need no work are left out: untouched ones for a shape laid in,
            // fully covered ones for a shape kept.
            if (inside ? level > 0 : level < 255)
                found.pixels.push_back ({ x, y, level });
        }
}

// Fades the frame out beyond a rounded rectangle. It scales what is already in the pixels, so it
// belongs after the content; calling it twice in a frame would thin the edge pixels twice.
void FrameImage::roundCorners (float radius)
{
    // The remaining four entries are zero, so they never tell two shapes apart.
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
        // The pixels are premultiplied, so colour and alpha shrink together; outside the shape,
        // the pixel becomes fully transparent.
        p = pixel.coverage == 0 ? 0u : scaled (p, pixel.coverage);
    }
}

// Strokes a rounded rectangle given in component units. One outline is remembered at a time, so
// alternating between two shapes rasterises each anew; the colour is not part of the key and may
// change freely.
void FrameImage::outline (juce::Rectangle<float> area, float radius, float thickness, juce::Colour colour)
{
    const std::array<float, 8> shape { area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, thickness, scale,
                                       static_cast<float> (pixels.getWidth() * 65536 + pixels.getHeight()) };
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
    const auto ink = argb.getNativeARGB();
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    for (const auto& pixel : rim.pixels)
    {
        auto& p = row (to, pixel.y)[pixel.x];
        // Full coverage takes the ink as it is; other levels scale it first.
        p = over (p, pixel.coverage == 255 ? ink : scaled (ink, pixel.coverage));
    }
}

// Adds a transform that applies before those already held. While the sum is a move by whole
// pixels, it stays an integer offset.
void FrameImage::Placement::add (const juce::AffineTransform& t) noexcept
{
    if (onlyTranslated && t.isOnlyTranslation())
    {
        // Positions in 1/256 pixel, where a fraction under 8/256 counts as whole. A move of 5.02
        // gives 1285, which is 5 * 256 + 5, and becomes 5; a move of 5.5 leaves 128 and goes to
        // the full transform.
        const auto tx = static_cast<int> (t.getTranslationX() * 256.0f), ty = static_cast<int> (t.getTranslationY() * 256.0f);
        if (((tx | ty) & 0xf8) == 0)
        {
            offset += juce::Point<int> (tx >> 8, ty >> 8);
            return;
        }
    }
    // Must run before the flag is cleared: with() reads it to carry the integer offset gathered so
    // far into the full transform.
    complex = with (t);
    onlyTranslated = false;
}

// The given transform acts first and the placement after it, so an identity yields the placement
// itself.
juce::AffineTransform FrameImage::Placement::with (const juce::AffineTransform& t) const noexcept
{
    return onlyTranslated ? t.translated (offset) : t.followedBy (complex);
}

// Under a rotation this is the box around the turned rectangle, not its exact shape.
juce::Rectangle<float> FrameImage::Placement::area (juce::Rectangle<float> r) const noexcept
{
    return onlyTranslated ? r + offset.toFloat() : r.transformedBy (complex);
}

float FrameImage::Placement::physicalScale() const noexcept
{
    // The root of the area factor: doubling both axes has determinant 4 and gives 2. A mirrored
    // transform has a negative determinant, hence the abs.
    return onlyTranslated ? 1.0f : std::sqrt (std::abs (complex.getDeterminant()));
}

// The added transform acts on the coordinates first and the frame's scale last, as for a transform
// added to the context. At scale 1 the placement can stay a whole-pixel offset.
FrameImage::Placement FrameImage::placement (const juce::AffineTransform& added) const noexcept
{
    Placement p;
    p.add (juce::AffineTransform::scale (scale));
    p.add (added);
    return p;
}

juce::AffineTransform FrameImage::pathTransform (const juce::AffineTransform& added) const noexcept
{
    return placement (added).with ({});
}

void FrameImage::fillRect (juce::Rectangle<float> r, const juce::AffineTransform& added, juce::Colour colour)
{
    // Where the context puts the rectangle, then its edges on JUCE's 1/256
    // pixel grid, clipped to the frame as a clip of one rectangle is.
    const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (placement (added).area (r));
    const auto clipRight = pixels.getWidth(), clipBottom = pixels.getHeight();
    // The total edges include partly covered pixels, so this turns away only rectangles that touch
    // no pixel of the frame.
    if (! (f.totalBottom > 0 && f.totalTop < clipBottom && f.totalRight > 0 && f.totalLeft < clipRight))
        return;

    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    SolidFill fill (to, colour);
    if (f.isOnePixelWide())
    {
        if (f.topAlpha != 0 && f.totalTop >= 0)
        {
            fill.setEdgeTableYPos (f.totalTop);
            fill.handleEdgeTablePixel (f.left, f.topAlpha);
        }
        // Whole rows only, cut to the frame; a rectangle that lies within one row has none and
        // leaves h at 0 or below.
        const auto h = std::min (f.bottom, clipBottom) - std::max (0, f.top);
        if (h > 0)
            fill.handleEdgeTableRectangleFull (f.left, std::max (0, f.top), 1, h);
        if (f.bottomAlpha != 0 && f.bottom < clipBottom)
        {
            fill.setEdgeTableYPos (f.bottom);
            fill.handleEdgeTablePixel (f.left, f.bottomAlpha);
        }
        return;
    }

    // For pixels from 10.25 to 20.5, column 10 is the partial left edge, columns 11 to 19 are the
    // whole ones (20 - 11 = 9) and column 20 is the partial right edge.
    const auto clippedLeft = std::max (f.left, 0);
    const auto clippedWidth = std::min (f.right, clipRight) - clippedLeft;
    // A partial column is dropped when it lies off the frame, since the fill writes without
    // checking.
    const bool doLeftAlpha = f.leftAlpha != 0 && f.totalLeft >= 0;
    const bool doRightAlpha = f.rightAlpha != 0 && f.right < clipRight;
    // A row the rectangle covers partly, its corners by both edges' coverage.
    const auto partRow = [&] (int y, int leftCorner, int alpha, int rightCorner)
    {
        fill.setEdgeTableYPos (y);
        if (doLeftAlpha)
            fill.handleEdgeTablePixel (f.totalLeft, leftCorner);
        if (clippedWidth > 0)
            fill.handleEdgeTableLine (clippedLeft, clippedWidth, alpha);
        if (doRightAlpha)
            fill.handleEdgeTablePixel (f.right, rightCorner);
    };
    if (f.topAlpha != 0 && f.totalTop >= 0)
        partRow (f.totalTop, f.getTopLeftCornerAlpha(), f.topAlpha, f.getTopRightCornerAlpha());
    const auto y1 = std::max (0, f.top);
    const auto h = std::min (f.bottom, clipBottom) - y1;
    // A single whole row goes through the row calls, which need the row set first; taller blocks
    // use the rectangle calls.
    if (h == 1)
    {
        fill.setEdgeTableYPos (y1);
        if (doLeftAlpha)
            fill.handleEdgeTablePixel (f.totalLeft, f.leftAlpha);
        if (clippedWidth > 0)
            fill.handleEdgeTableLineFull (clippedLeft, clippedWidth);
        if (doRightAlpha)
            fill.handleEdgeTablePixel (f.right, f.rightAlpha);
    }
    else if (h > 1)
    {
        if (doLeftAlpha)
            fill.handleEdgeTableRectangle (f.totalLeft, y1, 1, h, f.leftAlpha);
        if (clippedWidth > 0)
            fill.handleEdgeTableRectangleFull (clippedLeft, y1, clippedWidth, h);
        if (doRightAlpha)
            fill.handleEdgeTableRectangle (f.right, y1, 1, h, f.rightAlpha);
    }
    if (f.bottomAlpha != 0 && f.bottom < clipBottom)
        partRow (f.bottom, f.getBottomLeftCornerAlpha(), f.bottomAlpha, f.getBottomRightCornerAlpha());
}

// Prepares a clip for the fillRect that takes one. Neither the path, its reach nor any scaling or
// turning in the added transform is compared, so the three shape numbers must change whenever
// those do, or the old table stays in use.
void FrameImage::clipTo (PathClip& clip, const juce::Path& path, juce::Rectangle<float> reach, const juce::AffineTransform& added,
                         const std::array<float, 3>& shape)
{
    const std::array<float, 8> madeFor { shape[0], shape[1], shape[2], added.getTranslationX(), added.getTranslationY(), scale,
                                         static_cast<float> (pixels.getWidth()), static_cast<float> (pixels.getHeight()) };
    if (madeFor == clip.madeFor)
        return;
    clip.madeFor = madeFor;
    // Reset before the early returns, so a path that misses the frame leaves no table and fills
    // through this clip draw nothing.
    clip.table.reset();
    // Worked out over the pixels the path reaches and a margin only: inside
    // them, the cut is what it would be over the whole frame.
    const auto transform = placement (added).with ({});
    // The reach must enclose the path: what lies more than the margin outside it is cut away.
    const auto bounds = reach.transformedBy (transform).getSmallestIntegerContainer().expanded (2).getIntersection (pixels.getBounds());
    if (bounds.isEmpty())
        return;
    juce::EdgeTable table { juce::RectangleList<int> (bounds) };
    table.clipToEdgeTable (juce::EdgeTable (table.getMaximumBounds(), path, transform));
    if (! table.isEmpty())
        clip.table.emplace (table);
}

// Expects clipTo() to have run for this frame with the same added transform, as the table is
// already in frame pixels.
void FrameImage::fillRect (juce::Rectangle<float> r, const juce::AffineTransform& added, juce::Colour colour, PathClip& inside)
{
    if (inside.table.has_value())
        fillRectInside (pixels, placement (added), *inside.table, r, colour);
}

void FrameImage::fillPathInto (juce::Image& image, const Placement& at, const juce::Path& path, juce::Colour colour)
{
    const auto transform = at.with ({});
    // A bounds test is cheaper than an edge table, so paths off the image stop here.
    if (path.isEmpty() || ! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (image.getBounds()))
        return;
    const juce::EdgeTable shape (image.getBounds(), path, transform);
    const juce::Image::BitmapData to (image, juce::Image::BitmapData::readWrite);
    SolidFill fill (to, colour);
    shape.iterate (fill);
}

// The result is in the image's pixels and can serve many fillRectInside() calls, as long as image
// size and placement stay the same.
juce::EdgeTable FrameImage::cutTo (const juce::Image& image, const Placement& at, const juce::Path& path)
{
    juce::EdgeTable cut (juce::RectangleList<int> (image.getBounds()));
    cut.clipToEdgeTable (juce::EdgeTable (cut.getMaximumBounds(), path, at.with ({})));
    return cut;
}

// The rectangle is placed by at, but the cut is already in pixels, so both must come from the same
// placement.
void FrameImage::fillRectInside (juce::Image& image, const Placement& at, juce::EdgeTable& cut, juce::Rectangle<float> r,
                                 juce::Colour colour)
{
    if (cut.isEmpty())
        return;
    auto shape = rectangleInside (cut, at.area (r));
    if (shape.isEmpty())
        return;
    const juce::Image::BitmapData to (image, juce::Image::BitmapData::readWrite);
    SolidFill fill (to, colour);
    shape.iterate (fill);
}

// Fills a rectangle with a linear gradient, cut to a path. The clip is worked out anew at each
// call.
void FrameImage::fillGradientInside (juce::Image& image, const Placement& at, const juce::Path& clipPath, juce::Rectangle<float> r,
                                     const juce::ColourGradient& gradient)
{
    jassert (! gradient.isRadial && image.getFormat() == juce::Image::ARGB);
    // The clip: the image's rectangle cut to the path.
    juce::EdgeTable clip (juce::RectangleList<int> (image.getBounds()));
    clip.clipToEdgeTable (juce::EdgeTable (clip.getMaximumBounds(), clipPath, at.with ({})));
    if (clip.isEmpty())
        return;
    // The rectangle where the context puts it, inside the clip.
    auto shape = rectangleInside (clip, at.area (r));
    if (shape.isEmpty())
        return;

    // The gradient as the context lays it over pixel centres.
    auto g = gradient;
    g.multiplyOpacity (1.0f);
    // Pixel i is sampled at coordinate i, while its centre lies at i + 0.5; the half-pixel shift
    // brings the two together.
    auto t = at.with ({}).translated (-0.5f, -0.5f);
    // A pure move goes into the gradient's end points, leaving an identity. This must be settled
    // before the lookup table and the fill, which both take t.
    if (t.isOnlyTranslation())
    {
        g.point1.applyTransform (t);
        g.point2.applyTransform (t);
        t = {};
    }
    // Declared before the fill, which reads the table through a pointer while the shape is
    // iterated.
    juce::HeapBlock<juce::PixelARGB> lookup;
    const auto entries = g.createLookupTable (t, lookup);
    const juce::Image::BitmapData to (image, juce::Image::BitmapData::readWrite);
    GradientFill fill (to, g, t, lookup, entries);
    shape.iterate (fill);
}

// Fills a path of straight lines. The transform must lead right to frame pixels, as
// pathTransform() does, because the frame's scale is not added here.
void FrameImage::fillPath (const juce::Path& path, const juce::AffineTransform& transform, juce::Colour colour)
{
    // The path's corners in its own order, each subpath closed by the point it started at.
    pathPoints.clear();
    startEdges();
    const bool identity = transform.isIdentity();
    juce::Point<float> start, last;
    for (juce::Path::Iterator it (path); it.next();)
    {
        auto p = juce::Point<float> (it.x1, it.y1);
        // A close element carries no point of its own, so there is nothing to transform.
        if (! identity && it.elementType != juce::Path::Iterator::closePath)
            transform.transformPoint (p.x, p.y);
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                start = last = p;
                break;
            case juce::Path::Iterator::lineTo:
                addEdge (last.x, last.y, p.x, p.y);
                last = p;
                break;
            case juce::Path::Iterator::closePath:
                addEdge (last.x, last.y, start.x, start.y);
                // Lines that follow a close without a new subpath go on from where the closed one
                // began.
                last = start;
                break;
            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
            default:
                jassertfalse; // straight lines only
                break;
        }
    }
    fillEdges (colour);
}

// Fills the polygon through the points, once transformed to frame pixels. It closes the outline
// itself, so the first point need not be repeated.
void FrameImage::fillPolygon (const juce::Point<float>* points, int count, const juce::AffineTransform& transform, juce::Colour colour)
{
    if (count < 2)
        return;
    startEdges();
    const bool identity = transform.isIdentity();
    const auto at = [&] (int i)
    {
        auto p = points[i];
        if (! identity)
            transform.transformPoint (p.x, p.y);
        return p;
    };
    const auto first = at (0);
    auto last = first;
    for (int i = 1; i < count; ++i)
    {
        const auto p = at (i);
        addEdge (last.x, last.y, p.x, p.y);
        last = p;
    }
    addEdge (last.x, last.y, first.x, first.y);
    fillEdges (colour);
}

void FrameImage::fillLine (juce::Line<float> line, float thickness, const juce::AffineTransform& transform, juce::Colour colour)
{
    // The corners JUCE's path of a line segment has, in its order.
    const auto reversed = line.reversed();
    const auto half = 0.5f * thickness;
    // Reversing the line flips its sideways direction, so the corners go round in order: from (0,
    // 0) to (10, 0) at thickness 2 they are (0, 1), (0, -1), (10, -1), (10, 1). A line of no
    // length puts them all on one point and draws nothing.
    const std::array<juce::Point<float>, 4> ends { line.getPointAlongLine (0.0f, half), line.getPointAlongLine (0.0f, -half),
                                                      reversed.getPointAlongLine (0.0f, half), reversed.getPointAlongLine (0.0f, -half) };
    fillPolygon (ends.data(), static_cast<int> (ends.size()), transform, colour);
}

// Readies the shared rows for a new shape. The counts are zeroed here only when the height
// changes; otherwise fillEdges() has left them at zero, so each shape started must also be filled
// before the next.
void FrameImage::startEdges()
{
    const auto height = static_cast<size_t> (pixels.getHeight());
    if (edges.counts.size() != height)
    {
        edges.counts.assign (height, 0);
        edges.points.resize (height * static_cast<size_t> (edges.stride));
    }
    // A first row beyond the last marks that no points have been added.
    edges.first = pixels.getHeight();
    edges.last = -1;
}

// One line of a shape's outline (frame pixels) as JUCE's edge table takes it:
// its ends rounded to 1/256 of a row, an edge point per row or part of a row
// short enough for the line's slope, x clamped into the frame.
void FrameImage::addEdge (float x1, float y1, float x2, float y2)
{
    auto top = juce::roundToInt (y1 * 256.0f);
    auto bottom = juce::roundToInt (y2 * 256.0f);
    // A line that stays level after rounding crosses no row and adds no winding.
    if (top == bottom)
        return;
    // startX belongs to the line's first end, so its y is kept before the ends are swapped or
    // clipped; otherwise clipping would shift the slope.
    const auto startY = top;
    int direction = -1;
    if (top > bottom)
    {
        std::swap (top, bottom);
        direction = 1;
    }
    top = std::max (top, 0);
    bottom = std::min (bottom, 256 * pixels.getHeight());
    if (top >= bottom)
        return;

    const auto rightLimit = 256 * pixels.getWidth();
    const double startX = 256.0f * x1;
    const double multiplier = (x2 - x1) / (y2 - y1);
    // Steeper sideways movement takes shorter steps: a slope of 0 gives 256, a slope of 3 gives
    // 256 / 4 = 64, so x moves 192, less than a pixel, per step.
    const auto stepSize = juce::jlimit (1, 256, 256 / (1 + static_cast<int> (std::abs (multiplier))));
    do
    {
        // A step also stops at the row's end, so each point belongs to one row. A line down from y
        // = 1.5 to 3 gives row 1 a level of -128 and row 2 one of -256.
        const auto step = std::min ({ stepSize, bottom - top, 256 - (top & 255) });
        // x is taken halfway down the step, so the point stands for the average position of that
        // stretch.
        auto x = juce::roundToInt (startX + multiplier * ((top + (step >> 1)) - startY));
        // Points beyond the sides are moved to the edge rather than dropped, as the winding they
        // carry still counts for the pixels to their right.
        x = juce::jlimit (0, rightLimit - 1, x);
        addEdgePoint (x, top >> 8, direction * step);
        top += step;
    } while (top < bottom);
}

void FrameImage::addEdgePoint (int x, int y, int level)
{
    auto& count = edges.counts[static_cast<size_t> (y)];
    if (count >= edges.stride)
    {
        // Room for more points a row: the rows move apart once, then stay.
        const auto stride = std::max (8, 2 * edges.stride);
        std::vector<EdgePoint> wider (edges.counts.size() * static_cast<size_t> (stride));
        // Rows outside first to last hold no points and need no copying. The counts themselves do
        // not move, so the reference taken above stays valid.
        for (int r = edges.first; r <= edges.last; ++r)
            std::copy_n (edges.points.begin() + r * edges.stride, edges.counts[static_cast<size_t> (r)], wider.begin() + r * stride);
        edges.points.swap (wider);
        edges.stride = stride;
    }
    edges.points[static_cast<size_t> (y * edges.stride + count)] = { x, level };
    ++count;
    edges.first = std::min (edges.first, y);
    edges.last = std::max (edges.last, y);
}

// The rows' edges turned into coverage and the colour laid in by it, as
// JUCE's edge table sanitises and iterates them and its solid fill blends.
void FrameImage::fillEdges (juce::Colour colour)
{
    if (edges.first > edges.last)
        return;
    const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::readWrite);
    SolidFill fill (to, colour);

    for (int y = edges.first; y <= edges.last; ++y)
    {
        auto& count = edges.counts[static_cast<size_t> (y)];
        auto* items = edges.points.data() + y * edges.stride;
        auto n = count;
        // Cleared as each row is taken, even when it is then skipped: startEdges() relies on
        // finding zero counts.
        count = 0;
        if (n < 2)
            continue;

        // Windings summed from the left into levels, one point per x, non-zero filled.
        if (n <= 16)
        {
            // Rows of thin lines hold a few points, mostly in order already.
            for (int i = 1; i < n; ++i)
                for (int j = i; j > 0 && items[j] < items[j - 1]; --j)
                    std::swap (items[j], items[j - 1]);
        }
        else
        {
            std::sort (items, items + n);
        }
        const auto* from = items;
        const auto* end = items + n;
        auto* into = items;
        // A whole row counts 256, so two overlapping shapes wound the same way sum to 512 and are
        // held at 255, while opposite windings cancel. Edges at 2.5 and 6 pixels become {640, 255}
        // and {1536, 0}.
        int level = 0;
        while (from < end)
        {
            const auto x = from->x;
            while (from < end && from->x == x)
                level += (from++)->level;
            *into++ = { x, std::abs (level) >= 256 ? 255 : std::abs (level) };
        }
        n = static_cast<int> (into - items);
        // Nothing is covered beyond the last point, whatever rounding leaves in the sum.
        items[n - 1].level = 0;
        if (n < 2)
            continue;

        fill.setEdgeTableYPos (y);
        const auto pixel = [&] (int px, int alpha)
        {
            if (alpha >= 255)
                fill.handleEdgeTablePixelFull (px);
            else
                fill.handleEdgeTablePixel (px, alpha);
        };

        // Both x and the run ends are in 1/256 pixel. For {640, 255} and {1536, 0}, pixel 2 gets
        // 128 * 255 >> 8 = 127, pixels 3 to 5 are filled at 255, and nothing carries over into
        // pixel 6.
        int x = items[0].x;
        int accumulated = 0;
        for (int i = 0; i + 1 < n; ++i)
        {
            const auto itemLevel = items[i].level;
            const auto endX = items[i + 1].x;
            const auto endOfRun = endX >> 8;
            if (endOfRun == (x >> 8))
            {
                // Within one pixel: kept for the next.
                accumulated += (endX - x) * itemLevel;
            }
            else
            {
                accumulated += (0x100 - (x & 0xff)) * itemLevel;
                accumulated >>= 8;
                x >>= 8;
                if (accumulated > 0)
                    pixel (x, accumulated);
                if (itemLevel > 0 && endOfRun - (x + 1) > 0)
                    fill.handleEdgeTableLine (x + 1, endOfRun - (x + 1), itemLevel);
                // The run's share of the pixel it ends in is carried on, since the next run may
                // cover more of that pixel.
                accumulated = (endX & 0xff) * itemLevel;
            }
            x = endX;
        }
        accumulated >>= 8;
        // What is left belongs to the pixel of the last point. addEdge() keeps x below the right
        // limit, so that pixel lies in the frame.
        if (accumulated > 0)
            pixel (x >> 8, accumulated);
    }
}

// Ends the frame. The pixels are let go here, so begin() must run before anything else is painted.
void FrameImage::present (juce::Graphics& g)
{
    // The context draws into the pixels, so it is released before them.
    context.reset();
    pixels = {}; // the window's pixels are lent for one paint only
    if (inWindow)
        return;
    // Restores the resampling quality and opacity of the caller's context on the way out.
    juce::Graphics::ScopedSaveState state (g);
    // The image was made at the context's physical size, so the 1 / scale transform lays pixel on
    // pixel and no smoothing is needed.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    const auto onto = juce::AffineTransform::scale (1.0f / scale);
    // The frame is opaque but for its cut corners, where the window holds
    // nothing (what is beneath an opaque view is never painted): copied in,
    // its pixels are those blending it would give, for a fraction of the work.
    if (auto* window = dynamic_cast<WindowContext*> (&g.getInternalContext()); window != nullptr && window->replace (own, onto))
        return;
    g.drawImageTransformed (own, onto);
}
} // namespace tavo::brum::render
