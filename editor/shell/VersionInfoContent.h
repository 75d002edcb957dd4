#pragma once
// The version information view: the product's version and notice, and a button that opens the folder
// of third-party licence documents (through DialogService) when that folder exists. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class VersionInfoContent : public juce::Component, public juce::Button::Listener
{
public:
    VersionInfoContent(const juce::String& text, const juce::String& documentFolder);
    ~VersionInfoContent() override;

    // "Voxtrel Version 1.12.2.1", a line break and the notice.
    static juce::String createVersionText();

    juce::Label& getLabel() { return label; }
    juce::TextButton& getLicenceButton() { return button; }

    void buttonClicked(juce::Button*) override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::Label label;
    juce::TextButton button;
    juce::String documentFolder;
};

// Shows the view with createVersionText() and `documentFolder` in a dialog window "Version information"
// of 300 by 200 centred on `around`, closed by Escape. Returns the window, which deletes itself when
// closed.
juce::DialogWindow* showVersionInfoDialog(juce::Component* around, const juce::File& documentFolder);
