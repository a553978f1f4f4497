// Tooltips and the module panel box shared by the canvas, the dock, the
// HISTORY panel and the pad window.
#include "ui/look/LookAndFeel.h"

#include "ui/look/Legible.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace tavo::brum
{
// getTooltipBounds measures with this and drawTooltip paints with it, so the font and the wrapping
// agree between the size of the window and its text.
juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font (13.5f), currentPalette()[8]);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (text, 300.0f);
    // The extra 22 and 16 are margins of 11 at each side and 8 above and below, which drawTooltip
    // takes off again. A layout of 180.4 by 30.2 gives a window of 203 by 47 and a text area of
    // 181 by 31; rounding up keeps the text from wrapping anew.
    const int w = (int) std::ceil (layout.getWidth()) + 22;
    const int h = (int) std::ceil (layout.getHeight()) + 16;

    // The tooltip opens towards the middle of the parent area. With a centre at 500, a pointer at
    // 900 and a width of 203, x is 685 and the right edge ends 12 short of the pointer.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 16;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 8) : screenPos.y + 20;
    // Near an edge the rectangle is moved back inside the parent area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = currentPalette();
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (p[3]);
    g.fillRect (bounds);
    g.setColour (p.at (8, 0x66));
    g.drawRect (bounds, 1.0f);
    // The outline's colour is still set here, so the bar on the left edge matches it.
    g.fillRect (0.0f, 0.0f, 3.0f, (float) height);

    tooltipLayout (text, (float) width - 22.0f)
        .draw (g, juce::Rectangle<float> (11.0f, 8.0f, (float) width - 22.0f, (float) height - 16.0f));
}

void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, bool on)
{
    const auto& p = currentPalette();
    g.setColour (p.at (1, 0xdb));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (on ? p[2] : p.at (2, 0x80));
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

    if (title.isEmpty())
        return;

    // "01  THE CLOUD": a number badge, then the name; a first word that is not
    // all digits is part of the name.
    const int space = title.indexOfChar (' ');
    // "01  THE CLOUD" splits at the first space into "01" and "THE CLOUD", the trim taking the
    // second space. A title without a space, such as "07", is a badge with no name.
    juce::String number = space < 0 ? title : title.substring (0, space);
    juce::String name = space < 0 ? juce::String() : title.substring (space + 1).trim();
    // An empty number, left by a title that starts with a space, passes this test too; the
    // isNotEmpty check below then draws no badge.
    if (! number.containsOnly ("0123456789"))
    {
        number = {};
        name = title;
    }

    const auto origin = area.getTopLeft() + juce::Point<float> (12.0f, 10.0f);
    float nameX = origin.x;

    if (number.isNotEmpty())
    {
        const juce::Rectangle<float> badge (origin.x, origin.y, 20.0f, 13.0f);
        g.setColour (on ? p.at (8, 0xd1) : p.at (7, 0x99));
        g.fillRoundedRectangle (badge, 2.0f);
        g.setColour (p[3]);
        g.setFont (data (10.0f));
        g.drawText (number, badge, juce::Justification::centred, false);
        // The badge is 20 wide, so the name starts 6 after it. Without a badge the name starts at
        // the badge's own left edge.
        nameX = origin.x + 26.0f;
    }

    g.setColour (on ? p.at (8, 0xd9) : legible::reach (p[7], p[1], 5.0f));
    g.setFont (heading (10.5f));
    // One higher and two taller than the badge, this box has the same centre line, 16.5 below the
    // panel's top. Its width is a fixed 300 whatever the panel's, and a longer name ends in an
    // ellipsis.
    g.drawText (name, juce::Rectangle<float> (nameX, origin.y - 1.0f, 300.0f, 15.0f),
                juce::Justification::centredLeft, true);
}
} // namespace tavo::brum
