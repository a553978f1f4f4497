// The framework's own connection to the display server and its count of
// pictures the server has not taken yet are reached through the header it
// offers its own modules for that.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/support/PeerPaints.h"

#include "tests/support/MessagePump.h"

namespace tavo::test
{
namespace
{
using juce::XWindowSystem;
using Lock = juce::XWindowSystemUtilities::ScopedXLock;

// Delivers every message that is ready now (asynchronous repaints, timers).
bool deliverReadyMessages (juce::uint32 end)
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() > end)
            return false;
    return true;
}

// The framework reads its connection only when the socket has news; events
// that a round trip has already pulled into the connection's queue would wait
// there for the next one. An event of no meaning to it, sent to itself, is
// that news.
void wakeTheReader (::Display* display, ::Window window)
{
    Lock lock;
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = window;
    wake.xclient.message_type = XInternAtom (display, "TAVO_TEST_WAKE", False);
    wake.xclient.format = 32;
    XSendEvent (display, window, False, NoEventMask, &wake);
    XFlush (display);
}
} // namespace

bool catchUpPainting (juce::ComponentPeer& peer, int timeoutMs)
{
    auto* system = XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr)
        return false;
    auto* const display = system->getDisplay();
    const auto window = (::Window) peer.getNativeHandle();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (! deliverReadyMessages (end))
            return false;

        // A round trip: the server has done all that was asked before it, and
        // all it sent back is in the queue, its answers to pictures included.
        {
            Lock lock;
            XSync (display, False);
        }
        system->processPendingPaintsForWindow (window);
        int queued = 0;
        {
            Lock lock;
            queued = XEventsQueued (display, QueuedAlready);
        }

        if (queued == 0 && system->getNumPaintsPendingForWindow (window) == 0)
        {
            // Nothing in flight: what is left to repaint is painted now.
            peer.performAnyPendingRepaintsNow();
            return true;
        }

        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (queued > 0)
            wakeTheReader (display, window);
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}
} // namespace tavo::test
