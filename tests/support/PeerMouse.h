#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::test
{
// A hand on the mouse, through the window's peer: the framework finds the
// component under the pointer and delivers press, drag, release and wheel to
// it and to its listeners in its own order, as for a real hand. The window is
// put on the desktop for as long as this lives (a display is needed: xvfb).
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& window) : top (window)
    {
        top.addToDesktop (0);
        top.setVisible (true);
        peer = top.getPeer();
    }

    ~PeerMouse()
    {
        if (held.isAnyMouseButtonDown())
            release();
        top.removeFromDesktop();
    }

    bool ready() const { return peer != nullptr; }

    // Presses with the left button (or `mods` with their own button) at a
    // point of `c` in its own coordinates.
    void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        move (c, at);
        if (! mods.isAnyMouseButtonDown())
            mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        held = mods;
        send (last, held);
    }

    void press (juce::Component& c, juce::ModifierKeys mods = {}) { press (c, centreOf (c), mods); }

    void dragTo (juce::Component& c, juce::Point<float> at)
    {
        last = inPeer (c, at);
        send (last, held);
    }

    void release()
    {
        held = held.withoutMouseButtons();
        send (last, held);
        held = {};
    }

    void click (juce::Component& c, juce::ModifierKeys mods = {})
    {
        press (c, mods);
        release();
    }

    void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        press (c, at, mods);
        release();
    }

    // Notches up (positive) or down, as Linux reports them.
    void wheel (juce::Component& c, float notches)
    {
        move (c, centreOf (c));
        juce::MouseWheelDetails details {};
        details.deltaY = notches * 50.0f / 256.0f;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, last, nextTime(), details);
    }

    static juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }

private:
    void move (juce::Component& c, juce::Point<float> at)
    {
        last = inPeer (c, at);
        send (last, juce::ModifierKeys());
    }

    juce::Point<float> inPeer (juce::Component& c, juce::Point<float> at) const
    {
        return top.getLocalPoint (&c, at);
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                nextTime());
    }

    // A second apart, so no two presses count as a double-click.
    juce::int64 nextTime() { return time += 1000; }

    juce::Component& top;
    juce::ComponentPeer* peer = nullptr;
    juce::ModifierKeys held;
    juce::Point<float> last;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace tavo::test
