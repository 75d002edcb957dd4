/*
 * Edits and paints the time range that bulk selection works on. The range itself lives in
 * MainPanelStatus, so the panel stores only the anchor of the gesture and repaints when the status
 * reports a change. Mouse events arrive directly or through a RangeSelector; positionToTime turns
 * them into clocks drawn to the grid and to note edges, and a drag widens the result to whole
 * notes. Delete, copy, paste and select all pass the range on to ISongRange, which does the work
 * on the song.
 */
#include "editor/curves/CollectiveSelectionPanel.h"

#include "document/Clipboard.h"
#include "document/SongTreeIds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

int clockOf(const juce::ValueTree& note)
{
    return static_cast<int>(note.getProperty(SongTreeIds::Clock));
}

// A note's end, never before its start.
int endOf(const juce::ValueTree& note)
{
    // Added in 64 bits and clamped, so a long duration stops at the largest int and a negative one
    // gives the start. Clock 480 with duration 240 ends at 720, and with duration -10 at 480.
    const std::int64_t clock = clockOf(note);
    const std::int64_t end = clock + static_cast<int>(note.getProperty(SongTreeIds::Duration));
    return static_cast<int>(std::clamp<std::int64_t>(end, clock, std::numeric_limits<int>::max()));
}

int toClock(double time)
{
    // Clamped so the cast is defined; the cast then drops the fraction, so 480.9 becomes 480.
    return static_cast<int>(std::clamp(time, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

void CollectiveSelectionPanel::RangeSelector::forwardMouseDown(const juce::MouseEvent& e)
{
    // The event is passed on without converting its position, so x stays relative to the sending
    // panel. The time comes out right only if that panel has the same left edge and width as this
    // one. Without a collective panel the event is dropped.
    if (collectivePanel != nullptr)
        collectivePanel->mouseDown(e);
}

void CollectiveSelectionPanel::RangeSelector::forwardMouseDrag(const juce::MouseEvent& e)
{
    if (collectivePanel != nullptr)
        collectivePanel->mouseDrag(e);
}

void CollectiveSelectionPanel::RangeSelector::forwardSelectRangeOfNote(const juce::ValueTree& note)
{
    if (collectivePanel != nullptr)
        collectivePanel->selectRangeOfNote(note);
}

CollectiveSelectionPanel::CollectiveSelectionPanel(ISongRange* range, Score* score, bool editable, double playPosition,
                                                   ControlPanelStatus* controlPanelStatus,
                                                   MainPanelStatus* mainPanelStatus, bool wrapperOption)
    : ClippedField(playPosition), range(range), score(score), controlPanelStatus(controlPanelStatus),
      mainPanelStatus(mainPanelStatus), editable(editable), wrapperOption(wrapperOption)
{
    // The status is used here without a null check and again in the destructor, so it must exist
    // and outlive this panel.
    mainPanelStatus->addCollectiveSelectedRangeListener(this);
}

CollectiveSelectionPanel::~CollectiveSelectionPanel()
{
    mainPanelStatus->removeCollectiveSelectedRangeListener(this);
}

void CollectiveSelectionPanel::setEditable(bool shouldBeEditable)
{
    editable = shouldBeEditable;
    // Clears the shared range on switching either way, so a selection does not survive into the
    // other mode.
    setCollectiveRange(-1, -1);
}

juce::Range<int> CollectiveSelectionPanel::collectiveRange() const
{
    return {mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd()};
}

void CollectiveSelectionPanel::setCollectiveRange(int start, int end)
{
    mainPanelStatus->SetCollectiveSelectedRange(start, end);
}

double CollectiveSelectionPanel::positionToTime(float x, bool snap) const
{
    const double viewStart = mainPanelStatus->viewStart;
    const double viewLength = static_cast<double>(mainPanelStatus->viewEnd) - viewStart;
    const int width = getWidth();
    // A strip without width has no time axis: everything maps to the window's start.
    if (width <= 0)
        return viewStart;
    const double h = viewStart + std::clamp(static_cast<double>(x), 0.0, static_cast<double>(width)) * viewLength /
                                     static_cast<double>(width);
    // From here h is the exact mouse time and u the best candidate so far. Grid and note edges
    // compete by their distance from h, not from each other.
    double u = h;
    if (snap)
    {
        const int clocks = controlPanelStatus->GetQuantization().clocks;
        const double grid = clocks == 0 ? 1.0 : static_cast<double>(clocks);
        u = toClock(std::round(h / grid) * grid);
    }
    const NoteTrack& notes = score->GetNoteTrack();
    int index = -1;
    const juce::ValueTree before = notes.GetEventAt(toClock(h), index);
    if (before.isValid())
    {
        const double clock = clockOf(before), end = endOf(before);
        // A candidate inside a note moves to the nearer edge, with a tie going to the start, even
        // when grid snapping is off. For a note of 400 to 900, h = 600 on a grid of 480 gives u =
        // 480, which lies inside, so the result is 400.
        if (clock <= u && u < end)
            u = std::abs(h - clock) <= std::abs(end - h) ? clock : end;
        else if (std::abs(u - h) > std::abs(end - h))
            u = end;
    }
    // The note after it; the first note when none lies at or before the time.
    const juce::ValueTree after = notes.GetEvent(index + 1);
    // The next note's start wins only if it is strictly closer. With h = 1000, u = 960 and a note
    // at 1020, the distances are 40 and 20, so u becomes 1020.
    if (after.isValid() && std::abs(u - h) > std::abs(clockOf(after) - h))
        u = clockOf(after);
    return u;
}

bool CollectiveSelectionPanel::gestureAllowed(const juce::MouseEvent& e) const
{
    // Uses the Ctrl state stored at the press, not the live one, so pressing or releasing Ctrl
    // during a drag does not switch the gesture on or off.
    return !ctrlAtPress && controlPanelStatus->editTool == 1 && editable && !e.mods.isRightButtonDown() &&
           getWidth() > 0;
}

void CollectiveSelectionPanel::mouseDown(const juce::MouseEvent& e)
{
    // Must be stored before gestureAllowed reads it. It holds until the next press, and paint
    // hides the range while it is set.
    ctrlAtPress = e.mods.isCtrlDown();
    if (!gestureAllowed(e))
        return;
    const int t = toClock(positionToTime(e.position.x, !e.mods.isAltDown()));
    if (e.mods.isShiftDown())
    {
        // The anchor is left alone, so each Shift click measures from the same origin. With an
        // anchor of 480 to 960, a click at 1440 selects 480 to 1440, and one at 240 then selects
        // 240 to 960.
        setCollectiveRange(std::min(anchorRange.getStart(), t), std::max(anchorRange.getEnd(), t));
    }
    else
    {
        anchorRange = {t, t};
        setCollectiveRange(t, t);
    }
}

void CollectiveSelectionPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!gestureAllowed(e))
        return;
    const int t = toClock(positionToTime(e.position.x, !e.mods.isAltDown()));
    // Starts from the span that covers both the anchor and the mouse; the steps below only widen
    // it, so notes cut by an end are taken whole.
    int lo = std::min(t, anchorRange.getStart());
    int hi = std::max({lo, anchorRange.getEnd(), t});
    const NoteTrack& notes = score->GetNoteTrack();
    int index = -1;
    juce::ValueTree first = notes.GetEventAt(lo, index);
    if (!first.isValid() || endOf(first) < lo)
        first = notes.GetEvent(index + 1);
    // The note's end is excluded here, so a range starting exactly where a note stops does not
    // pull that note in. For a note of 400 to 900, a lo of 600 moves to 400 but a lo of 900 stays.
    if (first.isValid() && clockOf(first) <= lo && lo < endOf(first))
    {
        lo = clockOf(first);
        hi = std::max(hi, lo);
    }
    const juce::ValueTree last = notes.GetEventAt(hi, index);
    // The mirrored test excludes the note's start, so a range ending where a note begins leaves it
    // out. For the same note, a hi of 700 moves to 900 and a hi of 400 stays.
    if (last.isValid() && clockOf(last) < hi && hi <= endOf(last))
    {
        hi = endOf(last);
        lo = std::min(lo, hi);
    }
    setCollectiveRange(lo, hi);
    repaint();
}

void CollectiveSelectionPanel::selectRangeOfNote(const juce::ValueTree& note)
{
    // A missing property would read as 0 and select a false range, so such a tree is ignored.
    if (!note.hasProperty(SongTreeIds::Clock) || !note.hasProperty(SongTreeIds::Duration))
        return;
    const int start = clockOf(note), end = endOf(note);
    const juce::Range<int> current = collectiveRange();
    // A note already covered changes neither range nor anchor, so clicking a note of 400 to 900
    // inside a selection of 0 to 1920 does not shrink it.
    if (current.getStart() <= start && current.getEnd() >= end)
        return;
    anchorRange = {start, end};
    setCollectiveRange(start, end);
}

void CollectiveSelectionPanel::deleteSelection()
{
    const juce::Range<int> current = collectiveRange();
    // Without a range there is nothing to delete (and no undo step to make).
    if (current.getStart() < 0 || current.isEmpty())
        return;
    range->DeleteRanges({current}, wrapperOption);
}

void CollectiveSelectionPanel::copySelection(Clipboard& clipboard)
{
    juce::ValueTree tree("ClipboardValue");
    const juce::Range<int> current = collectiveRange();
    if (current.getEnd() != current.getStart())
        range->CopyRange(tree, current);
    // When the range is empty or held nothing to copy, the clipboard keeps its former content.
    if (tree.getNumChildren() > 0)
        clipboard.Set(clipboardKind, tree, {});
}

void CollectiveSelectionPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    // Content of another kind, or an empty tree, is refused before the song is touched.
    if (kind != clipboardKind || !tree.isValid() || tree.getNumChildren() == 0)
        return;
    // The position comes in seconds but the song is edited in clocks, so the tempo track converts
    // it.
    range->PasteRange(tree, score->GetTempoTrack().SecondsToClock(Seconds{seconds}).value, wrapperOption);
}

void CollectiveSelectionPanel::selectAll()
{
    // A song without length gives 0 to 0, which deleteSelection, copySelection and paint treat as
    // no range.
    setCollectiveRange(0, std::max(0, range->GetSongEndClock()));
}

void CollectiveSelectionPanel::paint(juce::Graphics& g)
{
    if (!isEnabled() || ctrlAtPress || controlPanelStatus->editTool != 1)
        return;
    const double viewStart = mainPanelStatus->viewStart;
    const double viewLength = static_cast<double>(mainPanelStatus->viewEnd) - viewStart;
    const double width = getWidth();
    if (width <= 0.0 || viewLength <= 0.0)
        return;
    const juce::Range<int> current = collectiveRange();
    const double p = width / viewLength;
    const auto xs = static_cast<float>((current.getStart() - viewStart) * p);
    const auto xe = static_cast<float>((current.getEnd() - viewStart) * p);
    const float left = std::max(0.0f, xs), right = std::min(static_cast<float>(width), xe);
    // Returns before the edge lines as well, so an empty range, or one outside the window, leaves
    // no mark.
    if (left >= right)
        return;
    const auto height = static_cast<float>(getHeight());
    g.setColour(juce::Colour(0xff555555).withAlpha(static_cast<juce::uint8>(0x80)));
    g.fillRect(left - 0.5f, 0.0f, right - left, height);
    g.setColour(juce::Colour(0xff00ffff));
    // The unclipped ends are tested, so a line appears only where the range really starts or stops
    // within the strip, not where the window cuts it off.
    if (xs > 0.0f && xs < width)
        g.fillRect(xs - 0.5f, 0.0f, 1.0f, height);
    if (xe > 0.0f && xe < width)
        g.fillRect(xe - 0.5f, 0.0f, 1.0f, height);
}

void CollectiveSelectionPanel::collectiveSelectedRangeChanged(MainPanelStatus&)
{
    // The new range is read from the status while painting, so a change made by any other user of
    // the status shows up here too.
    repaint();
}
