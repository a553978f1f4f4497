/*
 * Installs a process-wide Xlib error handler that discards each error.
 */
#include "tests/support/XErrors.h"

#include <X11/Xlib.h>

namespace tavo::test
{
void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace tavo::test
