#pragma once

#include "ui/render/FrameImage.h"
#include "ui/render/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavo::test
{
struct KeptGlyphsProbe;
}

namespace tavo::brum::render
{
// Words of a picture that change seldom: drawn into a kept layer only when
// they, their font, their colour or where they may land change, and laid into
// the frame every time. Laying a layer in is a fraction of laying the words
// out and drawing their glyphs again.
class KeptWords
{
public:
    // Lays `text` into the frame as drawWords (given a context at the
    // frame's scale, with the colour and font set) draws it. `reach` is where
    // any pixel of the words may land, in component units.
    template <typename DrawWords>
    void show (FrameImage& frame, const juce::String& text, const juce::Font& font, juce::Colour colour,
               juce::Rectangle<float> reach, DrawWords&& drawWords)
    {
        if (text != shownText || font != shownFont)
        {
            shownText = text;
            shownFont = font;
            ++version;
        }
        const auto argb = colour.getARGB();
        LayerCache::Key key;
        key.place = reach.getPosition();
        key.size = { reach.getWidth(), reach.getHeight() };
        key.ink = argb;
        key.version = version;
        const auto& words = layer.refresh (frame.getScale(), reach, key, [&] (juce::Graphics& g)
        {
            g.setColour (colour);
            g.setFont (font);
            drawWords (g, text);
        });
        frame.blend (words, layer.left(), layer.top());
    }

private:
    LayerCache layer;
    juce::String shownText;
    juce::Font shownFont;
    int version = 0;
};

// Words that change every frame but only character by character, each
// character keeping its place (a time code in a font whose characters all
// advance alike): each character is kept as drawn at each place and laid
// into the frame, and the words are laid out again only when their length,
// font, colour, area or the scale change. In a font whose advances differ
// or whose pairs are kerned, the words are drawn as they are.
class KeptGlyphs
{
public:
    // Lays `text` into the frame as g.drawText (text, area, left, true) with
    // the font and colour would draw it; g is the frame's context.
    void show (FrameImage& frame, juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
               juce::Rectangle<float> area)
    {
        const auto scale = frame.getScale();
        if (font != shownFont)
        {
            shownFont = font;
            even = advancesAlike (font);
            places.clear();
        }
        if (colour != shownColour || area != shownArea || scale != shownScale || text.length() != static_cast<int> (places.size()))
        {
            shownColour = colour;
            shownArea = area;
            shownScale = scale;
            // Laid out once for the new shape: a text cut short with an ellipsis is drawn as it is.
            places.assign (static_cast<size_t> (text.length()), {});
            fits = layOut (text).getNumGlyphs() == text.length();
        }
        if (! even || ! fits || ! text.containsOnly (alike))
        {
            g.setFont (font);
            g.setColour (colour);
            g.drawText (text, area, juce::Justification::left, true);
            return;
        }

        const auto characters = text.getCharPointer();
        for (size_t i = 0; i < places.size(); ++i)
        {
            const auto character = characters[static_cast<int> (i)];
            auto& kept = places[i];
            auto found = std::find_if (kept.begin(), kept.end(), [&] (const Glyph& k) { return k.character == character; });
            if (found == kept.end())
                found = kept.insert (kept.end(), draw (text, static_cast<int> (i), scale));
            if (found->image.isValid())
                frame.blend (found->image, found->left, found->top);
        }
    }

private:
    struct Glyph
    {
        juce::juce_wchar character = 0;
        juce::Image image; // null for white space
        int left = 0, top = 0;
    };

    // The characters a time code is made of.
    static constexpr const char* alike = "0123456789:|> ";

    // How far a glyph's ink may reach beyond its cell, in component units.
    static constexpr float inkReach = 2.0f;

    juce::GlyphArrangement layOut (const juce::String& text) const
    {
        juce::GlyphArrangement arrangement;
        arrangement.addCurtailedLineOfText (shownFont, text, 0.0f, 0.0f, shownArea.getWidth(), true);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), shownArea.getX(), shownArea.getY(), shownArea.getWidth(),
                                   shownArea.getHeight(), juce::Justification::left);
        return arrangement;
    }

    // The text's character at `index` drawn alone where laying out the
    // whole text puts it, at the frame's pixels.
    Glyph draw (const juce::String& text, int index, float scale) const
    {
        auto arrangement = layOut (text);
        Glyph kept;
        kept.character = text[index];
        if (index >= arrangement.getNumGlyphs() || arrangement.getGlyph (index).isWhitespace())
            return kept;
        const auto& glyph = arrangement.getGlyph (index);
        const auto reach = glyph.getBounds().expanded (inkReach);
        const auto left = std::floor (reach.getX() * scale), top = std::floor (reach.getY() * scale);
        const auto width = static_cast<int> (std::ceil (reach.getRight() * scale) - left);
        const auto height = static_cast<int> (std::ceil (reach.getBottom() * scale) - top);
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
            return kept;
        kept.image = juce::Image (juce::Image::ARGB, width, height, true);
        kept.left = static_cast<int> (left);
        kept.top = static_cast<int> (top);
        juce::Graphics g (kept.image);
        g.addTransform (juce::AffineTransform::scale (scale).translated (-left, -top));
        g.setColour (shownColour);
        glyph.draw (g);
        return kept;
    }

    // Whether every character of a time code advances alike, after any
    // other and at the end, so that a character's place follows from its index.
    static bool advancesAlike (const juce::Font& font)
    {
        const juce::String set (alike);
        juce::Array<int> glyphs;
        juce::Array<float> offsets, first;
        for (int a = 0; a < set.length(); ++a)
            for (int b = 0; b < set.length(); ++b)
            {
                glyphs.clearQuick();
                offsets.clearQuick(); // the font adds to what the arrays hold
                font.getGlyphPositions (set.substring (a, a + 1) + set.substring (b, b + 1), glyphs, offsets);
                if (offsets.size() != 3 || (! first.isEmpty() && offsets != first))
                    return false;
                first = offsets;
            }
        return first[1] > 0.0f;
    }

    juce::Font shownFont;
    bool even = false;
    bool fits = false;
    juce::Colour shownColour;
    juce::Rectangle<float> shownArea;
    float shownScale = 0.0f;
    std::vector<std::vector<Glyph>> places; // the kept characters at each place of the text

    friend struct tavo::test::KeptGlyphsProbe;
};
} // namespace tavo::brum::render
