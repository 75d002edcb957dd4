// The note selection over real note labels and a real song document: what the listeners are told, the bounds of the
// selected notes, and the pending move and drag offsets with the limits that keep the notes in the song (measure 1, at
// least one clock per note), in 64-bit arithmetic; labels deleted under the selection are skipped.
#include "editor/pianoroll/NoteLabelSelection.h"
#include "editor/testing/Screenshots.h"
#include "editor/widgets/LookAndFeel_HV.h"

#include "document/EventTrees.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{

// What an empty set of notes gives back: intMax as the smallest index and the earliest clock,
// intMin as the latest end. intMax is also where an offset too large for an int is cut off.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// One call of the listener. The two lists can differ in length: indices has one number for each
// selected entry, notes leaves out entries whose label is gone or no longer flagged.
struct Told
{
    std::vector<juce::ValueTree> notes;
    std::vector<int> indices;
    int smallest;
};

// Keeps the calls in order and drops none, so a test can prove by the count that an action told
// nobody, or told once.
struct Recorder : NoteLabelSelection::Listener
{
    void selectedNotesChanged(std::vector<juce::ValueTree> notes, std::vector<int> indices, int smallest) override
    {
        told.push_back({std::move(notes), std::move(indices), smallest});
    }
    std::vector<Told> told;
};

// The number is split into octave and step: 53 becomes octave 4, step 5. It must not be negative,
// or % would give a negative step. MIDI numbers are 12 higher, so the default 48 is MIDI 60.
juce::ValueTree note(int clock, int duration, int noteNumber = 48)
{
    juce::ValueTree tree("Note");
    tree.setProperty("Clock", clock, nullptr);
    tree.setProperty("Duration", duration, nullptr);
    tree.setProperty("PitchStep", noteNumber % 12, nullptr);
    tree.setProperty("PitchOctave", noteNumber / 12, nullptr);
    tree.setProperty("Lyric", "la", nullptr);
    return tree;
}

// The note layer's side: a 4/4 song (measure 1 starts at 3840), labels and the listener list.
struct Layer
{
    Layer() { listeners.add(&recorder); }
    ~Layer() { listeners.remove(&recorder); }
    // Each label has its own allocation, so the returned reference stays valid when the vector
    // grows with later labels.
    NoteLabel& label(const juce::ValueTree& tree)
    {
        labels.push_back(std::make_unique<NoteLabel>(tree, true, &status, 0));
        return *labels.back();
    }
    // The selection keeps pointers to the score and the listener list and may call the listeners
    // while it is destroyed. It must go before the Layer, so the tests declare it after the layer.
    std::unique_ptr<NoteLabelSelection> selection() { return std::make_unique<NoteLabelSelection>(&score, &listeners); }
    // The labels in a row, selected ones in the selection gradient.
    void saveScreenshot()
    {
        LookAndFeel_HV lookAndFeel(true);
        // Each label takes 64 pixels, 60 of its own and a gap of 4. Without labels the width would
        // be 0, hence the minimum of 1.
        juce::Image row(juce::Image::ARGB, juce::jmax(1, 64 * static_cast<int>(labels.size())), 24, true);
        juce::Graphics g(row);
        g.fillAll(lookAndFeel.findColour(15));
        for (size_t i = 0; i < labels.size(); ++i)
        {
            auto& label = *labels[i];
            label.setLookAndFeel(&lookAndFeel);
            label.setSize(60, 20);
            g.drawImageAt(label.createComponentSnapshot(label.getLocalBounds()), static_cast<int>(i) * 64, 2);
            // The look-and-feel is local to this method while the labels live on, so each must let
            // go of it before the return.
            label.setLookAndFeel(nullptr);
        }
        editor_testing::saveScreenshot(row);
    }

    Score score;
    ControlPanelStatus status;
    Recorder recorder;
    juce::ListenerList<NoteLabelSelection::Listener> listeners;
    std::vector<std::unique_ptr<NoteLabel>> labels;
};

} // namespace

TEST(NoteLabelSelection, SelectingAndDeselectingFlagTheLabelsAndTellTheListeners)
{
    Layer layer;
    auto& a = layer.label(note(3840, 480));
    auto& b = layer.label(note(4800, 240));
    auto selection = layer.selection();
    EXPECT_EQ(selection->getDragMode(), 0);
    EXPECT_EQ(selection->getDragDelta(), (NoteLabelSelection::Delta{0, 0}));
    EXPECT_EQ(selection->getAnchorIndex(), -1);
    EXPECT_EQ(selection->getLastSelectTime(), 0);

    // The anchor is set by hand before the selects. With false as their last argument it survives
    // both; deselectAt with true further down takes it back to -1.
    selection->setAnchorIndex(5);
    selection->select(7, &a, 1000, false);
    selection->select(2, &b, 2000, false);
    EXPECT_TRUE(a.isSelected());
    EXPECT_TRUE(b.isSelected());
    EXPECT_EQ(selection->getAnchorIndex(), 5);
    EXPECT_EQ(selection->getLastSelectTime(), 2000);
    ASSERT_EQ(layer.recorder.told.size(), 2u);
    const auto& last = layer.recorder.told.back();
    EXPECT_EQ(last.notes, (std::vector<juce::ValueTree>{a.getNote(), b.getNote()}));
    EXPECT_EQ(last.indices, (std::vector<int>{7, 2}));
    // The smallest index is found by value: the entries stand in the order of selection, 7 then 2,
    // and 2 is reported.
    EXPECT_EQ(last.smallest, 2);
    EXPECT_TRUE(selection->contains(&a));
    layer.saveScreenshot();

    // Calls that must change nothing. The actions capture the test's locals by reference and run
    // while those are still in scope.
    struct Quiet
    {
        const char* what;
        std::function<void()> act;
    };
    // Three of these pass true and new values on purpose: a call that went through would show in
    // the time, the anchor or the count. With two entries the valid positions are 0 and 1, so -1
    // and 2 are the nearest ones outside.
    const Quiet quiet[]{
        {"selecting a selected label again, with another index and time",
         [&] { selection->select(9, &a, 5000, true); }},
        {"selecting no label", [&] { selection->select(1, nullptr, 5000, true); }},
        {"deselecting before the first entry", [&] { selection->deselectAt(-1, true); }},
        {"deselecting past the last entry", [&] { selection->deselectAt(2, true); }},
    };
    for (const auto& q : quiet)
    {
        SCOPED_TRACE(q.what);
        q.act();
        EXPECT_EQ(layer.recorder.told.size(), 2u);
        EXPECT_EQ(selection->size(), 2);
        EXPECT_EQ(selection->getLastSelectTime(), 2000);
        EXPECT_EQ(selection->getAnchorIndex(), 5);
    }

    // Only flagged labels give their notes; the indices stay as selected.
    b.setSelected(false);
    // Changing the flag on the label itself tells nobody, so the change has to be sent by hand.
    selection->sendSelectionChange();
    EXPECT_EQ(layer.recorder.told.back().notes, (std::vector<juce::ValueTree>{a.getNote()}));
    EXPECT_EQ(layer.recorder.told.back().indices, (std::vector<int>{7, 2}));

    // The argument is a position in the selection and not a note index: position 0 holds index 7,
    // so index 2 remains.
    selection->deselectAt(0, true);
    EXPECT_FALSE(a.isSelected());
    EXPECT_EQ(selection->getAnchorIndex(), -1);
    EXPECT_EQ(layer.recorder.told.back().indices, (std::vector<int>{2}));
    selection->deselectAt(0, false);
    EXPECT_EQ(layer.recorder.told.back().indices, std::vector<int>{});
    EXPECT_EQ(layer.recorder.told.back().smallest, intMax);
    // Two selects, one sendSelectionChange and two deselects make 5; the direct setSelected added
    // none.
    EXPECT_EQ(layer.recorder.told.size(), 5u);

    // A new selection replaces the old: the old one unflags its labels and tells once more, without notes.
    selection->select(4, &a, 3000, true);
    const auto before = layer.recorder.told.size();
    // The new selection is built before the assignment destroys the old one, and building it tells
    // nothing. The one extra call therefore comes from the old one's destructor, which still lists
    // index 4 but finds its label already unflagged.
    selection = layer.selection();
    EXPECT_FALSE(a.isSelected());
    ASSERT_EQ(layer.recorder.told.size(), before + 1);
    EXPECT_TRUE(layer.recorder.told.back().notes.empty());
    EXPECT_EQ(layer.recorder.told.back().indices, std::vector<int>{4});
    // An empty selection goes quietly.
    selection.reset();
    EXPECT_EQ(layer.recorder.told.size(), before + 1);
}

TEST(NoteLabelSelection, BoundsOfTheSelectedNotes)
{
    struct Case
    {
        const char* what;
        std::vector<int> numbers; // note numbers (MIDI - 12); -1 a label without a note
        // The search for the highest begins at 16 and for the lowest at 115, and a note can only
        // push them outwards. {2, 3} is MIDI 14 and 15: the highest stays 16, the lowest drops to
        // 14. {104} is MIDI 116: the highest rises to 116, the lowest stays 115.
        int highest, lowest;
    };
    const Case cases[]{
        {"no note", {-1}, 16, 115},
        {"all below MIDI 16", {2, 3}, 16, 14},
        {"middle", {48, 60}, 72, 60},
        {"103 is MIDI 115", {103}, 115, 115},
        {"104 is MIDI 116", {104}, 116, 115},
        {"115 counts as 127", {115}, 127, 115},
        {"116 and above count as 127", {116, 120}, 127, 115},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Layer layer;
        auto selection = layer.selection();
        int clock = 4800;
        for (int number : c.numbers)
        {
            // A tree of another type carries no clock, duration or pitch; its label can be
            // selected but must not affect the bounds.
            auto& label = layer.label(number < 0 ? juce::ValueTree("Rest") : note(clock, 240, number));
            selection->select(static_cast<int>(layer.labels.size()), &label, 0, true);
            clock += 480;
        }
        EXPECT_EQ(selection->getHighestNoteNumber(), c.highest);
        EXPECT_EQ(selection->getLowestNoteNumber(), c.lowest);
        if (c.numbers.size() > 1)
            layer.saveScreenshot();
        if (c.numbers.front() < 0)
        {
            EXPECT_EQ(selection->getEarliestClock(), intMax);
            EXPECT_EQ(selection->getLatestEndClock(), intMin);
        }
        else
        {
            EXPECT_EQ(selection->getEarliestClock(), 4800);
            // Notes start 480 apart and last 240, so two of them end at 4800 + 480 + 240 = 5520.
            EXPECT_EQ(selection->getLatestEndClock(), 4800 + 480 * (static_cast<int>(c.numbers.size()) - 1) + 240);
        }
    }
}

TEST(NoteLabelSelection, PendingMovesAndDragsStayInTheSong)
{
    using Delta = NoteLabelSelection::Delta;
    using Point = NoteLabelSelection::Point;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> notes; // selected, the first is grabbed
        // 0 moves the notes, 1 drags their start edge, 2 their end edge.
        int mode;
        Point from, to;
        // For the edges, clocks is the length gained, whichever edge is dragged: a start pulled
        // from 4800 to 4560 gives +240, pushed to 5040 it gives -240.
        Delta expected;
    };
    // The grabbed note and the others are limited differently. Shrinking a grabbed note of 480 by
    // 480 or more gives 0, not -479. Shrinking it by 400 is possible, but a selected note of 240
    // then holds the change at -239. Measure 1 cuts a move short: -1000 from 4800 becomes -960.
    const Case cases[]{
        {"move right and up", {{4800, 480}}, 0, {5000, 60}, {5480, 62}, {480, 2}},
        {"move left stops at measure 1", {{4800, 480}, {6000, 240}}, 0, {5000, 60}, {4000, 61}, {-960, 1}},
        {"start edge left", {{4800, 480}}, 1, {4800, 60}, {4560, 60}, {240, 0}},
        {"start edge left past measure 1 stops there", {{4800, 480}}, 1, {4800, 60}, {3000, 60}, {960, 0}},
        {"start edge at measure 1 dragged 960 left", {{3840, 480}}, 1, {3840, 60}, {2880, 60}, {0, 0}},
        {"start edge right", {{4800, 480}}, 1, {4800, 60}, {5040, 60}, {-240, 0}},
        {"start edge right by the whole duration", {{4800, 480}}, 1, {4800, 60}, {5280, 60}, {0, 0}},
        {"start edge right by more", {{4800, 480}}, 1, {4800, 60}, {6000, 60}, {0, 0}},
        {"end edge right, no measure limit", {{4800, 480}}, 2, {5280, 60}, {5780, 60}, {500, 0}},
        {"end edge left", {{4800, 480}}, 2, {5280, 60}, {5180, 60}, {-100, 0}},
        {"end edge left by the whole duration", {{4800, 480}}, 2, {5280, 60}, {4800, 60}, {0, 0}},
        {"start edge: the shorter selected note keeps a clock",
         {{4800, 480}, {6000, 240}},
         1,
         {4800, 60},
         {5200, 60},
         {-239, 0}},
        {"end edge: the shorter selected note keeps a clock",
         {{4800, 480}, {6000, 240}},
         2,
         {5280, 60},
         {4880, 60},
         {-239, 0}},
        {"end edge of the shorter note", {{6000, 240}, {4800, 480}}, 2, {6240, 60}, {6100, 60}, {-140, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Layer layer;
        // The limits in the table are worked out from this start of measure 1, so the test stops
        // here if it differs.
        ASSERT_EQ(layer.score.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value, 3840);
        auto selection = layer.selection();
        for (const auto& [clock, duration] : c.notes)
            selection->select(static_cast<int>(layer.labels.size()), &layer.label(note(clock, duration)), 0, true);
        // The target comes before the starting point in this call, the reverse of the table's
        // order.
        selection->updateDrag(layer.labels.front().get(), c.to, c.from, c.mode);
        EXPECT_EQ(selection->getDragMode(), c.mode);
        const auto delta = selection->getDragDelta();
        EXPECT_EQ(delta.clocks, c.expected.clocks);
        EXPECT_EQ(delta.noteSteps, c.expected.noteSteps);
    }

    Layer layer;
    auto selection = layer.selection();
    // With no note there is nothing to limit, and nothing overflows.
    selection->setPendingMove(-960, 3);
    EXPECT_EQ(selection->getDragDelta(), (Delta{-960, 3}));
    selection->setPendingMove(intMin, 0);
    EXPECT_EQ(selection->getDragDelta(), (Delta{intMin, 0}));
    selection->updateDrag(nullptr, {2000000000, 0}, {-2000000000, 0}, 0);
    // The distance is 4000000000 clocks, which no int holds; it is cut to the largest int instead
    // of wrapping round to a negative.
    EXPECT_EQ(selection->getDragDelta(), (Delta{intMax, 0}));

    selection->select(0, &layer.label(note(3840, 480)), 0, true);
    selection->setPendingMove(480, 2);
    EXPECT_EQ(selection->getDragDelta(), (Delta{480, 2}));
    // Another mode changes only the mode; a refused move keeps the offset but still sets mode 0.
    selection->updateDrag(layer.labels.front().get(), {0, 0}, {0, 0}, 7);
    EXPECT_EQ(selection->getDragMode(), 7);
    EXPECT_EQ(selection->getDragDelta(), (Delta{480, 2}));
    // The note at 3840 would land at 2880, before measure 1. Here the whole move is refused,
    // whereas a drag in mode 0 is shortened to the limit.
    selection->setPendingMove(-960, 0);
    EXPECT_EQ(selection->getDragMode(), 0);
    EXPECT_EQ(selection->getDragDelta(), (Delta{480, 2}));
    // The offset replaces the pending one and is not added to it: the 480 clocks are gone.
    selection->setPendingMove(0, -12);
    EXPECT_EQ(selection->getDragDelta(), (Delta{0, -12}));
    // 3840 plus this offset does not fit an int, so the check against measure 1 has to be made in
    // 64 bits to accept it.
    selection->setPendingMove(intMax, 0);
    EXPECT_EQ(selection->getDragDelta(), (Delta{intMax, 0}));
    layer.saveScreenshot();
}

TEST(NoteLabelSelection, OutlivesItsLabels)
{
    Layer layer;
    auto selection = layer.selection();
    selection->select(3, &layer.label(note(4800, 480)), 0, true);
    selection->select(5, &layer.label(note(5280, 240)), 0, true);
    layer.saveScreenshot();
    // The note layer rebuilds its labels after a document change.
    layer.labels.clear();
    // The entries are still there but lead to no label, so the bounds are those of a selection
    // without notes.
    EXPECT_EQ(selection->getEarliestClock(), intMax);
    EXPECT_EQ(selection->getHighestNoteNumber(), 16);
    EXPECT_TRUE(selection->getSelectedLabels().empty());
    selection->sendSelectionChange();
    EXPECT_TRUE(layer.recorder.told.back().notes.empty());
    // An entry can be removed by position even when its label is gone; index 3 leaves and 5 stays.
    selection->deselectAt(0, true);
    EXPECT_EQ(layer.recorder.told.back().indices, std::vector<int>{5});
    // With no live note neither measure 1 nor a duration limits the drag. The start edge goes 100
    // to the left, which counts as a gain of 100.
    selection->updateDrag(nullptr, {-100, 0}, {0, 0}, 1);
    EXPECT_EQ(selection->getDragDelta().clocks, 100);
    const auto before = layer.recorder.told.size();
    selection.reset();
    // One entry is left, and although its label is dead the selection does not count as empty, so
    // its end is still told.
    ASSERT_EQ(layer.recorder.told.size(), before + 1);
    EXPECT_TRUE(layer.recorder.told.back().notes.empty());
}
