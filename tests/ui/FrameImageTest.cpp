#include "tests/support/FrameBackdrop.h"
#include "ui/render/FrameImage.h"
#include "ui/render/PixelBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using tavo::brum::render::FrameImage;

// The largest difference of one channel between two images of one size.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getARGB(), q = b.getPixelAt (x, y).getARGB();
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max (largest, std::abs ((int) ((p >> shift) & 0xffu) - (int) ((q >> shift) & 0xffu)));
        }
    return largest;
}

// The outline written into the frame's pixels is the one JUCE strokes, to a
// level of rounding, wherever it lies on the display's grid and whatever its
// colour and corners; its coverage, found once, follows a change of shape.
TEST (FrameImage, OutlineIsTheOneJuceStrokes)
{
    struct Case
    {
        float scale;
        juce::Rectangle<float> area;
        float radius, thickness;
        juce::Colour colour;
    };
    const Case cases[] {
        { 1.0f, { 0.5f, 0.5f, 199.0f, 99.0f }, 4.0f, 1.0f, juce::Colour (0xff3a3630) },
        { 1.75f, { 0.5f, 0.5f, 199.0f, 99.0f }, 4.0f, 1.0f, juce::Colour (0xff3a3630) },
        { 0.7f, { 0.5f, 0.5f, 199.0f, 99.0f }, 4.0f, 1.0f, juce::Colour (0xffd8d0c0) },
        { 1.75f, { 10.3f, 7.9f, 120.0f, 40.0f }, 12.0f, 2.5f, juce::Colour (0x80ff8040) },
        { 1.0f, { 10.3f, 7.9f, 120.0f, 40.0f }, 12.0f, 2.5f, juce::Colour (0x80ff8040) },
    };
    FrameImage frame; // one frame through every case: a new shape finds its coverage anew
    for (const auto& c : cases)
    {
        const auto size = juce::Point<int> (juce::roundToInt (200.0f * c.scale), juce::roundToInt (100.0f * c.scale));
        juce::Image target (juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics onto (target);
        onto.addTransform (juce::AffineTransform::scale (c.scale));
        frame.begin (onto, 200, 100);
        frame.fillRows ([] (juce::Graphics& g)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, juce::Colours::lightblue, 0.0f, 100.0f, false));
            g.fillRect (0, 0, 200, 100);
        });

        auto expected = frame.image().createCopy();
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setColour (c.colour);
            g.drawRoundedRectangle (c.area, c.radius, c.thickness);
        }
        frame.outline (c.area, c.radius, c.thickness, c.colour);
        EXPECT_LE (largestDifference (frame.image(), expected), 1) << "scale " << c.scale << ", radius " << c.radius;
        frame.present (onto);
    }
}

// A row laid over another, four or eight pixels at a time as the processor
// allows, is each pixel laid over its own, at every length and alignment,
// over transparent stretches and at full and partial alpha.
TEST (FrameImage, RowsBlendAsPixelsDo)
{
    juce::Random random (7);
    const auto premultiplied = [&] (bool sometimesClear)
    {
        if (sometimesClear && random.nextInt (3) == 0)
            return 0u;
        const auto alpha = random.nextInt (4) == 0 ? 255u : (juce::uint32) random.nextInt (256);
        juce::uint32 p = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
            p |= (juce::uint32) random.nextInt ((int) alpha + 1) << shift;
        return p;
    };
    for (int n = 0; n <= 40; ++n)
        for (int offset = 0; offset < 3; ++offset)
        {
            std::vector<juce::uint32> below (64), above (64);
            for (auto& p : below)
                p = premultiplied (false);
            for (auto& p : above)
                p = premultiplied (true);
            const auto one = premultiplied (false);

            auto expected = below, expectedOne = below;
            for (int x = offset; x < offset + n; ++x)
            {
                expected[(size_t) x] = tavo::brum::render::over (expected[(size_t) x], above[(size_t) x]);
                expectedOne[(size_t) x] = tavo::brum::render::over (expectedOne[(size_t) x], one);
            }
            auto rows = below, rowsOne = below;
            tavo::brum::render::overRow (rows.data() + offset, above.data() + offset, n);
            tavo::brum::render::overRow (rowsOne.data() + offset, one, n);
            EXPECT_EQ (rows, expected) << n << " pixels from " << offset;
            EXPECT_EQ (rowsOne, expectedOne) << n << " pixels of one colour from " << offset;
        }
}

// Shapes, lines and rectangles (also inside a kept cut to a path) filled
// straight into the frame's pixels are JUCE's own fills through the frame's
// context, bit for bit: on and off the pixel grid,
// shaken by whole and part pixels, crossing the frame's edges, winding over
// themselves, thin as a rain drop, opaque and translucent; one after
// another, so what one fill leaves in the kept rows the next one ignores.
TEST (FrameImage, FillsArePixelForPixelThoseOfJuce)
{
    juce::Path jagged; // a skyline with a mask below it, past the frame's sides and bottom
    jagged.startNewSubPath (-3.0f, 140.0f);
    for (int i = 0; i <= 52; ++i)
        jagged.lineTo (4.0f * (float) i - 3.0f, 55.0f + 18.0f * std::sin (0.7f * (float) i) + 0.37f * (float) (i % 5));
    jagged.lineTo (205.0f, 140.0f);
    jagged.closeSubPath();

    juce::Path star; // winds twice over its middle
    star.startNewSubPath (100.0f, 5.0f);
    for (int i = 1; i <= 5; ++i)
        star.lineTo (100.0f + 45.0f * std::sin (2.513274f * (float) i), 50.0f - 45.0f * std::cos (2.513274f * (float) i));
    star.closeSubPath();
    star.startNewSubPath (150.3f, 20.7f); // a second subpath, left open
    star.lineTo (190.0f, 30.2f);
    star.lineTo (170.6f, 90.9f);

    const juce::Line<float> lines[] { { 30.2f, 10.0f, 26.6f, 38.0f }, { 31.8f, 7.0f, 28.2f, 35.0f }, { 40.0f, 20.0f, 40.0f, 21.0f },
                                      { 5.0f, 80.0f, 195.0f, 81.3f }, { 198.5f, 40.0f, 203.0f, 70.0f }, { 60.0f, -5.0f, 61.0f, 12.0f } };

    const juce::Rectangle<float> rects[] { { 10.0f, 5.5f, 10.0f, 1.0f },   { 5.5f, 6.0f, 1.0f, 10.0f },   { 106.0f, 50.0f, 86.0f, 42.0f },
                                           { 12.3f, 20.7f, 3.0f, 22.4f },  { 0.0f, 61.3f, 200.0f, 0.6f },  { 40.2f, 30.1f, 0.4f, 0.3f },
                                           { 190.5f, 90.5f, 20.0f, 20.0f }, { -4.0f, -3.2f, 10.0f, 10.0f }, { 77.0f, 33.0f, 1.0f, 1.0f },
                                           { 120.0f, 40.0f, 0.0f, 5.0f } };
    juce::Path sun; // bars are cut to it, past the frame's top
    sun.addEllipse (150.2f, -8.4f, 40.0f, 40.0f);
    const juce::Rectangle<float> bars[] { { 150.2f, 0.3f, 40.0f, 0.8f }, { 150.2f, 6.1f, 40.0f, 1.3f }, { 150.2f, 14.9f, 40.0f, 4.8f } };
    FrameImage::PathClip kept; // through every case: kept while a case has the same shake and scale

    const juce::Colour colours[] { juce::Colour (0x8cd8d0c0), juce::Colour (0xff0b0a09), juce::Colour (0x10ffffff) };
    for (const auto scale : { 0.7f, 1.0f, 1.75f, 2.0f })
        for (const auto shake : { 0.0f, 1.0f, -2.0f, 0.37f, -1.6f })
            for (const auto& colour : colours)
            {
                const auto size = juce::Point<int> (juce::roundToInt (200.0f * scale), juce::roundToInt (100.0f * scale));
                juce::Image target (juce::Image::ARGB, size.x, size.y, true);
                juce::Graphics onto (target);
                onto.addTransform (juce::AffineTransform::scale (scale));
                FrameImage frame;
                tavo::test::beginOverGradient (frame, onto);

                auto expected = frame.image().createCopy();
                {
                    juce::Graphics g (expected);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.addTransform (juce::AffineTransform::translation (0.0f, shake));
                    g.setColour (colour);
                    g.fillPath (jagged);
                    g.fillPath (star);
                    for (const auto& line : lines)
                        g.drawLine (line, 0.5f);
                    g.drawLine (lines[0], 3.0f);
                    for (const auto& r : rects)
                        g.fillRect (r);
                    g.reduceClipRegion (sun);
                    for (const auto& r : bars)
                        g.fillRect (r);
                }
                const auto transform = frame.pathTransform (juce::AffineTransform::translation (0.0f, shake));
                frame.fillPath (jagged, transform, colour);
                frame.fillPath (star, transform, colour);
                for (const auto& line : lines)
                    frame.fillLine (line, 0.5f, transform, colour);
                frame.fillLine (lines[0], 3.0f, transform, colour);
                for (const auto& r : rects)
                    frame.fillRect (r, juce::AffineTransform::translation (0.0f, shake), colour);
                frame.clipTo (kept, sun, sun.getBounds(), juce::AffineTransform::translation (0.0f, shake), { 150.2f, -8.4f, 40.0f });
                for (const auto& r : bars)
                    frame.fillRect (r, juce::AffineTransform::translation (0.0f, shake), colour, kept);

                EXPECT_EQ (largestDifference (frame.image(), expected), 0)
                    << "scale " << scale << ", shake " << shake << ", colour " << colour.toString();
                frame.present (onto);
            }
}
// A gradient filled inside a path's clip straight into a layer's pixels is
// what the layer's own context paints, bit for bit: a disc on and off the
// layer's edge, a slab cut by the rectangle's own partly covered rows, the
// layer placed at whole pixels of a scaled frame, shaken
// by whole and part pixels, its gradient running down or slanted.
TEST (FrameImage, GradientInsideAPathIsTheOneJucePaints)
{
    juce::Path disc;
    disc.addEllipse (20.3f, 10.7f, 41.0f, 41.0f);
    juce::Path leaning; // crosses the layer's left edge
    leaning.addEllipse (-6.0f, 30.0f, 30.0f, 18.0f);
    juce::Path slab; // wider than the rectangle: its rows are the rectangle's own, partly covered at the top and bottom
    slab.addRectangle (-5.0f, 20.3f, 100.0f, 15.6f);
    const juce::ColourGradient gradients[] {
        { juce::Colour (0xd9e0a040), 0.0f, 10.7f, juce::Colour (0x40e0a040), 0.0f, 31.2f, false },
        { juce::Colour (0x80c0d0ff), 5.0f, 12.0f, juce::Colour (0xff102030), 60.0f, 50.0f, false },
    };
    for (const auto scale : { 0.7f, 1.0f, 1.75f, 2.0f })
        for (const auto origin : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (7.0f, 13.0f) })
            for (const auto shake : { 0.0f, 1.0f, 0.37f, -1.6f })
                for (const auto* path : { &disc, &leaning, &slab })
                    for (const auto& gradient : gradients)
                    {
                        const auto base = juce::AffineTransform::scale (scale).translated (-origin.x, -origin.y);
                        const juce::Rectangle<float> square { 15.3f, 8.6f, 52.0f, 46.1f };
                        juce::Image expected (juce::Image::ARGB, 120, 110, true), actual (juce::Image::ARGB, 120, 110, true);
                        {
                            juce::Graphics g (expected);
                            g.addTransform (base);
                            g.addTransform (juce::AffineTransform::translation (0.0f, shake));
                            g.reduceClipRegion (*path);
                            g.setGradientFill (gradient);
                            g.fillRect (square);
                        }
                        FrameImage::Placement at;
                        at.add (base);
                        at.add (juce::AffineTransform::translation (0.0f, shake));
                        FrameImage::fillGradientInside (actual, at, *path, square, gradient);
                        EXPECT_EQ (largestDifference (actual, expected), 0)
                            << "scale " << scale << ", origin " << origin.toString() << ", shake " << shake;
                    }
}
// A layer filled straight into its pixels (a shape, lines inside the shape's
// cut, an outline) is what the layer's own context paints, bit for bit, the
// layer placed at whole pixels of a scaled frame and shaken.
TEST (FrameImage, LayerFillsAreThoseOfItsContext)
{
    juce::Path hill; // a ridge closed along its foot, past the layer's sides
    hill.startNewSubPath (-2.0f, 60.0f);
    for (int i = 0; i <= 30; ++i)
        hill.lineTo (4.0f * (float) i - 2.0f, 60.0f - 30.0f * std::abs (std::sin (0.2f * (float) i)) - 0.3f * (float) (i % 3));
    hill.lineTo (120.0f, 60.0f);
    hill.closeSubPath();
    juce::Path crest;
    crest.addEllipse (30.4f, 12.2f, 40.0f, 20.0f);

    for (const auto scale : { 0.7f, 1.0f, 1.75f })
        for (const auto origin : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (0.0f, 19.0f) })
            for (const auto shake : { 0.0f, 1.0f, 0.37f, -1.6f })
            {
                const auto base = juce::AffineTransform::scale (scale).translated (-origin.x, -origin.y);
                juce::Image expected (juce::Image::ARGB, 220, 120, true), actual (juce::Image::ARGB, 220, 120, true);
                const auto lineColour = [] (float y) { return juce::Colour (0xffd8d0c0).withAlpha (0.2f + 0.01f * y); };
                const juce::Colour back (0xff0b0a09), outline (0x99d8d0c0);
                {
                    juce::Graphics g (expected);
                    g.addTransform (base);
                    g.addTransform (juce::AffineTransform::translation (0.0f, shake));
                    g.setColour (back);
                    g.fillPath (hill);
                    {
                        juce::Graphics::ScopedSaveState state (g);
                        g.reduceClipRegion (hill);
                        for (auto y = 20.3f; y < 62.0f; y += 2.0f)
                        {
                            g.setColour (lineColour (y));
                            g.fillRect (0.0f, y, 120.0f, 0.5f);
                        }
                    }
                    g.setColour (outline);
                    g.fillPath (crest);
                }
                FrameImage::Placement at;
                at.add (base);
                at.add (juce::AffineTransform::translation (0.0f, shake));
                FrameImage::fillPathInto (actual, at, hill, back);
                auto cut = FrameImage::cutTo (actual, at, hill);
                for (auto y = 20.3f; y < 62.0f; y += 2.0f)
                    FrameImage::fillRectInside (actual, at, cut, { 0.0f, y, 120.0f, 0.5f }, lineColour (y));
                FrameImage::fillPathInto (actual, at, crest, outline);
                EXPECT_EQ (largestDifference (actual, expected), 0)
                    << "scale " << scale << ", origin " << origin.toString() << ", shake " << shake;
            }
}
} // namespace
