#pragma once
// The note layer of one song track's piano roll: for every note of the track a NoteLabel on its row
// with the lyric, a PhonemeLabel on the row above with its phonemes and, above both, one icon per
// singing expression the note carries (faded when the voice lacks it). It rebuilds these children when
// the score changes, places them from the shared visible range, hosts the phoneme editor with the
// phoneme palette under it and plays keys and edited notes through the shared keyboard state.
//
// So far: structure, labels, icons, layout, the phoneme editor, audition and the tool cursors. Mouse
// and keyboard editing, the selection commands and the clipboard come with the editing work; until
// then the clipboard operations leave the document alone.
//
// Message thread only.

#include "editor/curves/BasePanel.h"
#include "editor/pianoroll/CustomDrawableComponent.h"
#include "editor/pianoroll/NoteLabelSelection.h"
#include "editor/pianoroll/PhonemeLabel.h"
#include "editor/pianoroll/PianoKeys.h"
#include "editor/properties/NoteLabel.h"
#include "editor/shell/widgets/PhonemePanel.h"

#include "document/HVSingerWrapper.h"

#include "services/catalogue/SpecialSymbolInformation.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class NoteLabelSequence : public BasePanel, public juce::ChangeListener, public PianoKeys::Listener
{
public:
    // None of the pointers or references is owned. `number` is BasePanel's play position in seconds.
    NoteLabelSequence(HVSingerWrapper* wrapper, Score* score, bool editable, double number,
                      ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus,
                      juce::ApplicationCommandManager* commandManager, juce::MidiKeyboardState* keyboardState,
                      bool keepTempo);
    ~NoteLabelSequence() override;

    void updateNoteLabels();
    void updateSingingExpressionIcons();
    void setSpecialSymbols(std::vector<SpecialSymbolInformation> symbols);
    void layoutLabels();

    // Top edge of display pitch p's row.
    double pitchToY(double displayPitch);
    double getVerticalScale() override;

    void startPhonemeEditing(PhonemeLabel* label);
    void finishPhonemeEditing(bool cancel);
    bool isEditingPhonemes() const { return editedPhonemeLabel != nullptr; }

    void auditionNote(const juce::ValueTree& note);

    // Read access for the shell and tests.
    const std::vector<std::unique_ptr<NoteLabel>>& getNoteLabels() const { return noteLabels; }
    const std::vector<std::unique_ptr<PhonemeLabel>>& getPhonemeLabels() const { return phonemeLabels; }
    const std::vector<std::vector<std::unique_ptr<CustomDrawableComponent>>>& getExpressionIcons() const
    {
        return expressionIcons;
    }
    juce::TextEditor& getPhonemeEditor() { return phonemeEditor; }
    PhonemePanel& getPhonemePanel() { return phonemePanel; }

    // juce::Component
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // juce::ChangeListener: score changes.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // PianoKeys::Listener
    void pianoKeyDoubleClicked(int key) override;
    void pianoKeyPressed(int key) override;
    void pianoKeyReleased() override;

    // ClippedField: not yet (see above).
    void deleteSelection() override {}
    void cutSelection(Clipboard&) override {}
    void copySelection(Clipboard&) override {}
    void pasteAt(Clipboard&, double) override {}
    void selectAll() override {}

private:
    void readSettings();
    void applyPhonemeEditorColours();
    void detach(NoteLabel& label);
    // The key mark in force at a clock (C major when there is none or the key switch is off).
    void keyAt(int clock, bool& minor, int& fifths) const;

    HVSingerWrapper* wrapper;
    juce::ApplicationCommandManager* commandManager;
    juce::MidiKeyboardState* keyboardState;
    bool keepTempoFlag;

    std::vector<std::unique_ptr<NoteLabel>> noteLabels;
    std::vector<std::unique_ptr<PhonemeLabel>> phonemeLabels;
    std::vector<std::vector<std::unique_ptr<CustomDrawableComponent>>> expressionIcons;
    std::unique_ptr<NoteLabelSelection> selection;
    juce::ListenerList<NoteLabelSelection::Listener> selectionListeners;
    std::vector<juce::ValueTree> pendingSelectionNotes;
    std::vector<SpecialSymbolInformation> specialSymbols;

    bool alternateAtMouseDown = false;
    bool ctrlKeyDown = false;

    bool playSoundWhenEditingNote = true;
    int pianoKeySoundType = 2;
    bool adjustBackgroundAndLyrics = true;
    juce::String initialLyric;
    bool inputNoteOnClick = true;
    juce::String displayLanguage;
    int colorMode = 0;

    PhonemePanel phonemePanel;
    juce::TextEditor phonemeEditor;
    juce::Component::SafePointer<PhonemeLabel> editedPhonemeLabel;
};
