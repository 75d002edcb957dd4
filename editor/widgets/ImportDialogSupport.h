#pragma once
// What the import dialogs' contents share: the filling of the caller's launch options, the end of the
// enclosing dialog's modal state, the height that fits the display and the scrolling list of their
// track or unit buttons. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ImportDialogSupport
{
// Content not owned by the window, the title, program colour 15 of the default look-and-feel as
// background, centred on `centreAround`, no Escape key, no native title bar, not resizable.
void fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title, juce::Component& content,
                       juce::Component* centreAround);
// Ends the modal state of the dialog window holding `content`, when there is one.
void endModal(juce::Component& content, int result);
// `wanted`, or less when a dialog that high (with its title bar) would not fit the primary display's
// user area less a margin; `wanted` when there is no display.
int fittedHeight(int wanted);
// The "load tempo" tick box, ticked: shown when `enabled`, otherwise a hidden child.
void addTempoBox(juce::Component& content, juce::ToggleButton& box, const juce::String& text, bool enabled);
// The "Import" and "Cancel" buttons, translated and shown.
void addImportAndCancel(juce::Component& content, juce::Button& importButton, juce::Button& cancelButton);

// The buttons of a list, one 30-pixel row each, inside a viewport that scrolls when the dialog is
// shorter than the list.
class ButtonList : public juce::Component
{
public:
    static constexpr int rowHeight = 30;

    ButtonList();
    void add(juce::Button& button);
    int size() const { return static_cast<int>(buttons.size()); }
    // Places the viewport in `area` (narrower than the list when it scrolls) and the rows inside it.
    void layOut(juce::Rectangle<int> area);
    juce::Viewport& getViewport() { return viewport; }

private:
    juce::Viewport viewport;
    juce::Component rows;
    std::vector<juce::Button*> buttons;
};
} // namespace ImportDialogSupport
