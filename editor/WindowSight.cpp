#include "editor/WindowSight.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace tavo::brum
{
#if JUCE_LINUX
WindowSight::~WindowSight()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));
}

bool WindowSight::canBeSeen (juce::ComponentPeer& peer)
{
    // Window ids are the same on every connection; the framework's own
    // connection is not reachable from here, and events read from it would
    // be lost to the framework.
    if (! displayTried)
    {
        displayTried = true;
        display = XOpenDisplay (nullptr);
    }
    auto* const d = static_cast<::Display*> (display);
    const auto w = reinterpret_cast<::Window> (peer.getNativeHandle());
    if (d == nullptr || w == 0)
        return ! peer.isMinimised();

    bool ask = false;
    if (w != window)
    {
        // Listening starts before the first question: a change after it is news.
        XSelectInput (d, w, StructureNotifyMask | PropertyChangeMask);
        window = w;
        ask = true;
    }

    // Reads what has arrived without waiting.
    while (XPending (d) > 0)
    {
        XEvent event;
        XNextEvent (d, &event);
        ask = true;
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            window = 0;
    }

    if (++answersSinceAsked >= answersBetweenAsking)
        ask = true;
    if (ask && window != 0)
    {
        answersSinceAsked = 0;
        XWindowAttributes attributes {};
        // Viewable: mapped, and every window it sits in mapped as well.
        const bool viewable = XGetWindowAttributes (d, w, &attributes) == 0 || attributes.map_state == IsViewable;
        seen = viewable && ! peer.isMinimised();
    }
    return seen;
}
#else
WindowSight::~WindowSight() = default;

bool WindowSight::canBeSeen (juce::ComponentPeer& peer)
{
    return ! peer.isMinimised();
}
#endif
} // namespace tavo::brum
