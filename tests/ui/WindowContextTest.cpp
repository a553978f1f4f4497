/*
 * Checks that a picture can be copied straight into a window's pixels and that a view painted
 * through the context looks as it does elsewhere. The first test replaces part of a plain target
 * with a picture of another colour, reads back which pixels changed and compares that area with
 * the expected one. The second paints the cloud view alone and then at an offset inside a larger
 * empty window, and compares the two pixel by pixel. In both, the context draws into an image that
 * the test keeps and inspects.
 */
#include "tests/support/CloudViewRig.h"
#include "ui/render/WindowContext.h"

#include <gtest/gtest.h>

namespace
{
using tavo::brum::render::WindowContext;

// Both are opaque, so they survive the image's premultiplied storage unchanged and can be compared
// exactly. They differ in all three colour channels.
const auto under = juce::Colour (0xff203040), picture = juce::Colour (0xffa0b0c0);

juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

// Pixels of the target that took the picture's colour.
juce::RectangleList<int> replacedArea (const juce::Image& target)
{
    // Collects single pixels, not tidy rectangles. Such a list is to be compared by subtracting,
    // since the same area can be split in many ways.
    juce::RectangleList<int> area;
    for (int y = 0; y < target.getHeight(); ++y)
        for (int x = 0; x < target.getWidth(); ++x)
            if (target.getPixelAt (x, y) == picture)
                area.add ({ x, y, 1, 1 });
    return area;
}

TEST (WindowContext, PutsAPictureInPlaceOnlyWhereItLandsPixelForPixelInsideTheClip)
{
    struct Case
    {
        const char* what;
        juce::RectangleList<int> clip;
        juce::AffineTransform transform;
        bool replaced;
        juce::RectangleList<int> expected;
    };
    // The gap at x 5 to 7 lies under the picture, which covers x 3 to 10 once moved. What remains
    // is x 3 to 4 and x 8 to 10, two pieces 2 and 3 wide.
    juce::RectangleList<int> twoParts;
    twoParts.add ({ 0, 0, 5, 10 });
    twoParts.add ({ 8, 0, 4, 10 });
    const Case cases[] {
        { "moved by whole pixels", { { 0, 0, 20, 10 } }, juce::AffineTransform::translation (3.0f, 2.0f), true, { { 3, 2, 8, 4 } } },
        { "clipped to two parts", twoParts, juce::AffineTransform::translation (3.0f, 2.0f), true, [] { juce::RectangleList<int> r; r.add ({ 3, 2, 2, 4 }); r.add ({ 8, 2, 3, 4 }); return r; }() },
        { "partly off the target", { { 0, 0, 20, 10 } }, juce::AffineTransform::translation (15.0f, -2.0f), true, { { 15, 0, 5, 2 } } },
        { "scaled", { { 0, 0, 20, 10 } }, juce::AffineTransform::scale (1.5f), false, {} },
    };
    for (const auto& c : cases)
    {
        // A fresh target for each case, so no pixels from the case before can count.
        auto target = filled (20, 10, under);
        {
            WindowContext window (target, {}, c.clip);
            juce::Graphics g (window);
            // A refusal has to leave the target untouched: the scaled case expects an empty area,
            // so one replaced pixel would fail it below.
            EXPECT_EQ (window.replace (filled (8, 4, picture), c.transform), c.replaced) << c.what;
        }
        const auto area = replacedArea (target);
        // Subtracting each area from the other proves them equal, and tells painting too much
        // apart from painting too little.
        auto outside = area;
        outside.subtract (c.expected);
        EXPECT_TRUE (outside.isEmpty()) << c.what << ": replaced beyond the clip or the picture";
        auto missing = c.expected;
        missing.subtract (area);
        EXPECT_TRUE (missing.isEmpty()) << c.what << ": left out part of the picture";
    }

    // A clip shaped by a path has no rectangles to copy into.
    auto target = filled (20, 10, under);
    WindowContext window (target, {}, juce::RectangleList<int> ({ 0, 0, 20, 10 }));
    juce::Path round;
    round.addEllipse (0.0f, 0.0f, 20.0f, 10.0f);
    window.clipToPath (round, {});
    EXPECT_FALSE (window.replace (filled (8, 4, picture), {}));
    EXPECT_TRUE (replacedArea (target).isEmpty());
}

// The largest difference in any of the four bytes, alpha included. For the two colours above it is
// 0x80, or 128. The bytes become int first, because an unsigned difference would wrap round
// instead of going below zero.
int offBy (juce::uint32 a, juce::uint32 b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max (most, std::abs ((int) ((a >> shift) & 0xffu) - (int) ((b >> shift) & 0xffu)));
    return most;
}

// The window paints the cloud view through its context, the view somewhere
// inside it, so the picture is made right in the window's pixels: it is the
// one painting it anywhere else gives, and nothing outside the view changes.
TEST (WindowContext, CloudViewShowsTheSamePictureThroughTheWindow)
{
    tavo::test::CloudViewRig rig;
    auto view = rig.cloud.view;
    view.lineLevels.fill (0.8f);
    view.windDepth = 0.5f;
    // Twelve steps of 0.033 come to about 0.4 seconds. The cloud is not advanced again after this
    // loop, so all the pictures below show the same moment.
    for (int i = 0; i < 12; ++i)
    {
        rig.cloud.view = view;
        rig.cloud.advance (0.033f);
    }

    for (const auto scale : { 1.0f, 1.75f })
    {
        const auto alone = rig.paint (scale);
        // At 1.75 the offset is exactly 63 by 168 pixels. It has to be whole, or the two pictures
        // would not lie on the same pixel grid.
        const juce::Point<int> at { juce::roundToInt (36.0f * scale), juce::roundToInt (96.0f * scale) };
        // The margin is the same on all sides and fully transparent, so anything painted there
        // shows up as a pixel other than 0.
        auto window = filled (alone.getWidth() + 2 * at.x, alone.getHeight() + 2 * at.y, juce::Colours::transparentBlack);
        {
            WindowContext context (window, {}, juce::RectangleList<int> (window.getBounds()));
            juce::Graphics g (context);
            // The scale goes in before the origin, so 36 and 96 are scaled too and agree with the
            // pixel offset above.
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setOrigin ({ 36, 96 });
            // Holds painting to the view's own bounds, as a parent component does for its child.
            g.reduceClipRegion (rig.cloud.getLocalBounds());
            rig.cloud.paint (g);
        }
        int different = 0, touchedOutside = 0;
        for (int y = 0; y < window.getHeight(); ++y)
            for (int x = 0; x < window.getWidth(); ++x)
            {
                const auto inside = juce::Rectangle<int> (at.x, at.y, alone.getWidth(), alone.getHeight()).contains (x, y);
                const auto pixel = window.getPixelAt (x, y).getARGB();
                if (! inside)
                    touchedOutside += pixel != 0u ? 1 : 0;
                else
                    different += offBy (pixel, alone.getPixelAt (x - at.x, y - at.y).getARGB()) > 2 ? 1 : 0;
            }
        // JUCE's anti-aliasing of a shape moves by a level where the shape lies elsewhere in a window.
        EXPECT_LE (different, alone.getWidth() * alone.getHeight() / 10000) << "at scale " << scale;
        EXPECT_EQ (touchedOutside, 0) << "at scale " << scale;
    }
}
} // namespace
