/*
 * Tests the font hook first, since calling an empty std::function throws.
 */
#include "pad/window/Style.h"

namespace tavo::pad
{
juce::Font Style::makeFont (float height) const
{
    return font ? font (height) : juce::Font (height, juce::Font::plain);
}
} // namespace tavo::pad
