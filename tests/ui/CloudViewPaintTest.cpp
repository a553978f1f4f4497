#include "tests/support/CloudViewRig.h"
#include "tests/support/FrameBackdrop.h"
#include "tests/support/KeptGlyphsProbe.h"
#include "tests/support/LookScope.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using tavo::brum::Skin;
using tavo::test::CloudViewProbe;
using tavo::test::CloudViewRig;

int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// Pixels in an area within `tolerance` of a colour.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += distance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return count;
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return (float) (sum / (area.getWidth() * area.getHeight()));
}

bool identical (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    if (da.width != db.width || da.height != db.height)
        return false;
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) da.width * 4) != 0)
            return false;
    return true;
}

// Odd rows are free of the screen lines; (100, 21) is open sky above the ridge.
const juce::Point<int> openSky { 100, 21 };

struct SkinCase
{
    const char* name;
    Skin skin;
    juce::Colour dark;   // slot 3 darkened by 0.7: the background
    juce::Colour border; // slot 2, brightened by 0.1 on NOCHE only
};

const SkinCase skins[] {
    { "NOCHE", Skin::Noche, juce::Colour (9, 11, 15), juce::Colour (0xff2f3946).brighter (0.1f) },
    { "TAVO", Skin::Tavo, juce::Colour (11, 10, 9), juce::Colour (0xff35342f) },
};

TEST (CloudViewPaint, BeforeTheFirstStepOnlyBackgroundAndMarks)
{
    for (const auto& s : skins)
    {
        tavo::test::LookScope look (s.skin);
        CloudViewRig rig;
        const auto image = rig.paint();

        // Where a sun of the unset geometry would sit in the corner, and where the ground would be.
        for (const auto p : { juce::Point<int> { 20, 21 }, juce::Point<int> { 40, 45 }, juce::Point<int> { 288, 201 } })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), s.dark) << s.name << " at " << p.x << "," << p.y;
        EXPECT_LE (distance (image.getPixelAt (288, 0), s.border), 1) << s.name;
    }
}

TEST (CloudViewPaint, LayersTakeTheSkinsColours)
{
    for (const auto& s : skins)
    {
        tavo::test::LookScope look (s.skin);
        CloudViewRig rig;
        rig.cloud.advance (0.033f);
        const auto image = rig.paint();

        // The sky starts at the background and brightens towards the horizon.
        EXPECT_LE (distance (image.getPixelAt (openSky.x, openSky.y), s.dark), 5) << s.name;
        EXPECT_GT (image.getPixelAt (openSky.x, 141).getBrightness(), image.getPixelAt (openSky.x, openSky.y).getBrightness())
            << s.name;
        // Screen lines darken the even rows.
        EXPECT_LT (image.getPixelAt (openSky.x, 140).getBrightness(), image.getPixelAt (openSky.x, 141).getBrightness()) << s.name;
        // The border, above the screen line of row 0.
        EXPECT_LE (distance (image.getPixelAt (288, 0), s.border), 1) << s.name;
    }
}

TEST (CloudViewPaint, StrikeInvertsThePicture)
{
    for (const auto& s : skins)
    {
        tavo::test::LookScope look (s.skin);
        CloudViewRig rig;
        rig.cloud.advance (0.033f);
        CloudViewProbe::strike (rig.cloud) = 1.0f;
        const auto image = rig.paint();

        // The background becomes the ink: slot 8 cooled a little towards slot 9.
        const auto& palette = tavo::brum::getPalette (s.skin);
        EXPECT_LE (distance (image.getPixelAt (openSky.x, openSky.y), palette[8].interpolatedWith (palette[9], 0.15f)), 6) << s.name;
    }
}

TEST (CloudViewPaint, HieloBadgeFollowsTheEngine)
{
    for (const auto& s : skins)
    {
        tavo::test::LookScope look (s.skin);
        CloudViewRig rig;
        rig.cloud.advance (0.033f);
        const auto badgeArea = juce::Rectangle<int> (576 - 200, 9, 186, 20);
        const auto cool = tavo::brum::getPalette (s.skin)[9];

        EXPECT_EQ (countNear (rig.paint(), badgeArea, cool, 12), 0) << s.name;
        rig.cloud.view.freeze = 0.6f; // the engine's HIELO, before the picture's own freeze follows
        EXPECT_GT (countNear (rig.paint(), badgeArea, cool, 12), 10) << s.name;
    }
}

// The caption's words are kept between frames: a new caption, a new skin
// or another scale shows at once, as a view that always had it paints it.
TEST (CloudViewPaint, CaptionShowsWhatItSaysNow)
{
    const auto paintWith = [] (CloudViewRig& rig, const char* text, float scale)
    {
        rig.cloud.caption = [text] { return juce::String (text); };
        return rig.paint (scale);
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        return da.height * da.lineStride == db.height * db.lineStride
            && std::memcmp (da.data, db.data, (size_t) (da.height * da.lineStride)) == 0;
    };

    struct Step { const char* text; Skin skin; float scale; };
    const Step steps[] { { "HALL   DECAY 2.8 s", Skin::Noche, 1.0f }, { "HALL   DECAY 2.9 s", Skin::Noche, 1.0f },
                         { "ROOM   DECAY 0.9 s   BODY 12", Skin::Noche, 1.0f },
                         { "ROOM   DECAY 0.9 s   BODY 12", Skin::Tavo, 1.0f }, { "ROOM   DECAY 0.9 s   BODY 12", Skin::Tavo, 1.75f },
                         { "HALL   DECAY 2.8 s", Skin::Tavo, 1.75f } };
    CloudViewRig kept;
    kept.cloud.advance (0.033f);
    for (const auto& step : steps)
    {
        tavo::test::LookScope look (step.skin);
        CloudViewRig fresh;
        fresh.cloud.advance (0.033f);
        EXPECT_TRUE (same (paintWith (kept, step.text, step.scale), paintWith (fresh, step.text, step.scale))) << step.text;
    }
}

// The time code's characters, kept at their places and laid into the frame,
// are the very pixels drawText gives in the data font at every scale, while
// the digits roll over, the freeze mark comes and goes and the scale changes
// under one kept set; they are kept, not laid out every frame.
TEST (CloudViewPaint, TimeCodeIsTheOneDrawTextGives)
{
    tavo::test::LookScope look;
    const auto font = tavo::brum::LookAndFeel::data (10.0f);
    const juce::Colour colour (0x8cd8d0c0);
    const juce::Rectangle<float> area { 12.0f, 80.0f, 160.0f, 12.0f };
    const char* codes[] { "> 00:00:00:00", "> 00:00:00:01", "> 00:00:01:24", "> 13:59:59:24", "|| 13:59:59:24",
                          "|| 07:48:26:11", "> 07:48:26:11", "> 00:00:00:00" };

    tavo::brum::render::KeptGlyphs kept;
    for (const auto scale : { 1.0f, 0.7f, 1.75f })
        for (const auto* code : codes)
        {
            juce::Image target (juce::Image::ARGB, juce::roundToInt (200.0f * scale), juce::roundToInt (100.0f * scale), true);
            juce::Graphics onto (target);
            onto.addTransform (juce::AffineTransform::scale (scale));
            tavo::brum::render::FrameImage frame;
            tavo::test::beginOverGradient (frame, onto);

            auto expected = frame.image().createCopy();
            {
                juce::Graphics g (expected);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setFont (font);
                g.setColour (colour);
                g.drawText (code, area, juce::Justification::left, true);
            }
            kept.show (frame, frame.graphics(), code, font, colour, area);
            EXPECT_TRUE (tavo::test::KeptGlyphsProbe::keeps (kept)) << code;
            EXPECT_TRUE (identical (frame.image(), expected)) << code << " at scale " << scale;
            frame.present (onto);
        }
}

TEST (CloudViewPaint, StrandsGlowWithTheLines)
{
    CloudViewRig silent, loud;
    loud.cloud.view.lineLevels.fill (1.0f);
    for (auto* rig : { &silent, &loud })
    {
        rig->cloud.view.decay = 6.0f;
        rig->cloud.advance (0.2f);
    }
    const auto cloudArea = juce::Rectangle<int> (200, 40, 176, 60);
    EXPECT_GT (meanBrightness (loud.paint(), cloudArea), meanBrightness (silent.paint(), cloudArea) + 0.05f);
}

TEST (CloudViewPaint, LightBufferFollowsTheDisplayScale)
{
    CloudViewRig rig;
    rig.cloud.advance (0.033f);
    for (const auto& [scale, width, height] : { std::tuple { 1.0f, 576, 262 }, std::tuple { 1.75f, 1008, 458 },
                                                std::tuple { 4.0f, 1728, 786 } })
    {
        rig.paint (scale);
        EXPECT_EQ (CloudViewProbe::light (rig.cloud).getWidth(), width) << scale;
        EXPECT_EQ (CloudViewProbe::light (rig.cloud).getHeight(), height) << scale;
    }
}
} // namespace
