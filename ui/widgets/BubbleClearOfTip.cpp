/*
 * Keeps the value bubbles of sliders from covering the tooltip. It listens to the tip, to the
 * component that holds the bubbles and to the bubbles found there; when one of them moves, resizes
 * or changes visibility, clearAll looks for visible bubbles that overlap the tip. Each one whose
 * slider can be found goes to place, which tries the four sides and hides the bubble if none will
 * do.
 */
#include "ui/widgets/BubbleClearOfTip.h"

namespace tavo::brum::ui
{
BubbleClearOfTip::BubbleClearOfTip (juce::Component& bubbles, juce::Component& sliders, juce::TooltipWindow& tipWindow)
    : bubbleParent (bubbles), sliderParent (sliders), tip (tipWindow)
{
    tip.addComponentListener (this);
    bubbleParent.addComponentListener (this);
}

BubbleClearOfTip::~BubbleClearOfTip()
{
    // The listeners must come off before this object goes; entries for bubbles already deleted are
    // null and are skipped.
    tip.removeComponentListener (this);
    bubbleParent.removeComponentListener (this);
    for (auto& bubble : watched)
        if (bubble != nullptr)
            bubble->removeComponentListener (this);
}

// Returns whether the bubble is visible afterwards. The avoid rectangle must be in the coordinates
// of the bubble's parent, as the bubble's own bounds are.
bool BubbleClearOfTip::place (juce::BubbleComponent& bubble, juce::Component& target, juce::Rectangle<int> avoid)
{
    const auto* parent = bubble.getParentComponent();
    if (parent == nullptr)
        return bubble.isVisible();
    const auto aim = parent->getLocalArea (&target, target.getLocalBounds());

    // The side away from the tip first: below a tip that stands above the
    // slider, above one below it; then the sides.
    const bool tipAbove = avoid.getCentreY() < aim.getCentreY();
    const bool tipLeft = avoid.getCentreX() < aim.getCentreX();
    const int vertical[] = { tipAbove ? juce::BubbleComponent::below : juce::BubbleComponent::above,
                             tipAbove ? juce::BubbleComponent::above : juce::BubbleComponent::below };
    const int sideways[] = { tipLeft ? juce::BubbleComponent::right : juce::BubbleComponent::left,
                             tipLeft ? juce::BubbleComponent::left : juce::BubbleComponent::right };
    // The first side that misses the tip and lies wholly inside the parent wins.
    for (const int placement : { vertical[0], sideways[0], sideways[1], vertical[1] })
    {
        bubble.setAllowedPlacement (placement);
        bubble.setPosition (&target);
        if (! bubble.getBounds().intersects (avoid) && parent->getLocalBounds().contains (bubble.getBounds()))
            return bubble.isVisible();
    }
    bubble.setVisible (false);
    return false;
}

void BubbleClearOfTip::componentMovedOrResized (juce::Component&, bool, bool)
{
    clearAll();
}

void BubbleClearOfTip::componentVisibilityChanged (juce::Component&)
{
    clearAll();
}

void BubbleClearOfTip::componentChildrenChanged (juce::Component& parent)
{
    if (&parent != &bubbleParent)
        return;
    for (auto* child : bubbleParent.getChildren())
    {
        if (dynamic_cast<juce::BubbleComponent*> (child) == nullptr || watched.contains (child))
            continue;
        // Mouse events pass through the bubble to whatever lies beneath it.
        child->setInterceptsMouseClicks (false, false);
        child->addComponentListener (this);
        watched.add (child);
    }
    // Drops the entries of bubbles that have since been deleted.
    watched.removeAllInstancesOf (nullptr);
}

void BubbleClearOfTip::clearAll()
{
    // Moving a bubble calls back into this method through the listener, so the flag stops the
    // recursion. The parent test ensures that tip and bubbles share one coordinate space.
    if (placing || ! tip.isVisible() || tip.getParentComponent() != &bubbleParent)
        return;
    const juce::ScopedValueSetter<bool> once (placing, true);
    for (auto* child : bubbleParent.getChildren())
        if (auto* bubble = dynamic_cast<juce::BubbleComponent*> (child))
            if (bubble->isVisible() && bubble->getBounds().intersects (tip.getBounds()))
                if (auto* slider = ownerOf (*bubble))
                    place (*bubble, *slider, tip.getBounds());
}

// Searches the direct children of sliderParent; a bubble with no slider found there is left where
// it is.
juce::Slider* BubbleClearOfTip::ownerOf (const juce::Component& bubble) const
{
    for (auto* child : sliderParent.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            if (slider->getCurrentPopupDisplay() == &bubble)
                return slider;
    return nullptr;
}
} // namespace tavo::brum::ui
