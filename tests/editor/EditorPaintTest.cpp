#include "tests/support/EditorFixture.h"

#include "ui/look/Palette.h"

namespace tavo::test
{
namespace
{
using tavo::brum::Skin;

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

// `c` over an opaque `under`, as the painters blend it.
juce::Colour over (juce::Colour under, juce::Colour c) { return under.overlaidWith (c); }

class Painting : public EditorFixture, public ::testing::WithParamInterface<Skin>
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        juce::StringPairArray values;
        values.set ("skin", GetParam() == Skin::Noche ? "1" : "0");
        writeSettings (values);
        openEditor();
        editor->timerCallback();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        tavo::brum::currentSkin() = Skin::Noche;
    }

    const tavo::brum::Palette& palette() { return tavo::brum::getPalette (GetParam()); }

    // The brightest pixel of a canvas rectangle, by the sum of its channels.
    static int brightest (const juce::Image& image, juce::Rectangle<int> r)
    {
        int best = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = std::max (best, c.getRed() + c.getGreen() + c.getBlue());
            }
        return best;
    }
};

TEST_P (Painting, TwoPaintsGiveTheSameImage)
{
    const auto first = paintContent();
    const auto second = paintContent();
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < first.getHeight(); ++y)
        ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.lineStride), 0) << y;
}

// The module panels on and off, and the switches lit and not, in this
// skin's colours.
TEST_P (Painting, SwitchesAndPanelsShowTheirState)
{
    const auto& pal = palette();
    auto image = paintContent();

    // WIND is on: its switch is filled with the cool accent, its panel's badge is ink.
    const auto panel = over (pal[0], pal.at (1, 0xdb));
    EXPECT_LT (distance (image.getPixelAt (712, 109), over (panel, pal.at (9, 0xd9))), 24);
    EXPECT_LT (distance (image.getPixelAt (650, 78), over (panel, pal.at (8, 0xd1))), 40);
    // HIELO is off: a field.
    EXPECT_LT (distance (image.getPixelAt (600, 384), pal[3]), 24);

    setPlain (9, 0.0f);
    editor->timerCallback();
    image = paintContent();
    EXPECT_LT (distance (image.getPixelAt (712, 109), pal[3]), 24);
    EXPECT_LT (distance (image.getPixelAt (650, 78), over (panel, pal.at (7, 0x99))), 40);
}

// The status strip shows a report and nothing once it is cleared.
TEST_P (Painting, StatusLineShowsOnlyWhileThereIsAReport)
{
    const juce::Rectangle<int> strip (200, 49, 600, 13);
    const int sky = brightest (paintContent(), strip);

    editor->say ("PRESET  |  ROOM  |  UNDO BRINGS BACK WHAT YOU HAD");
    EXPECT_GT (brightest (paintContent(), strip), sky + 200);

    editor->say ({});
    EXPECT_EQ (brightest (paintContent(), strip), sky);
}

// A fader's value bar is the cool accent; a knob's caption sits under it.
TEST_P (Painting, FaderBarAndCaptions)
{
    const auto& pal = palette();
    auto image = paintContent();
    const auto bar = image.getPixelAt (337, 640);
    EXPECT_LT (distance (bar, over (pal[3], pal.at (9, 0xbf))), 40);

    const juce::Rectangle<int> underDecay (270, 421, 50, 13);
    EXPECT_GT (brightest (image, underDecay), brightest (image, { 270, 440, 50, 10 }) + 150);
}

INSTANTIATE_TEST_SUITE_P (Skins, Painting, ::testing::Values (Skin::Noche, Skin::Tavo),
                          [] (const ::testing::TestParamInfo<Skin>& skin) { return skin.param == Skin::Noche ? "Noche" : "Tavo"; });
} // namespace
} // namespace tavo::test
