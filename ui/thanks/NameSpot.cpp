#include "ui/thanks/NameSpot.h"

#include "common/window/MenuClick.h"

namespace tavo::thanks
{
NameSpot::NameSpot()
{
    setTooltip ("THANK YOU: the people behind this");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

NameSpot::~NameSpot() = default;

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // A menu click is the editor's; a release dragged off the spot is no click.
    if (! brum::ui::isMenuClick (e) && getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}
} // namespace tavo::thanks
