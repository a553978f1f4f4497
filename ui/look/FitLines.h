#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace tavo::brum
{
// A name for a narrow box: one line when it fits `width` squeezed to at most
// `minScale` of its width, else two lines of whole words. Where both lines
// can fit, the break that makes the longer one shortest; else the first line
// takes as many words as fit, so the name's start reads whole and only its
// end may be cut. A single word stays one line.
inline juce::StringArray fitLines (const juce::String& text, const juce::Font& font, float width, float minScale)
{
    const auto fits = [&] (const juce::String& line) { return font.getStringWidthFloat (line) * minScale <= width; };
    const auto trimmed = text.trim();
    if (fits (trimmed))
        return { trimmed };

    auto words = juce::StringArray::fromTokens (trimmed, " ", {});
    words.removeEmptyStrings();
    if (words.size() < 2)
        return { trimmed };

    int balanced = 0, greedy = 1;
    float shortest = 0.0f;
    for (int split = 1; split < words.size(); ++split)
    {
        const auto first = words.joinIntoString (" ", 0, split);
        const auto second = words.joinIntoString (" ", split);
        if (fits (first))
            greedy = split;
        if (! fits (first) || ! fits (second))
            continue;
        const auto longer = std::max (font.getStringWidthFloat (first), font.getStringWidthFloat (second));
        if (balanced == 0 || longer < shortest)
        {
            balanced = split;
            shortest = longer;
        }
    }
    const int split = balanced > 0 ? balanced : greedy;
    return { words.joinIntoString (" ", 0, split), words.joinIntoString (" ", split) };
}
} // namespace tavo::brum
