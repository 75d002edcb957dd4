/*
 * Fills a grid with text buttons for a language's phonemes and markers and broadcasts the text of
 * a clicked one. The vector owns the buttons while the component tree only refers to them, so they
 * are detached before being destroyed.
 */
#include "editor/widgets/PhonemePanel.h"

#include "document/LyricRules.h"

PhonemePanel::PhonemePanel() : juce::Component("PhonemePanel") {}

PhonemePanel::~PhonemePanel()
{
    // No message of a late click reaches a listener of a palette that is going.
    removeAllActionListeners();
    removeAllChildren();
    buttons.clear();
}

void PhonemePanel::setLanguage(int language)
{
    // Runs backwards so that a removal does not shift the indices still to come.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        removeChildComponent(i);
    buttons.clear();
    for (const std::string& symbol : GetPhonemeInventory(language))
        addButton(juce::String::fromUTF8(symbol.c_str()));
    for (const std::string& marker : GetPhonemeMarkers(language))
        addButton(juce::String::fromUTF8(marker.c_str()));
    // New buttons have no bounds yet, and an unchanged palette size would not trigger a layout.
    resized();
}

void PhonemePanel::addButton(const juce::String& symbol)
{
    auto button = std::make_unique<juce::TextButton>(symbol);
    button->setButtonText(symbol);
    button->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                              juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    addAndMakeVisible(*button);
    button->onClick = [this, weak = juce::Component::SafePointer<juce::TextButton>(button.get())]
    {
        if (weak != nullptr)
            sendActionMessage(weak->getButtonText());
    };
    buttons.push_back(std::move(button));
}

void PhonemePanel::paint(juce::Graphics& g)
{
    // With false the colour lookup skips the parent components.
    g.fillAll(findColour(19, false));
}

void PhonemePanel::resized()
{
    // C++ division truncates toward zero, as the grid asks: narrower than 480 px it starts left of 0.
    const int x0 = (getWidth() - columns * buttonSize) / 2;
    // Button 13 falls in row 1, column 1, at (x0 + 40, 40).
    for (int i = 0; i < getNumButtons(); ++i)
        buttons[static_cast<size_t>(i)]->setBounds(x0 + (i % columns) * buttonSize, (i / columns) * buttonSize,
                                                   buttonSize, buttonSize);
}
