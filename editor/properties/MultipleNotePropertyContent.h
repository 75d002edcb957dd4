#pragma once
// The property page of two or more selected notes: their common pitch, lyric and phonemes (empty
// where the notes differ), the five note attributes and the singing expressions the voice supports
// as tri-state boxes (mixed where the notes differ; an expression the voice lacks shows in red while
// a selected note carries it). Every change is written at once for all of them as one "Change Note"
// step; a refused change shows "Failed to change notes." at level 1. The page edits its own copies
// of the notes and never reads the document again.
//
// Message thread only.

#include "editor/properties/AbstractPropertyContent.h"

#include "editor/widgets/TriStateToggleButton.h"

#include "document/INoteChanges.h"
#include "services/catalogue/SpecialSymbolInformation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class MultipleNotePropertyContent : public AbstractPropertyContent
{
public:
    // `target` (not owned) must outlive the page; `notes` are copied deeply; `indices` are their
    // indices in the note track, in the same order. Without notes or indices the page stays empty.
    MultipleNotePropertyContent(INoteChanges& target, const std::vector<juce::ValueTree>& notes,
                                const std::vector<int>& indices,
                                const std::vector<SpecialSymbolInformation>& voiceSymbols);

    // 0 no note has the property, 1 all have it, 2 they differ; 0 for no notes.
    static int getPropertyState(const juce::Identifier& property, const std::vector<juce::ValueTree>& notes);
    static bool isSpecialSymbolOfVoice(const juce::String& name, const std::vector<SpecialSymbolInformation>& symbols);

    // Writes what the controls show into the copies and hands them to the track.
    void applyChanges();

    juce::ComboBox& getPitchBox() { return pitchBox; }
    juce::TextEditor& getLyricEditor() { return lyricEditor; }
    juce::TextEditor& getPhonemeEditor() { return phonemeEditor; }
    // 0 "Accent", 1 "Staccato", 2 "Breath", 3 "Slur start", 4 "Slur end".
    TriStateToggleButton& getAttributeButton(int i) { return attributeButtons[static_cast<size_t>(i)]; }
    int getNumExpressionButtons() const { return static_cast<int>(expressionButtons.size()); }
    TriStateToggleButton& getExpressionButton(int i) { return *expressionButtons[static_cast<size_t>(i)]; }
    const juce::Identifier& getExpressionId(int i) const { return expressionIds[static_cast<size_t>(i)]; }
    const std::vector<juce::ValueTree>& getNotes() const { return notes; }

    void lookAndFeelChanged() override;
    void resized() override;

private:
    enum Section
    {
        sound,
        pitch,
        lyric,
        phoneme,
        attribute,
        expression
    };
    void setTexts();

    INoteChanges& target;
    std::vector<juce::ValueTree> notes;
    std::vector<int> indices;
    std::vector<SpecialSymbolInformation> voiceSymbols;
    std::array<juce::Label, 6> labels;
    juce::ComboBox pitchBox;
    juce::TextEditor lyricEditor, phonemeEditor;
    juce::String initialLyric, initialPhonemes;
    std::array<TriStateToggleButton, 5> attributeButtons;
    std::array<juce::Identifier, 5> attributeIds{"Accent", "Staccato", "Breath", "SlurStart", "SlurStop"};
    std::vector<std::unique_ptr<TriStateToggleButton>> expressionButtons;
    std::vector<juce::Identifier> expressionIds;
};
