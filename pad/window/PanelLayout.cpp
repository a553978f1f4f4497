/*
 * Places the keys, the slider and the pad by cutting strips off one shrinking rectangle, so the
 * order of the cuts is the layout: header, left column, right column, and the pad gets what
 * remains.
 */
#include "pad/window/Panel.h"

namespace tavo::pad
{
// Cuts on integer rectangles, each taking at most what is left.
void Panel::resized()
{
    auto inner = getLocalBounds().reduced (12);

    auto header = inner.removeFromTop (24);
    inner.removeFromTop (6);
    closeKey.setBounds (header.removeFromRight (64).reduced (0, 1));

    auto left = inner.removeFromLeft (196);
    const auto corners = engine.isCorners();
    for (size_t slot = 0; slot < 4; ++slot)
    {
        auto row = left.removeFromTop (28);
        // Cut before the target key is placed, which then gets 28 less; refresh calls this again
        // when the mode changes.
        if (corners)
            signKeys[slot].setBounds (row.removeFromRight (28).withTrimmedLeft (3).reduced (0, 2));
        targetKeys[slot].setBounds (row.reduced (0, 2));
    }

    left.removeFromTop (8);
    auto row = left.removeFromTop (26);
    const auto quarter = row.getWidth() / 4;
    onKey.setBounds (row.removeFromLeft (quarter).reduced (1, 2));
    modeKey.setBounds (row.removeFromLeft (quarter).reduced (1, 2));
    holdKey.setBounds (row.removeFromLeft (quarter).reduced (1, 2));
    // Takes the rest of the row, so pixels lost in the division by 4 leave no gap.
    resetKey.setBounds (row.reduced (1, 2));

    row = left.removeFromTop (26);
    if (engine.setup.allowRandom)
    {
        templatesKey.setBounds (row.removeFromLeft (row.getWidth() / 2).reduced (1, 2));
        randomKey.setBounds (row.reduced (1, 2));
    }
    else
    {
        templatesKey.setBounds (row.reduced (1, 2));
    }

    auto right = inner.removeFromRight (128);
    driveKey.setBounds (right.removeFromTop (30));
    right.removeFromTop (6);
    shapeKey.setBounds (right.removeFromTop (24));
    right.removeFromTop (4);
    rateKey.setBounds (right.removeFromTop (24));
    // Leaves room for the SIZE caption, which paint draws from 16 above the slider.
    right.removeFromTop (22);
    sizeSlider.setBounds (right.removeFromTop (22));

    padArea = inner.withTrimmedRight (10).withTrimmedLeft (10);
}
} // namespace tavo::pad
