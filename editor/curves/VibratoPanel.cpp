/*
 * Puts two editors of the same vibrato data on top of each other and keeps exactly one of them in
 * use through the mode number. The mode decides which editor is visible and which one gets the
 * clipboard commands, while size, editability, clearing, the selection strip and reloads go to
 * both, so the hidden editor is up to date when it is switched in. The two buttons form a radio
 * group whose clicks set the mode. The mode is read from the settings in the constructor and
 * stored in the destructor.
 */
#include "editor/curves/VibratoPanel.h"

#include "editor/settings/Config.h"

VibratoEditModeButton::VibratoEditModeButton(const juce::String& text) : juce::TextButton(text)
{
    applyColours();
}

void VibratoEditModeButton::lookAndFeelChanged()
{
    juce::TextButton::lookAndFeelChanged();
    // The colours are set on the button itself and so hide those of the look-and-feel; without
    // this call a theme change would leave the old ones in place.
    applyColours();
}

void VibratoEditModeButton::applyColours()
{
    const juce::Colour c0 = getLookAndFeel().findColour(0), c15 = getLookAndFeel().findColour(15);
    setColour(juce::TextButton::buttonColourId, c15);
    setColour(juce::TextButton::buttonOnColourId, c15.interpolatedWith(c0, 0.15f));
    setColour(juce::TextButton::textColourOnId, c0);
}

VibratoPanel::VibratoPanel(HVSingerWrapper* wrapper, Score* score_, bool editable_,
                           ControlPanelStatus* controlPanelStatus_, MainPanelStatus* mainPanelStatus_, double minLog,
                           double maxLog)
    : VibratoPanel(static_cast<IFrameParameter*>(wrapper), static_cast<IGlobalParameter*>(wrapper), score_, editable_,
                   controlPanelStatus_, mainPanelStatus_, minLog, maxLog)
{
}

VibratoPanel::VibratoPanel(IFrameParameter* frameParameter_, IGlobalParameter* globalParameter, Score* score_,
                           bool editable_, ControlPanelStatus* controlPanelStatus_, MainPanelStatus* mainPanelStatus_,
                           double minLog, double maxLog)
    : BasePanel(score_, editable_, 0.0, controlPanelStatus_, mainPanelStatus_), frameParameter(frameParameter_)
{
    const int stored = Config::getInstance().getVibratoEditMode();
    // Any stored value but 1 selects the simplified view. A stored 7 becomes 0 here, and the
    // destructor then writes that 0 back because it differs.
    editMode = stored == 1 ? 1 : 0;

    detailed = std::make_unique<DetailedVibratoPanel>(frameParameter_, globalParameter, score_, editable_,
                                                      controlPanelStatus_, mainPanelStatus_);
    simplified = std::make_unique<SimplifiedVibratoPanel>(frameParameter_, score_, editable_, controlPanelStatus_,
                                                          mainPanelStatus_, minLog, maxLog);
    addChildComponent(*detailed);
    addChildComponent(*simplified);
    // Needs both editors to exist, since it dereferences them without a check.
    applyVisibility();

    buttons[0] = std::make_unique<VibratoEditModeButton>(juce::translate("Simplified"));
    buttons[0]->setTooltip(juce::translate("Switch to Simple Edit View"));
    buttons[0]->setConnectedEdges(juce::Button::ConnectedOnRight);
    buttons[0]->onClick = [this] { setMode(0); };
    buttons[1] = std::make_unique<VibratoEditModeButton>(juce::translate("Detailed"));
    buttons[1]->setTooltip(juce::translate("Switch to Detailed Edit View"));
    buttons[1]->setConnectedEdges(juce::Button::ConnectedOnLeft);
    buttons[1]->onClick = [this] { setMode(1); };
    // Sent without notification, so setting the initial state does not run setMode().
    buttons[static_cast<size_t>(editMode)]->setToggleState(true, juce::dontSendNotification);
    for (auto& button : buttons)
    {
        // Added after the editors, which fill the whole strip, so that the buttons lie in front of
        // them and receive the clicks.
        addAndMakeVisible(*button);
        button->setClickingTogglesState(true);
        button->setRadioGroupId(radioGroup);
    }
    reloadValues();
}

VibratoPanel::~VibratoPanel()
{
    // Opening and closing an editor leaves the settings file alone.
    Config& config = Config::getInstance();
    if (config.getVibratoEditMode() != editMode)
        config.setVibratoEditMode(editMode);
    // The children are destroyed while the BasePanel part of this object still exists.
    detailed.reset();
    simplified.reset();
    for (auto& button : buttons)
        button.reset();
}

void VibratoPanel::setMode(int mode)
{
    // Nothing is saved or reloaded here: the destructor stores the mode, and both editors have
    // shared every reload.
    editMode = mode;
    applyVisibility();
}

void VibratoPanel::applyVisibility()
{
    const bool shown = isVisible();
    detailed->setVisible(shown && editMode == 1);
    simplified->setVisible(shown && editMode != 1);
}

void VibratoPanel::visibilityChanged()
{
    applyVisibility();
}

void VibratoPanel::lookAndFeelChanged()
{
    // The buttons are made late in the constructor and released in the destructor, hence the null
    // checks.
    if (buttons[1] != nullptr)
        buttons[1]->setTooltip(juce::translate("Switch to Detailed Edit View"));
    if (buttons[0] != nullptr)
        buttons[0]->setTooltip(juce::translate("Switch to Simple Edit View"));
}

void VibratoPanel::enablementChanged()
{
    // The range is taken over only on enabling; disabling keeps the last one.
    if (isEnabled())
        selectedRange = {mainPanelStatus->secondRangeStart, mainPanelStatus->secondRangeEnd};
    for (auto& button : buttons)
        button->setVisible(isEnabled());
}

void VibratoPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    detailed->setBounds(0, 0, w, h);
    simplified->setBounds(0, 0, w, h);
    // Leaves a margin of 3 pixels on each side. At width 200, r is 194 and the buttons start at 57
    // and 127. At width 100, r is 94: "Detailed" keeps its 70 pixels and "Simplified" gets the
    // remaining 24.
    const int r = std::max(0, w - 6);
    const int detailedWidth = std::min(r, 70);
    const int simplifiedWidth = std::min(r - detailedWidth, 70);
    buttons[1]->setBounds(3 + r - detailedWidth, 3, detailedWidth, 25);
    buttons[0]->setBounds(3 + r - detailedWidth - simplifiedWidth, 3, simplifiedWidth, 25);
}

void VibratoPanel::setEditable(bool shouldBeEditable)
{
    BasePanel::setEditable(shouldBeEditable);
    detailed->setEditable(shouldBeEditable);
    simplified->setEditable(shouldBeEditable);
}

void VibratoPanel::clearSelection()
{
    detailed->clearSelection();
    simplified->clearSelection();
}

ClippedField& VibratoPanel::activeEditor()
{
    // Must test the mode as applyVisibility() does, or commands would act on the hidden editor.
    if (editMode == 1)
        return *detailed;
    return *simplified;
}

void VibratoPanel::deleteSelection()
{
    activeEditor().deleteSelection();
}

void VibratoPanel::copySelection(Clipboard& clipboard)
{
    activeEditor().copySelection(clipboard);
}

void VibratoPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    activeEditor().pasteAt(clipboard, seconds);
}

void VibratoPanel::selectAll()
{
    activeEditor().selectAll();
}

void VibratoPanel::setRangeSelector(CollectiveSelectionPanel* strip)
{
    detailed->setCollectiveSelectionPanel(strip);
    simplified->setCollectiveSelectionPanel(strip);
}

void VibratoPanel::reloadValues()
{
    detailed->resetValueBuffers();
    simplified->reset();
}

void VibratoPanel::updateBlockLayout()
{
    simplified->updateBlocks();
}
