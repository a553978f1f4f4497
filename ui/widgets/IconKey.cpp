/*
 * Paints small line icons from arcs, lines and dots, with no image files, and wraps them in a
 * button. Painting reads the current palette and the button's state, lays a wash behind a lit or
 * pressed key, sets the icon colour and then hands over to the static icon drawing. That drawing
 * sets no colour itself, so whoever calls it must set one first. Nothing is kept between paints
 * except the fixed kind.
 */
#include "ui/widgets/IconKey.h"

#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace tavo::brum::ui
{
namespace
{
// Angles as on a clock: 0 up, clockwise, in radians.
juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    // Sine goes with x and minus cosine with y because screen y grows downwards: angle 0 gives
    // (cx, cy - radius).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void dot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

// The undo arrow (mirror -1 makes the redo one): an arc over the top of an
// ellipse and a head at its end.
void drawTurnArrow (juce::Graphics& g, juce::Point<float> o, float mirror)
{
    const float cx = o.x + 7.0f, cy = o.y + 8.5f;
    // The sweep passes through 0, the top. With mirror 1 it runs from the right over to the lower
    // left; -1 swaps the sides.
    const float from = 1.2f * mirror, to = -1.9f * mirror;

    juce::Path arc;
    arc.addCentredArc (cx, cy, 5.5f, 5.0f, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The arc's end, from the same radii as the arc. For mirror 1 it is about o + (1.8, 10.1), and
    // the head is built around it, so change both together.
    const juce::Point<float> e (cx + 5.5f * std::sin (to), cy - 5.0f * std::cos (to));
    juce::Path head;
    head.addTriangle (e.x - 3.2f * mirror, e.y - 2.6f, e.x + 1.2f * mirror, e.y + 1.4f, e.x - 3.4f * mirror,
                      e.y + 2.4f);
    g.fillPath (head);
}
} // namespace

IconKey::IconKey (const juce::String& name, int iconKind) : juce::Button (name), kind (iconKind)
{
    setTooltip (name);
}

IconKey::~IconKey() = default;

void IconKey::drawIcon (juce::Graphics& g, int iconKind, juce::Point<float> o)
{
    const auto at = [o] (float x, float y) { return o + juce::Point<float> (x, y); };

    switch (iconKind)
    {
        case 0: // dice
            g.drawRoundedRectangle (o.x, o.y, 14.0f, 14.0f, 2.5f, 1.3f);
            for (auto pip : { at (3.92f, 3.92f), at (10.08f, 3.92f), at (7.0f, 7.0f), at (3.92f, 10.08f),
                              at (10.08f, 10.08f) })
                dot (g, pip, 2.4f);
            break;

        case 1:
            drawTurnArrow (g, o, 1.0f);
            break;

        case 2:
            drawTurnArrow (g, o, -1.0f);
            break;

        case 3: // clock
            g.drawEllipse (o.x, o.y, 14.0f, 14.0f, 1.3f);
            g.drawLine (juce::Line<float> (at (7.0f, 7.0f), at (7.0f, 3.0f)), 1.3f);
            g.drawLine (juce::Line<float> (at (7.0f, 7.0f), at (10.5f, 8.5f)), 1.3f);
            break;

        case 4: // a knob turned to its start
            g.drawEllipse (o.x + 2.0f, o.y + 2.0f, 10.0f, 10.0f, 1.3f);
            // Angle -2.4 points down and left: the hand ends near (4.3, 10.0) in the box, and the
            // dot lies on the same ray outside the ring.
            g.drawLine (juce::Line<float> (at (7.0f, 7.0f), polar (o.x + 7.0f, o.y + 7.0f, 4.0f, -2.4f)), 1.4f);
            dot (g, polar (o.x + 7.0f, o.y + 7.0f, 7.4f, -2.4f), 2.2f);
            break;

        case 5: // five-pin socket
        {
            g.drawEllipse (o.x, o.y, 14.0f, 14.0f, 1.3f);
            const float pi = juce::MathConstants<float>::pi;
            // Centred on pi, straight down, so the gap between the outer pins faces the notch at
            // the top.
            for (float a : { pi - 2.2f, pi - 1.1f, pi, pi + 1.1f, pi + 2.2f })
                dot (g, polar (o.x + 7.0f, o.y + 7.0f, 4.0f, a), 2.2f);
            g.fillRect (o.x + 5.7f, o.y + 0.6f, 2.6f, 2.0f);
            break;
        }

        case 7: // pad with its point
        {
            g.drawRoundedRectangle (o.x + 0.5f, o.y + 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
            const auto q = at (9.24f, 5.04f);
            g.drawLine (o.x + 2.0f, q.y, o.x + 12.0f, q.y, 0.7f);
            g.drawLine (q.x, o.y + 2.0f, q.x, o.y + 12.0f, 0.7f);
            dot (g, q, 4.0f);
            break;
        }

        default:
            // Kind 6 lands here too and draws nothing.
            break;
    }
}

void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const bool on = getToggleState();
    const float w = (float) getWidth(), h = (float) getHeight();

    // Lit and pressed keys show the wash, even when disabled.
    if (on || down)
    {
        // Clamped so that a key under 2 pixels wide or high never gets a negative size.
        const auto wash = juce::Rectangle<float> (1.0f, 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f));
        g.setColour (p.at (9, p.headingFace ? 0x24 : 0x33));
        g.fillRoundedRectangle (wash, p.headingFace ? 3.0f : h / 2.0f);
    }

    // Disabled wins over lit, and lit over hovered.
    const auto colour = ! isEnabled() ? p.at (7, 0x59) : on ? p[9] : highlighted ? p[8] : p[7];
    g.setColour (colour);
    // Centres the 14-unit box: a 30 x 20 key puts its origin at (8, 3).
    drawIcon (g, kind, { (w - 14.0f) / 2.0f, (h - 14.0f) / 2.0f });
}
} // namespace tavo::brum::ui
