#pragma once
// The song track's batch lyric entry: a text area, a choice between splitting at spaces and one
// note per character or syllable of the voice's lyric language (Japanese morae, English syllables,
// Mandarin characters or tone-numbered pinyin, Korean characters), and "Update", which hands the
// lyric list to the owner. The panel never touches the document.
//
// The text area holds the modal state while it has the focus, so that a press anywhere else first
// ends the editing (that press is not delivered).
//
// Message thread only; the kana table and the English syllable data are loaded inside splitLyrics.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class LyricEditorComponent : public juce::Component, private juce::Button::Listener
{
public:
    class CustomTextEditor : public juce::TextEditor
    {
    public:
        void focusGained(FocusChangeType cause) override;
        void inputAttemptWhenModal() override;
        void lookAndFeelChanged() override;
    };

    // `splitMode`: the voice's lyric language (0 Japanese, 1 English, 2 Mandarin, 3 Korean).
    LyricEditorComponent(int maxNotes, int splitMode);

    std::function<void(const juce::StringArray&)> onUpdate;

    void setSplitMode(int mode);
    // How many notes can take lyrics, and whether they start at the first selected note.
    void setStartInfo(int maxNotes, bool fromSelected);
    juce::StringArray splitLyrics();
    // The hint as drawn.
    juce::String getHintText() const;

    CustomTextEditor& getTextEditor() { return textEditor; }
    juce::ToggleButton& getSpaceButton() { return spaceButton; }
    juce::ToggleButton& getModeButton() { return modeButton; }
    juce::TextButton& getUpdateButton() { return updateButton; }

    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked(juce::Button* button) override;
    void setTexts();

    int maxNotes;
    CustomTextEditor textEditor;
    bool fromSelected = false;
    int splitMode = 0;
    juce::ToggleButton spaceButton, modeButton;
    juce::TextButton updateButton;
};
