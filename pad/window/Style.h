#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tavo::pad
{
// The pad window's look, copied into the window when it opens. The defaults
// let the window draw on its own; the editor fills it from the current skin.
struct Style
{
    juce::String name { "PAD" };
    juce::Colour background { 0xff1b1c1a };
    juce::Colour field { 0xff111210 };
    juce::Colour ink { 0xffe8e4d8 };
    juce::Colour dim { 0xff8a877d };
    juce::Colour accent { 0xffd9a441 };
    juce::Colour line { 0xff3a3a36 };
    std::function<juce::Font (float)> font;
    // Draws the window's box and title over the whole window; may be empty.
    std::function<void (juce::Graphics&, juce::Rectangle<float>, const juce::String&)> panel;

    // The font hook's font of that height, or a plain one when there is no hook.
    juce::Font makeFont (float height) const;
};
} // namespace tavo::pad
