#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum::ui
{
// Keeps the sliders' value bubbles clear of the tooltip. A knob shows its
// bubble as soon as the mouse is on it and its tooltip a moment later, beside
// the mouse: without this the bubble covers part of the tip. The bubbles are
// children of `bubbleParent` (a child draws without the opaque square a
// separate window gets where no compositor runs), for the sliders that are
// children of `sliderParent`; the tip is a child of `bubbleParent` too.
//
// Whenever the tip shows or moves, and whenever a bubble appears or moves, a
// bubble that would touch the tip is put on another side of its slider
// (first the side away from the tip), and hidden when no side is clear.
// New bubbles also let the mouse through, so hovering never lands on them.
class BubbleClearOfTip : private juce::ComponentListener
{
public:
    BubbleClearOfTip (juce::Component& bubbleParent, juce::Component& sliderParent, juce::TooltipWindow& tip);
    ~BubbleClearOfTip() override;

    // Puts `bubble`, which points at `target`, where it does not touch
    // `avoid` (both in the bubble's parent's coordinates); hides it when no
    // side will do. Returns whether it is still shown.
    static bool place (juce::BubbleComponent& bubble, juce::Component& target, juce::Rectangle<int> avoid);

private:
    void componentMovedOrResized (juce::Component&, bool moved, bool resized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentChildrenChanged (juce::Component&) override;

    void clearAll();
    juce::Slider* ownerOf (const juce::Component& bubble) const;

    juce::Component& bubbleParent;
    juce::Component& sliderParent;
    juce::TooltipWindow& tip;
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE (BubbleClearOfTip)
};
} // namespace tavo::brum::ui
