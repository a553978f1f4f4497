#include "tests/padwindow/PanelRig.h"

using namespace tavo;
using tavo::test::PanelProbe;
using tavo::test::PanelRig;
using tavo::test::padPoint;
using juce::Colour;

namespace
{
constexpr int padX = 0, padY = 1;

struct Skin
{
    const char* name;
    pad::Style style;
};

pad::Style styleOf (juce::uint32 background, juce::uint32 field, juce::uint32 ink, juce::uint32 dim,
                    juce::uint32 accent, juce::uint32 line)
{
    pad::Style style;
    style.name = "WXYZ";
    style.background = Colour (background);
    style.field = Colour (field);
    style.ink = Colour (ink);
    style.dim = Colour (dim);
    style.accent = Colour (accent);
    style.line = Colour (line);
    return style;
}

// The window's own defaults and the two skins' palette entries.
std::vector<Skin> skins()
{
    return {
        { "default", pad::Style {} },
        { "TAVO", styleOf (0xff1a1917, 0xff131211, 0xffe4e2da, 0xff8f8d82, 0xff9fb8bf, 0xff2e2d29) },
        { "NOCHE", styleOf (0xff151a21, 0xff10141a, 0xffdfe4e8, 0xff8a98a6, 0xff9cc4d0, 0xff2a3340) },
    };
}

// An opaque colour over another at an alpha, as the painter composes it.
Colour over (Colour under, Colour top, float alpha)
{
    return under.interpolatedWith (top, alpha);
}

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance) \
    EXPECT_TRUE (test::colourNear ((actual), (expected), (tolerance))) << test::describe (actual) << " vs " \
                                                                       << test::describe (expected)

// Pixels of a region that are brighter than a threshold: where text was drawn.
int brightPixels (const juce::Image& image, juce::Rectangle<int> area, float threshold)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > threshold)
                ++count;
    return count;
}

void placeDot (PanelRig& rig, float x, float y)
{
    rig.axis (padX).setValueNotifyingHost (x);
    rig.axis (padY).setValueNotifyingHost (y);
}
} // namespace

TEST (PadWindowPaint, TheDotIsInkAndTurnsAccentWhileTheHandHoldsIt)
{
    for (const auto& skin : skins())
    {
        PanelRig rig (PanelRig::Options::styled (skin.style));
        const auto dot = padPoint (0.5f, 0.5f).toInt();

        auto image = rig.render();
        EXPECT_COLOUR_NEAR (image.getPixelAt (dot.x, dot.y), skin.style.ink, 2) << skin.name;
        EXPECT_COLOUR_NEAR (image.getPixelAt (dot.x + 3, dot.y - 3), skin.style.ink, 2) << skin.name;

        rig.press (padPoint (0.5f, 0.5f));
        image = rig.render();
        EXPECT_COLOUR_NEAR (image.getPixelAt (dot.x, dot.y), skin.style.accent, 2) << skin.name;
        rig.release (padPoint (0.5f, 0.5f));
    }
}

TEST (PadWindowPaint, WithThePadOffAVeilAndItsWordsCoverThePad)
{
    for (const auto& skin : skins())
    {
        PanelRig rig (PanelRig::Options::styled (skin.style));
        placeDot (rig, 0.2f, 0.2f);

        const juce::Point<int> blank (260, 135);   // plain field: no grid, label, dot or readout
        const juce::Rectangle<int> words (300, 158, 170, 14);   // the middle of the pad
        const auto threshold = (skin.style.dim.getPerceivedBrightness() + skin.style.field.getPerceivedBrightness()) / 2.0f;

        auto image = rig.render();
        EXPECT_COLOUR_NEAR (image.getPixelAt (blank.x, blank.y), skin.style.field, 2) << skin.name;
        EXPECT_EQ (brightPixels (image, words, threshold), 0) << skin.name;

        rig.engine->set ("on", false);
        image = rig.render();
        EXPECT_COLOUR_NEAR (image.getPixelAt (blank.x, blank.y), over (skin.style.field, skin.style.background, 0.7f), 3)
            << skin.name;
        EXPECT_GT (brightPixels (image, words, threshold), 20) << skin.name << ": PAD OFF  |  press ON";
        // The dot shows through the veil.
        const auto dot = padPoint (0.2f, 0.2f).toInt();
        EXPECT_COLOUR_NEAR (image.getPixelAt (dot.x, dot.y), over (skin.style.ink, skin.style.background, 0.7f), 3)
            << skin.name;
    }
}

// The corner nearest the dot draws the thickest, brightest line; AXES mode
// draws a crosshair through the dot instead.
TEST (PadWindowPaint, CornerLinesWeighTheDotsNearnessAndReplaceTheCrosshair)
{
    for (const auto& skin : skins())
    {
        PanelRig rig (PanelRig::Options::styled (skin.style));
        placeDot (rig, 0.2f, 0.8f);
        const auto dot = padPoint (0.2f, 0.8f);
        const auto field = skin.style.field, accent = skin.style.accent;

        // Three quarters of the way from corner W (226, 50) to the dot, and a
        // quarter of the way from the dot to corner Z (542, 280).
        const auto onW = juce::Point<float> (226.0f, 50.0f) + (dot - juce::Point<float> (226.0f, 50.0f)) * 0.75f;
        const auto onZ = dot + (juce::Point<float> (542.0f, 280.0f) - dot) * 0.25f;
        const juce::Point<int> onCrosshair ((int) dot.x, 190);

        auto image = rig.render();
        EXPECT_COLOUR_NEAR (image.getPixelAt (onCrosshair.x, onCrosshair.y), over (field, skin.style.ink, 0.18f), 3)
            << skin.name;
        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) onW.x, (int) onW.y), field, 2) << skin.name;

        rig.engine->applyTemplate (test::skiesTemplate(), false);
        image = rig.render();
        const auto wWeight = 0.8f * 0.8f, zWeight = 0.2f * 0.2f;
        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) onW.x, (int) onW.y), over (field, accent, 0.08f + 0.6f * wWeight), 12)
            << skin.name;
        // At most its alpha of the way from the field to the accent.
        const auto spread = std::max ({ std::abs (accent.getRed() - field.getRed()),
                                        std::abs (accent.getGreen() - field.getGreen()),
                                        std::abs (accent.getBlue() - field.getBlue()) });
        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) onZ.x, (int) onZ.y), field,
                            (int) std::ceil ((0.08f + 0.6f * zWeight) * (float) spread) + 2)
            << skin.name;
        EXPECT_COLOUR_NEAR (image.getPixelAt (onCrosshair.x, onCrosshair.y), field, 2) << skin.name;
    }
}

TEST (PadWindowPaint, ThePanelHookDrawsTheBoxAndTitleInsteadOfTheWindow)
{
    PanelRig rig;
    const juce::Rectangle<int> title (14, 16, 46, 16);
    const auto threshold = 0.6f;   // ink only: the field and the hint are darker
    EXPECT_GT (brightPixels (rig.render(), title, threshold), 10);

    pad::Style style;
    style.name = "WXYZ";
    std::vector<std::pair<juce::Rectangle<float>, juce::String>> calls;
    style.panel = [&calls] (juce::Graphics&, juce::Rectangle<float> area, const juce::String& name) {
        calls.emplace_back (area, name);
    };
    rig.panel.reset();
    rig.open (style);

    EXPECT_EQ (brightPixels (rig.render(), title, threshold), 0);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, juce::Rectangle<float> (0.0f, 0.0f, 700.0f, 300.0f));
    EXPECT_EQ (calls[0].second, "WXYZ");
}

// The readout names the X and Y targets with their values, beside the dot,
// away from the nearer side edge and above it; with no room above (under the
// top band) it goes below the gauges.
TEST (PadWindowPaint, TheReadoutStandsBesideTheDotAwayFromTheNearerEdge)
{
    struct Case { const char* what; float x, y; const char* t0; const char* t1; const char* text; bool right; float top; };
    const Case cases[] = {
        { "left half", 0.5f, 0.5f, "size", "decay", "BODY 0.25   DECAY 4.00 s", false, 131.0f },
        { "right half", 0.75f, 0.5f, "size", "decay", "BODY 0.25   DECAY 4.00 s", true, 131.0f },
        { "at the top", 0.3f, 1.0f, "size", "decay", "BODY 0.25   DECAY 4.00 s", false, 72.0f },
        { "room above", 0.3f, 180.0f / 230.0f, "size", "decay", "BODY 0.25   DECAY 4.00 s", false, 66.0f },
        { "no X target", 0.5f, 0.5f, "", "decay", "   DECAY 4.00 s", false, 131.0f },
        { "no Y target", 0.5f, 0.5f, "size", "", "BODY 0.25", false, 131.0f },
        { "a unit before the number", 0.5f, 0.5f, "ground", "", "GROUND x 2.00", false, 131.0f },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.engine->set ("t0", c.t0);
        rig.engine->set ("t1", c.t1);
        rig.param (brum::param::size).setValueNotifyingHost (0.25f);
        rig.param (brum::param::decay).setValueNotifyingHost (0.5f);
        rig.param (brum::param::ground).setValueNotifyingHost (1.0f);
        placeDot (rig, c.x, c.y);

        const auto readout = PanelProbe::readout (*rig.panel);
        const auto dot = padPoint (c.x, c.y);
        EXPECT_EQ (readout.text, c.text) << c.what;
        // Its side of the dot, within the pad's label area (230 to 538).
        const auto left = std::round (c.right ? dot.x - 262.0f : dot.x + 26.0f);
        EXPECT_FLOAT_EQ (readout.box.getX(), std::max (left, 230.0f)) << c.what;
        EXPECT_FLOAT_EQ (readout.box.getRight(), std::min (left + 236.0f, 538.0f)) << c.what;
        EXPECT_FLOAT_EQ (readout.box.getY(), c.top) << c.what;
        EXPECT_EQ (readout.justification, c.right ? juce::Justification::centredRight : juce::Justification::centredLeft)
            << c.what;
    }
}

// Regression: the readout's box reached up to 262 pixels from the dot, past
// the pad square, so long target names ran out over the window beside it.
TEST (PadWindowPaint, TheReadoutStaysInsideThePadSquare)
{
    // Low in the pad, where no key of either column stands beside it.
    struct Case { const char* what; float x; juce::Rectangle<int> outside; };
    const Case cases[] = {
        { "left of the middle, text to the right", 0.45f, { 550, 200, 150, 40 } },
        { "right of the middle, text to the left", 0.55f, { 0, 214, 218, 40 } },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.engine->set ("t0", "thunderLevel");
        rig.engine->set ("t1", "rainDensity");
        placeDot (rig, c.x, 0.1f);

        const auto box = PanelProbe::readout (*rig.panel).box;
        EXPECT_GE (box.getX(), 230.0f) << c.what;
        EXPECT_LE (box.getRight(), 538.0f) << c.what;
        EXPECT_EQ (brightPixels (rig.render(), c.outside, 0.5f), 0) << c.what;
    }
}

// Regression: near the top the readout used to be held at the top band, on
// the dot's own row, where its end ran into the W or Z letter of the gauges.
TEST (PadWindowPaint, TheReadoutNeverCoversTheGaugesOrTheirLetters)
{
    PanelRig rig;
    for (const float x : { 0.3f, 0.7f })
    {
        for (int row = 0; row <= 230; ++row)
        {
            const auto y = (float) row / 230.0f;
            placeDot (rig, x, y);
            const auto dot = padPoint (x, y);
            const auto box = PanelProbe::readout (*rig.panel).box;

            // The arcs (radius 16, 3.5 wide) and the letters 25 to each side.
            const auto gauges = juce::Rectangle<float> (36.0f, 36.0f).withCentre (dot);
            const auto zLetter = juce::Rectangle<float> (10.0f, 12.0f).withCentre (dot.translated (25.0f, 0.0f));
            const auto wLetter = juce::Rectangle<float> (10.0f, 12.0f).withCentre (dot.translated (-25.0f, 0.0f));
            EXPECT_FALSE (box.intersects (gauges)) << "x " << x << " y " << y;
            EXPECT_FALSE (box.intersects (zLetter)) << "x " << x << " y " << y;
            EXPECT_FALSE (box.intersects (wLetter)) << "x " << x << " y " << y;
        }
    }
}

// With the dot against an edge, its gauges and their letters would reach
// past the pad square over the window: everything outside the square looks
// the same wherever the dot is, while the dot itself still shows.
TEST (PadWindowPaint, TheDotAndItsGaugesStayInsideThePadAtEveryEdge)
{
    struct Edge
    {
        const char* name;
        float x, y;
    };
    const Edge edges[] = {
        { "left", 0.0f, 0.5f }, { "right", 1.0f, 0.5f }, { "bottom", 0.5f, 0.0f }, { "top", 0.5f, 1.0f },
        { "top right corner", 1.0f, 1.0f },
    };
    for (const auto& skin : skins())
    {
        if (juce::String (skin.name) == "default")
            continue;
        PanelRig rig (PanelRig::Options::styled (skin.style));
        const auto pad = PanelProbe::padArea (*rig.panel);
        placeDot (rig, 0.5f, 0.5f);
        const auto centred = rig.render();

        for (const auto& edge : edges)
        {
            SCOPED_TRACE (juce::String (skin.name) + ", dot at the " + edge.name + " edge");
            placeDot (rig, edge.x, edge.y);
            const auto image = rig.render();

            int changed = 0;
            const auto band = pad.expanded (30).getIntersection (image.getBounds());
            for (int y = band.getY(); y < band.getBottom(); ++y)
                for (int x = band.getX(); x < band.getRight(); ++x)
                    if (! pad.contains (x, y) && image.getPixelAt (x, y) != centred.getPixelAt (x, y))
                        ++changed;
            EXPECT_EQ (changed, 0);

            const auto dot = padPoint (edge.x, edge.y).toInt();
            EXPECT_COLOUR_NEAR (image.getPixelAt (dot.x, dot.y), skin.style.ink, 2);
        }
    }
}
