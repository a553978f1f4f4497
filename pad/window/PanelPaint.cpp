/*
 * Draws the window from the engine's present values and the trail, changing neither. paint lays
 * down the background, the title, the hint and the size caption, then hands over to paintPad,
 * which works from back to front: field, grid, trail, drive preview, the layer of the current
 * mode, the dot, and last the veil of a pad that is off. Pad values become pixels through one
 * small mapping, which the readout beside the dot uses as well, so text and dot stay together.
 */
#include "pad/window/Panel.h"

#include "common/window/KeyNames.h"

#include <cmath>

namespace tavo::pad
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr int previewSteps = 96;


// The pad square inset by 8, and the pixel of a pad point (y grows upward).
struct Square
{
    float ix, iy, iw, ih;

    // The inset of 8 equals the margin the mouse handling uses; if one changes alone, the dot no
    // longer sits under the pointer. An area narrower than 16 gives width 0, not a negative one.
    explicit Square (juce::Rectangle<int> area)
        : ix ((float) area.getX() + 8.0f), iy ((float) area.getY() + 8.0f),
          iw ((float) juce::jmax (area.getWidth() - 16, 0)), ih ((float) juce::jmax (area.getHeight() - 16, 0)) {}

    float right() const  { return ix + iw; }
    float bottom() const { return iy + ih; }
    // With ix 108 and iw 200, x = 0.25 lands on 158. With iy 50 and ih 200, y = 0.25 lands on 250
    // - 50 = 200, in the lower part.
    juce::Point<float> pixel (float x, float y) const { return { ix + x * iw, bottom() - y * ih }; }
    juce::Rectangle<int> labelArea() const
    {
        // Another 4 inside the square, so labels keep 12 from the pad's edge.
        return { juce::roundToInt (ix + 4.0f), juce::roundToInt (iy + 4.0f),
                 juce::roundToInt (juce::jmax (iw - 8.0f, 0.0f)), juce::roundToInt (juce::jmax (ih - 8.0f, 0.0f)) };
    }
};

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float from, float to, float thickness)
{
    juce::Path arc;
    // JUCE counts these angles in radians clockwise from the top, so 0.5 pi points right and 1.5
    // pi left.
    arc.addCentredArc (centre.x, centre.y, 16.0f, 16.0f, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}
} // namespace

void Panel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();

    g.setColour (style.background.withAlpha (0.96f));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 3.0f);

    // A style with its own panel function draws frame and title itself; the plain frame and title
    // below stand in when it has none.
    if (style.panel)
    {
        style.panel (g, { 0.0f, 0.0f, width, height }, style.name);
    }
    else
    {
        g.setColour (style.line);
        // Inset by half a pixel, so the 1 px stroke covers whole pixels and is not cut at the
        // window's edge.
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (width - 1.0f, 0.0f), juce::jmax (height - 1.0f, 0.0f), 3.0f, 1.0f);
        g.setColour (style.ink);
        g.setFont (style.makeFont (14.0f));
        g.drawText (style.name, juce::Rectangle<int> (14, 12, 200, 24), juce::Justification::centredLeft, true);
    }

    g.setColour (style.dim);
    g.setFont (style.makeFont (11.0f));
    // Ends at width - 86, which is 10 short of the CLOSE key: that key starts at width - 76.
    g.drawText (hintLine(),
                juce::Rectangle<int> (64, 12, getWidth() - 150, 24), juce::Justification::centredLeft, true);

    const auto slider = sizeSlider.getBounds();
    g.drawText ("SIZE  " + juce::String (juce::roundToInt (engine.driveSize() * 100.0f)) + "%",
                juce::Rectangle<int> (slider.getX(), slider.getY() - 16, slider.getWidth(), 14),
                juce::Justification::centredLeft, true);

    paintPad (g);
}

void Panel::paintPad (juce::Graphics& g)
{
    const auto area = padArea.toFloat();
    const Square square (padArea);

    g.setColour (style.field);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (style.line);
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
                            juce::jmax (area.getHeight() - 1.0f, 0.0f), 3.0f, 1.0f);

    // The marks, the dot and its gauges stay inside the square's outline: at an
    // edge they would otherwise spill over the window around the pad.
    g.saveState();
    g.reduceClipRegion (padArea.reduced (1));

    g.setColour (style.line.withAlpha (0.5f));
    for (int k = 1; k <= 3; ++k)
    {
        // Cut to whole pixels, so a 1 px line stays sharp instead of spreading over two. With ix
        // 108 and iw 200 the three verticals stand at 158, 208 and 258.
        if (square.ih > 0.0f)
            g.fillRect ((float) (int) (square.ix + (float) k * square.iw / 4.0f), square.iy, 1.0f, square.ih);
        if (square.iw > 0.0f)
            g.fillRect (square.ix, (float) (int) (square.iy + (float) k * square.ih / 4.0f), square.iw, 1.0f);
    }

    for (const auto& entry : trail)
    {
        // Also skips places never filled, since a TrailPoint starts with age 1.
        if (entry.age >= 1.0f)
            continue;
        // Fades in a straight line: alpha 0.175 at age 0.5, near 0 just before the entry is gone.
        g.setColour (style.accent.withAlpha ((1.0f - entry.age) * 0.35f));
        const auto at = square.pixel (entry.x, entry.y);
        g.fillEllipse (at.x - 2.5f, at.y - 2.5f, 5.0f, 5.0f);
    }

    if (engine.isDriveOn())
    {
        // DRIFT wanders at random: its preview is the circle it stays near.
        const auto shape = engine.driveShape() == driftShape ? 0 : engine.driveShape();
        const auto size = engine.driveSize();
        juce::Path path;
        // Both ends are included, so 97 points cover the turn from 0 to 1.
        for (int i = 0; i <= previewSteps; ++i)
        {
            // Built from the anchor, not from where the dot is now.
            const auto point = drivePoint (shape, (double) i / previewSteps, size, engine.anchor[0], engine.anchor[1]);
            const auto at = square.pixel (point.x, point.y);
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
        g.setColour (style.accent.withAlpha (0.25f));
        g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setFont (style.makeFont (10.5f));
    const auto x = axisValue (0), y = axisValue (1);
    const auto dot = square.pixel (x, y);
    const auto labels = square.labelArea();

    if (engine.isCorners())
    {
        struct Corner { juce::Point<float> at; float weight; juce::Justification place; };
        // Bilinear weights that add up to 1: at x = 0.25, y = 0.8 they are 0.6, 0.2, 0.15 and
        // 0.05. The order must stay that of the corner index, which picks the letter, the sign and
        // the target below.
        const Corner corners[] = {
            { { square.ix, square.iy }, (1.0f - x) * y, juce::Justification::topLeft },
            { { square.right(), square.iy }, x * y, juce::Justification::topRight },
            { { square.ix, square.bottom() }, (1.0f - x) * (1.0f - y), juce::Justification::bottomLeft },
            { { square.right(), square.bottom() }, x * (1.0f - y), juce::Justification::bottomRight },
        };
        for (int i = 0; i < 4; ++i)
        {
            const auto& corner = corners[i];
            // The weight shows as strength: from alpha 0.08 and 1 px at weight 0 to alpha 0.68 and
            // 3 px at weight 1.
            g.setColour (style.accent.withAlpha (0.08f + 0.6f * corner.weight));
            g.drawLine ({ dot, corner.at }, 1.0f + 2.0f * corner.weight);
            g.setColour (style.ink.withAlpha (0.4f + 0.6f * corner.weight));
            // The four texts share one rectangle; the justification alone sends each to its
            // corner.
            g.drawText (juce::String (cornerLetter[i]) + (engine.cornerDown (i) ? " - " : " + ")
                            + targetName (engine.cornerTarget (i)),
                        labels, corner.place, true);
        }
    }
    else
    {
        g.setColour (style.ink.withAlpha (0.18f));
        if (square.ih > 0.0f)
            g.fillRect ((float) (int) dot.x, square.iy, 1.0f, square.ih);
        if (square.iw > 0.0f)
            g.fillRect (square.ix, (float) (int) dot.y, square.iw, 1.0f);

        g.setColour (style.dim);
        // Each label stands at the end where its axis reaches 1: X at the right, Y at the top.
        g.drawText ("X  " + targetName (engine.axisTarget (0)), labels, juce::Justification::bottomRight, true);
        g.drawText ("Y  " + targetName (engine.axisTarget (1)), labels, juce::Justification::topLeft, true);

        // Z on the right of the dot, W on its left, each rising from 0 to 1.
        auto gauge = [&] (float value, float start, float sweep, const char* letter) {
            g.setColour (style.ink.withAlpha (0.3f));
            strokeArc (g, dot, start, start + sweep, 2.5f);
            g.setColour (style.ink);
            const auto filled = juce::jlimit (0.0f, 1.0f, value);
            if (filled > 0.0f)
                strokeArc (g, dot, start, start + sweep * filled, 3.5f);
            // The sign of the sweep tells the side: Z runs counter-clockwise and is negative. 25
            // puts the letter outside the arc's radius of 16.
            const auto centre = dot.translated (sweep < 0.0f ? 25.0f : -25.0f, 0.0f);
            g.drawText (letter, juce::Rectangle<float> (10.0f, 12.0f).withCentre (centre),
                        juce::Justification::centred, false);
        };
        // Z runs from 0.85 pi, lower right, to 0.15 pi, upper right; at 0.5 the fill ends at 0.5
        // pi, level with the dot. W mirrors this from 1.15 pi to 1.85 pi.
        gauge (axisValue (2), 0.85f * pi, -0.7f * pi, "Z");
        gauge (axisValue (3), 1.15f * pi, 0.7f * pi, "W");

        const auto shown = readout();
        g.setColour (style.ink);
        g.drawText (shown.text, shown.box, shown.justification, true);
    }

    g.setColour (engine.touching ? style.accent : style.ink);
    g.fillEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f);
    // Lifts the clip before the veil, which has to cover the pad's outline too.
    g.restoreState();

    if (! engine.isOn())
    {
        g.setColour (style.background.withAlpha (0.7f));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (style.dim);
        g.setFont (style.makeFont (14.0f));
        g.drawText ("PAD OFF  |  press ON", padArea, juce::Justification::centred, true);
    }
}

juce::String Panel::hintLine() const
{
    const auto templateName = engine.templateName();
    return (templateName.isNotEmpty() ? templateName + "   " : juce::String()) + "DRAG X / Y   "
           + brum::ui::keys::option.toUpperCase() + "-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN";
}

// The X and Y targets' values beside the dot, away from the nearer side edge.
Panel::Readout Panel::readout() const
{
    const Square square (padArea);
    const auto dot = square.pixel (axisValue (0), axisValue (1));

    auto part = [this] (int axis) -> juce::String {
        // An axis without a target adds no text.
        const auto t = engine.axisTarget (axis);
        if (t < 0)
            return {};
        const auto* parameter = engine.setup.targets[(size_t) t];
        return targetName (t) + " " + engine.valueText (t, parameter != nullptr ? parameter->getValue() : 0.0f);
    };
    const auto partY = part (1);

    Readout shown;
    shown.text = part (0) + (partY.isNotEmpty() ? "   " + partY : juce::String());

    // Above the dot when there is room under the top band; otherwise below
    // the gauges, since at the dot's own height the text would run into the
    // Z or W letter beside it (and under the top band into the Y label).
    const auto above = dot.y - 34.0f;
    // The 12 px text ends 22 above the dot or starts 22 below it, clear of the arcs. With iy 50
    // the limit is 64: a dot at 98 still has its text above, one at 90 gets it below, at 112.
    const auto wanted = above >= square.iy + 14.0f ? above : dot.y + 22.0f;
    // On a very low pad the two limits cross; the outer jmax then lets the top band win.
    const auto top = juce::jmax (square.iy + 14.0f, juce::jmin (square.bottom() - 30.0f, wanted));
    const auto rightOfMiddle = dot.x > square.ix + square.iw / 2.0f;
    // 262 is the box width of 236 plus the gap of 26, so the box keeps the same distance on either
    // side of the dot.
    const auto left = rightOfMiddle ? dot.x - 262.0f : dot.x + 26.0f;
    // Kept within the pad's label area: a longer text ends in an ellipsis
    // instead of running out over the window beside the pad.
    const auto labels = square.labelArea().toFloat();
    const auto from = juce::jmax ((float) juce::roundToInt (left), labels.getX());
    const auto to = juce::jmin ((float) juce::roundToInt (left) + 236.0f, labels.getRight());
    // On a narrow pad the two cuts may cross, and the width then becomes 0 instead of negative.
    shown.box = { from, (float) juce::roundToInt (top), juce::jmax (to - from, 0.0f), 12.0f };
    // Aligned toward the dot, so a short text stays next to it rather than at the far end of the
    // box.
    shown.justification = rightOfMiddle ? juce::Justification::centredRight : juce::Justification::centredLeft;
    return shown;
}
} // namespace tavo::pad
