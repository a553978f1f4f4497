#include "pad/window/Panel.h"

#include "common/window/MenuClick.h"

#include <cmath>

namespace tavo::pad
{
namespace
{
constexpr int margin = 8;   // the dot's travel stops this far inside the pad square
} // namespace

void Panel::mouseDown (const juce::MouseEvent& event)
{
    if (! padArea.contains (event.getPosition()))
        return;
    // A second button while the hand already holds the pad would open every
    // gesture twice.
    if (engine.touching)
        return;

    if (brum::ui::isMenuClick (event))
    {
        if (learn)
            learn ({ 0, 1, 2, 3 }, "THE PAD", this);
        return;
    }

    if (! engine.isOn())
    {
        if (say)
            say ("PAD IS OFF  |  PRESS ON");
        return;
    }

    engine.touching = true;
    engine.beginTouch();
    for (auto* axis : engine.axes)
        if (axis != nullptr)
            axis->beginChangeGesture();

    dragAxis = -1;
    if (! engine.isCorners())
    {
        if (event.mods.isAltDown())
            dragAxis = 2;
        else if (event.mods.isShiftDown())
            dragAxis = 3;
    }

    if (dragAxis >= 0)
    {
        dragStartValue = axisValue (dragAxis);
        dragStartY = event.getPosition().y;
        return;
    }
    moveDotTo (event.position);
}

void Panel::mouseDrag (const juce::MouseEvent& event)
{
    if (! engine.touching)
        return;

    if (dragAxis >= 0)
    {
        // Up by the whole pad height moves the axis by 1.
        const auto travel = (float) juce::jmax (padArea.getHeight(), 1);
        writeAxis (dragAxis, dragStartValue + ((float) dragStartY - event.position.y) / travel);
        return;
    }
    moveDotTo (event.position);
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    releaseTouch();
}

void Panel::releaseTouch()
{
    dragAxis = -1;
    if (! engine.touching)
        return;

    engine.touching = false;
    for (auto* axis : engine.axes)
        if (axis != nullptr)
            axis->endChangeGesture();
    engine.letGo();
}

// X grows to the right, Y upward; both clamped to the pad.
void Panel::moveDotTo (juce::Point<float> position)
{
    const auto width = (float) juce::jmax (padArea.getWidth() - 2 * margin, 0);
    const auto height = (float) juce::jmax (padArea.getHeight() - 2 * margin, 0);
    const auto x = (position.x - (float) (padArea.getX() + margin)) / width;
    const auto y = ((float) (padArea.getY() + margin) + height - position.y) / height;

    // A square with no room divides by 0: beyond it clamps, on its edge reads 0.
    writeAxis (0, std::isnan (x) ? 0.0f : x);
    writeAxis (1, std::isnan (y) ? 0.0f : y);
}

void Panel::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! padArea.contains (event.getPosition()) || engine.isCorners())
        return;

    const auto axis = event.mods.isShiftDown() ? 3 : 2;
    if (engine.axes[(size_t) axis] == nullptr)
        return;

    const auto delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    engine.handMove (axis, axisValue (axis) + 0.5f * delta);
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown() && onClose)
    {
        onClose();
        return true;
    }
    return false;
}
} // namespace tavo::pad
