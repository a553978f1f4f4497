/*
 * Draws the strip's two faces from the processor's current parameters, shores and shown position.
 * paint takes the geometry once and hands it to the face that is showing, so that its parts agree
 * on one size and route length. On both faces a ring marks where the parameter stands and a filled
 * dot where the sound is shown to be; with the effect off the two coincide. The pad face also
 * turns the dot's place into four corner weights, which light the corners and fill the rows, and
 * can trace the tide's path. Nothing here changes state.
 */
#include "ui/vaiven/VaivenStrip.h"

#include "common/Finite.h"
#include "ui/look/FitLines.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

namespace tavo::brum::ui
{
namespace
{
// How far a shore's name may be squeezed across before it takes two lines.
constexpr float shoreNameSqueeze = 0.55f;

// Slot 7 made opaque, moved toward the second background and kept readable on it.
juce::Colour dimOf (const Palette& palette)
{
    return tavo::legible::reach (palette[7].withAlpha (1.0f).interpolatedWith (palette[1], 0.35f), palette[1], 3.0f);
}

// The shown value is an atomic read on its own, so it is checked and clamped here before it
// reaches any drawing coordinate.
float shownOr (const std::atomic<float>& shown, float fallback)
{
    return juce::jlimit (0.0f, 1.0f, tavo::finiteOr (shown.load (std::memory_order_relaxed), fallback));
}
} // namespace

void VaivenStrip::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (padFace())
        paintPad (g, geo);
    else
        paintRoute (g, geo);
}

void VaivenStrip::paintRoute (juce::Graphics& g, const Geometry& geo) const
{
    const auto& palette = currentPalette();
    const auto dim = dimOf (palette);
    const auto softInk = palette.at (8, 0xcc);
    const auto on = vaivenOn();
    const auto n = geo.stations;

    // The eight boxes are drawn even when the route is shorter; those beyond it are dimmed but
    // still take clicks in mouseDown.
    for (int k = 0; k < 8; ++k)
    {
        const auto bx = (float) k * geo.cell + 2.0f;
        const auto bw = geo.cell - 4.0f;
        // Slot 0 counts as filled without a look at its shore, because it stands for the live
        // knobs.
        const auto filled = k == 0 || processor.shores[(size_t) k].has_value();
        const auto onRoute = k < n;

        g.setColour (palette[3]);
        g.fillRoundedRectangle (bx, 0.0f, bw, 30.0f, 3.0f);
        g.setColour (palette[2]);
        g.drawRoundedRectangle (bx, 0.0f, bw, 30.0f, 3.0f, 1.0f);

        if (onRoute && filled && on)
        {
            g.setColour (palette.at (9, 0x2e));
            g.fillRoundedRectangle (bx + 1.0f, 1.0f, std::max (bw - 2.0f, 0.0f), 28.0f, 3.0f);
        }

        // A name too long for the box takes two lines of whole words, and the
        // letter moves up to make room for them.
        const auto name = k == 0 ? juce::String ("KNOBS") : filled ? shoreName (k).toUpperCase() : juce::String ("+");
        const auto nameFont = LookAndFeel::data (8.5f);
        const auto nameWidth = std::max (bw - 2.0f, 0.0f);
        const auto lines = fitLines (name, nameFont, nameWidth, shoreNameSqueeze);
        const bool twoLines = lines.size() > 1;

        g.setColour (onRoute ? palette[8] : dim);
        g.setFont (LookAndFeel::heading (11.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + k)),
                    juce::Rectangle<float> (bx, twoLines ? 0.0f : 2.0f, bw, twoLines ? 11.0f : 14.0f),
                    juce::Justification::centred, true);

        g.setColour (filled && onRoute ? softInk : dim);
        g.setFont (nameFont);
        // The two lines take y 10 to 20 and 20 to 30, under a letter squeezed into the top 11
        // pixels; a single line sits at 15 to 30 under a taller letter.
        if (twoLines)
        {
            for (int line = 0; line < 2; ++line)
                g.drawFittedText (lines[line], juce::roundToInt (bx + 1.0f), 10 + 10 * line, juce::roundToInt (nameWidth),
                                  10, juce::Justification::centred, 1, shoreNameSqueeze);
        }
        else
        {
            g.drawFittedText (name, juce::roundToInt (bx + 1.0f), 15, juce::roundToInt (nameWidth), 15,
                              juce::Justification::centred, 1, shoreNameSqueeze);
        }
    }

    const auto track = palette[6].brighter (0.3f);
    g.setColour (track);
    // The line ends at the centre of the last station, the same point as trackStart plus span:
    // with five stations and cells of 60, both give 270.
    g.drawLine (geo.trackStart(), 43.0f, ((float) n - 0.5f) * geo.cell, 43.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        g.fillEllipse (((float) i + 0.5f) * geo.cell - 2.0f, 41.0f, 4.0f, 4.0f);

    // The ring follows the parameter, where the drag puts it, even while the sound is still on its
    // way there.
    const auto knob = juce::jlimit (0.0f, 1.0f, tavo::finiteOr (plain (41), 0.0f));
    g.setColour (palette[7]);
    g.drawEllipse (geo.trackStart() + knob * geo.span() - 5.0f, 38.0f, 10.0f, 10.0f, 1.0f);

    const auto shown = on ? shownOr (processor.ferry.shownPosition, knob) : knob;
    g.setColour (on ? palette[9] : palette[7]);
    g.fillEllipse (geo.trackStart() + shown * geo.span() - 4.0f, 39.0f, 8.0f, 8.0f);
}

void VaivenStrip::paintPad (juce::Graphics& g, const Geometry& geo) const
{
    const auto& palette = currentPalette();
    const auto dim = dimOf (palette);
    const auto softInk = palette.at (8, 0xcc);
    const auto on = vaivenOn();
    // The side is -1 in a strip without height, so it is held at zero before it is used as a size.
    const auto side = std::max (geo.side, 0.0f);
    const juce::Rectangle<float> square (0.5f, 0.5f, side, side);

    g.setColour (palette[3].darker (0.4f));
    g.fillRect (square);
    g.setColour (palette.at (8, 0x12));
    for (int i = 1; i < 8; ++i)
    {
        const auto f = (float) i / 8.0f;
        g.fillRect (0.5f + f * side, 0.5f, 0.6f, side);
        g.fillRect (0.5f, 0.5f + f * side, side, 0.6f);
    }
    g.setColour (palette.at (8, 0x59));
    g.drawRect (square, 0.8f);

    const auto knobX = juce::jlimit (0.0f, 1.0f, tavo::finiteOr (plain (49), 0.0f));
    const auto knobY = juce::jlimit (0.0f, 1.0f, tavo::finiteOr (plain (50), 0.0f));
    const auto x = on ? shownOr (processor.ferry.shownPad.x, knobX) : knobX;
    const auto y = on ? shownOr (processor.ferry.shownPad.y, knobY) : knobY;
    const auto strength = on ? 1.0f : 0.4f;
    // Bilinear weights in the order W, X, Y, Z, which is also the order of shore slots 0 to 3.
    // They add up to 1: x 0.25 and y 0.5 give 0.375, 0.125, 0.375 and 0.125.
    const std::array<float, 4> weights { (1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y };

    struct Corner
    {
        float px, py, dx, dy;
    };
    // px and py are pad coordinates with y upwards, so W and X lie at the bottom and Y and Z at
    // the top. dx and dy are screen pixels with y downwards, and move the letter inwards from its
    // corner.
    static constexpr std::array<Corner, 4> corners { { { 0, 0, 10, -9 }, { 1, 0, -10, -9 }, { 0, 1, 10, 9 }, { 1, 1, -10, 9 } } };
    static constexpr const char* letters = "WXYZ";

    for (int c = 0; c < 4; ++c)
    {
        const auto point = geo.padToScreen (corners[(size_t) c].px, corners[(size_t) c].py);
        // With the effect off the glow drops to 0.4 of its strength, so the knob position still
        // shows which corners it favours.
        const auto glow = weights[(size_t) c] * strength;
        if (glow > 0.01f)
        {
            // The glow is radial and dies out at 0.6 of the side from its corner, so the light of
            // neighbouring corners overlaps.
            g.setGradientFill (juce::ColourGradient (palette[9].withAlpha (glow * 0.55f), point,
                                                     palette.at (9, 0), point + juce::Point<float> (0.6f * side, 0.0f), true));
            g.fillRect (square);
        }
        const auto filled = c == 0 || processor.shores[(size_t) c].has_value();
        g.setColour (filled ? palette[8] : tavo::legible::reach (palette[7], palette[1], 5.0f));
        g.setFont (LookAndFeel::heading (11.0f));
        const auto centre = point + juce::Point<float> (corners[(size_t) c].dx, corners[(size_t) c].dy);
        g.drawText (juce::String::charToString ((juce::juce_wchar) letters[c]),
                    juce::Rectangle<float> (16.0f, 14.0f).withCentre (centre), juce::Justification::centred, true);
    }

    if (plain (43) > 0.5f)
    {
        g.setColour (palette.at (9, 0x59));
        g.strokePath (tidePath (geo), juce::PathStrokeType (0.8f));
    }

    // The cross hairs follow the shown point, not the parameter.
    const auto shown = geo.padToScreen (x, y);
    g.setColour (palette.at (8, 0x40));
    g.fillRect (0.5f, shown.y, side, 0.6f);
    g.fillRect (shown.x, 0.5f, 0.6f, side);

    const auto target = geo.padToScreen (knobX, knobY);
    g.setColour (palette[7]);
    g.drawEllipse (target.x - 6.0f, target.y - 6.0f, 12.0f, 12.0f, 1.0f);

    g.setColour (on ? palette[9] : palette[7]);
    g.fillEllipse (shown.x - 4.5f, shown.y - 4.5f, 9.0f, 9.0f);

    const auto width = geo.width;
    for (int r = 0; r < 4; ++r)
    {
        // The 21 pixel pitch, the 19 pixel height and the left edge at 160 are the ones mouseDown
        // tests against.
        const auto y0 = 21.0f * (float) r;
        const auto filled = r == 0 || processor.shores[(size_t) r].has_value();
        g.setColour (palette[3]);
        g.fillRoundedRectangle (160.0f, y0, width - 160.0f, 19.0f, 3.0f);
        g.setColour (palette[2]);
        g.drawRoundedRectangle (160.0f, y0, width - 160.0f, 19.0f, 3.0f, 1.0f);

        if (on && filled)
        {
            const auto w = weights[(size_t) r];
            g.setColour (palette[9].withAlpha (0.1f + 0.35f * w));
            // The bar starts at 0.08 so that a filled shore with no weight still shows a sliver.
            // In a strip 300 wide, a weight of 0.375 fills 0.425 of 138 pixels, about 59.
            g.fillRect (161.0f, y0 + 1.0f, std::max ((width - 162.0f) * (0.08f + 0.92f * w), 0.0f), 17.0f);
        }

        g.setColour (palette[8]);
        g.setFont (LookAndFeel::heading (10.5f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) letters[r]), juce::Rectangle<float> (160.0f, y0, 20.0f, 19.0f),
                    juce::Justification::centred, true);

        const auto name = ! filled ? juce::String ("+  A PRESET") : r == 0 ? juce::String ("THE KNOBS") : shoreName (r).toUpperCase();
        g.setColour (filled ? softInk : dim);
        g.setFont (LookAndFeel::data (8.5f));
        g.drawFittedText (name, 184, juce::roundToInt (y0), juce::roundToInt (std::max (width - 186.0f, 0.0f)), 19,
                          juce::Justification::centredLeft, 1, 0.7f);
    }
}

// Traces one full cycle of the tide in 96 straight pieces, in pad coordinates turned to screen
// points. Shape 1 is a figure of eight, 2 steps between corners, 3 glides between them, and other
// values give a circle.
juce::Path VaivenStrip::tidePath (const Geometry& geo) const
{
    const auto shape = (int) std::floor (tavo::finiteOr (plain (45), 0.0f));
    // Holding the centre between 0.3 and 0.7 leaves room for the reach of 0.3, so circle and eight
    // stay inside the square: 0.7 + 0.3 is just 1.
    const juce::Point<float> centre (juce::jlimit (0.3f, 0.7f, tavo::finiteOr (plain (49), 0.0f)),
                                     juce::jlimit (0.3f, 0.7f, tavo::finiteOr (plain (50), 0.0f)));
    // The order runs around the edge, W, X, Z, Y, and not in slot order; in slot order two of the
    // four legs would cut across the square.
    static constexpr std::array<std::array<float, 2>, 4> tour { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } };
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    auto pointAt = [&] (float t) -> juce::Point<float>
    {
        // The quarter of the cycle picks the leg; the upper bound keeps the index inside the table
        // should t reach 1.
        const auto k = std::min ((int) std::floor (4.0f * t), 3);
        const auto& from = tour[(size_t) k];
        switch (shape)
        {
            case 1: return centre + juce::Point<float> (0.3f * std::sin (twoPi * t), 0.18f * std::sin (2.0f * twoPi * t));
            case 2: return { from[0], from[1] };
            case 3:
            {
                const auto& to = tour[(size_t) ((k + 1) % 4)];
                // The first half of a leg rests on its corner and the second half crosses to the
                // next with a smooth start and stop. At t 0.1875 on leg 0, u is (0.75 - 0.5) * 2 =
                // 0.5 and s is 0.5, halfway from W to X.
                const auto u = juce::jlimit (0.0f, 1.0f, (4.0f * t - (float) k - 0.5f) * 2.0f);
                const auto s = u * u * (3.0f - 2.0f * u);
                return { from[0] + (to[0] - from[0]) * s, from[1] + (to[1] - from[1]) * s };
            }
            default: return centre + juce::Point<float> (0.3f * std::cos (twoPi * t), 0.3f * std::sin (twoPi * t));
        }
    };
    auto screen = [&] (juce::Point<float> p)
    { return geo.padToScreen (juce::jlimit (0.0f, 1.0f, p.x), juce::jlimit (0.0f, 1.0f, p.y)); };

    // This must equal pointAt (0) for the same shape, because the loop begins at its second sample
    // and returns here to close the figure.
    const auto start = shape == 1 ? centre : (shape == 2 || shape == 3) ? juce::Point<float> (0.0f, 0.0f)
                                                                          : centre + juce::Point<float> (0.3f, 0.0f);
    juce::Path path;
    path.startNewSubPath (screen (start));
    for (int i = 1; i <= 96; ++i)
    {
        auto t = (float) i / 96.0f;
        // Wraps the last sample from 1 to 0, so the path ends exactly where it began.
        t -= std::floor (t);
        path.lineTo (screen (pointAt (t)));
    }
    return path;
}
} // namespace tavo::brum::ui
