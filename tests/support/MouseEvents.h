#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tavo::test
{
// A synthetic mouse event on `component` from the desktop's main mouse
// source, as JUCE would deliver it: `downAt` is where the press was (the drag
// offset is measured from it), `clicks` 2 makes a double-click.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> at,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    std::optional<juce::Point<float>> downAt = std::nullopt, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto press = downAt.value_or (at);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, press, now, clicks,
                             press != at);
}

// One wheel notch as Linux reports it: deltaY ±50/256.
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
