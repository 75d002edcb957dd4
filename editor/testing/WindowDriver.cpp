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
    pumpUntil(
        [this]
        {
            auto* p = top->getPeer();
            if (p == nullptr || !top->isShowing())
                return false;
            if (!p->isFocused())
                p->grabFocus();
            return p->isFocused();
        },
        "the test window to be shown with the keyboard focus");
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
    auto* p = top->getPeer();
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
    const auto time = madeAt.has_value() ? (*madeAt)++ : juce::Time::currentTimeMillis();
    peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    lastPosition = position;
}

void WindowDriver::settle()
{
    pumpFor(juce::RelativeTime::milliseconds(5));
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
    // The pointer arrives before the button goes down.
    if (position != lastPosition)
        send(position, {});
    send(position, buttons);
    settle();
}

void WindowDriver::release(juce::Point<float> position)
{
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
    madeAt = juce::Time::currentTimeMillis();
    click(position, held);
    click(position, held);
    madeAt.reset();
}

bool WindowDriver::clickUntil(juce::Point<float> position, const std::function<bool()>& taken, const char* what)
{
    // The display outlives the test: its pointer goes back where it was, so that no later test (a
    // popup menu follows the display's pointer) finds it over what it opens.
    struct PointerBack
    {
        juce::Point<int> at = juce::Desktop::getMousePosition();
        ~PointerBack() { juce::Desktop::setMousePosition(at); }
    } pointerBack;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // A held button that loses or gains the focus reads the display's pointer, not the events'.
        juce::Desktop::setMousePosition(top->localPointToGlobal(position).roundToInt());
        click(position);
        const auto until = juce::Time::getMillisecondCounter() + 1000;
        while (!taken() && juce::Time::getMillisecondCounter() < until)
            pumpFor(juce::RelativeTime::milliseconds(20));
        if (taken())
            return true;
    }
    ADD_FAILURE() << "five clicks and still not " << what;
    return false;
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
    peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, juce::Time::currentTimeMillis(),
                            details);
    settle();
}

void WindowDriver::magnify(juce::Point<float> position, float scaleFactor)
{
    if (position != lastPosition)
        moveTo(position);
    peer().handleMagnifyGesture(juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::Time::currentTimeMillis(), scaleFactor);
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
    pumpFor(juce::RelativeTime::milliseconds(30));
    ASSERT_NE(box->getCurrentTextEditor(), nullptr) << "the text box did not open";
    box->getCurrentTextEditor()->selectAll();
    type(text);
    pressKey(juce::KeyPress(juce::KeyPress::returnKey));
    pumpFor(juce::RelativeTime::milliseconds(30));
}

juce::Image WindowDriver::snapshot() const
{
    return content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f);
}

} // namespace editor_testing
