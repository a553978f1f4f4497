#pragma once

#include "ui/cloud/FrameImage.h"
#include "ui/cloud/LayerCache.h"

namespace tavo::brum::ui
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
        const LayerCache::Key key { static_cast<float> (version), static_cast<float> (argb >> 8), static_cast<float> (argb & 0xffu),
                                    reach.getX(), reach.getY(), reach.getWidth(), reach.getHeight(), 0.0f, 0.0f, 0.0f };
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
} // namespace tavo::brum::ui
