// The application's X display: whether one answers at start, and a last call
// when its connection breaks.
#include "app/DisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>

namespace tavo::shell
{
namespace
{
// The advice of "scripts/setup run", after its first line.
const char* const adviceSteps = "- On a desktop, run this from a terminal inside the desktop session.\n"
                                "- Over ssh, connect with X forwarding: ssh -X ...\n"
                                "- On a machine without a screen, start a virtual display first:\n"
                                "      Xvfb :1 -screen 0 1280x1024x24 &\n"
                                "      export DISPLAY=:1\n"
                                "  (see \"Without a sound card or a screen\" in README.md).\n";

// Xlib's handler type, without Xlib's headers: the framework loads the
// library itself at run time and so does this.
using IOErrorHandler = int (*) (void*);
IOErrorHandler frameworkHandler = nullptr;
std::function<void()> lastWordsOnLoss;

int displayLost (void* display)
{
    if (lastWordsOnLoss != nullptr)
        lastWordsOnLoss();
    return frameworkHandler != nullptr ? frameworkHandler (display) : 0;
}
} // namespace

juce::String missingDisplayAdvice()
{
    const auto* const name = std::getenv ("DISPLAY");
    juce::String why;
    if (name == nullptr || *name == 0)
        why = "DISPLAY is not set";
    // The framework opens the display on first use; without one it has no screen.
    else if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        why = "no display server answers at DISPLAY=" + juce::String::fromUTF8 (name);
    else
        return {};
    return "TAVO BRUM opens a window, and there is no display here (" + why + ").\n" + adviceSteps;
}

void onDisplayLost (std::function<void()> lastWords)
{
    lastWordsOnLoss = std::move (lastWords);
    // Already loaded by the framework: this only finds it.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        return;
    using SetHandler = IOErrorHandler (*) (IOErrorHandler);
    if (auto* set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetIOErrorHandler")))
    {
        const auto previous = set (displayLost);
        // Installed twice (a second window), the first one stays the one called on.
        if (previous != displayLost)
            frameworkHandler = previous;
    }
    dlclose (x11);
}
} // namespace tavo::shell
