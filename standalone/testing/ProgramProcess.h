#pragma once
// Runs the standalone program as a separate process for tests, under the test's X display: its own
// home and XDG folders and an answers file for its questions, top-level windows found by title, the
// input focus, key presses and clicks through the X test extension, the window manager's close
// request, a window's pixels as an image, and the exit status. A process still running when the
// object goes is stopped by its id.
//
// The thread that made the object (the display connection is its own).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <sys/types.h>

class ProgramProcess
{
public:
    struct Options
    {
        juce::File program;
        // HOME; the XDG folders go beneath it.
        juce::File home;
        juce::StringArray arguments;
        // VOXTREL_TEST_ANSWERS; none when empty.
        juce::File answers;
    };

    explicit ProgramProcess(const Options& options);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return pid > 0; }
    pid_t getPid() const { return pid; }
    // The exit status once the process has ended within `milliseconds` (a signal gives 128 + its
    // number); nothing while it runs.
    std::optional<int> waitForExit(int milliseconds);

    // X11 Window ids, 0 for none.
    using WindowId = unsigned long;
    // A mapped top-level window of this process whose title is `title`, waiting at most `milliseconds`.
    WindowId waitForWindow(const juce::String& title, int milliseconds);
    // The main window titled `title` once it takes input: the splash has gone and JUCE's own overlay,
    // which eats input for a few seconds, too, as the program reports by writing a file in its home.
    // The window is looked up again, since a look-and-feel change may give it a new X window.
    // `milliseconds` bounds each wait for the window.
    WindowId waitUntilReady(const juce::String& title, int milliseconds);
    // Every top-level window of this process with that title, mapped or not.
    int countWindows(const juce::String& title);
    juce::String getTitle(WindowId window);
    juce::Rectangle<int> getBounds(WindowId window);

    // Xvfb has no window manager: the test gives the focus itself.
    void focus(WindowId window);
    // A key (an X key symbol, such as XK_space) with modifiers (juce::ModifierKeys flags).
    void pressKey(WindowId window, unsigned long keySymbol, int modifiers = 0);
    void click(WindowId window, juce::Point<int> position);
    // The window manager's close request (WM_DELETE_WINDOW).
    void requestClose(WindowId window);
    juce::Image capture(WindowId window);

    // Menus and scripted runs.
    // True once no mapped top-level window of this process has that title, waiting at most `milliseconds`.
    bool waitForWindowToGo(const juce::String& title, int milliseconds);
    // A key to whichever window holds the input focus now: an open menu keeps it.
    void pressFocusedKey(unsigned long keySymbol, int modifiers = 0);
    // The screen's pixels over `area` (root coordinates), menus and dialogs above the window included.
    juce::Image captureScreen(juce::Rectangle<int> area);
    // Opens the menu whose name lies at `position` in the window's menu bar, as a click does, and
    // waits (nudging) until its window shows, then a little more so that it has the keyboard; the
    // menu's window, or 0 when none showed within `milliseconds`.
    WindowId openMenu(WindowId window, juce::Point<int> position, int milliseconds);
    // Keys to an open menu as a person presses them, with a pause after each.
    void pressInMenu(unsigned long keySymbol, int times = 1);

    // Import and JACK runs.
    // Sends the window an event that it ignores. A program whose message thread has made a round trip
    // to the X server may hold input in Xlib's queue that its loop reads only once more arrives; a
    // desktop always has more, a test sends it.
    void nudge(WindowId window);
    // Waits until `done` holds, at most `milliseconds`, nudging the window meanwhile; true when it held.
    bool waitNudging(WindowId window, const std::function<bool()>& done, int milliseconds);
    // A key with modifiers that stay down until `done` holds or `milliseconds` have passed, nudging the
    // window meanwhile; true when `done` held. JUCE reads the keyboard's live state when it handles a
    // key after anything asked for the current modifiers, so a chord already released when a busy
    // program gets to it would arrive without them.
    bool holdKeyUntil(WindowId window, unsigned long keySymbol, int modifiers, const std::function<bool()>& done,
                      int milliseconds);

private:
    void stop();
    juce::Image grab(WindowId window, juce::Rectangle<int> area);

    pid_t pid = -1;
    std::optional<int> status;
    // Written by the program once its window takes input.
    juce::File readyFile;
    void* display = nullptr;
};
