#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum::ui
{
// The window that opens an undo step for every gesture of a hand. A control
// that moves on the press itself (a fader's jump to the click, an alt-click
// back to the default) or on a wheel notch tells it first, so that the step
// opens before the control moves and the change lands in it whole.
class GestureHost
{
public:
    virtual ~GestureHost() = default;

    // Called by the control with its own press or wheel event, before it acts on it.
    virtual void gestureStarting (const juce::MouseEvent& e) = 0;

    // Tells the host above `c`, if there is one.
    static void tell (juce::Component& c, const juce::MouseEvent& e)
    {
        if (auto* host = c.findParentComponentOfClass<GestureHost>())
            host->gestureStarting (e);
    }
};
} // namespace tavo::brum::ui
