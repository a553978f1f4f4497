// Where the thanks page's texts stand: centred lines of names, shrunk until
// they fit the page or reach the smallest size.
#include "ui/thanks/Page.h"

#include "common/Utf8.h"
#include "ui/thanks/Entries.h"

#include <algorithm>

namespace tavo::thanks
{
void Page::resized()
{
    // Without a size there is no column to lay out; the layout waits for the next resize.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const float avail = (float) getHeight() - 30.0f;
    float baseSize = 17.0f;
    for (;;)
    {
        // Each try rebuilds all items from nothing. Sizes run from 17 down to 11 in halves, so
        // there are at most 13 tries, and what is still too tall at 11 scrolls.
        build (baseSize);
        if (contentHeight <= avail || baseSize <= 11.0f)
            break;
        baseSize -= 0.5f;
    }

    // Short content is centred by moving the items: 400 in 600 shifts them by 100. contentHeight
    // stays as built, so the scroll range remains zero.
    if (contentHeight < avail)
        for (auto& item : items)
            item.y += (avail - contentHeight) / 2.0f;

    // Clamped last, because the new layout may have shortened the range.
    scroll = clampScroll (scroll);
}

void Page::build (float baseSize)
{
    const float width = (float) getWidth();
    // A page 1000 wide gets a column of 920 starting at 40; one 1400 wide gets the full 1100
    // starting at 150.
    const float colW = std::min (1100.0f, width - 80.0f);
    const float colLeft = (width - colW) / 2.0f;
    // Scales the gaps along with the names; it is 1 at the starting size of 17.
    const float k = baseSize / 17.0f;

    items.clear();
    float y = 34.0f * k;
    float order = 0.0f;

    const auto add = [&] (const juce::String& text, const juce::Font& font, Style style, float height, float wrap) {
        // A wrap of 0, or one wider than the column, means the full column width.
        const float w = wrap > 0.0f && wrap <= colW ? wrap : colW;
        items.push_back ({ text, font, (width - w) / 2.0f, y, w, height, style, order });
        order += 1.0f;
        y += height;
    };

    add ("THANK YOU", engraved (12.0f, 0.5f), title, 18.0f, 0.0f);
    add (product + " exists because of these people.", engraved (11.5f, 0.05f), note, 18.0f, 0.0f);
    y += 22.0f * k;

    const auto namesFont = engraved (baseSize, 0.1f);
    const float gap = 30.0f * k;
    const float lineHeight = 1.75f * baseSize;

    struct Pending
    {
        juce::String text;
        float width;
    };
    std::vector<Pending> row;
    float rowWidth = 0.0f;

    // One line of names, centred in the column; each box reaches 2 pixels past its text.
    const auto flush = [&] {
        // An empty row must not take up a line, and row.size() - 1 below would wrap round.
        if (row.empty())
            return;
        float total = 0.0f;
        for (const auto& n : row)
            total += n.width;
        // Names 100 and 60 wide with a gap of 30, in a column of 920 starting at 40, begin at (920
        // - 190) / 2 + 40 = 405.
        float x = (colW - ((float) (row.size() - 1) * gap + total)) / 2.0f + colLeft;
        for (const auto& n : row)
        {
            items.push_back ({ n.text, namesFont, x - 2.0f, y, n.width + 4.0f, lineHeight, name, order });
            order += 1.0f;
            x += n.width + gap;
        }
        y += lineHeight;
        row.clear();
        rowWidth = 0.0f;
    };

    for (const auto& entry : entries)
    {
        const auto entryName = utf8 (entry.name);
        const auto entryNote = utf8 (entry.note);

        if (entry.kind == 1)
        {
            const auto text = entryName.toUpperCase();
            const float w = namesFont.getStringWidthFloat (text);
            // A name that would overrun the column starts a new line. One wider than the column
            // still gets a line to itself, as an empty row is never flushed for it.
            if (! row.empty() && rowWidth + gap + w > colW)
                flush();
            // Tested after the flush, so the first name on a line adds no gap.
            rowWidth += w + (row.empty() ? 0.0f : gap);
            row.push_back ({ text, w });
            continue;
        }

        // Names still waiting must be placed before a heading or other entry moves y on.
        flush();
        if (entry.kind == 4)
        {
            add (entryName.toUpperCase(), engraved (2.1f * baseSize, 0.22f), feature, 2.6f * baseSize, 0.0f);
            // A note of 91 characters or more gets the taller box.
            add (entryNote, engraved (13.0f, 0.0f), note, entryNote.length() < 91 ? 20.0f : 38.0f, 600.0f);
        }
        else if (entry.kind == 0)
        {
            y += 18.0f * k;
            add (entryName, engraved (10.5f, 0.6f), title, 20.0f, 0.0f);
            y += 8.0f * k;
        }
        else
        {
            y += 34.0f * k;
            add (entryName.toUpperCase(), engraved (1.15f * baseSize, 0.16f), feature, 1.9f * baseSize, 0.0f);
            add (entryNote, engraved (13.0f, 0.0f), note, 20.0f, 600.0f);
        }
    }

    // Places a last row that no later entry has flushed, before the height is taken.
    flush();
    contentHeight = y + 24.0f * k;
}
} // namespace tavo::thanks
