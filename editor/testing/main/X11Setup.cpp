// Kept apart from JUCE's headers: Xlib's macros (None, Bool, Status) clash with them.
#include "editor/testing/main/X11Setup.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// ctest's resource variable for the first group, "id:<display number>,slots:1"; empty when ctest
// allocated none (no resource file given).
std::string assignedDisplayNumber()
{
    const char* value = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (value == nullptr)
        return {};
    const std::string text(value);
    const auto begin = text.find("id:");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find(',', begin);
    return text.substr(begin + 3, end == std::string::npos ? std::string::npos : end - begin - 3);
}

} // namespace

bool claimDisplay()
{
    const std::string assigned = assignedDisplayNumber();
    if (!assigned.empty())
        setenv("DISPLAY", (":" + assigned).c_str(), 1);
    const char* display = std::getenv("DISPLAY");
    std::string name = display != nullptr ? display : "";
    for (char& c : name)
    {
        if (c == '/' || c == ':')
            c = '_';
    }
    const char* folder = std::getenv("TMPDIR");
    const std::string path =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/voxtrel-gui-display" + name + ".lock";
    // Kept open (and locked) until the process ends; not inherited by the programs a test starts.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        std::fprintf(stderr, "GUI tests: cannot open the display lock %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    while (flock(fd, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            std::fprintf(stderr, "GUI tests: cannot lock %s: %s\n", path.c_str(), std::strerror(errno));
            close(fd);
            return false;
        }
    }
    return true;
}

bool prepareX11()
{
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // A display serves many tests in turn and some leave its pointer elsewhere (a slider's drag
    // moves it): each test starts with the pointer where a fresh display has it, at the centre.
    const int screen = DefaultScreen(display);
    XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) / 2,
                 DisplayHeight(display, screen) / 2);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace editor_testing
