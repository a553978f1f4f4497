#include "ui/cloud/FrameImage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using tavo::brum::ui::FrameImage;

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
} // namespace
