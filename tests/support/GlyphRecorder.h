#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tavo::test
{
// A software renderer that also notes every glyph it draws, in order, with
// the font it is drawn in: a test can then ask whether a text was drawn
// whole (no word dropped, no ellipsis) without reading pixels as text.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        drawn.push_back ({ glyph, getFont() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    // Whether the text's visible characters were drawn one after another in
    // a font of the same face and height (lines may break between words).
    bool drewWhole (const juce::String& text, const juce::Font& font) const
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (text, glyphs, offsets);
        std::vector<int> wanted;
        const auto chars = text.toUTF32();
        for (int i = 0; i < glyphs.size() && i < text.length(); ++i)
            if (! juce::CharacterFunctions::isWhitespace (chars[(size_t) i]))
                wanted.push_back (glyphs[i]);

        std::vector<int> inFont;
        for (const auto& d : drawn)
            if (d.font.getTypefaceName() == font.getTypefaceName()
                && std::abs (d.font.getHeight() - font.getHeight()) < 0.01f)
                inFont.push_back (d.glyph);
        return ! wanted.empty() && std::search (inFont.begin(), inFont.end(), wanted.begin(), wanted.end()) != inFont.end();
    }

private:
    struct Drawn
    {
        int glyph;
        juce::Font font;
    };
    std::vector<Drawn> drawn;
};
} // namespace tavo::test
