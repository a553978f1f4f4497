#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum::ui
{
// Gives the keyboard focus back to a window after a pop-up menu or a dialog
// closes. Without a window manager nothing does: the menu's or dialog's own
// window takes the focus while it is open, and when it goes the focus goes to
// no window at all, so Esc and the undo keys do nothing until the next click.
//
// It remembers the last component inside `home` that held the focus. When
// the window's focus is lost while a modal component (a menu, a list of a
// choice box, a dialog) is open, it waits for the last modal component to
// close and then gives the focus back: to the remembered component while it
// is showing, else to `home`. Focus that lands on the window around `home`
// (its frame, the title bar and the shell's buttons there, where no key of the
// window does anything) is passed on into `home` at once, and again when the
// modal components it opened have closed: whenever the window holds the
// display's focus, its keys go into `home`. Focus lost to another
// application (nothing modal open) is left alone.
//
// The frame takes the focus from the display's focus event, and the focus
// change reaches this watcher only a message later: a key the display sends
// in between reaches the frame, which has no use for it. Every key that
// reaches the frame while the focus is on it (or on nothing) goes into `home`
// with the focus.
//
// A press in a menu's own window takes the focus too (the window clicked is
// brought to the front as the active one), and the menu closes on the
// release, often before the focus change has reached the listeners. Every
// menu window the look-and-feel prepares is watched (`watchMenuWindow`):
// after a press in it, the focus goes back to the window that held it when
// the menu was made as the menu goes (once it has answered), and the menus
// are waited for as a dialog is.
class FocusAfterModal : private juce::FocusChangeListener,
                        private juce::KeyListener,
                        private juce::ComponentListener,
                        private juce::Timer
{
public:
    explicit FocusAfterModal (juce::Component& home);
    ~FocusAfterModal() override;

    // Whether a modal close is awaited (for tests).
    bool isWaiting() const { return isTimerRunning(); }

    // Watches presses anywhere in the pop-up menu window `menuWindow`, for as
    // long as it lives.
    static void watchMenuWindow (juce::Component& menuWindow);

private:
    friend struct MenuPresses;

    void menuPressed();
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void listenToFrame();
    void timerCallback() override;
    bool holds (const juce::Component* c) const;
    bool aroundHome (const juce::Component* c) const;
    void waitForModalsToClose();
    void giveBack();

    juce::Component& home;
    juce::Component::SafePointer<juce::Component> frame; // the window around `home`, whose keys are heard
    juce::Component::SafePointer<juce::Component> lastFocused;
    bool hadFocus = false; // the focus was in the window (inside `home` or around it)
    int polls = 0;

    JUCE_DECLARE_NON_COPYABLE (FocusAfterModal)
};
} // namespace tavo::brum::ui
