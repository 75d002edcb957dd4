#pragma once
// The selected notes of one piano roll: the selected note labels, the note indices they stand for, and the pending drag
// or keyboard move of those notes (its mode and offset), bounded so that the notes stay in the song: no note starts
// before measure 1 and an edge drag leaves every selected note at least one clock long. Selecting flags and repaints a
// label; every change tells the listeners synchronously. The note layer makes a new selection to clear the old one;
// deleting a selection unflags its labels and sends a last notification without notes.
//
// Labels are held weakly: the note layer deletes and rebuilds its labels after every document change, and a selection
// that outlives its labels simply skips them.
//
// Other names for the same things: SelectedNoteLabel (the class), SelectedNoteLabel::Listener, setMoveOffset
// (setPendingMove), setDragDelta (updateDrag), getUpperNoteLine and getLowerNoteLine (getHighestNoteNumber and
// getLowestNoteNumber).
//
// Message thread only.

#include "editor/pianoroll/NoteLabel.h"

#include "document/Score.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class NoteLabelSelection
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The notes of the flagged labels, the selected indices and the smallest of them (2147483647 when none is
        // selected).
        virtual void selectedNotesChanged(std::vector<juce::ValueTree> notes, std::vector<int> indices,
                                          int smallestIndex) = 0;
    };

    enum DragMode
    {
        move = 0,
        startEdge = 1, // a positive offset moves the start earlier
        endEdge = 2,   // a positive offset lengthens
    };

    // A pointer position: a clock and a note number.
    struct Point
    {
        int clock = 0;
        int note = 0;
    };
    struct Delta
    {
        int clocks = 0;
        int noteSteps = 0;
        bool operator==(const Delta&) const = default;
    };

    static constexpr int highestFloor = 16;
    static constexpr int lowestCeiling = 115;

    // Neither is owned; both must outlive the selection.
    NoteLabelSelection(Score* document, juce::ListenerList<Listener>* listeners);
    // Unflags and repaints the labels still alive; with at least one entry, tells the listeners once.
    ~NoteLabelSelection();
    NoteLabelSelection(const NoteLabelSelection&) = delete;
    NoteLabelSelection& operator=(const NoteLabelSelection&) = delete;

    // Nothing (and no notification) for a null or already selected label.
    void select(int index, NoteLabel* label, juce::int64 timeMs, bool resetAnchor);
    // Nothing for a position outside the selection.
    void deselectAt(int position, bool resetAnchor);
    void sendSelectionChange();
    bool contains(const NoteLabel* label) const;

    int size() const { return static_cast<int>(labels.size()); }
    const std::vector<std::int64_t>& getSelectedIndices() const { return indices; }
    // The labels still alive, in selection order.
    std::vector<NoteLabel*> getSelectedLabels() const;

    // Over the selected labels that have a note: the smallest Clock (2147483647 when none has), the largest Clock +
    // Duration (-2147483648), the highest MIDI note number but at least 16, the lowest but at most 115. A note number n
    // counts as MIDI n + 12, and as 127 above 115.
    int getEarliestClock() const;
    int getLatestEndClock() const;
    int getHighestNoteNumber() const;
    int getLowestNoteNumber() const;
    static int midiNoteNumber(const juce::ValueTree& note);

    // A keyboard or command move: mode move; the offset is taken unless it would start the earliest note before measure
    // 1 (then the previous offset stays).
    void setPendingMove(int clocks, int noteSteps);
    // A mouse drag of `label` from `start` to `position` in a DragMode; another mode only sets the mode.
    void updateDrag(NoteLabel* label, Point position, Point start, int mode);
    int getDragMode() const { return dragMode; }
    Delta getDragDelta() const { return dragDelta; }

    juce::int64 getLastSelectTime() const { return lastSelectTime; }
    // The note index a range selection extends from; -1 none. The note layer keeps it.
    int getAnchorIndex() const { return anchorIndex; }
    void setAnchorIndex(int index) { anchorIndex = index; }

private:
    bool hasNote() const;
    // The shortest Duration among the selected notes; 0 when none has a note.
    int shortestDuration() const;
    std::int64_t firstMeasureClock() const;

    Score* document;
    juce::ListenerList<Listener>* listeners;
    std::vector<std::int64_t> indices;
    std::vector<juce::Component::SafePointer<NoteLabel>> labels;
    int dragMode = move;
    Delta dragDelta;
    juce::int64 lastSelectTime = 0;
    int anchorIndex = -1;
};
