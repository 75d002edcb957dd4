#pragma once
// One note of the piano roll: a bar in the note gradient (the yellow selection gradient when selected) whose text is
// the lyric without its bracketed phonemes. It picks the mouse cursor of the edit tool (edges, hand, scissors or join,
// or the note layer's own), and keeps the keyboard on the note around its in-place lyric editor: Tab opens the editor,
// Return and Escape close it and leave the focus on the label. The label never writes the note: the note layer listens
// to its edits (juce::Label::Listener) and decides what they mean.
//
// Message thread only.

#include "editor/widgets/CustomMouseCursor.h"

#include "document/ControlPanelStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NoteLabel : public juce::Label, public CustomMouseCursor
{
public:
    // What the pointer over a note does, by edit tool, Ctrl and position; the note layer starts an edge drag from a
    // press in an edge.
    enum class Pointer
    {
        parent,    // the note layer's own cursor
        startEdge, // left-right resize
        endEdge,   // left-right resize
        hand,      // dragging hand
        split,     // scissors: the grid point under the pointer lies inside the note
        join,      // join: the grid point is the note's start or end
    };

    // Edges are min(width / 3, 15) px. `tool` is ControlPanelStatus's edit tool, `grid` the quantize grid in clocks (0
    // counts as 1); clock and duration are the note's.
    static Pointer pointerAt(int tool, bool ctrl, int x, int width, int clock, int duration, int grid);
    // The lyric as shown: the text before its bracketed phoneme part ("la[l a]" shows "la").
    static juce::String displayText(const juce::String& lyric);

    // `note` is kept only when of type "Note" (else an invalid tree); `status` (not owned) must outlive the label;
    // `editable` allows editing by double-click; `language` is the voice's lyric language.
    NoteLabel(const juce::ValueTree& note, bool editable, ControlPanelStatus* status, int language);

    // Takes a new note for a reused label; the text changes (without notification) only when it differs.
    void setNote(const juce::ValueTree& note, int language);
    const juce::ValueTree& getNote() const { return note; }
    int getLanguage() const { return language; }

    void setSelected(bool selected);
    bool isSelected() const { return selected; }
    // A disabled label fills with white instead of colour 27 (the owner follows "adjust_screen_background_type").
    void setLightBackground(bool light);
    bool hasLightBackground() const { return lightBackground; }

    // Told (globalFocusChanged with this label) when the label gains the focus by the Tab key.
    void addFocusListener(juce::FocusChangeListener* listener) { focusListeners.add(listener); }
    void removeFocusListener(juce::FocusChangeListener* listener) { focusListeners.remove(listener); }

    void mouseMove(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void focusGained(FocusChangeType cause) override;
    void editorShown(juce::TextEditor* editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

private:
    static juce::ValueTree noteOnly(const juce::ValueTree& tree);
    void applyNote();

    bool lightBackground = false;
    bool selected = false;
    juce::ValueTree note;
    ControlPanelStatus* status;
    juce::ListenerList<juce::FocusChangeListener> focusListeners;
    int language;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NoteLabel)
};
