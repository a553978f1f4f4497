#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::test
{
// Synthetic mouse events from the main mouse source, handed straight to a
// component's handlers in the order the framework sends them.
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                      juce::Point<float> downPos, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos, now, clicks, dragged);
}

// Press at from, drag to to, release there, with these buttons and keys held.
inline void pressDragRelease (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                              juce::ModifierKeys mods)
{
    c.mouseDown (mouseEventAt (c, from, mods, from));
    if (to != from)
        c.mouseDrag (mouseEventAt (c, to, mods, from, 1, true));
    c.mouseUp (mouseEventAt (c, to, mods, from, 1, to != from));
}

// The second click of a double-click: press (two clicks), the double-click, release.
inline void secondClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    c.mouseDown (mouseEventAt (c, at, mods, at, 2));
    c.mouseDoubleClick (mouseEventAt (c, at, mods, at, 2));
    c.mouseUp (mouseEventAt (c, at, mods, at, 2));
}

// One wheel notch as Linux reports it: deltaY 50/256 per notch, up positive.
inline juce::MouseWheelDetails wheelNotch (float notches = 1.0f)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = notches * 50.0f / 256.0f;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}
} // namespace tavo::test
