/*
 * Holds the selected notes as two parallel vectors, note indices and weak label pointers, and
 * reduces a pointer or keyboard movement to one bounded offset. Adding and removing change both
 * vectors at the same position and then notify the listeners; the clock and pitch queries read the
 * note trees behind the labels that are still alive. The move and drag methods store only a mode
 * and an offset, so no note changes here: the note layer reads both to paint outlines and to
 * commit.
 */
#include "editor/pianoroll/NoteLabelSelection.h"

#include "document/MusicalTime.h"
#include "document/ParameterTrees.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

} // namespace

NoteLabelSelection::NoteLabelSelection(Score* document_, juce::ListenerList<Listener>* listeners_)
    : document(document_), listeners(listeners_)
{
}

NoteLabelSelection::~NoteLabelSelection()
{
    // The flags go first, because the notification collects only flagged labels and so sends an
    // empty note list. The indices are not cleared and still go out with it.
    for (auto& label : labels)
        if (label != nullptr)
            label->setSelected(false);
    if (!labels.empty())
        sendSelectionChange();
}

void NoteLabelSelection::select(int index, NoteLabel* label, juce::int64 timeMs, bool resetAnchor)
{
    if (label == nullptr || contains(label))
        return;
    // Index and label are appended together; position k in one vector belongs to position k in the
    // other, and deselectAt relies on that.
    indices.push_back(index);
    label->setSelected(true);
    labels.emplace_back(label);
    lastSelectTime = timeMs;
    if (resetAnchor)
        anchorIndex = -1;
    sendSelectionChange();
}

void NoteLabelSelection::deselectAt(int position, bool resetAnchor)
{
    if (position < 0 || position >= size())
        return;
    const auto at = static_cast<size_t>(position);
    indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(at));
    if (auto* label = labels[at].getComponent())
        label->setSelected(false);
    labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(at));
    if (resetAnchor)
        anchorIndex = -1;
    sendSelectionChange();
}

void NoteLabelSelection::sendSelectionChange()
{
    std::vector<juce::ValueTree> notes;
    for (const auto& label : labels)
        if (label != nullptr && label->isSelected())
            notes.push_back(label->getNote());
    std::vector<int> selected;
    int smallest = intMax;
    for (const auto index : indices)
    {
        selected.push_back(static_cast<int>(index));
        smallest = std::min(smallest, static_cast<int>(index));
    }
    if (listeners != nullptr)
        listeners->call([&](Listener& l) { l.selectedNotesChanged(notes, selected, smallest); });
}

bool NoteLabelSelection::contains(const NoteLabel* label) const
{
    // A held pointer whose label was deleted compares equal to null, so a null argument matches a
    // dead entry; select tests for null before it asks.
    return std::any_of(labels.begin(), labels.end(),
                       [label](const auto& held) { return held.getComponent() == label; });
}

std::vector<NoteLabel*> NoteLabelSelection::getSelectedLabels() const
{
    std::vector<NoteLabel*> alive;
    for (const auto& label : labels)
        if (label != nullptr)
            alive.push_back(label.getComponent());
    return alive;
}

bool NoteLabelSelection::hasNote() const
{
    return std::any_of(labels.begin(), labels.end(),
                       [](const auto& label) { return label != nullptr && label->getNote().isValid(); });
}

int NoteLabelSelection::getEarliestClock() const
{
    int earliest = intMax;
    for (const auto& label : labels)
        if (label != nullptr && label->getNote().isValid())
            earliest = std::min(earliest, static_cast<int>(label->getNote()["Clock"]));
    return earliest;
}

int NoteLabelSelection::getLatestEndClock() const
{
    std::int64_t latest = intMin;
    for (const auto& label : labels)
        if (label != nullptr && label->getNote().isValid())
        {
            const auto& note = label->getNote();
            // Clock plus Duration can exceed an int, so the sum is built in 64 bits and clamped on
            // return.
            latest = std::max(latest, static_cast<std::int64_t>(static_cast<int>(note["Clock"])) +
                                          static_cast<int>(note["Duration"]));
        }
    return ClampToClockRange(latest);
}

int NoteLabelSelection::midiNoteNumber(const juce::ValueTree& note)
{
    const int number = GetNoteNumber(note);
    // Note 60 gives 72 and 115 gives 127; 116 would give 128, above the MIDI range, and gives 127
    // too.
    return number > lowestCeiling ? 127 : number + 12;
}

int NoteLabelSelection::getHighestNoteNumber() const
{
    int highest = highestFloor;
    for (const auto& label : labels)
        if (label != nullptr && label->getNote().isValid())
            highest = std::max(highest, midiNoteNumber(label->getNote()));
    return highest;
}

int NoteLabelSelection::getLowestNoteNumber() const
{
    int lowest = lowestCeiling;
    for (const auto& label : labels)
        if (label != nullptr && label->getNote().isValid())
            lowest = std::min(lowest, midiNoteNumber(label->getNote()));
    return lowest;
}

int NoteLabelSelection::shortestDuration() const
{
    int shortest = intMax;
    bool any = false;
    for (const auto& label : labels)
        if (label != nullptr && label->getNote().isValid())
        {
            shortest = std::min(shortest, static_cast<int>(label->getNote()["Duration"]));
            any = true;
        }
    return any ? shortest : 0;
}

std::int64_t NoteLabelSelection::firstMeasureClock() const
{
    return document->GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
}

void NoteLabelSelection::setPendingMove(int clocks, int noteSteps)
{
    // The mode changes even when the offset is refused. With measure 1 and the earliest note both
    // at 3840, -480 clocks would give 3360, so neither the clocks nor the note steps are taken.
    dragMode = move;
    // 64 bits: the earliest clock of an empty selection is the largest int.
    if (!hasNote() || static_cast<std::int64_t>(getEarliestClock()) + clocks >= firstMeasureClock())
        dragDelta = {clocks, noteSteps};
}

void NoteLabelSelection::updateDrag(NoteLabel* label, Point position, Point start, int mode)
{
    dragMode = mode;
    if (mode != move && mode != startEdge && mode != endEdge)
        return;
    std::int64_t clock = 0, duration = 0;
    if (label != nullptr && label->getNote().isValid())
    {
        clock = static_cast<int>(label->getNote()["Clock"]);
        duration = static_cast<int>(label->getNote()["Duration"]);
    }
    const bool limited = hasNote();
    const std::int64_t earliest = getEarliestClock();
    const std::int64_t measureOne = firstMeasureClock();

    if (mode == move)
    {
        std::int64_t d = static_cast<std::int64_t>(position.clock) - start.clock;
        // The move is shortened, not refused: earliest 4320, measure 1 at 3840 and d = -960 give d
        // = -480.
        if (limited && earliest + d < measureOne)
            d = measureOne - earliest;
        dragDelta = {ClampToClockRange(d), ClampToClockRange(static_cast<std::int64_t>(position.note) - start.note)};
        return;
    }

    // Positive means longer at either edge. For a note at 4800 lasting 480, the start edge at 4560
    // gives 240, and so does the end edge at 5520. When shortening, a shortest selected note of
    // 120 turns d = -200 into -119, which leaves it 1 clock.
    std::int64_t d = mode == startEdge ? clock - position.clock : position.clock - (clock + duration);
    // The grabbed note would lose its whole length.
    if (d < 0 && duration <= -d)
        d = 0;
    // The earliest start moves back to measure 1 at most; the limit never turns the drag around.
    if (mode == startEdge && limited && d > 0 && earliest - d < measureOne)
        d = std::max<std::int64_t>(0, earliest - measureOne);
    // Every selected note keeps at least one clock, the shortest included.
    if (limited && d < 0)
        d = std::max(d, std::min<std::int64_t>(0, 1 - static_cast<std::int64_t>(shortestDuration())));
    // An edge drag leaves the pitch alone, so the note steps are zero.
    dragDelta = {ClampToClockRange(d), 0};
}
