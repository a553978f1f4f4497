// The thanks page's picture: a dark engraved page under a moving light.
#include "ui/thanks/Page.h"

#include <algorithm>
#include <cmath>

namespace tavo::thanks
{
namespace
{
// The title shares the default branch, so a style without a case of its own gets the darkest grey.
juce::Colour baseColour (Page::Style style)
{
    switch (style)
    {
        case Page::feature:
        case Page::name:
            return juce::Colour (0xffdcd8cc);
        case Page::note:
            return juce::Colour (0xff8a877e);
        case Page::title:
        default:
            return juce::Colour (0xff56544e);
    }
}

// Position and size are rounded separately, so the right edge can differ by a pixel from the
// rounded sum: x 10.4 and w 20.4 end at 30, not 31.
juce::Rectangle<int> rounded (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}
} // namespace

void Page::paint (juce::Graphics& g)
{
    const float t = time;
    const float width = (float) getWidth(), height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161615), 0.0f, 0.0f, juce::Colour (0xff0c0c0b), 0.0f,
                                             height, false));
    g.fillAll();

    // The light swings between 0.08 and 0.92 of the width, and one full swing takes about 90 units
    // of time.
    const float lightX = width * (0.5f + 0.42f * std::sin (0.07f * t));
    // Both ends have the same tint and differ only in alpha, so the glow fades out without
    // changing hue.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x12fff4dc), lightX, 0.35f * height,
                                             juce::Colour (0x00fff4dc), lightX + 0.55f * width, 0.35f * height, true));
    g.fillAll();

    for (float fraction : { 0.25f, 0.5f, 0.75f })
    {
        const int x = juce::roundToInt (width * fraction);
        g.setColour (juce::Colour (0x59000000));
        g.fillRect (x, 0, 1, getHeight());
        g.setColour (juce::Colour (0x06ffffff));
        g.fillRect (x + 1, 0, 1, getHeight());
    }

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const float top = item.y - scroll;
        if (top + item.h < 0.0f || top > height)
            continue;
        // Items appear one after another by their order: order 10 starts at 0.43 and is fully
        // there at 1.03.
        const float fade = juce::jlimit (0.0f, 1.0f, (t - 0.25f - 0.018f * item.order) / 0.6f);
        if (fade <= 0.0f)
            continue;

        // Brighter near the light, brightest under the mouse.
        const float centreX = item.x + item.w / 2.0f;
        const float nearLight = std::max (0.0f, 1.0f - std::abs (centreX - lightX) / (width / 2.0f));
        // Without the mouse the lift runs from 0.86 far from the light to 1.06 right under it.
        const float lift = (int) i == hovered ? 1.25f : 0.86f + 0.2f * nearLight;
        const auto base = baseColour (item.style);
        // The cap matters for the palest items: their brightness of about 0.86 times 1.25 would
        // pass 1.
        const auto colour = base.withBrightness (std::min (1.0f, base.getBrightness() * lift));

        g.setFont (item.font);
        const auto draw = [&] (juce::Colour c, float dy) {
            g.setColour (c);
            g.drawFittedText (item.text, rounded (item.x, top + dy, item.w, item.h), juce::Justification::centred, 3, 0.9f);
        };
        // A dark copy one pixel up and a faint light copy one pixel down go under the face, which
        // must be drawn last; together they make the letters look cut in.
        draw (juce::Colours::black.withAlpha (0.75f * fade), -1.0f);
        draw (juce::Colours::white.withAlpha (0.05f * fade), 1.0f);
        draw (colour.withAlpha (fade), 0.0f);

        if (item.style == title)
        {
            const float textWidth = item.font.getStringWidthFloat (item.text);
            const float cy = top + item.h / 2.0f;
            g.setColour (juce::Colour (0xff56544e).withAlpha (0.6f * fade));
            // A rule 56 long stands 18 clear of the text on both sides; the 74 is 18 plus 56.
            g.fillRect (centreX - textWidth / 2.0f - 74.0f, cy, 56.0f, 1.0f);
            g.fillRect (centreX + textWidth / 2.0f + 18.0f, cy, 56.0f, 1.0f);
        }
    }

    g.setFont (juce::Font (10.0f, juce::Font::plain));
    // The hint stays invisible until 1.5 and stops brightening at 2.3.
    g.setColour (juce::Colour (0xff56544e).withAlpha (juce::jlimit (0.0f, 0.8f, t - 1.5f)));
    g.drawText (contentHeight > height - 30.0f ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE",
                juce::Rectangle<float> (0.0f, height - 24.0f, width, 16.0f), juce::Justification::centred, true);
}
} // namespace tavo::thanks
