#pragma once
// The note layer of one song track's piano roll: for every note of the track a NoteLabel on its row
// with the lyric, a PhonemeLabel on the row above with its phonemes and, above both, one icon per
// singing expression the note carries (faded when the voice lacks it). It rebuilds these children when
// the score changes, places them from the shared visible range, hosts the phoneme editor with the
// phoneme palette under it and plays keys and edited notes through the shared keyboard state.
//
// Every edit is one call of a wrapper operation; the notes it wrote are selected again after the
// rebuild that the score's change causes.
//
// Message thread only.

#include "editor/curves/BasePanel.h"
#include "editor/pianoroll/CustomDrawableComponent.h"
#include "editor/pianoroll/NoteLabel.h"
#include "editor/pianoroll/NoteLabelSelection.h"
#include "editor/pianoroll/PhonemeLabel.h"
#include "editor/pianoroll/PianoKeys.h"
#include "editor/widgets/PhonemePanel.h"

#include "document/HVSingerWrapper.h"

#include "services/catalogue/SpecialSymbolInformation.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class NoteLabelSequence : public BasePanel,
                          public juce::ChangeListener,
                          public juce::Label::Listener,
                          public juce::ApplicationCommandManagerListener,
                          public PianoKeys::Listener,
                          public MainPanelStatus::CollectiveSelectedRangeListener,
                          public juce::FocusChangeListener,
                          public juce::ActionListener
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

    // Selection and the operations on all selected notes.
    void clearSelection() override;
    void restoreSelection();
    void selectNotesInRange(int start, int end);
    void rememberSelectedNotes();
    void setFlagOfSelectedNotes(const juce::Identifier& property, bool on);
    void clearSlursOfSelectedNotes();
    void slurSelectedNotes();
    void toggleSlurMark(int index, bool start);
    void quantizeSelectedNotes();
    void pasteLyrics(const Clipboard& clipboard);
    void extendSelection(bool forward);
    double getScrollDeltaToShow(juce::Rectangle<int> bounds);
    void setEditingEnabled(bool enabled);
    const NoteLabelSelection* getSelection() const { return selection.get(); }
    // Told of every change of the selected notes.
    void addSelectionListener(NoteLabelSelection::Listener* listener) { selectionListeners.add(listener); }
    void removeSelectionListener(NoteLabelSelection::Listener* listener) { selectionListeners.remove(listener); }
    std::vector<int> getSelectedIndices() const;

    // Lyric entry: a typed lyric, or several words, or an English word's syllables spread over the
    // notes from `index` on; a batch of lyrics from the first selected note on; explicit phonemes of the
    // selected notes dropped. Each is one "Change Note" step.
    void distributeLyric(int index);
    void applyBatchLyrics(const juce::StringArray& lyrics);
    void resetPhonemes();

    // juce::Label::Listener: the note labels' own lyric editors.
    void labelTextChanged(juce::Label* label) override;
    void editorShown(juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden(juce::Label*, juce::TextEditor&) override {}

    // juce::ActionListener: a button of the phoneme palette; the message is its phoneme.
    void actionListenerCallback(const juce::String& message) override;

    // juce::ApplicationCommandManagerListener: the note commands, ignored while disabled.
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    void applicationCommandListChanged() override {}

    // juce::FocusChangeListener: a note label that takes the focus is scrolled into view.
    void globalFocusChanged(juce::Component* focused) override;

    // The note's context menu, shown asynchronously over note label `index`.
    void showContextMenu(int index);

    // Mouse and keyboard editing.
    juce::Point<double> positionToPoint(juce::Point<float> position, bool snap) override;
    bool shouldSnap(const juce::MouseEvent& e) override;
    bool canMoveSelectionBy(int clocks);
    bool commitDrag(bool copy);
    // 0 up, 1 down, 2 left, 3 right, 4 up an octave, 5 down an octave.
    void moveSelectedNotes(int kind);
    const juce::ValueTree& getPreviewNote() const { return previewNote; }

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
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    // juce::ChangeListener: score changes.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The collective selected range changed: its notes become the selection.
    void collectiveSelectedRangeChanged(MainPanelStatus& status) override;

    // PianoKeys::Listener
    void pianoKeyDoubleClicked(int key) override;
    void pianoKeyPressed(int key) override;
    void pianoKeyReleased() override;

    // ClippedField: the selected notes; the clipboard holds them as kind 0.
    void deleteSelection() override;
    void copySelection(Clipboard& clipboard) override;
    void pasteAt(Clipboard& clipboard, double seconds) override;
    void selectAll() override;

private:
    // Copies of the selected notes in score order without their slur marks, with their indices.
    std::vector<juce::ValueTree> selectedNotesWithoutSlurs(std::vector<int>& written) const;
    void readSettings();
    void selectOnly(int index);
    void applyPhonemeEditorColours();
    void detach(NoteLabel& label);
    int noteLabelIndexOf(const juce::Component* component) const;
    juce::String lyricFor(int noteNumber, int clock) const;
    void report(const juce::String& text);
    void scrollToShow(const NoteLabel& label, bool forward);
    void setNoteSelected(int index, bool on, juce::int64 time);
    bool isSelected(int index) const;
    void handleSelectionClick(const juce::MouseEvent& e);
    bool splitOrJoinNote(const juce::MouseEvent& e);
    void dragSelectedNotes(const juce::MouseEvent& e);
    void updatePreviewNote(const juce::MouseEvent& e);
    void eraseAlongDrag(const juce::MouseEvent& e);
    void selectInRectangle(const juce::MouseEvent& e);
    bool insertPreviewNote();
    int firstMeasureLength() const;
    int measureOneClock() const;
    void drawSlurs(juce::Graphics& g);
    void drawArticulationMarks(juce::Graphics& g);
    void drawDragOutlines(juce::Graphics& g);
    void drawNotePreview(juce::Graphics& g);
    void drawSelectionRectangle(juce::Graphics& g);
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
    bool pressOnSequence = false;
    bool movedDuringPress = false;
    std::optional<juce::Point<double>> lastDragPoint;
    juce::ValueTree previewNote;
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
