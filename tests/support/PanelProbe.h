/*
 * Gives tests a way to the pad panel's controls, drawn state and choices by forwarding to the
 * panel passed in. The probe stores nothing itself. Keys, the slider and the random source come
 * back as references to the live objects, so whatever a test does to them happens to the panel,
 * and they are valid only as long as it lives.
 */
#pragma once

#include "pad/window/Panel.h"

namespace tavo::test
{
// The pad window's private parts, for tests.
struct PanelProbe
{
    using Panel = pad::Panel;

    static juce::TextButton& targetKey (Panel& p, int slot) { return p.targetKeys[(size_t) slot]; }
    static juce::TextButton& signKey (Panel& p, int corner) { return p.signKeys[(size_t) corner]; }
    static juce::TextButton& onKey (Panel& p)        { return p.onKey; }
    static juce::TextButton& modeKey (Panel& p)      { return p.modeKey; }
    static juce::TextButton& holdKey (Panel& p)      { return p.holdKey; }
    static juce::TextButton& resetKey (Panel& p)     { return p.resetKey; }
    static juce::TextButton& templatesKey (Panel& p) { return p.templatesKey; }
    static juce::TextButton& randomKey (Panel& p)    { return p.randomKey; }
    static juce::TextButton& closeKey (Panel& p)     { return p.closeKey; }
    static juce::TextButton& driveKey (Panel& p)     { return p.driveKey; }
    static juce::TextButton& shapeKey (Panel& p)     { return p.shapeKey; }
    static juce::TextButton& rateKey (Panel& p)      { return p.rateKey; }
    static juce::Slider& sizeSlider (Panel& p)       { return p.sizeSlider; }

    static juce::Rectangle<int> padArea (const Panel& p) { return p.padArea; }
    // Being mutable, the generator can be seeded by a test to make its draws repeatable.
    static juce::Random& random (Panel& p) { return p.random; }
    // A reference, unlike padArea's copy: it shows later changes to the trail.
    static const std::array<pad::TrailPoint, 32>& trail (const Panel& p) { return p.trail; }
    static int trailHead (const Panel& p) { return p.trailHead; }

    static void chooseShape (Panel& p, int shape) { p.chooseShape (shape); }
    static void chooseRate (Panel& p, int rate) { p.chooseRate (rate); }

    static juce::String hintLine (const Panel& p) { return p.hintLine(); }

    struct Readout { juce::String text; juce::Rectangle<float> box; juce::Justification justification; };
    // Copies the panel's result field by field, so tests need not name the type it returns.
    static Readout readout (const Panel& p)
    {
        const auto r = p.readout();
        return { r.text, r.box, r.justification };
    }
};
} // namespace tavo::test
