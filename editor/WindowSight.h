#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum
{
// Whether the native window of a peer can be seen: mapped, every window it
// sits in mapped, and not minimised. The framework knows minimised windows
// (through the window manager) but not a window that is merely unmapped,
// which it keeps painting for nobody.
//
// Asking the display server costs a round trip and a wake-up of this
// process, thirty times a second for the editor's tick. So the sight listens
// on a connection of its own for what the server says about the window
// (mapped, unmapped, moved, its window-manager state changed) and asks only
// after such news, and once a second in case some change went unannounced
// (a window it sits in unmapped); in between its last answer stands.
class WindowSight
{
public:
    WindowSight() = default;
    ~WindowSight();

    bool canBeSeen (juce::ComponentPeer& peer);

private:
    static constexpr int answersBetweenAsking = 30;

    void* display = nullptr; // our own connection, opened on the first question
    bool displayTried = false;
    unsigned long window = 0; // the window listened to
    bool seen = true;
    int answersSinceAsked = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowSight)
};
} // namespace tavo::brum
