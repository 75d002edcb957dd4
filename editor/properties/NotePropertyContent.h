#pragma once
// The property page of one note: its pitch, lyric, phonemes, attributes and singing expressions. The
// page edits a private copy of the note and writes the whole copy back at every change, each one
// "Change Note" step. The note is found again by its Clock before each write (the page never moves a
// note), so that an edit elsewhere that shifts the note indices never makes the page overwrite another
// note; when the note is gone the page writes nothing and reports the failure.
//
// Message thread only.

#include "editor/properties/AbstractPropertyContent.h"

#include "document/HVSingerWrapper.h"

#include "services/catalogue/SpecialSymbolInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class NotePropertyContent : public AbstractPropertyContent,
                            public juce::ComboBox::Listener,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener
{
public:
    // `wrapper` is not owned. An invalid note or a negative index gives an empty page.
    NotePropertyContent(HVSingerWrapper* wrapper, const juce::ValueTree& note, int noteIndex,
                        std::vector<SpecialSymbolInformation> voiceExpressions);
    ~NotePropertyContent() override;

    void commitTextEditor(juce::TextEditor& editor);
    // Writes the copy back; false when the note is gone or the wrapper refuses.
    bool commitNote();

    const juce::ValueTree& getNote() const { return note; }
    juce::ComboBox& getPitchBox() { return pitchBox; }
    juce::TextEditor& getLyricEditor() { return lyricEditor; }
    juce::TextEditor& getPhonemeEditor() { return phonemeEditor; }
    // Accent, Staccato, Breath, Slur start, Slur end.
    juce::ToggleButton& getAttributeToggle(int k) { return attributeToggles[static_cast<size_t>(k)]; }
    const std::vector<std::unique_ptr<juce::ToggleButton>>& getExpressionToggles() const { return expressionToggles; }
    const std::vector<juce::Identifier>& getExpressionIdentifiers() const { return expressionIdentifiers; }

    void lookAndFeelChanged() override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void buttonClicked(juce::Button* button) override;

private:
    bool supports(const juce::String& displayName) const;
    void translateTexts();
    int findNoteIndex() const;

    HVSingerWrapper* wrapper;
    juce::ValueTree note;
    int noteIndex;
    int noteClock = 0;
    std::vector<SpecialSymbolInformation> voiceExpressions;
    juce::Label soundLabel, pitchLabel, lyricLabel, phonemeLabel, attributeLabel, expressionLabel;
    juce::ComboBox pitchBox;
    juce::TextEditor lyricEditor, phonemeEditor;
    std::array<juce::ToggleButton, 5> attributeToggles;
    std::array<juce::Identifier, 5> attributeIdentifiers{"Accent", "Staccato", "Breath", "SlurStart", "SlurStop"};
    std::vector<std::unique_ptr<juce::ToggleButton>> expressionToggles;
    std::vector<juce::Identifier> expressionIdentifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NotePropertyContent)
};
