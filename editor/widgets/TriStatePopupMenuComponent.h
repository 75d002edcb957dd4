#pragma once
// A pop-up menu item with a three-state mark (off, on, mixed), for menus that show a flag over several
// objects at once. Choosing it, by a click or by the menu's keyboard, turns off into on, on into off
// and mixed into the leaving state (off unless the owner sets it), hands the new state to the callback
// and closes the menu.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TriStatePopupMenuComponent : public juce::PopupMenu::CustomComponent
{
public:
    enum State
    {
        off = 0,
        on = 1,
        mixed = 2,
    };

    explicit TriStatePopupMenuComponent(State initialState);

    // Called once, with the new state, when the item is chosen.
    std::function<void(State)> onStateChange;

    State getState() const { return state; }
    // The state that choosing a mixed item gives: on when true, off when false (the default).
    void setLeavingState(bool leaveOn) { leaveMixedOn = leaveOn; }

    // Adds `item` to `menu` as an enabled custom item with `text` (and `colour` unless it is transparent
    // black), so that the menu's keyboard chooses it as a click does. `itemId` must be non-zero.
    static void addTo(juce::PopupMenu& menu, int itemId, const juce::String& text,
                      std::unique_ptr<TriStatePopupMenuComponent> item, juce::Colour colour = {});

    // Applies the click once: later calls (the menu's own trigger after a click) do nothing.
    void choose();

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    juce::String itemText() const;

    State state;
    bool leaveMixedOn = false;
    bool chosen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TriStatePopupMenuComponent)
};
