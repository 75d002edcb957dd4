/*
 * Runs a program as a child process in its own home directory and drives it through X11 as a user
 * would. The constructor prepares the X server and the environment, then spawns the program.
 * Windows are found by process id and title among the children of the root window, and the ids
 * found are passed to the calls that focus, click, type or capture. Waits are polling loops with a
 * time limit. The exit status is collected once and kept, and several loops use it to give up
 * early when the program has ended.
 */
#include "standalone/testing/ProgramProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{

Display* xDisplay(void* display)
{
    return static_cast<Display*>(display);
}

// Keeps the test alive when the program's window goes away under a request.
int ignoreXErrors(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the process on a failed request. With this one the Xlib
    // call returns its failure value, which the lookups below test.
    return 0;
}

juce::String textProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    juce::String text;
    // The length is counted in 32-bit units, so 1024 allows up to 4096 bytes of text. The type is
    // left open because titles come as plain or UTF-8 strings; a missing property leaves the text
    // empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(count));
    // Outside the test above, because data of an unexpected format has been allocated as well.
    if (data != nullptr)
        XFree(data);
    return text;
}

juce::String windowTitle(Display* display, Window window)
{
    const auto title = textProperty(display, window, "_NET_WM_NAME");
    // An empty modern title is treated like a missing one and falls back to the older property.
    return title.isNotEmpty() ? title : textProperty(display, window, "WM_NAME");
}

pid_t windowPid(Display* display, Window window)
{
    const Atom atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    // Xlib hands out 32-bit property items as an array of unsigned long, even where long has 64
    // bits, hence the cast below. A window without the property gives -1.
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

// Lists direct children of the root only. A window that a window manager has put inside a frame
// would not appear here. A failed query gives an empty list.
std::vector<Window> topLevelWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
        windows.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return windows;
}

// Follows the shell's convention for signals: a program ended by SIGTERM, signal 15, gives 143,
// which keeps it apart from a usual small exit code.
int exitStatus(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// Presses the modifiers, then presses and releases the key; the modifiers stay down.
std::vector<KeyCode> pressModifiersAndKey(Display* d, unsigned long keySymbol, int modifiers)
{
    std::vector<KeyCode> held;
    if ((modifiers & juce::ModifierKeys::shiftModifier) != 0)
        held.push_back(XKeysymToKeycode(d, XK_Shift_L));
    if ((modifiers & juce::ModifierKeys::ctrlModifier) != 0)
        held.push_back(XKeysymToKeycode(d, XK_Control_L));
    if ((modifiers & juce::ModifierKeys::altModifier) != 0)
        held.push_back(XKeysymToKeycode(d, XK_Alt_L));
    for (const auto code : held)
        XTestFakeKeyEvent(d, code, True, CurrentTime);
    // A key code names the physical key and not the shift level, so a capital letter needs the
    // shift modifier as well as its symbol.
    const KeyCode code = XKeysymToKeycode(d, keySymbol);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Sends the buffered events and waits until the server has handled them, so a following step
    // finds the key already pressed.
    XSync(d, False);
    return held;
}

void releaseModifiers(Display* d, const std::vector<KeyCode>& held)
{
    // Released in reverse: Shift then Control going down means Control then Shift coming up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XSync(d, False);
}

// A client message of type `type` to `window`, its first datum `first` and its second the current time.
void sendClientMessage(Display* d, Window window, const char* type, long first)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

} // namespace

// A failed spawn is not thrown: pid is then not assigned here, and stop and waitForExit check for
// a pid that is not positive.
ProgramProcess::ProgramProcess(const Options& options) : readyFile(options.home.getChildFile(".voxtrel-ready"))
{
    // The handler applies to the whole test process, not just to this connection.
    XSetErrorHandler(ignoreXErrors);
    // Opens the display named by the DISPLAY variable. The child inherits that variable, so both
    // sides talk to the same X server.
    display = XOpenDisplay(nullptr);
    // JUCE only looks these up and does not create them; without a window manager to create them
    // first, its windows get no close protocol and ignore the close request.
    if (display != nullptr)
    {
        for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
                                 "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN",
                                 "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                 "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS"})
            XInternAtom(xDisplay(display), name, False);
        XSync(xDisplay(display), False);
    }

    const auto home = options.home.getFullPathName();
    options.home.getChildFile(".config").createDirectory();
    options.home.getChildFile(".local/share").createDirectory();
    options.home.getChildFile(".cache").createDirectory();
    options.home.getChildFile("Documents").createDirectory();
    std::vector<std::string> environment;
    const juce::StringArray replaced{"HOME=",
                                     "XDG_CONFIG_HOME=",
                                     "XDG_DATA_HOME=",
                                     "XDG_CACHE_HOME=",
                                     "VOXTREL_TEST_ANSWERS=",
                                     "XDG_DOCUMENTS_DIR=",
                                     "VOXTREL_TEST_READY="};
    // Inherited values are dropped first, because a duplicate name in the environment could hide
    // the new value. The answers variable is dropped even when no answers file is given, so one
    // set for the test itself does not reach the program.
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const juce::String text(*entry);
        bool keep = true;
        for (const auto& prefix : replaced)
            keep = keep && !text.startsWith(prefix);
        if (keep)
            environment.emplace_back(*entry);
    }
    environment.push_back(("HOME=" + home).toStdString());
    environment.push_back(("XDG_CONFIG_HOME=" + home + "/.config").toStdString());
    environment.push_back(("XDG_DATA_HOME=" + home + "/.local/share").toStdString());
    environment.push_back(("XDG_CACHE_HOME=" + home + "/.cache").toStdString());
    environment.push_back(("XDG_DOCUMENTS_DIR=" + home + "/Documents").toStdString());
    if (options.answers != juce::File())
        environment.push_back(("VOXTREL_TEST_ANSWERS=" + options.answers.getFullPathName()).toStdString());
    // A file left by an earlier run in the same home would make waitUntilReady return too soon, so
    // it goes before the program starts.
    readyFile.deleteFile();
    environment.push_back(("VOXTREL_TEST_READY=" + readyFile.getFullPathName()).toStdString());

    std::vector<std::string> arguments{options.program.getFullPathName().toStdString()};
    for (const auto& argument : options.arguments)
        arguments.push_back(argument.toStdString());
    // The pointers refer to the strings in the two vectors, which must be complete by now and
    // outlive the spawn call.
    std::vector<char*> argv, envp;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0)
        pid = child;
}

ProgramProcess::~ProgramProcess()
{
    stop();
    if (display != nullptr)
        XCloseDisplay(xDisplay(display));
}

void ProgramProcess::stop()
{
    // Once the status is known the child has been reaped and its number may belong to another
    // process, so no signal may be sent.
    if (pid <= 0 || status)
        return;
    ::kill(pid, SIGTERM);
    if (!waitForExit(5000))
    {
        ::kill(pid, SIGKILL);
        // SIGKILL cannot be ignored; this second wait reaps the child and records its status.
        waitForExit(5000);
    }
}

std::optional<int> ProgramProcess::waitForExit(int milliseconds)
{
    // A child can be reaped just once, so later calls answer from the stored status. For a program
    // that was never started the result is empty.
    if (status || pid <= 0)
        return status;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    for (;;)
    {
        int raw = 0;
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid)
        {
            status = exitStatus(raw);
            return status;
        }
        // Tested after the poll, so a limit of 0 still checks once without sleeping. The other
        // loops use that to ask whether the program is still running.
        if (juce::Time::getMillisecondCounter() >= end)
            return std::nullopt;
        juce::Thread::sleep(20);
    }
}

ProgramProcess::WindowId ProgramProcess::waitForWindow(const juce::String& title, int milliseconds)
{
    if (display == nullptr)
        return 0;
    auto* d = xDisplay(display);
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    do
    {
        for (const auto window : topLevelWindows(d))
        {
            XWindowAttributes attributes{};
            // The window may vanish between the listing and these requests; the failed calls then
            // make the test false. An unmapped window is skipped even if its title matches.
            if (windowPid(d, window) == pid && windowTitle(d, window) == title &&
                XGetWindowAttributes(d, window, &attributes) != 0 && attributes.map_state == IsViewable)
                return window;
        }
        // The body runs before the limit is tested, so a limit of 0 makes one search, plus this
        // pause if nothing was found.
        juce::Thread::sleep(50);
    } while (juce::Time::getMillisecondCounter() < end && !waitForExit(0));
    return 0;
}

int ProgramProcess::countWindows(const juce::String& title)
{
    if (display == nullptr)
        return 0;
    int count = 0;
    // Windows that exist but are not mapped are counted too, unlike in waitForWindow.
    for (const auto window : topLevelWindows(xDisplay(display)))
        if (windowPid(xDisplay(display), window) == pid && windowTitle(xDisplay(display), window) == title)
            ++count;
    return count;
}

ProgramProcess::WindowId ProgramProcess::waitUntilReady(const juce::String& title, int milliseconds)
{
    if (waitForWindow(title, milliseconds) == 0)
        return 0;
    // The program writes the file once its window takes input; the limit only bounds a hang.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(juce::jmax(milliseconds, 120000));
    // The limit is at least two minutes: 5000 ms becomes 120000, while 200000 stays as it is. A
    // program that ends meanwhile stops the wait at once.
    while (!readyFile.existsAsFile())
    {
        if (juce::Time::getMillisecondCounter() >= end || waitForExit(0))
            return 0;
        juce::Thread::sleep(20);
    }
    // Looked up again, so that the id returned belongs to a window that is showing now and not
    // merely before the ready file appeared.
    return waitForWindow(title, milliseconds);
}

juce::String ProgramProcess::getTitle(WindowId window)
{
    return display != nullptr ? windowTitle(xDisplay(display), window) : juce::String();
}

juce::Rectangle<int> ProgramProcess::getBounds(WindowId window)
{
    XWindowAttributes attributes{};
    if (display == nullptr || XGetWindowAttributes(xDisplay(display), window, &attributes) == 0)
        return {};
    // X gives the position relative to the parent window. For the direct children of the root
    // found above, that is the screen position click needs.
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

void ProgramProcess::focus(WindowId window)
{
    if (display == nullptr)
        return;
    XRaiseWindow(xDisplay(display), window);
    XSetInputFocus(xDisplay(display), window, RevertToParent, CurrentTime);
    // Focus must have reached the server before test key events follow, because those go to
    // whichever window has the focus.
    XSync(xDisplay(display), False);
}

void ProgramProcess::pressKey(WindowId window, unsigned long keySymbol, int modifiers)
{
    focus(window);
    pressFocusedKey(keySymbol, modifiers);
}

void ProgramProcess::click(WindowId window, juce::Point<int> position)
{
    if (display == nullptr)
        return;
    auto* d = xDisplay(display);
    const auto bounds = getBounds(window);
    // Screen -1 means the one the pointer is on. Test events take screen coordinates, so a click
    // at (20, 10) in a window at (100, 50) goes to (120, 60).
    XTestFakeMotionEvent(d, -1, bounds.getX() + position.x, bounds.getY() + position.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void ProgramProcess::requestClose(WindowId window)
{
    if (display == nullptr)
        return;
    auto* d = xDisplay(display);
    // This is the message a window manager sends for its close button, so the program runs its own
    // closing steps and may stay open.
    sendClientMessage(d, window, "WM_PROTOCOLS", static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False)));
}

juce::Image ProgramProcess::capture(WindowId window)
{
    // The origin is dropped because the image request counts from the window's own corner, not
    // from the screen's.
    return grab(window, getBounds(window).withZeroOrigin());
}

juce::Image ProgramProcess::grab(WindowId window, juce::Rectangle<int> bounds)
{
    if (display == nullptr || bounds.isEmpty())
        return {};
    auto* d = xDisplay(display);
    XImage* pixels = XGetImage(d, window, bounds.getX(), bounds.getY(), static_cast<unsigned>(bounds.getWidth()),
                               static_cast<unsigned>(bounds.getHeight()), AllPlanes, ZPixmap);
    // X refuses an area that reaches outside the window or screen; the caller then gets an invalid
    // image.
    if (pixels == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            // Reads the pixel as eight bits each of red, green and blue from the top down:
            // 0x336699 gives red 0x33, green 0x66 and blue 0x99.
            const auto p = XGetPixel(pixels, x, y);
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>((p >> 16) & 0xff),
                                          static_cast<juce::uint8>((p >> 8) & 0xff),
                                          static_cast<juce::uint8>(p & 0xff)));
        }
    XDestroyImage(pixels);
    return image;
}

bool ProgramProcess::waitForWindowToGo(const juce::String& title, int milliseconds)
{
    if (display == nullptr)
        return false;
    auto* d = xDisplay(display);
    const auto shown = [&]
    {
        for (const auto window : topLevelWindows(d))
        {
            XWindowAttributes attributes{};
            if (windowPid(d, window) == pid && windowTitle(d, window) == title &&
                XGetWindowAttributes(d, window, &attributes) != 0 && attributes.map_state == IsViewable)
                return true;
        }
        return false;
    };
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    // Hiding the window is enough, and so is the program's end. A window that has not appeared yet
    // also counts as gone, so wait for it to show first.
    while (shown())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep(20);
    }
    return true;
}

void ProgramProcess::pressFocusedKey(unsigned long keySymbol, int modifiers)
{
    if (display == nullptr)
        return;
    auto* d = xDisplay(display);
    // Leaves the focus where it is, so the key reaches a menu or dialog that has taken it.
    const auto held = pressModifiersAndKey(d, keySymbol, modifiers);
    releaseModifiers(d, held);
}

juce::Image ProgramProcess::captureScreen(juce::Rectangle<int> area)
{
    // Captures from the root window, so the area is in screen coordinates and can take in several
    // windows, such as a menu over its parent.
    return display != nullptr ? grab(DefaultRootWindow(xDisplay(display)), area) : juce::Image();
}

void ProgramProcess::nudge(WindowId window)
{
    if (display == nullptr)
        return;
    sendClientMessage(xDisplay(display), window, "VOXTREL_TEST_NUDGE", 0);
}

bool ProgramProcess::waitNudging(WindowId window, const std::function<bool()>& done, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    for (;;)
    {
        // Asked before the time is checked, so the condition is tested at least once even with a
        // limit of 0, and once more after the last pause.
        if (done())
            return true;
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        // Repeated in each round, so the program keeps receiving events while the test sends no
        // other input.
        nudge(window);
        juce::Thread::sleep(50);
    }
}

bool ProgramProcess::holdKeyUntil(WindowId window, unsigned long keySymbol, int modifiers,
                                  const std::function<bool()>& done, int milliseconds)
{
    if (display == nullptr)
        return false;
    auto* d = xDisplay(display);
    focus(window);
    // Just the modifiers stay down during the wait; the key itself has already been released.
    const auto held = pressModifiersAndKey(d, keySymbol, modifiers);
    const bool happened = waitNudging(window, done, milliseconds);
    // Also reached after a timeout. Otherwise the X server would still hold the modifiers down and
    // later key presses would be read as shortcuts.
    releaseModifiers(d, held);
    return happened;
}

ProgramProcess::WindowId ProgramProcess::openMenu(WindowId window, juce::Point<int> position, int milliseconds)
{
    focus(window);
    click(window, position);
    WindowId menu = 0;
    // Each round makes a single search, and the lambda keeps the id it finds for the return below.
    // The nudges go to the parent window, not to the menu.
    if (!waitNudging(
            window, [&] { return (menu = waitForWindow("menu", 0)) != 0; }, milliseconds))
        return 0;
    // A mapped menu may not take input yet, so the caller gets it half a second later.
    juce::Thread::sleep(500);
    return menu;
}

void ProgramProcess::pressInMenu(unsigned long keySymbol, int times)
{
    for (int i = 0; i < times; ++i)
    {
        // Focusing a window here could take the focus away from the open menu, so the key goes to
        // whatever holds it. The pause lets the menu handle one press before the next; three
        // presses take about 450 ms.
        pressFocusedKey(keySymbol);
        juce::Thread::sleep(150);
    }
}
