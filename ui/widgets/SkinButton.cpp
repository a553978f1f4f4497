/*
 * Draws a half-filled ring centred in the button, brighter or dimmer by palette entry on hover
 * alone; pressed and toggle states change nothing.
 */
#include "ui/widgets/SkinButton.h"

#include "ui/look/Palette.h"

SkinButton::SkinButton() : juce::Button ("skin")
{
    setTooltip ("SKIN (NOCHE / TAVO) and SIZE (70 to 175 %). You can also drag the bottom-right corner.");
}

SkinButton::~SkinButton() = default;

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = tavo::brum::currentPalette();
    g.setColour (highlighted ? p[8] : p[7]);

    const juce::Rectangle<float> box ((float) (getWidth() - 14) / 2.0f, (float) (getHeight() - 14) / 2.0f, 14.0f,
                                      14.0f);
    g.drawEllipse (box, 1.3f);

    juce::Path half;
    // Angles run clockwise from the top, so 0 to pi is the right half; the last 0 leaves no hole.
    half.addPieSegment (box, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);
}
