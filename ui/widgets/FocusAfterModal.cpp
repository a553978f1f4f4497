#include "ui/widgets/FocusAfterModal.h"

namespace tavo::brum::ui
{
namespace
{
// Often enough that a key pressed right after a menu closes reaches the window.
constexpr int pollMs = 40;
// After the close, this many polls to get the window's focus back (one to let
// the menu's answer come, then the focus goes to the window, then into it).
constexpr int settlePolls = 10;

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// The FocusAfterModal instances alive (the message thread's only).
juce::Array<FocusAfterModal*>& everyWatcher()
{
    static juce::Array<FocusAfterModal*> watchers;
    return watchers;
}
} // namespace

// Watches one menu window, and goes with it. It knows the window of ours that
// held the display's focus when the menu was made: the menu takes its keys
// through that window.
struct MenuPresses final : juce::MouseListener,
                           juce::ComponentListener
{
    explicit MenuPresses (juce::Component& menuWindow)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->isFocused())
                focusedBefore = &peer->getComponent();
        menuWindow.addMouseListener (this, true);
        menuWindow.addComponentListener (this);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        // The framework brings a clicked window to the front as the active
        // one: the press took the display's focus into the menu's window.
        // It stays there until the menu has answered (a focus change during
        // the click can make the framework close the menu unanswered), and is
        // handed back as the menu goes, which would otherwise leave it on no
        // window at all.
        pressed = true;
        for (auto* watcher : everyWatcher())
            watcher->menuPressed();
    }

    void componentBeingDeleted (juce::Component& menuWindow) override
    {
        menuWindow.removeMouseListener (this);
        menuWindow.removeComponentListener (this);
        if (pressed && focusedBefore != nullptr)
            if (auto* peer = focusedBefore->getPeer(); peer != nullptr && ! peer->isFocused())
                peer->grabFocus();
        delete this;
    }

    bool pressed = false;
    juce::Component::SafePointer<juce::Component> focusedBefore;
};

FocusAfterModal::FocusAfterModal (juce::Component& homeComponent) : home (homeComponent)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    everyWatcher().add (this);
    home.addComponentListener (this);
    listenToFrame();
}

FocusAfterModal::~FocusAfterModal()
{
    if (frame != nullptr)
        frame->removeKeyListener (this);
    home.removeComponentListener (this);
    everyWatcher().removeAllInstancesOf (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusAfterModal::componentParentHierarchyChanged (juce::Component&)
{
    listenToFrame();
}

// Hears the keys of the window `home` now sits in (none while `home` is a
// window of its own).
void FocusAfterModal::listenToFrame()
{
    auto* top = home.getTopLevelComponent();
    if (top == &home)
        top = nullptr;
    if (top == frame.getComponent())
        return;
    if (frame != nullptr)
        frame->removeKeyListener (this);
    frame = top;
    if (frame != nullptr)
        frame->addKeyListener (this);
}

bool FocusAfterModal::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys from inside `home` that nobody there used pass by.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && ! aroundHome (focused))
        return false;
    giveBack();
    auto* peer = home.getPeer();
    return peer != nullptr && holds (juce::Component::getCurrentlyFocusedComponent()) && peer->handleKeyPress (key);
}

void FocusAfterModal::watchMenuWindow (juce::Component& menuWindow)
{
    new MenuPresses (menuWindow); // deletes itself with the window
}

void FocusAfterModal::menuPressed()
{
    // Should the focus not come back from the menu's window (the window that
    // held it has gone), wait for the menus to close, as for a dialog.
    if (home.isShowing() && modalCount() > 0)
        waitForModalsToClose();
}

bool FocusAfterModal::holds (const juce::Component* c) const
{
    return c != nullptr && (c == &home || home.isParentOf (c));
}

bool FocusAfterModal::aroundHome (const juce::Component* c) const
{
    return c != nullptr && ! holds (c) && c->getTopLevelComponent() == home.getTopLevelComponent();
}

void FocusAfterModal::globalFocusChanged (juce::Component* focused)
{
    if (holds (focused))
    {
        lastFocused = focused;
        hadFocus = true;
        return;
    }

    // The window around `home` took the focus: its frame, when the window's
    // focus event knows nothing better (also some time after a dialog
    // closed), or a button there that takes the focus on its click, like the
    // shell's Options button, whose menu and dialogs then close onto it.
    // No key of the window works there: pass it on into the window at once
    // (an open menu takes its keys whatever holds the focus), so that the
    // window, whenever it holds the display's focus, sends its keys into
    // `home`; and again once what the click opened has closed.
    if (aroundHome (focused))
    {
        hadFocus = true;
        giveBack();
        if (modalCount() > 0)
            waitForModalsToClose();
        return;
    }

    // Focus left the window for a menu or a dialog: wait for it to close.
    if (hadFocus && modalCount() > 0)
        waitForModalsToClose();
    hadFocus = false;
}

void FocusAfterModal::waitForModalsToClose()
{
    if (isTimerRunning())
        return;
    polls = 0;
    startTimer (pollMs);
}

void FocusAfterModal::timerCallback()
{
    if (modalCount() > 0)
    {
        polls = 0;
        return;
    }
    if (! home.isShowing() || ++polls > settlePolls)
    {
        stopTimer();
        return;
    }
    // The first poll after the close only looks: a menu's answer comes in a
    // message of its own after the menu closes, and may open a dialog.
    if (polls == 1)
        return;

    // Another of our windows that shows and holds the focus took it on
    // purpose; a closed dialog kept alive by its owner, or the window around
    // `home`, does not count.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (holds (focused))
        return;
    if (focused != nullptr && ! aroundHome (focused) && focused->isShowing())
    {
        stopTimer();
        return;
    }

    auto* peer = home.getPeer();
    if (peer == nullptr)
        return;
    if (! peer->isFocused())
    {
        peer->grabFocus();
        return;
    }
    giveBack();
}

void FocusAfterModal::giveBack()
{
    auto* target = lastFocused != nullptr && lastFocused->isShowing() ? lastFocused.getComponent() : &home;
    if (target->isShowing())
        target->grabKeyboardFocus();
}
} // namespace tavo::brum::ui
