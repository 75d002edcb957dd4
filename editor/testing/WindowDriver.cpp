#include "editor/testing/WindowDriver.h"

#include "editor/testing/Pump.h"

#include <gtest/gtest.h>

namespace editor_testing
{

// JUCE's splash overlay takes the bottom-right 123 x 63 px of a new window for its first seconds, and a
// click on it opens a web page: the window keeps an empty strip below the content for it.
constexpr int splashHeight = 63;

struct WindowDriver::Window : juce::DocumentWindow
{
    struct Holder : juce::Component
    {
        explicit Holder(juce::Component& content)
        {
            addAndMakeVisible(content);
            setSize(content.getWidth(), content.getHeight() + splashHeight);
        }
    };

    explicit Window(juce::Component& content)
        : juce::DocumentWindow("GUI test", juce::Colours::black, juce::DocumentWindow::closeButton), holder(content)
    {
        setUsingNativeTitleBar(false);
        setContentNonOwned(&holder, true);
        setTopLeftPosition(40, 40);
    }
    ~Window() override { clearContentComponent(); }
    void closeButtonPressed() override {}

    Holder holder;
};

WindowDriver::WindowDriver(juce::Component& c) : ownedWindow(std::make_unique<Window>(c))
{
    top = ownedWindow.get();
    content = &c;
    ownedWindow->setVisible(true);
    ownedWindow->toFront(true);
    waitForFocus();
}

bool WindowDriver::waitForFocus()
{
    return pumpUntil(
        [this]
        {
            auto* p = top->getPeer();
            if (p == nullptr || !top->isShowing())
                return false;
            if (!p->isFocused())
                p->grabFocus();
            // The focus query's round trip leaves the focus-in in the client library's queue: JUCE
            // handles it (the program becomes the active one) before the next gesture, not in the middle
            // of it.
            return p->isFocused() && !dispatchQueuedWindowEvents() && juce::Process::isForegroundProcess();
        },
        "the window to be shown with the keyboard focus");
}

WindowDriver::WindowDriver(juce::Component& window, bool) : top(&window), content(&window) {}

std::unique_ptr<WindowDriver> WindowDriver::forDesktopWindow(juce::Component& window)
{
    return std::unique_ptr<WindowDriver>(new WindowDriver(window, false));
}

WindowDriver::~WindowDriver()
{
    // Releases whatever is still held, so that the next test starts with nothing down.
    juce::ModifierKeys::currentModifiers = {};
    if (displayPointerBefore)
        juce::Desktop::setMousePosition(*displayPointerBefore);
    if (ownedWindow != nullptr)
        ownedWindow->holder.removeChildComponent(content);
    ownedWindow.reset();
}

juce::ComponentPeer& WindowDriver::peer() const
{
    auto* p = top != nullptr ? top->getPeer() : nullptr;
    if (p == nullptr)
        throw std::logic_error("WindowDriver: the window is not on the desktop");
    return *p;
}

juce::Point<float> WindowDriver::toWindow(const juce::Component& component, juce::Point<float> local) const
{
    return top->getLocalPoint(&component, local);
}

juce::Point<float> WindowDriver::centreOf(const juce::Component& component) const
{
    return toWindow(component, component.getLocalBounds().toFloat().getCentre());
}

void WindowDriver::send(juce::Point<float> position, juce::ModifierKeys buttons)
{
    // The peer reads the held buttons and keys from currentModifiers, as the operating system sets them.
    const auto mods =
        keys.withoutMouseButtons().withFlags(buttons.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
    juce::ModifierKeys::currentModifiers = mods;
    const auto time = madeAt.has_value() ? (*madeAt)++ : now();
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    lastPosition = position;
}

juce::int64 WindowDriver::now() const
{
    return juce::Time::currentTimeMillis() + timeAhead;
}

void WindowDriver::passDoubleClickTime()
{
    // JUCE counts a third click within twice the double-click time of the first.
    timeAhead += 2 * juce::MouseEvent::getDoubleClickTimeout() + 1;
}

void WindowDriver::settle()
{
    // What the event's handling posted (an asynchronous repaint, command or callback) has arrived.
    pumpPosted(1);
}

void WindowDriver::moveTo(juce::Point<float> position)
{
    send(position, juce::ModifierKeys::currentModifiers);
    settle();
}

void WindowDriver::pointAt(juce::Point<float> position)
{
    if (!displayPointerBefore)
        displayPointerBefore = juce::Desktop::getMousePosition();
    const auto screen = top->localPointToGlobal(position).roundToInt();
    juce::Desktop::setMousePosition(screen);
    moveTo(position);
    pumpUntil([&] { return juce::Desktop::getMousePosition() == screen; }, "the display's pointer");
}

void WindowDriver::press(juce::Point<float> position, juce::ModifierKeys buttons)
{
    // Xvfb has no window manager to give a window the focus back when a dialog over it goes, or with a
    // click into it: the driver does, before the press, so that the focus-in does not come in the middle
    // of it. Menus take no focus.
    if (top->getWantsKeyboardFocus() && !peer().isFocused())
        waitForFocus();
    // A button whose focus changes while it is held asks the display whether the pointer still stands
    // over it: a person's does, so the display's pointer is moved there too (where the screen reaches).
    const auto screen = top->localPointToGlobal(position).roundToInt();
    if (top->getWantsKeyboardFocus() &&
        juce::Desktop::getInstance().getDisplays().getTotalBounds(false).contains(screen))
        pointAt(position);
    // The pointer arrives before the button goes down.
    if (position != lastPosition)
        send(position, {});
    send(position, buttons);
    settle();
}

void WindowDriver::release(juce::Point<float> position)
{
    // The press closed the window (a menu that took it): the button comes up over whatever is below.
    if (top == nullptr || top->getPeer() == nullptr)
    {
        juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
        settle();
        return;
    }
    send(position, {});
    settle();
}

void WindowDriver::click(juce::Point<float> position, juce::ModifierKeys held)
{
    const auto before = keys;
    keys = held;
    press(position);
    release(position);
    keys = before;
}

void WindowDriver::doubleClick(juce::Point<float> position, juce::ModifierKeys held)
{
    // A person's two clicks come within the double-click time however long the program takes over
    // the first: the events carry the time they were made at, not the time they are handled.
    madeAt = now();
    click(position, held);
    click(position, held);
    madeAt.reset();
}

void WindowDriver::rightClick(juce::Point<float> position, juce::ModifierKeys held)
{
    const auto before = keys;
    keys = held;
    press(position, juce::ModifierKeys::rightButtonModifier);
    release(position);
    keys = before;
}

void WindowDriver::drag(juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys held)
{
    const auto before = keys;
    keys = held;
    press(from);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        send(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)),
             juce::ModifierKeys::leftButtonModifier);
        settle();
    }
    release(to);
    keys = before;
}

void WindowDriver::wheel(juce::Point<float> position, float deltaX, float deltaY)
{
    if (position != lastPosition)
        moveTo(position);
    juce::MouseWheelDetails details{};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, now(), details);
    settle();
}

void WindowDriver::magnify(juce::Point<float> position, float scaleFactor)
{
    if (position != lastPosition)
        moveTo(position);
    peer().handleMagnifyGesture(juce::MouseInputSource::InputSourceType::mouse, position, now(), scaleFactor);
    settle();
}

void WindowDriver::holdKeys(juce::ModifierKeys held)
{
    keys = held.withoutMouseButtons();
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys::currentModifiers.withOnlyMouseButtons().withFlags(keys.getRawFlags());
    peer().handleModifierKeysChange();
    settle();
}

void WindowDriver::pressKey(const juce::KeyPress& key)
{
    auto& p = peer();
    p.handleKeyUpOrDown(true);
    p.handleKeyPress(key);
    // A key that closes the window (Return in a menu) has deleted its peer.
    if (juce::ComponentPeer::isValidPeer(&p))
        p.handleKeyUpOrDown(false);
    settle();
}

void WindowDriver::type(const juce::String& text)
{
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto character = t.getAndAdvance();
        // Letter keys carry their upper-case code, as the platform's key codes do.
        const int keyCode = static_cast<int>(juce::CharacterFunctions::toUpperCase(character));
        pressKey(juce::KeyPress(keyCode, keys, character));
    }
}

void WindowDriver::typeInto(juce::Slider& slider, const juce::String& text)
{
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            box = label;
    ASSERT_NE(box, nullptr) << "the slider shows no text box";
    click(centreOf(*box));
    ASSERT_TRUE(pumpUntil([box] { return box->getCurrentTextEditor() != nullptr; }, "the slider's text box to open"))
        << "the text box did not open";
    box->getCurrentTextEditor()->selectAll();
    type(text);
    pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    // Return closes the box and sets the value; what that posts has arrived when this returns.
    ASSERT_TRUE(pumpUntil([box] { return box->getCurrentTextEditor() == nullptr; }, "the slider's text box to close"));
    ASSERT_TRUE(pumpPosted());
}

juce::Image WindowDriver::snapshot() const
{
    return content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f);
}

void waitUntilMenuTakesClicks()
{
    // juce_PopupMenu.cpp's checkButtonState: "timeNow > window.windowCreationTime + 250".
    const auto takesClicksAt = juce::Time::getMillisecondCounter() + 251;
    pumpDisplayEvents();
    pumpUntil([&] { return juce::Time::getMillisecondCounter() > takesClicksAt; }, "the menu to take clicks");
}

} // namespace editor_testing
