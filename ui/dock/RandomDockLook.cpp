// Where the dock puts its keys and what it paints around them.
#include "ui/dock/RandomDock.h"

#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

#include <algorithm>

namespace tavo::brum::ui
{
namespace
{
constexpr int margin = 16;      // left and right edge of the work area
constexpr int headingRoom = 38; // the panel heading above the chips
constexpr int rowHeight = 24;
constexpr int gap = 6;
constexpr int wideFrom = 540;   // from here the AMOUNT caption fits
constexpr int resultHeight = 30; // two lines of the result font
} // namespace

juce::String RandomDock::amountText (int v)
{
    const char* word = v < 25 ? "SUBTLE" : v < 50 ? "MILD" : v < 80 ? "BOLD" : "WILD";
    return juce::String (word) + "  " + juce::String (v) + "%";
}

// Every rectangle is cut from what is left, so a dock too small for its rows
// gives later children narrower or empty bounds, never overlapping ones.
void RandomDock::resized()
{
    const int W = getWidth();
    auto area = getLocalBounds().withTrimmedLeft (margin).withTrimmedRight (margin);
    area.removeFromTop (headingRoom);

    const int n = (int) chips.size();
    const int w = area.getWidth();
    const int columns = std::min (std::max (1, (w + gap) / 78), n);
    const int chipWidth = (w - gap * (columns - 1)) / columns;

    for (int first = 0; first < n; first += columns)
    {
        auto row = area.removeFromTop (rowHeight);
        area.removeFromTop (gap);
        for (int k = first; k < std::min (n, first + columns); ++k)
        {
            chips[(size_t) k]->button.setBounds (row.removeFromLeft (chipWidth));
            row.removeFromLeft (gap);
        }
    }

    area.removeFromTop (4);
    auto quickRow = area.removeFromTop (rowHeight);
    const int least = W >= wideFrom ? 66 : 56;
    for (auto& [key, keys] : quicks)
    {
        const int text = (int) LookAndFeel::font (12.5f).getStringWidthFloat (key->getButtonText());
        key->setBounds (quickRow.removeFromLeft (std::max (least, text + 22)));
        quickRow.removeFromLeft (gap);
    }

    wide = W >= wideFrom;

    // Placed also while hidden (the RESET panel's dock has no amount).
    quickRow.removeFromLeft (wide ? 70 : 4);
    const int sliderWidth = std::min (W - quickRow.getX() - 96, 160);
    amountSlider.setBounds (quickRow.removeFromLeft (std::max (0, sliderWidth)));

    auto bottomRow = area.removeFromBottom (36);
    bottomRow.removeFromBottom (12);
    actionKey.setBounds (bottomRow.removeFromRight (88));
    bottomRow.removeFromRight (gap);
    closeKey.setBounds (bottomRow.removeFromRight (76));
    bottomRow.removeFromRight (gap);
    originalKey.setBounds (bottomRow.removeFromRight (originalKey.getToggleState() ? 128 : 92));
}

void RandomDock::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto bounds = getLocalBounds().toFloat();
    const auto dim = legible::reach (p[7], p[1], 5.0f);

    g.setColour (p.at (0, 0xf0));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, words.title, true);

    if (words.amount)
    {
        const auto slider = amountSlider.getBounds().toFloat();
        g.setFont (LookAndFeel::font (12.5f));
        if (wide)
        {
            g.setColour (dim);
            g.drawText ("AMOUNT", slider.withX (slider.getX() - 64.0f).withWidth (58.0f),
                        juce::Justification::centredRight, true);
        }
        g.setColour (p[8]);
        g.drawText (amountText ((int) amountSlider.getValue()),
                    slider.withX (slider.getRight() + 8.0f).withWidth (90.0f), juce::Justification::centredLeft,
                    true);
    }

    // The line ends 12 px before the leftmost key of the bottom row. A text
    // too long for it takes a second line (centred on the keys' row) instead
    // of losing its advice to an ellipsis.
    const auto& leftmost = originalKey.isVisible() ? originalKey : closeKey;
    const int lineWidth = std::max (0, leftmost.getX() - 28);
    const juce::Rectangle<int> line (margin, closeKey.getBounds().getCentreY() - resultHeight / 2, lineWidth, resultHeight);
    const bool result = label.isNotEmpty();
    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (result ? p.at (8, 0xcc) : dim);
    g.drawFittedText (result ? label : words.hint, line, juce::Justification::centredLeft, 2, 0.9f);
}
} // namespace tavo::brum::ui
