/* Asks the top-level window with the given name to close, as a window
 * manager's close button does: a WM_DELETE_WINDOW client message. Exits 0
 * once the message is sent, 1 when no such window accepts it yet. With
 * --find it only tells whether such a window is there.
 *
 * The atoms WM_PROTOCOLS and WM_DELETE_WINDOW are made here when missing. A
 * bare X server without a window manager has neither, and JUCE only looks
 * them up when it starts: run this once before the application (on a server
 * started with -noreset, which keeps them) so that its window takes the
 * request.
 *
 *   close_window [--find] "TAVO BRUM"        (on the display in DISPLAY)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

static int acceptsDelete (Display* display, Window window, Atom deleteWindow)
{
    Atom* protocols = NULL;
    int count = 0, found = 0;
    if (XGetWMProtocols (display, window, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            found |= protocols[i] == deleteWindow;
        XFree (protocols);
    }
    return found;
}

/* The name as the window's WM_NAME holds it, whatever its encoding (JUCE
 * writes UTF8_STRING, which XFetchName does not return). */
static int hasName (Display* display, Window window, const char* name)
{
    XTextProperty title;
    int same = 0;
    if (XGetWMName (display, window, &title) && title.value != NULL)
    {
        same = title.format == 8 && title.nitems == strlen (name) && memcmp (title.value, name, title.nitems) == 0;
        XFree (title.value);
    }
    return same;
}

int main (int argc, char** argv)
{
    const int findOnly = argc == 3 && strcmp (argv[1], "--find") == 0;
    if (argc != 2 && ! findOnly)
    {
        fprintf (stderr, "usage: close_window [--find] <window name>\n");
        return 2;
    }
    const char* name = argv[argc - 1];

    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "close_window: no display\n");
        return 1;
    }

    const Atom protocolsAtom = XInternAtom (display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    int sent = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && ! sent; ++i)
        {
            if (! hasName (display, children[i], name) || ! acceptsDelete (display, children[i], deleteWindow))
                continue;
            if (findOnly)
            {
                sent = 1;
                break;
            }

            XEvent event;
            memset (&event, 0, sizeof (event));
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = protocolsAtom;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteWindow;
            event.xclient.data.l[1] = CurrentTime;
            sent = XSendEvent (display, children[i], False, NoEventMask, &event) != 0;
        }
        if (children != NULL)
            XFree (children);
    }

    XSync (display, False);
    XCloseDisplay (display);
    return sent ? 0 : 1;
}
