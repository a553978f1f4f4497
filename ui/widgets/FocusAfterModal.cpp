#include "ui/widgets/FocusAfterModal.h"

namespace tavo::brum::ui
{
namespace
{
// Often enough that a key pressed right after a menu closes reaches the window.
constexpr int pollMs = 40;

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

FocusAfterModal::FocusAfterModal (juce::Component& homeComponent) : home (homeComponent)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusAfterModal::~FocusAfterModal()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusAfterModal::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr && (focused == &home || home.isParentOf (focused)))
    {
        lastFocused = focused;
        hadFocus = true;
        stopTimer();
        return;
    }

    // Focus left the window: wait for the menu or dialog that took it.
    if (hadFocus && modalCount() > 0)
        startTimer (pollMs);
    hadFocus = false;
}

void FocusAfterModal::timerCallback()
{
    if (modalCount() > 0)
        return;
    stopTimer();
    if (! home.isShowing())
        return;
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (focused != &home && ! home.isParentOf (focused))
            return; // another of our windows took it on purpose

    auto* target = lastFocused != nullptr && lastFocused->isShowing() ? lastFocused.getComponent() : &home;
    if (auto* peer = home.getPeer(); peer != nullptr && ! peer->isFocused())
        peer->grabFocus();
    target->grabKeyboardFocus();
}
} // namespace tavo::brum::ui
