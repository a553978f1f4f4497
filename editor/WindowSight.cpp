#include "editor/WindowSight.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace tavo::brum
{
bool isWindowMapped (const juce::ComponentPeer& peer)
{
#if JUCE_LINUX
    // A connection of our own, opened once: the framework's is not reachable
    // from here, and window ids are the same on every connection.
    static ::Display* const display = XOpenDisplay (nullptr);
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());
    if (display == nullptr || window == 0)
        return true;

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return true;
    // Viewable: mapped, and every window it sits in mapped as well.
    return attributes.map_state == IsViewable;
#else
    juce::ignoreUnused (peer);
    return true;
#endif
}
} // namespace tavo::brum
