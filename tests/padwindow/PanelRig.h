/*
 * Builds a pad window that tests run by hand: a parameter tree, an engine on it and a panel on the
 * engine, with both timers stopped. The mouse helpers call the panel's handlers directly, and tick
 * moves a manual clock on and passes its time to the engine. The hooks store what the window asks
 * for in said, learned and closeRequests. Tests change values through axis and param and read
 * settings back through pad.
 */
#pragma once

#include "pad/window/Panel.h"
#include "tests/pad/PadRig.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PadEngineProbe.h"
#include "tests/support/PanelProbe.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace tavo::test
{
// The window's setups for these tests: one AXES and one CORNERS template.
inline pad::Template cloudTemplate()
{
    pad::Template t;
    t.name = "THE CLOUD";
    t.t = { "size", "decay", "cold", "mix" };
    return t;
}

inline pad::Template skiesTemplate()
{
    pad::Template t;
    t.name = "FOUR SKIES";
    t.corners = true;
    t.c = { "decay", "windDepth", "cold", "preDelay" };
    // Only slot 2, corner Y, starts with its flag set, so toggling it stores false.
    t.d = { false, false, true, false };
    return t;
}

// A scratch data folder of its own (test processes run side by side); the
// templates file lies two folders down, so a write has to make them.
struct ScratchFolder
{
    ScratchFolder() : root (makeUniqueFolder()) {}
    ~ScratchFolder() { root.deleteRecursively(); }

    juce::File templatesFile() const { return root.getChildFile ("Quillmoor/TAVO BRUM/Pad Templates.xml"); }

    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("tavo-padwindow-XXXXXX").getFullPathName().toStdString();
        // mkdtemp replaces the XXXXXX in the buffer itself and creates the folder, so it needs a
        // writable string, and the File is made from it only afterwards.
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return juce::File (pattern);
    }

    juce::File root;
};

// The pad window at its design size (700 x 300) on a processor-like
// parameter tree, its engine and window ticked by hand, its hooks recorded.
struct PanelRig
{
    struct Options
    {
        bool allowRandom = true;
        bool sections = true;
        int numTargets = -1;   // all of them
        juce::String prefix { "pad" };   // another finds no axis parameters
        pad::Style style {};

        static Options styled (pad::Style look)
        {
            Options options;
            options.style = std::move (look);
            return options;
        }
    };

    struct Learned
    {
        std::vector<int> axes;
        juce::String label;
        juce::Component* component = nullptr;
    };

    // Delegates because a default argument of Options {} would need the nested struct's member
    // initialisers before the outer class is complete.
    PanelRig() : PanelRig (Options {}) {}

    explicit PanelRig (Options options)
    {
        pad::Engine::Setup setup;
        setup.targets = processor.padTargets();
        if (options.numTargets >= 0)
            setup.targets.resize ((size_t) options.numTargets);
        // Set after the resize, so the captured copy has the same positions as the engine's list.
        // The captured this ties the function to the rig's address.
        if (options.sections)
            setup.sectionOf = [targets = setup.targets, this] (int n) { return sectionOf (targets, n); };
        setup.templates = { cloudTemplate(), skiesTemplate() };
        setup.templatesFile = folder.templatesFile();
        setup.allowRandom = options.allowRandom;
        setup.prefix = options.prefix;
        engine = std::make_unique<pad::Engine> (processor.apvts, std::move (setup));
        // From here the engine is ticked by hand, so its timer cannot change state between two
        // checks.
        engine->stopTimer();
        open (options.style);
    }

    void open (pad::Style style = {})
    {
        // The assignment builds the new panel before it releases the old one, so a caller that
        // wants just one on the engine resets panel first.
        panel = std::make_unique<pad::Panel> (
            *engine, std::move (style),
            [this] (std::vector<int> axes, const juce::String& label, juce::Component* at) {
                learned.push_back ({ std::move (axes), label, at });
            },
            [this] (const juce::String& text) { said.add (text); });
        panel->stopTimer();   // ticked by hand
        panel->onClose = [this] { ++closeRequests; };
        panel->setSize (700, 300);
    }

    // The section of a target, from its parameter's row in the table.
    juce::String sectionOf (const std::vector<juce::RangedAudioParameter*>& targets, int n) const
    {
        if (! juce::isPositiveAndBelow (n, (int) targets.size()))
            return {};
        // n counts targets, but the bounds below count rows of the processor's table, so the
        // pointer is looked up there. The bounds are inclusive and ascending: row 10 is past 8 but
        // within 12, so it is WIND.
        const auto row = (int) (std::find (processor.params.begin(), processor.params.end(), targets[(size_t) n])
                                - processor.params.begin());
        static constexpr struct { int last; const char* name; } sections[] = {
            { 8, "THE CLOUD" }, { 12, "WIND" }, { 16, "LIGHT" }, { 21, "RAIN" },
            { 24, "STORM" }, { 29, "SHAPE" }, { 39, "THE MIXER" },
        };
        for (const auto& s : sections)
            if (row <= s.last)
                return s.name;
        return {};
    }

    //==========================================================================
    juce::MouseEvent mouse (juce::Point<float> at, juce::ModifierKeys mods) const
    {
        return mouseEventAt (*panel, at, mods, at);
    }

    static juce::ModifierKeys left (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = left()) { panel->mouseDown (mouse (at, mods)); }
    void drag (juce::Point<float> at, juce::ModifierKeys mods = left()) { panel->mouseDrag (mouse (at, mods)); }
    void release (juce::Point<float> at, juce::ModifierKeys mods = {}) { panel->mouseUp (mouse (at, mods)); }
    void wheel (juce::Point<float> at, float deltaX, float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        panel->mouseWheelMove (mouse (at, mods), details);
    }

    juce::RangedAudioParameter& axis (int a) { return *engine->axes[(size_t) a]; }
    float axisValue (int a) { return axis (a).getValue(); }
    juce::RangedAudioParameter& param (int index) { return *processor.params[(size_t) index]; }
    // A property that was not written reads as void, which tells it from a stored false or 0.
    juce::var pad (const juce::String& key) { return engine->padTree().getProperty (key); }
    void tick (double afterMs = 16.0) { tavo::test::PadEngineProbe::tick (*engine, clock.advance (afterMs)); }

    // The whole window painted over black.
    juce::Image render() { return snapshot (*panel, juce::Colours::black); }

    // Members are destroyed in reverse order: the panel before the engine it refers to, the engine
    // before the processor, and the folder last.
    ScratchFolder folder;
    ParamTreeProcessor processor;
    ManualClock clock;
    std::unique_ptr<pad::Engine> engine;
    std::unique_ptr<pad::Panel> panel;
    juce::StringArray said;
    std::vector<Learned> learned;
    int closeRequests = 0;
};

// Points of the 700 x 300 window: the pad square is (218, 42, 332, 246), the
// dot's travel (226, 50) to (542, 280).
inline juce::Point<float> padPoint (float x, float y)
{
    // y runs up in the parameter and down on screen: 0 lands on 280 and 1 on 50, so (0.5, 0.5) is
    // (384, 165).
    return { 226.0f + x * 316.0f, 280.0f - y * 230.0f };
}
} // namespace tavo::test
