#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tavo::brum
{
// The window's two skins. Only Noche (1) selects the NOCHE palette; every
// other value reads as TAVO.
enum class Skin : int
{
    Tavo = 0,
    Noche = 1
};

// The process-wide current skin: NOCHE before any code runs, kept across
// editors, written only by the editor when it reads its settings and by the
// skin menu.
Skin& currentSkin();

// A skin: twelve colours by slot and whether headings use the embedded
// Syncopate face. Painters fetch it at paint time and keep nothing.
struct Palette
{
    std::array<juce::Colour, 12> colours;
    bool headingFace = false;

    juce::Colour operator[] (int slot) const { return colours[(size_t) juce::jlimit (0, 11, slot)]; }

    // Slot n with its alpha byte replaced (not multiplied).
    juce::Colour at (int slot, juce::uint8 alpha) const { return (*this)[slot].withAlpha (alpha); }
};

const Palette& getPalette (Skin skin);

// The palette of the current skin, as every painter starts.
inline const Palette& currentPalette() { return getPalette (currentSkin()); }
} // namespace tavo::brum
