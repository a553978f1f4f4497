// The thanks page's life: showing, closing, scrolling, hovering, its clock.
#include "ui/thanks/Page.h"

#include "ui/widgets/PlainKey.h"

#include <algorithm>

namespace tavo::thanks
{
Page::Page (const juce::String& productName) : product (productName)
{
    setWantsKeyboardFocus (true);
    // The gradient background covers every pixel.
    setOpaque (true);
}

Page::~Page() = default;

void Page::showOver (juce::Component& cover)
{
    // Added hidden, and only if it is not already a child there, so later showings reuse the page.
    if (getParentComponent() != &cover)
        cover.addChildComponent (this);
    // Only a default: a handler the host has set stays in place.
    if (! onClose)
        onClose = [this] {
            stopTimer();
            setVisible (false);
        };
    setBounds (0, 0, cover.getWidth(), cover.getHeight());
    setVisible (true);
    scroll = 0.0f;
    time = 0.0f;
    // Also brings back the fast tick after timerCallback has slowed it in an earlier showing.
    startTimer (33);
    toFront (true);
    grabKeyboardFocus();
}

juce::Font Page::engraved (float size, float kerning)
{
    juce::Font f (size, juce::Font::plain);
    f.setExtraKerningFactor (kerning);
    return f;
}

float Page::clampScroll (float wanted) const
{
    // The inner maximum keeps the range valid for short content: 400 high in a 600 window gives
    // max (0, 400 - 570) = 0, so the page stays put.
    return juce::jlimit (0.0f, std::max (0.0f, contentHeight - ((float) getHeight() - 30.0f)), wanted);
}

void Page::scrollTo (float wanted)
{
    scroll = clampScroll (wanted);
    repaint();
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    if (! brum::ui::isPlainKey (key))
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey || code == juce::KeyPress::spaceKey)
    {
        // Stopped here as well, since a host's onClose need not stop the clock.
        stopTimer();
        if (onClose)
            onClose();
        return true;
    }

    const float step = code == juce::KeyPress::upKey       ? -120.0f
                       : code == juce::KeyPress::downKey   ? 120.0f
                       : code == juce::KeyPress::pageUpKey ? -500.0f
                       : code == juce::KeyPress::pageDownKey ? 500.0f
                                                             : 0.0f;
    // Keys the page has no use for are reported as unhandled.
    if (step == 0.0f)
        return false;
    scrollTo (scroll + step);
    return true;
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive delta moves towards the top: 0.5 scrolls back 80 pixels.
    scrollTo (scroll - wheel.deltaY * 160.0f);
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    // Items are kept in page coordinates, so the scroll is added: a pointer at y = 100 with scroll
    // 240 is tested at 340.
    const auto at = e.position + juce::Point<float> (0.0f, scroll);
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (item.style == name && juce::Rectangle<float> (item.x, item.y, item.w, item.h).contains (at))
            found = (int) i;
    }
    // Repaints only when the hovered name changes, not on each movement.
    if (found != hovered)
    {
        hovered = found;
        repaint();
    }
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void Page::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::timerCallback()
{
    // Page time runs by the nominal tick, not the wall clock.
    const int period = getTimerInterval();
    // Uses the interval read before any restart below, so this tick counts at the rate it was
    // waiting for.
    time += (float) period / 1000.0f;
    // Past three seconds, at the 91st tick of 33 ms, the rate halves. The new interval of 66 fails
    // the second test, so the timer is not restarted on each later tick.
    if (time > 3.0f && period <= 59)
        startTimer (66);
    repaint();
}
} // namespace tavo::thanks
