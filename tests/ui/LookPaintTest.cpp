// What the look-and-feel and the keys paint, probed at chosen pixels in both
// skins. Drawings are scaled up so that thin lines have solid pixels.
#include "tests/support/LookScope.h"
#include "tests/support/Pixels.h"
#include "ui/look/Legible.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/SkinButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavo::brum
{
namespace
{
// Expected colours for translucent paint are worked out by blending over this opaque black, so
// changing it changes both the drawing and the sums.
const juce::Colour backdrop (0xff000000);
// One design unit becomes 4 x 4 image pixels. Probes are given in design units, while rectangles
// handed to test::shareOf are in image pixels and multiply by zoom themselves.
constexpr float zoom = 4.0f;
const Skin skins[] = { Skin::Noche, Skin::Tavo };

juce::String skinName (Skin s) { return s == Skin::Noche ? "NOCHE" : "TAVO"; }

// Paint at zoom; probe design point (x, y) at pixel (x, y) * zoom.
juce::Image paintZoomed (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    return test::paintOn (backdrop, (int) (width * zoom), (int) (height * zoom), [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (zoom));
        paint (g);
    });
}

// Truncates to a whole pixel: design point (40, 1.25) reads image pixel (160, 5).
juce::Colour at (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) (x * zoom), (int) (y * zoom));
}

// Finds its pixel with the same truncation as at(), so a failure message built from at() describes
// the spot that was judged.
bool near (const juce::Image& image, float x, float y, juce::Colour expected, int tolerance = 4)
{
    return test::seenNear (image, (int) (x * zoom), (int) (y * zoom), expected, 1, tolerance);
}

// The ground comes first and the paint second; swapping them gives a different colour whenever the
// paint is translucent.
juce::Colour over (juce::Colour below, juce::Colour above) { return below.overlaidWith (above); }

// Angle 0 points straight up and grows clockwise, as JUCE's rotary angles do, hence sin for x and
// a subtracted cos for y. With c (25, 25), r 20 and a = pi / 2 the result is (45, 25).
juce::Point<float> polar (juce::Point<float> c, float r, float a) { return { c.x + r * std::sin (a), c.y - r * std::cos (a) }; }

// The look-and-feel and the palette are both taken from the test parameter, so the colours a test
// expects belong to the skin that paints. Tests then name colours by palette slot and hold for
// either skin.
struct Keys : ::testing::TestWithParam<Skin>
{
    test::LookScope look { GetParam() };
    const Palette& p = getPalette (GetParam());

    // Leaves the look-and-feel attached to the key. That holds because the tests' keys are locals,
    // destroyed before the fixture that owns the look.
    juce::Image paintKey (juce::TextButton& key)
    {
        key.setLookAndFeel (&look.laf);
        return paintZoomed (key.getWidth(), key.getHeight(), [&key] (juce::Graphics& g) { key.paintEntireComponent (g, true); });
    }
};

// A heard value, when present, decides the fill in place of the toggle state, and the ring appears
// only when the two disagree. For example, a pill that is off but heard on is filled with slot 8
// and ringed with slot 10. A light key already fills with slot 10, so its ring uses slot 8.
TEST_P (Keys, PlainKeysShowTheirStateAndWhatWasHeard)
{
    struct Case
    {
        const char* what;
        juce::String style;
        bool toggle;
        juce::var heard; // void: none
        int fillSlot;    // -1: the idle field (slot 3)
        // Read only when fillSlot is 0 or more; the idle field is expected as plain p[3].
        juce::uint8 fillAlpha;
        int ringSlot;    // -1: no ring
    };
    const Case cases[] = {
        { "pill off", "pill", false, {}, -1, 0xff, -1 },
        { "pill on", "pill", true, {}, 8, 0xd9, -1 },
        { "missing style reads as pill", "", true, {}, 8, 0xd9, -1 },
        { "unknown style reads as pill", "shiny", true, {}, 8, 0xd9, -1 },
        { "pill heard on while off", "pill", false, true, 8, 0xd9, 10 },
        { "pill heard off while on", "pill", true, false, -1, 0xff, 10 },
        { "roll on", "roll", true, {}, 9, 0xd9, -1 },
        { "light heard on while off", "light", false, true, 10, 0xd9, 8 },
        { "light heard matching its state", "light", true, true, 10, 0xd9, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // No label, so that text cannot cover the probed pixels.
        juce::TextButton key ("");
        key.setBounds (0, 0, 80, 24);
        // An empty style leaves the property unset, which is what the missing-style case needs;
        // setting it to an empty string would be a different input.
        if (c.style.isNotEmpty())
            key.getProperties().set ("style", c.style);
        key.setToggleState (c.toggle, juce::dontSendNotification);
        if (! c.heard.isVoid())
            key.getProperties().set ("heard", c.heard);

        const auto image = paintKey (key);
        const auto fill = c.fillSlot < 0 ? p[3] : over (backdrop, p.at (c.fillSlot, c.fillAlpha));
        // x 60 is well clear of the lamp dot that light keys draw near x 6.5.
        EXPECT_TRUE (near (image, 60.0f, 12.0f, fill)) << test::describe (at (image, 60.0f, 12.0f));

        // The ring sits one pixel in; without it that pixel is the fill.
        const auto edge = at (image, 40.0f, 1.25f);
        // A lit light key without a ring fills with slot 10 at 0xd9 over black, about 85% of that
        // colour in each channel. The negative check relies on that gap being wider than the
        // tolerance of 8.
        if (c.ringSlot >= 0)
            EXPECT_TRUE (near (image, 40.0f, 1.25f, p[c.ringSlot], 8)) << test::describe (edge);
        else
            EXPECT_FALSE (near (image, 40.0f, 1.25f, p[10], 8)) << test::describe (edge);
    }
}

TEST_P (Keys, LampKeysShowTheirLamp)
{
    juce::TextButton key ("");
    key.setBounds (0, 0, 80, 24);
    key.getProperties().set ("style", "light");
    // Lit by what was heard: the dark lamp dot.
    key.getProperties().set ("heard", true);
    // The dot takes the field colour p[3] here because the lit key's own fill is slot 10, on which
    // a slot 10 lamp would not stand out.
    EXPECT_TRUE (near (paintKey (key), 6.5f, 12.0f, p[3]));

    // With the property gone the toggle state decides again, and it is off, so the same key now
    // shows its unlit lamp.
    key.getProperties().remove ("heard");
    // The unlit lamp is slot 10 at 0x73, about 45%, laid over the idle field and not over the
    // backdrop.
    EXPECT_TRUE (near (paintKey (key), 6.5f, 12.0f, over (p[3], p.at (10, 0x73))));
}

TEST_P (Keys, DisabledKeyTextIsDimButLegible)
{
    juce::TextButton key ("MMMMMMMM");
    key.setBounds (0, 0, 120, 24);
    const auto dim = legible::reach (p[7], p[1], 5.0f);
    // Mirrors the expected rule: go 35% of the way from p[7] towards p[1], then raise the contrast
    // only if it fell below 3. A skin whose blend already reaches 3 keeps the plain blend.
    auto disabled = p[7].interpolatedWith (p[1], 0.35f);
    if (legible::contrast (disabled, p[1]) < 3.0f)
        disabled = legible::reach (disabled, p[1], 3.0f);
    // The share checks below tell the two states apart by colour alone, so they mean something
    // only if these colours differ clearly. Stop here if a palette change brings them together.
    ASSERT_FALSE (test::colourNear (dim, disabled, 8));

    // A strip across the middle of the key in image pixels: y 24 to 72 of 96, full width. Glyphs
    // cover only part of it, hence the low 3% threshold.
    const juce::Rectangle<int> text (0, (int) (6 * zoom), (int) (120 * zoom), (int) (12 * zoom));
    const auto enabledImage = paintKey (key);
    EXPECT_GT (test::shareOf (enabledImage, text, dim), 0.03f);

    // Disabled through its parent.
    juce::Component parent;
    // addAndMakeVisible takes no ownership. The parent is declared after the key, so it is
    // destroyed first and lets go of its child.
    parent.addAndMakeVisible (key);
    // The key's own enabled flag stays set; JUCE reports a component as disabled when a parent is.
    // The look must therefore ask for the effective state.
    parent.setEnabled (false);
    const auto disabledImage = paintKey (key);
    EXPECT_GT (test::shareOf (disabledImage, text, disabled), 0.03f);
    // The enabled colour must be all but gone; the small allowance leaves room for a few blended
    // edge pixels that happen to match it.
    EXPECT_LT (test::shareOf (disabledImage, text, dim, 2), 0.003f);
    // The fill ignores enabling.
    EXPECT_TRUE (near (disabledImage, 3.0f, 12.0f, p[3]));
}

// Being lit or pressed brings the wash, even on a disabled key. The icon colour is chosen
// separately: disabled comes first, then lit, then hovered, then plain. Pressing alone leaves the
// icon at p[7].
TEST_P (Keys, IconKeysWashWhenLitOrPressed)
{
    const bool noche = p.headingFace;
    // The wash is slot 9 at about 14% in one skin and 20% in the other, so one shared alpha would
    // fail for one of them.
    const auto wash = over (backdrop, p.at (9, noche ? 0x24 : 0x33));

    struct Case
    {
        const char* what;
        bool lit, highlighted, down, enabled;
        bool washed;
        juce::Colour icon;
    };
    const Case cases[] = {
        { "idle", false, false, false, true, false, p[7] },
        { "hovered", false, true, false, true, false, p[8] },
        { "lit wins over hover", true, true, false, true, true, p[9] },
        { "pressed and hovered", false, true, true, true, true, p[8] },
        { "pressed", false, false, true, true, true, p[7] },
        { "disabled and lit", true, false, false, false, true, p.at (7, 0x59) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ui::IconKey key ("RANDOM", 0);
        key.setBounds (0, 0, 40, 24);
        key.setToggleState (c.lit, juce::dontSendNotification);
        key.setEnabled (c.enabled);
        // Calling paintButton directly passes hover and press as plain flags, so no mouse events
        // are needed and combinations such as pressed without hover can be drawn.
        const auto image = paintZoomed (40, 24, [&] (juce::Graphics& g) { key.paintButton (g, c.highlighted, c.down); });

        // The ground has to be settled before the icon colour: the disabled icon is translucent
        // (0x59, about 35%), so what is seen at the pip depends on whether the wash lies beneath
        // it.
        const auto ground = c.washed ? wash : backdrop;
        EXPECT_TRUE (near (image, 20.0f, 2.5f, ground)) << test::describe (at (image, 20.0f, 2.5f));
        // The dice's middle pip sits at the key's centre.
        EXPECT_TRUE (near (image, 20.0f, 12.0f, over (ground, c.icon))) << test::describe (at (image, 20.0f, 12.0f));
    }

    // The wash is a full pill in TAVO, a small-cornered box in NOCHE.
    ui::IconKey key ("HISTORY", 3);
    key.setBounds (0, 0, 40, 24);
    key.setToggleState (true, juce::dontSendNotification);
    const auto image = paintZoomed (40, 24, [&] (juce::Graphics& g) { key.paintButton (g, false, false); });
    // Even a pill filling the whole 40 x 24 key has end circles of radius 12 centred 12 in from
    // each side. Point (3, 3) is about 12.7 from (12, 12), so it stays backdrop, while a small
    // corner radius covers it.
    EXPECT_TRUE (near (image, 3.0f, 3.0f, noche ? wash : backdrop, 2));
}

TEST_P (Keys, EveryIconDrawsInsideItsBoxAndUnknownKindsDrawNone)
{
    for (int kind : { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8 })
    {
        SCOPED_TRACE (kind);
        ui::IconKey key ("KEY", kind);
        key.setBounds (0, 0, 30, 30);
        // Highlighted but not lit: the icon is drawn in p[8] and no wash is laid, so pixels off
        // the icon remain exactly the backdrop.
        const auto image = paintZoomed (30, 30, [&] (juce::Graphics& g) { key.paintButton (g, true, false); });
        // Kind 6 lies within the range yet draws nothing, just like -1 and 8. Giving it an icon
        // means changing this line too.
        const bool drawn = kind >= 0 && kind <= 7 && kind != 6;
        // The 14 x 14 icon box spans 8 to 22 in a 30 x 30 key; this one adds a unit on each side,
        // 7 to 23.
        const juce::Rectangle<int> box ((int) (7 * zoom), (int) (7 * zoom), (int) (16 * zoom), (int) (16 * zoom));
        EXPECT_EQ (test::shareOf (image, box, p[8], 12) > 0.03f, drawn);
        // Nothing outside the 14 x 14 box (with a pen's width of slack).
        EXPECT_GT (test::shareOf (image, { 0, 0, (int) (30 * zoom), (int) (6 * zoom) }, backdrop, 0), 0.999f);
    }
}

TEST_P (Keys, SkinKeyIsAHalfFilledRing)
{
    SkinButton key;
    key.setBounds (0, 0, 30, 30);
    EXPECT_EQ (key.getName(), "skin");
    EXPECT_TRUE (key.getTooltip().startsWith ("SKIN (NOCHE / TAVO)"));
    for (bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted);
        const auto ink = highlighted ? p[8] : p[7];
        // Drawn as pressed in both rounds: only hovering may change the ink, and the open left
        // half must stay backdrop even while the key is down.
        const auto image = paintZoomed (30, 30, [&] (juce::Graphics& g) { key.paintButton (g, highlighted, true); });
        EXPECT_TRUE (near (image, 18.0f, 15.0f, ink));     // right half filled
        EXPECT_TRUE (near (image, 12.0f, 15.0f, backdrop)); // left half open
        EXPECT_TRUE (near (image, 8.0f, 15.0f, ink));      // the ring
    }
}

// Inherits the skin's look and palette but is a suite of its own, so the tests written for Keys do
// not run again under it.
struct Knobs : Keys
{
    // A knob drawn by the look-and-feel into a square of the given size.
    juce::Image paintKnob (juce::Slider& knob, int size)
    {
        knob.setBounds (0, 0, size, size);
        const auto params = knob.getRotaryParameters();
        // The look-and-feel takes a position from 0 to 1, not the slider's value, so the value is
        // converted as JUCE would do before painting.
        const auto proportion = (float) knob.valueToProportionOfLength (knob.getValue());
        return paintZoomed (size, size, [&] (juce::Graphics& g) {
            look.laf.drawRotarySlider (g, 0, 0, size, size, proportion, params.startAngleRadians,
                                       params.endAngleRadians, knob);
        });
    }

    // Lit tick marks counted around the circle at radius R - 4.5.
    int litTicks (const juce::Image& image, int size, juce::Colour accent)
    {
        const auto c = juce::Point<float> ((float) size / 2.0f, (float) size / 2.0f);
        // Matches the knob's outer radius of (size - 4) / 2. Size 50 gives 23 and a sampling
        // circle of 18.5; size 44 gives 20 and 15.5.
        const float r = ((float) size - 4.0f) / 2.0f - 4.5f;
        int runs = 0;
        bool inside = false;
        // Steps of 0.1 degree move about 0.13 image pixels along the circle of a 50-wide knob, so
        // a thin tick is not stepped over. Each unbroken run of accent pixels counts as one tick.
        // Runs are not joined across angle 0, so the count holds as long as no lit tick crosses
        // the top.
        for (int i = 0; i < 3600; ++i)
        {
            const auto pt = polar (c, r, juce::MathConstants<float>::twoPi * (float) i / 3600.0f);
            const bool lit = test::colourNear (at (image, pt.x, pt.y), accent, 10);
            runs += lit && ! inside ? 1 : 0;
            inside = lit;
        }
        return runs;
    }
};

std::unique_ptr<juce::Slider> makeKnob (double value)
{
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // With a range of 0 to 1 the value is also the proportion along the sweep, which lets the
    // tests work out lit ticks directly from it.
    knob->setRange (0.0, 1.0);
    knob->setValue (value, juce::dontSendNotification);
    return knob;
}

TEST_P (Knobs, TicksLightInTheSideAccentUpToTheValue)
{
    struct Case
    {
        const char* what;
        int size;
        double value;
        juce::String side;
        bool enabled;
        int lit;
    };
    const Case cases[] = {
        { "50 wide: 28 ticks", 50, 1.0, "light", true, 28 },
        { "44 wide: 20 ticks", 44, 1.0, "light", true, 20 },
        { "half way", 50, 0.5, "roll", true, 14 },
        { "ink side", 50, 1.0, "", true, 28 },
        { "at the start", 50, 0.0, "light", true, 0 },
        { "disabled lights none", 50, 1.0, "light", false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto knob = makeKnob (c.value);
        knob->getProperties().set ("side", c.side);
        knob->setEnabled (c.enabled);
        // Sides other than light and roll use slot 8 at 0xcc, about 80%. It must be blended over
        // the backdrop before comparing, whereas the other two accents are compared as they stand.
        const auto accent = c.side == "light" ? p[10] : c.side == "roll" ? p[9] : over (backdrop, p.at (8, 0xcc));
        EXPECT_EQ (litTicks (paintKnob (*knob, c.size), c.size, accent), c.lit);
    }
}

TEST_P (Knobs, HeardValueIsTheLitSpanAndTheWarmLine)
{
    // The knob's own value of 0.8 differs from each heard value below, so ticks that followed the
    // value instead would give the wrong count.
    auto knob = makeKnob (0.8);
    const auto params = knob->getRotaryParameters();
    const auto centre = juce::Point<float> (25.0f, 25.0f);
    // (50 - 4) / 2, the same outer radius litTicks uses. The heard line is probed at 20 from the
    // centre, further out than the tick circle at 18.5.
    const float radius = 23.0f;

    // Heard 0: nothing lit, the warm line at the start angle.
    knob->getProperties().set ("heard", 0.0);
    auto image = paintKnob (*knob, 50);
    EXPECT_EQ (litTicks (image, 50, over (backdrop, p.at (8, 0xcc))), 0);
    auto mark = polar (centre, radius - 3.0f, params.startAngleRadians);
    EXPECT_TRUE (near (image, mark.x, mark.y, p[10]));

    // A light knob's heard line is ink: its accent is already warm.
    knob->getProperties().set ("side", "light");
    knob->getProperties().set ("heard", 0.5);
    image = paintKnob (*knob, 50);
    // Half of 28 ticks. The heard line is p[8] here while the count looks for p[10], so the line
    // is not taken for an extra tick.
    EXPECT_EQ (litTicks (image, 50, p[10]), 14);
    // Halfway along the sweep. JUCE's default sweep runs from 1.2 pi to 2.8 pi, so this is 2 pi,
    // straight up, and the mark is at about (25, 5).
    mark = polar (centre, radius - 3.0f, params.startAngleRadians + 0.5f * (params.endAngleRadians - params.startAngleRadians));
    EXPECT_TRUE (near (image, mark.x, mark.y, p[8]));
}

TEST_P (Knobs, BodyAndPointer)
{
    auto knob = makeKnob (0.0);
    auto image = paintKnob (*knob, 50);
    EXPECT_TRUE (near (image, 25.0f, 25.0f, p[3])); // the body; the pointer starts off-centre

    // A knob too small for a body draws none (its radius never goes below 0,
    // which would draw a mirrored body around the centre).
    image = paintKnob (*knob, 16);
    // Points two units below, right and left of the centre (8, 8), where a mirrored body would
    // show. Tolerance 0 demands untouched backdrop.
    for (auto [x, y] : { std::pair { 8.0f, 10.0f }, std::pair { 10.0f, 8.0f }, std::pair { 6.0f, 8.0f } })
        EXPECT_TRUE (near (image, x, y, backdrop, 0)) << test::describe (at (image, x, y));
}

// On this track a value v sits at y = 110 - 100 * v, and the bar joins the thumb to the heard
// value. Heard 0.5 reaches y 60, so the bar covers the probe at 85 but not the one at 35. Heard
// 1.5 is held to 1 and ends at y 10, covering both.
TEST_P (Knobs, FaderShowsTheHeardValueClamped)
{
    struct Case
    {
        const char* what;
        juce::var heard;
        bool barHigh, barLow, markAtTop;
    };
    for (const auto& c : { Case { "no heard: bar from the thumb at the bottom", {}, false, false, false },
                           Case { "heard 1.5 reads as 1", 1.5, true, true, true },
                           Case { "heard 0.5", 0.5, false, true, false } })
    {
        SCOPED_TRACE (c.what);
        juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        if (! c.heard.isVoid())
            fader.getProperties().set ("heard", c.heard);
        // The thumb at the bottom (value 0) of a 100-high track starting at y 10.
        const auto image = paintZoomed (30, 120, [&] (juce::Graphics& g) {
            look.laf.drawLinearSlider (g, 0, 10, 30, 100, 110.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, fader);
        });
        const auto bar = over (p[3], p.at (9, 0xbf));
        for (auto [y, expectBar] : { std::pair { 35.0f, c.barHigh }, std::pair { 85.0f, c.barLow } })
            EXPECT_TRUE (near (image, 15.0f, y, expectBar ? bar : p[3])) << y << " " << test::describe (at (image, 15.0f, y));
        // Probed at x 11, off the bar's centre line, and just above the track's top at y 10, where
        // the heard mark sits only when the heard value is at its maximum.
        EXPECT_EQ (near (image, 11.0f, 9.6f, p[10]), c.markAtTop);
    }
}

TEST_P (Keys, ChoiceBoxRingsWhenTheHeardChoiceDiffers)
{
    for (bool heard : { false, true })
    {
        SCOPED_TRACE (heard);
        juce::ComboBox box;
        box.setBounds (0, 0, 90, 24);
        // On a key this property holds the heard state itself; on a box, true is by itself the
        // signal to draw the ring.
        box.getProperties().set ("heard", heard);
        const auto image = paintZoomed (90, 24, [&] (juce::Graphics& g) {
            // Calling the look-and-feel directly leaves out the box's child label, so the centre
            // probe sees the bare field.
            look.laf.drawComboBox (g, 90, 24, false, 0, 0, 0, 0, box);
        });
        EXPECT_EQ (near (image, 45.0f, 1.05f, p[10], 8), heard);
        EXPECT_TRUE (near (image, 45.0f, 12.0f, p[3]));
        EXPECT_TRUE (near (image, 81.0f, 11.5f, over (p[3], p.at (8, 0x99)), 8)); // the arrow
    }
}

// While the audio uses another choice, a box shows it as that choice's own
// box would (ring included), and keeps its own choice as its text.
TEST_P (Keys, ChoiceBoxShowsTheHeardChoiceAndKeepsItsOwn)
{
    // Paints a fresh box each time so that no state carries over. Item ids start at 1, which makes
    // HALL 1 and PLATE 3. The text is read after painting, so it would also reveal a paint that
    // changed the selection.
    const auto paintBox = [this] (int selectedId, const juce::var& heardChoice) {
        juce::ComboBox box;
        box.setLookAndFeel (&look.laf);
        box.addItemList ({ "HALL", "ROOM", "PLATE" }, 1);
        box.setSelectedId (selectedId, juce::dontSendNotification);
        box.setBounds (0, 0, 90, 24);
        // Set for all three boxes, so each has its ring and the pictures can differ only through
        // the choice shown.
        box.getProperties().set ("heard", true);
        if (! heardChoice.isVoid())
            box.getProperties().set ("heardChoice", heardChoice);
        const auto image = paintZoomed (90, 24, [&box] (juce::Graphics& g) { box.paintEntireComponent (g, true); });
        const auto text = box.getText();
        box.setLookAndFeel (nullptr);
        return std::pair { image, text };
    };
    const auto [ghost, ghostText] = paintBox (3, "HALL");
    const auto hall = paintBox (1, {}).first;
    const auto plate = paintBox (3, {}).first;

    EXPECT_EQ (test::countDifferent (ghost, hall), 0);
    // Guards the check above: if two choices painted alike, ghost and hall would match whatever
    // the box showed.
    EXPECT_GT (test::countDifferent (plate, hall), 0);
    EXPECT_EQ (ghostText, "PLATE");
}

// The title's first word must be a number: "01  THE CLOUD" and "07" get a badge, "1A RAIN" and an
// empty title do not. Being on or off changes only the badge's colour, not whether it appears.
TEST_P (Keys, PanelBadgeOnlyForANumber)
{
    struct Case
    {
        const char* title;
        bool on, badge;
    };
    for (const auto& c : { Case { "01  THE CLOUD", true, true }, Case { "01  THE CLOUD", false, true },
                           Case { "07", true, true }, Case { "HISTORY", true, false }, Case { "1A RAIN", false, false },
                           Case { "", true, false } })
    {
        SCOPED_TRACE (juce::String (c.title) + (c.on ? " on" : " off"));
        const auto image = paintZoomed (200, 60, [&] (juce::Graphics& g) {
            LookAndFeel::drawPanel (g, { 0.0f, 0.0f, 200.0f, 60.0f }, c.title, c.on);
        });
        const auto box = over (backdrop, p.at (1, 0xdb));
        EXPECT_TRUE (near (image, 100.0f, 50.0f, box));
        // The badge is translucent and lies on the panel's box, itself translucent over the
        // backdrop, so the expected colour takes two blends in that order.
        const auto badge = over (box, c.on ? p.at (8, 0xd1) : p.at (7, 0x99));
        const juce::Rectangle<int> badgeArea ((int) (12 * zoom), (int) (10 * zoom), (int) (20 * zoom), (int) (13 * zoom));
        // Only 40% is asked for, because the number is drawn on the badge and hides part of its
        // fill.
        EXPECT_EQ (test::shareOf (image, badgeArea, badge) > 0.4f, c.badge);
    }
}

TEST_P (Keys, MenusAndBoxTextUseTheSkin)
{
    const auto image = paintZoomed (120, 60, [&] (juce::Graphics& g) { look.laf.drawPopupMenuBackground (g, 120, 60); });
    EXPECT_TRUE (near (image, 60.0f, 30.0f, p[3]));
    EXPECT_TRUE (near (image, 60.0f, 0.1f, over (p[3], p.at (8, 0x4c)), 6));
    EXPECT_FLOAT_EQ (look.laf.getPopupMenuFont().getHeight(), 15.0f);
    EXPECT_EQ (look.laf.getPopupMenuBorderSize(), 4);

    juce::ComboBox box;
    // Must come before setBounds: resizing is what makes the box ask its look-and-feel to place
    // the label.
    box.setLookAndFeel (&look.laf);
    box.setBounds (0, 0, 100, 24); // lays its label out through the look-and-feel
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    // The checks below dereference the label, so the test has to stop here if the first child is
    // something else.
    ASSERT_NE (label, nullptr);
    // The label ends at x 88 of 100, leaving 12 at the right for the arrow.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (4, 0, 84, 24));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 14.0f);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), p[8]);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);
    box.setLookAndFeel (nullptr);
}

TEST_P (Keys, TooltipBoxHasItsStrip)
{
    const auto image = paintZoomed (200, 40, [&] (juce::Graphics& g) { look.laf.drawTooltip (g, "RANDOM", 200, 40); });
    EXPECT_TRUE (near (image, 1.5f, 20.0f, over (p[3], p.at (8, 0x66))));
    EXPECT_TRUE (near (image, 150.0f, 30.0f, p[3]));
    // The rectangle is in image pixels: about x 10 to 85 and y 7 to 32 in design units, which
    // starts to the right of the strip.
    EXPECT_GT (test::shareOf (image, { 40, 28, 300, 100 }, p[8], 12), 0.01f); // the text in ink
}

// The skin's name becomes the test's suffix, as in BothSkins/Keys.TooltipBoxHasItsStrip/NOCHE.
// GoogleTest accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P (BothSkins, Keys, ::testing::ValuesIn (skins),
                          [] (const auto& param) { return skinName (param.param).toStdString(); });
// Knobs needs its own instantiation; the one for Keys does not extend to derived fixtures.
INSTANTIATE_TEST_SUITE_P (BothSkins, Knobs, ::testing::ValuesIn (skins),
                          [] (const auto& param) { return skinName (param.param).toStdString(); });

TEST (Tooltip, OpensAwayFromTheNearestScreenEdges)
{
    test::LookScope look;
    const juce::Rectangle<int> screen (0, 0, 1000, 800);
    // The tip's size depends on font metrics, so it is measured once and the expected origins are
    // built from it, not from fixed numbers.
    const auto size = look.laf.getTooltipBounds ("RANDOM", { 100, 100 }, screen);
    const int w = size.getWidth(), h = size.getHeight();
    EXPECT_GT (w, 22);
    EXPECT_GT (h, 16);

    // The tip opens 16 right of and 20 below the mouse. Past the screen's middle it flips on that
    // axis alone, ending 12 left of or 8 above the mouse. So (900, 100) flips only sideways, and
    // the exact middle (500, 400) does not flip.
    struct Case
    {
        juce::Point<int> mouse;
        juce::Point<int> origin;
    };
    for (const auto& c : { Case { { 100, 100 }, { 116, 120 } }, Case { { 900, 100 }, { 900 - w - 12, 120 } },
                           Case { { 100, 700 }, { 116, 700 - h - 8 } }, Case { { 500, 400 }, { 516, 420 } },
                           Case { { 995, 795 }, { 995 - w - 12, 795 - h - 8 } } })
    {
        SCOPED_TRACE (c.mouse.toString());
        EXPECT_EQ (look.laf.getTooltipBounds ("RANDOM", c.mouse, screen).getPosition(), c.origin);
    }
    // Kept inside the screen.
    EXPECT_TRUE (screen.contains (look.laf.getTooltipBounds ("RANDOM", { 0, 790 }, screen)));

    // A long tip wraps within 300 wide.
    const auto longTip = look.laf.getTooltipBounds (juce::String::repeatedString ("CLOUD RAIN ", 40), { 10, 10 }, screen);
    // The wrap limit applies to the text; the 22 is the padding around it.
    EXPECT_LE (longTip.getWidth(), 300 + 22);
    // With 16 of vertical padding, two lines would be 2 * (h - 16) + 16 = 2 * h - 16 high, so
    // passing this means more than two lines.
    EXPECT_GT (longTip.getHeight(), 2 * h - 16);
}
} // namespace
} // namespace tavo::brum
