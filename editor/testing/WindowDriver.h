#pragma once
// Drives a component the way a person does: it sits in a real top-level window on the display, and
// mouse, wheel, magnify, key and modifier events enter through the window's juce::ComponentPeer, so
// that JUCE's own hit-testing, focus, cursors, drag and double-click detection decide where they go.
// Positions are in window coordinates (centreOf() finds a component's centre there). Menus, call-outs
// and dialogs are found among the desktop's components (findOnDesktop) and driven by a WindowDriver
// over their own window. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace editor_testing
{

class WindowDriver
{
public:
    // Puts `content` (not owned, keeps its size) into a new top-level window, shows it and waits until
    // it is on screen with the keyboard focus; failing that fails the test. Below the content the
    // window keeps an empty strip where JUCE's splash overlay sits, so no gesture lands on the splash.
    explicit WindowDriver(juce::Component& content);
    // Drives a window someone else put on the desktop (a menu, call-out or dialog).
    static std::unique_ptr<WindowDriver> forDesktopWindow(juce::Component& window);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    juce::Component& window() const { return *top; }
    // Gives the window the keyboard focus, as a person's first click into it does, and waits until JUCE
    // has taken it in: a focus-in that comes in the middle of a press takes the focus from the button
    // held, which then asks the display's pointer whether it is still held over it. Fails the test
    // after a generous time. A window that the program shows (a dialog) is driven after this.
    bool waitForFocus();
    juce::ComponentPeer& peer() const;

    // A point of `component` (in its own coordinates) in window coordinates.
    juce::Point<float> toWindow(const juce::Component& component, juce::Point<float> local) const;
    juce::Point<float> centreOf(const juce::Component& component) const;

    // Mouse gestures. `keys` are keyboard modifiers held during the gesture (shift, ctrl, alt).
    void moveTo(juce::Point<float> position);
    // Moves the display's own pointer there as well as the window's, as a person's hand does: what
    // follows the pointer (a hover line, a hovered face) then gets no late event from the display's
    // pointer standing elsewhere. The display outlives the test, so its pointer goes back where it was
    // when the driver goes.
    void pointAt(juce::Point<float> position);
    // A press into a window without the focus gives it the focus first, as a window manager does (Xvfb
    // has none), and moves the display's pointer there too (as pointAt); not so into a menu, which takes
    // no focus and follows the display's pointer.
    void press(juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void release(juce::Point<float> position);
    void click(juce::Point<float> position, juce::ModifierKeys keys = {});
    void doubleClick(juce::Point<float> position, juce::ModifierKeys keys = {});
    void rightClick(juce::Point<float> position, juce::ModifierKeys keys = {});
    // The next gesture comes more than the double-click time after the last press, as a person's click
    // of its own does: the events' time stamps move on instead of the test waiting.
    void passDoubleClickTime();
    // Presses at `from`, moves to `to` in `steps` moves and releases there.
    void drag(juce::Point<float> from, juce::Point<float> to, int steps = 8, juce::ModifierKeys keys = {});
    void wheel(juce::Point<float> position, float deltaX, float deltaY);
    void magnify(juce::Point<float> position, float scaleFactor);

    // Holds keyboard modifiers (shift, ctrl, alt, command) from now on, as if the keys went down.
    void holdKeys(juce::ModifierKeys keys);
    // One key press, to whatever has the keyboard focus.
    void pressKey(const juce::KeyPress& key);
    // One key press per code point of `text`.
    void type(const juce::String& text);
    // Opens a slider's text box with a click, replaces its text with `text` and presses Return, as a
    // person types a value; fails the test when the slider shows no text box or it does not open.
    void typeInto(juce::Slider& slider, const juce::String& text);

    // The content as painted, without JUCE's splash overlay (the window's child, beside the content).
    juce::Image snapshot() const;

private:
    struct Window;
    WindowDriver(juce::Component& window, bool owned);
    void send(juce::Point<float> position, juce::ModifierKeys buttons);
    void settle();
    // The time stamp of an event made now: the system's time, moved on by passDoubleClickTime().
    juce::int64 now() const;

    std::unique_ptr<Window> ownedWindow;
    // A menu's window can go at the press that chooses from it.
    juce::Component::SafePointer<juce::Component> top;
    juce::Component* content = nullptr;
    juce::ModifierKeys keys;
    juce::Point<float> lastPosition;
    // While set, the time stamp of the next event (each event a millisecond after the one before).
    std::optional<juce::int64> madeAt;
    // Added to the system's time in every time stamp; only grows, so that the stamps never go back.
    juce::int64 timeAhead = 0;
    // Where the display's pointer stood before the first pointAt.
    std::optional<juce::Point<int>> displayPointerBefore;
};

// JUCE's menus take a button's release as a choice only once their window is 250 ms old by the system's
// clock (a release before that keeps the menu open, for a press that opened it), and their clock cannot
// be set: call this once the menu is found on screen, before clicking into it. The menu's window was
// made before it was found, so 250 ms from the call are past the limit; the display's events about the
// new window are handled too. Message thread.
void waitUntilMenuTakesClicks();

// The first component on the desktop, or inside one, of type T that `accept` takes; nullptr if none.
template <class T>
T* findOnDesktop(const std::function<bool(T&)>& accept = nullptr)
{
    std::function<T*(juce::Component&)> search = [&](juce::Component& c) -> T*
    {
        if (auto* t = dynamic_cast<T*>(&c); t != nullptr && (accept == nullptr || accept(*t)))
            return t;
        for (auto* child : c.getChildren())
            if (auto* found = search(*child))
                return found;
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i))
            if (auto* found = search(*c))
                return found;
    return nullptr;
}

} // namespace editor_testing
