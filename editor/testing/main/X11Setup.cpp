// Kept apart from JUCE's headers: Xlib's macros (None, Bool, Status) clash with them.
#include "editor/testing/main/X11Setup.h"

#include <X11/Xlib.h>

namespace editor_testing
{
namespace
{

// JUCE's windows provoke harmless X errors (BadAtom, on the first window); Xlib's default handler
// would end the process.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

bool prepareX11()
{
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace editor_testing
