#pragma once

#include "common/window/MenuClick.h"
#include "ui/widgets/GestureHost.h"

#include <utility>

namespace tavo::brum::ui
{
// A control that a menu click never presses, moves, releases or resets: the
// editor opens its MIDI-learn menu on that click, and the control stays as it
// was. A right double-click counts as a double-click in the framework, so it
// is held back too, or a knob would jump to its default while the menu opens.
// Any other press, and a wheel notch, is announced to the window's gesture
// host before the control acts on it.
template <typename Control>
class Learnable : public Control
{
public:
    template <typename... Args>
    explicit Learnable (Args&&... args) : Control (std::forward<Args> (args)...)
    {
    }

    ~Learnable() override = default;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (isMenuClick (e))
            return;
        GestureHost::tell (*this, e);
        Control::mouseDown (e);
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        GestureHost::tell (*this, e);
        Control::mouseWheelMove (e, wheel);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! isMenuClick (e))
            Control::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! isMenuClick (e))
            Control::mouseUp (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! isMenuClick (e))
            Control::mouseDoubleClick (e);
    }
};
} // namespace tavo::brum::ui
