// Keys, switches, combo boxes and popup menus.
#include "ui/look/LookAndFeel.h"

#include "ui/look/Legible.h"
#include "ui/look/Palette.h"
#include "ui/widgets/FocusAfterModal.h"

#include <algorithm>

namespace tavo::brum
{
namespace
{
// Any style other than these draws as "pill".
juce::String styleOf (const juce::Component& c)
{
    // A missing property reads as an empty string, so it falls through to "pill" just as an
    // unknown word does.
    const auto style = c.getProperties()["style"].toString();
    if (style == "preset" || style == "icon" || style == "light" || style == "roll")
        return style;
    return "pill";
}

// drawButtonBackground paints a small dot on these two styles and drawButtonText shifts the
// caption away from it. Both ask here, so a new style with a dot needs adding in one place.
bool isLamp (const juce::String& style) { return style == "light" || style == "roll"; }
} // namespace

void LookAndFeel::drawField (juce::Graphics& g, juce::Rectangle<float> r, bool highlighted)
{
    const auto& p = currentPalette();
    g.setColour (highlighted ? p[4].brighter (0.06f) : p[3]);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (highlighted ? p.at (8, 0x73) : p[2]);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

// The presence of the property counts, not its value: a "heard" of false overrides a toggle that
// is on, and only a missing property falls back to the toggle. The background fill and the caption
// colour both use this, so they change together.
bool LookAndFeel::shownOn (const juce::Button& button)
{
    const auto* heard = button.getProperties().getVarPointer ("heard");
    return heard != nullptr ? (bool) *heard : button.getToggleState();
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& p = currentPalette();
    const auto style = styleOf (button);
    // The half pixel inset centres a 1 wide outline on the pixel grid, so it stays sharp and
    // inside the component.
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);

    if (style == "preset")
        return;

    if (style == "icon")
    {
        if (highlighted || down)
        {
            g.setColour (p.at (8, 0x14));
            g.fillRect (r);
        }
        return;
    }

    // One accent per style serves both the fill of a lit key and the dot of an unlit one.
    const auto accent = style == "light" ? p[10] : style == "roll" ? p[9] : p[8];
    // The fill follows the state the audio used. The button's own toggle state shows only through
    // the ring at the end, where the two differ.
    const bool lit = shownOn (button);

    if (lit)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.fillRoundedRectangle (r, 3.0f);
    }
    else
    {
        drawField (g, r, highlighted);
    }

    if (isLamp (style))
    {
        // On a lit key the accent is already the fill, so the dot switches to slot 3 to stay
        // visible. It spans 4.5 to 8.5 from the left edge.
        g.setColour (lit ? p[3] : accent.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (4.5f, r.getCentreY() - 2.0f, 4.0f, 4.0f);
    }

    // The audio used the other state: a warm ring (ink on warm keys).
    if (lit != button.getToggleState())
    {
        // Without a "heard" property both sides of the test read the toggle, so no ring appears. A
        // lit "light" key is filled with slot 10, which is why its ring takes slot 8 instead.
        g.setColour (style == "light" ? p[8] : p[10]);
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.4f);
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto& p = currentPalette();
    const auto style = styleOf (button);
    const auto dim = legible::reach (p[7], p[1], 5.0f);

    juce::Colour colour;
    if (style == "icon")
        colour = highlighted ? p[8] : dim;
    else if (style == "preset")
        colour = highlighted ? p[8] : p.at (8, 0xe6);
    else
        colour = shownOn (button) ? p[3] : highlighted ? p[8] : dim;

    // This comes after the style choices and replaces their colour, so a disabled key looks the
    // same whether it is on, off or hovered.
    if (! button.isEnabled())
    {
        // Alpha is forced to full before mixing, so the result is opaque and its contrast can be
        // measured. The mix goes 35 % of the way to slot 1: in NOCHE the red part starts at 125,
        // heads for 27 and ends near 91.
        colour = p[7].withAlpha ((juce::uint8) 0xff).interpolatedWith (p[1], 0.35f);
        if (legible::contrast (colour, p[1]) < 3.0f)
            colour = legible::reach (colour, p[1], 3.0f);
    }

    g.setColour (colour);
    g.setFont (style == "preset" ? font (15.5f) : style == "icon" ? font (16.0f) : font (12.0f));

    auto area = button.getLocalBounds();
    // Taking 6 off the left moves the centred caption 3 to the right, away from the dot.
    if (isLamp (style))
        area.removeFromLeft (std::min (6, area.getWidth()));

    // The caption stays on one line: it is squeezed to at most 75 % of its width, and what still
    // does not fit is cut with an ellipsis.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.75f);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = currentPalette();
    g.fillAll (p[3]);
    g.setColour (p.at (8, 0x4c));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

void LookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    juce::LookAndFeel_V4::preparePopupMenuWindow (menuWindow);
    ui::FocusAfterModal::watchMenuWindow (menuWindow);
}

juce::Font LookAndFeel::getPopupMenuFont() { return font (15.0f); }

int LookAndFeel::getPopupMenuBorderSize() { return 4; }

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto& p = currentPalette();
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (0.5f);
    // Passing true counts the children too. The label covers most of the box, so without it the
    // highlight would go out while the pointer is over the text.
    drawField (g, r, box.isMouseOver (true));

    if ((bool) box.getProperties().getWithDefault ("heard", false))
    {
        g.setColour (p[10]);
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.2f);
    }

    // The arrow sits in the strip that positionComboBoxText leaves free. In a box 100 wide it
    // spans 87.5 to 93.5, while the label runs from 4 to 88, so change both together.
    const float cx = r.getRight() - 9.0f, cy = r.getCentreY();
    juce::Path arrow;
    arrow.addTriangle (cx - 3.0f, cy - 1.5f, cx + 3.0f, cy - 1.5f, cx, cy + 2.0f);
    g.setColour (box.isEnabled() ? p.at (8, 0x99) : p.at (7, 0x66));
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return font (12.5f); }

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto* box = dynamic_cast<const juce::ComboBox*> (label.getParentComponent());
    const auto* heardChoice = box != nullptr ? box->getProperties().getVarPointer ("heardChoice") : nullptr;
    // The stock drawing handles labels outside a combo box, boxes whose choice is the one in use,
    // and a label being edited, where the heard text must not show behind the editor.
    if (heardChoice == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // As the framework draws the label's own text: the box keeps that text as
    // its choice (reading it back), so the heard one is only painted.
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // The line count is the number of whole font heights that fit, and at least 1 so that a very
    // low box still shows text: an area 30 high with a font 14 high allows 2 lines.
    g.drawFittedText (heardChoice->toString(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (4, 0, box.getWidth() - 16, box.getHeight());
    label.setFont (getComboBoxFont (box));
    // The label stores this colour when the box is laid out, unlike the painters here, which fetch
    // the palette at each paint. drawLabel reads it back through textColourId, so the heard text
    // has the same colour as the box's own.
    label.setColour (juce::Label::textColourId, currentPalette()[8]);
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace tavo::brum
