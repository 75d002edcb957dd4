/*
 * Sets up the parts import dialogs have in common and lays out their scrolling button list.
 * Nothing here takes ownership: the content, the boxes and the listed buttons belong to the caller
 * and must outlive their use in the window.
 */
#include "editor/widgets/ImportDialogSupport.h"

namespace ImportDialogSupport
{

namespace
{
// Room for the window's title bar and border and a little of the screen around it.
constexpr int screenMargin = 80;
// Floor for the available height: a user area of 200 leaves 120 after the margin, and 150 is used
// instead.
constexpr int smallestHeight = 150;
} // namespace

void fillLaunchOptions(juce::DialogWindow::LaunchOptions& options, const juce::String& title, juce::Component& content,
                       juce::Component* centreAround)
{
    options.content.setNonOwned(&content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour(15);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = false;
    options.resizable = false;
}

void endModal(juce::Component& content, int result)
{
    // Content that is not inside a dialog window finds none, and the call does nothing.
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}

int fittedHeight(int wanted)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return wanted;
    // With a user area 700 high, 620 is available: a wanted 800 becomes 620, a wanted 400 stays.
    const int available = std::max(display->userArea.getHeight() - screenMargin, smallestHeight);
    return std::min(wanted, available);
}

void addTempoBox(juce::Component& content, juce::ToggleButton& box, const juce::String& text, bool enabled)
{
    if (enabled)
    {
        box.setButtonText(text);
        box.setToggleState(true, juce::dontSendNotification);
        content.addAndMakeVisible(box);
    }
    else
    {
        // The tick is not set here, so a newly made box reads as off.
        content.addChildComponent(box);
    }
}

void addImportAndCancel(juce::Component& content, juce::Button& importButton, juce::Button& cancelButton)
{
    importButton.setButtonText(TRANS("Import"));
    cancelButton.setButtonText(TRANS("Cancel"));
    content.addAndMakeVisible(importButton);
    content.addAndMakeVisible(cancelButton);
}

ButtonList::ButtonList()
{
    // False keeps the viewport from deleting rows, which is a member of this list.
    viewport.setViewedComponent(&rows, false);
    viewport.setScrollBarsShown(false, false);
    addAndMakeVisible(viewport);
    setInterceptsMouseClicks(false, true);
}

void ButtonList::add(juce::Button& button)
{
    // Only the pointer is kept; the order of the calls is the order of the rows.
    buttons.push_back(&button);
    rows.addAndMakeVisible(button);
}

void ButtonList::layOut(juce::Rectangle<int> area)
{
    setBounds(area);
    const int listHeight = size() * rowHeight;
    // Twelve buttons need 360 pixels, so an area 300 high scrolls. The rows then give up the
    // scroll bar's thickness, so that it does not cover their right edge.
    const bool scrolls = listHeight > area.getHeight();
    viewport.setScrollBarsShown(scrolls, false);
    viewport.setBounds(getLocalBounds());
    const int rowWidth = area.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0);
    rows.setSize(rowWidth, listHeight);
    for (int k = 0; k < size(); ++k)
        buttons[static_cast<size_t>(k)]->setBounds(0, rowHeight * k, rowWidth, rowHeight);
}

} // namespace ImportDialogSupport
