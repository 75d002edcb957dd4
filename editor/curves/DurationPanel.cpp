/*
 * Draws the end times of a song's phoneme states as vertical lines and lets the user drag, erase,
 * copy, paste and delete the edits. Two parallel lists hold the unedited and edited times in
 * seconds, and an index means the same boundary in both. mouseMove picks the boundary for which
 * mouseDown opens a TimingEditBuffer; dragging changes that buffer's snapshot, and closing it
 * writes the result to the parameter. An erase collects indexes in erasedBoundaries instead, which
 * mouseUp writes in one call. Mouse positions and selections are in clocks, so they pass through
 * the tempo track before they are compared with the lists.
 */
#include "editor/curves/DurationPanel.h"

#include "editor/settings/Config.h"

#include "document/Clipboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr int kPhonemeZoneHeight = 40;
// A boundary can be grabbed when it lies within this many clocks or within kGrabPixels of the
// mouse; either is enough, so the reach holds at both close and wide zoom.
constexpr double kGrabClocks = 40.0;
constexpr double kGrabPixels = 15.0;
constexpr double kBoundaryGap = 0.005; // seconds a single boundary stays from its neighbours
constexpr double kPhonemeGap = 0.025;  // seconds a phoneme end stays from its neighbouring ends
// Slightly above kBoundaryGap, so that a state which an earlier step left at 5 ms still counts as
// short when rounding has made it a trace longer.
constexpr double kShortState = 0.0050000001;
// Seconds; an erase or delete also restores a neighbour whose edited time comes closer than this
// to a restored time, or lies beyond it.
constexpr double kEraseReach = 0.025;

constexpr int kPhonemeLineColourId = 28;
constexpr int kStateLineColourId = 29;
constexpr int kMovedPhonemeLineColourId = 30;
constexpr int kMovedStateLineColourId = 31;
constexpr int kSymbolBoxColourId = 32;

const juce::Identifier clipboardValueType{"ClipboardValue"};
const juce::Identifier durationIndexKey{"DurationIndex"};

bool isUnlabelled(const std::string& symbol)
{
    return symbol == "sil" || symbol == "pau" || symbol == "br";
}

} // namespace

// In phoneme mode the values are centred on g: with 5 states and g = 9 they cover indexes 5 to 13,
// the state ends of the phoneme ending at 9 and the first four of the next one. Index 14, the next
// phoneme's end, stays fixed. Otherwise the single value is g itself. The snapshot is the buffer's
// own copy, so editedTimes stays as it was during the drag.
TimingEditBuffer::TimingEditBuffer(IDurationParameter* parameter, bool phoneme, int g, juce::Time time,
                                   int statesPerPhoneme, const std::vector<double>& editedTimes)
    : durationParameter(parameter), phonemeMode(phoneme), boundary(g), pressTime(time),
      startIndex(phoneme ? g - (statesPerPhoneme - 1) : g),
      values(phoneme ? static_cast<size_t>(std::max(1, 2 * statesPerPhoneme - 1)) : 1, 0.0), snapshot(editedTimes)
{
    // The values must fit into the snapshot from startIndex, or apply would write beyond it.
    valid = startIndex >= 0 && static_cast<size_t>(startIndex) + values.size() <= snapshot.size();
}

// The commit happens here, so a whole drag reaches the parameter as one call with its last values.
// Without a successful apply, as after a click that never moved, nothing is written.
TimingEditBuffer::~TimingEditBuffer()
{
    if (hasContent && durationParameter != nullptr)
        durationParameter->ChangeElapsedTimeParameter(values, startIndex);
}

// Lays the current values over the snapshot. The next drag step reads its neighbours and
// proportions from there, and currentClock draws from it, so each step builds on the one before.
void TimingEditBuffer::apply()
{
    if (!valid)
        return;
    hasContent = true;
    std::copy(values.begin(), values.end(), snapshot.begin() + startIndex);
}

DurationPanel::DurationPanel(IDurationParameter* parameter, Score* s, bool isEditable, ControlPanelStatus* control,
                             MainPanelStatus* mainPanel)
    : BasePanel(s, isEditable, 0.0, control, mainPanel), durationParameter(parameter)
{
    addChildComponent(readoutLabel);
    readoutLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    readoutLabel.setColour(juce::Label::textColourId, juce::Colour(0xffffffff));
    readoutLabel.setSize(100, 15);
    readoutLabel.setFont(juce::Font(13.0f));
    // The label is shown near the mouse pointer; it must let mouse events through to the panel
    // below it.
    readoutLabel.setInterceptsMouseClicks(false, false);
    readSettings();
}

// A drag still open is committed here, by the buffer's destructor.
DurationPanel::~DurationPanel()
{
    closeEditBuffer();
}

// Copies the settings and colours into members, so a change of either shows only after this has
// run again, as lookAndFeelChanged does.
void DurationPanel::readSettings()
{
    auto& config = Config::getInstance();
    displayMode = config.getDisplayModeOfNumericalValues();
    phonemeLineColour = findColour(kPhonemeLineColourId);
    stateLineColour = findColour(kStateLineColourId);
    movedPhonemeLineColour = findColour(kMovedPhonemeLineColourId);
    movedStateLineColour = findColour(kMovedStateLineColourId);
    showStateLines = config.getDisplayStateLine();
}

void DurationPanel::lookAndFeelChanged()
{
    readSettings();
    repaint();
}

// ---- Timing lists ----

void DurationPanel::fetchTimes()
{
    bool fetched = false;
    if (uneditedTimes.empty())
    {
        durationParameter->GetElapsedTimeParameter(uneditedTimes, true);
        fetched = true;
    }
    if (editedTimes.empty())
    {
        durationParameter->GetElapsedTimeParameter(editedTimes, false);
        fetched = true;
    }
    // The state count is read together with the lists, because the index arithmetic of phoneme
    // ends depends on both.
    if (fetched)
        states = durationParameter->GetStatesPerPhoneme();
    // -1 marks a clock that is not converted yet; clockOf fills the entries one by one when they
    // are asked for.
    if (!uneditedTimes.empty() && uneditedClocks.empty())
        uneditedClocks.assign(uneditedTimes.size(), -1);
    if (!editedTimes.empty() && editedClocks.empty())
        editedClocks.assign(editedTimes.size(), -1);
}

// The clock caches have to go together with the times: fetchTimes refills them only when they are
// empty, so clocks left behind would be paired with the new times.
void DurationPanel::clearTimingCaches()
{
    uneditedTimes.clear();
    editedTimes.clear();
    uneditedClocks.clear();
    editedClocks.clear();
}

// Guards the code that indexes both lists with one index or divides by states. An open edit buffer
// must match as well, since currentClock reads its snapshot at the same indexes; a list fetched
// again with another length makes this false until the buffer is closed.
bool DurationPanel::timesUsable() const
{
    return states > 0 && !editedTimes.empty() && editedTimes.size() == uneditedTimes.size() &&
           (editBuffer == nullptr || editBuffer->snapshot.size() == editedTimes.size());
}

double DurationPanel::secondsOf(double clocks) const
{
    // Converting a double outside the int32 range is undefined in C++, so the value is clamped
    // first. The cast then drops the fraction of a clock.
    const double clamped = std::clamp(clocks, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return score->GetTempoTrack().ClockToSeconds(Clock{static_cast<std::int32_t>(clamped)}).value;
}

int DurationPanel::clockOfSeconds(double seconds) const
{
    return score->GetTempoTrack().SecondsToClock(Seconds{seconds}).value;
}

// Returns 0 for an index outside the lists; otherwise converts the time on first use and keeps the
// result.
int DurationPanel::clockOf(int index, bool unedited)
{
    auto& cache = unedited ? uneditedClocks : editedClocks;
    const auto& times = unedited ? uneditedTimes : editedTimes;
    if (index < 0 || static_cast<size_t>(index) >= cache.size() || static_cast<size_t>(index) >= times.size())
        return 0;
    auto& clock = cache[static_cast<size_t>(index)];
    if (clock == -1)
        clock = clockOfSeconds(times[static_cast<size_t>(index)]);
    return clock;
}

// The clock at which a boundary is drawn at this moment. Marks of a running erase come first and
// show the unedited place, then the snapshot of an open drag, then the edited list. Snapshot times
// are converted on every call, because they change with each drag step and a cached clock would
// lag behind.
int DurationPanel::currentClock(int index)
{
    if (erasedBoundaries.contains(index))
        return clockOf(index, true);
    if (editBuffer != nullptr && index >= 0 && static_cast<size_t>(index) < editBuffer->snapshot.size())
        return clockOfSeconds(editBuffer->snapshot[static_cast<size_t>(index)]);
    return clockOf(index, false);
}

// Gives clocks, not seconds, by linear mapping of the visible window. With a view from 1000 to
// 3000 and a width of 500, x = 100 gives 1000 + 4 * 100 = 1400. A width of zero would divide by
// zero, so it gives the view's start.
double DurationPanel::mouseTime(float x) const
{
    const double viewStart = mainPanelStatus->viewStart;
    if (getWidth() <= 0)
        return viewStart;
    return viewStart + (static_cast<double>(mainPanelStatus->viewEnd) - viewStart) / getWidth() * x;
}

// The bottom 40 pixels act on phoneme ends. With the state lines hidden the whole height does, so
// that a line the user can't see is not picked by the mouse.
bool DurationPanel::inPhonemeZone(float y) const
{
    return !showStateLines || y >= static_cast<float>(getHeight() - kPhonemeZoneHeight);
}

// Here a is the unedited and b the edited time. For a = 1.00 and b = 1.25, mode 1 gives "1.25sec",
// mode 2 "(+0.25)1.25sec" and mode 3 "+0.25sec". A negative difference brings its own minus sign,
// so only the plus is added. Other modes give an empty text.
juce::String DurationPanel::formatTiming(double a, double b) const
{
    const double d = b - a;
    switch (displayMode)
    {
    case 1:
        return juce::String(b, 2) + "sec";
    case 2:
        if (a < b)
            return "(+" + juce::String(d, 2) + ")" + juce::String(b, 2) + "sec";
        if (a > b)
            return "(" + juce::String(d, 2) + ")" + juce::String(b, 2) + "sec";
        return juce::String(b, 2) + "sec";
    case 3:
        return (a < b ? "+" : "") + juce::String(d, 2) + "sec";
    default:
        return {};
    }
}

// ---- Mouse ----

void DurationPanel::mouseMove(const juce::MouseEvent& e)
{
    setTooltip({});
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlDown);
    fetchTimes();
    if (!timesUsable() || !hasTimeAxis())
        return;
    const int n = static_cast<int>(editedTimes.size());
    const double t = mouseTime(e.position.x);
    const bool phonemeSearch = inPhonemeZone(e.position.y);

    // The first best is kept on equal distance; the search stops once the distance stops decreasing.
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    const auto consider = [&](int i)
    {
        const double d = clockOf(i, false) - t;
        if (std::abs(d) >= std::abs(bestDistance))
            return false;
        best = i;
        bestDistance = d;
        return true;
    };
    // With 5 states the candidates are 4, 9, 14 and so on. The condition i + states < n leaves out
    // the last phoneme's end, since dragPhonemeEnd needs a following phoneme to take up the
    // change.
    if (phonemeSearch)
    {
        // Only phoneme ends with a phoneme after them: the song's last end moves as a single boundary.
        for (int i = states - 1; i + states < n; i += states)
            if (!consider(i))
                break;
    }
    else
    {
        // The list's last entry is left out, because dragBoundary needs a boundary after the
        // dragged one as its upper limit.
        for (int i = 0; i <= n - 2; ++i)
            if (!consider(i))
                break;
    }

    // The distance in clocks scaled to pixels. In a view of 4000 clocks over 1000 pixels, a
    // boundary 50 clocks away is beyond the 40 clock reach but only 12.5 pixels off, so it is
    // still grabbed.
    const double pixels = std::abs(std::trunc(bestDistance)) * getWidth() /
                          (static_cast<double>(mainPanelStatus->viewEnd) - mainPanelStatus->viewStart);
    if (best < 0 || !(std::abs(bestDistance) <= kGrabClocks || std::abs(pixels) < kGrabPixels))
    {
        overBoundary = false;
        nearBoundary = false;
        return;
    }
    if (isDrawRole(ctrl))
    {
        overBoundary = true;
        setTooltip(formatTiming(uneditedTimes[static_cast<size_t>(best)], editedTimes[static_cast<size_t>(best)]));
        phonemeMode = phonemeSearch;
    }
    else
    {
        overBoundary = false;
        phonemeMode = false;
    }
    hoverIndex = best;
    nearBoundary = true;
}

// Destroying the buffer is what commits it, so this ends a drag by writing it, not by dropping it.
void DurationPanel::closeEditBuffer()
{
    editBuffer.reset();
}

void DurationPanel::mouseDown(const juce::MouseEvent& e)
{
    erasedBoundaries.clear();
    sendChangeMessage();
    // The Ctrl state is fixed at the press; drag and release use this value, so releasing the key
    // halfway doesn't turn one gesture into another.
    ctrlAtPress = e.mods.isCtrlDown();
    rightButtonPress = e.mods.isRightButtonDown();
    // Returning here leaves the selection as it was, so a right click doesn't clear it.
    if (rightButtonPress)
        return;
    const bool ctrl = ctrlAtPress;

    if (isDrawRole(ctrl))
    {
        // An earlier buffer is committed before the new one takes its copy of the edited times.
        closeEditBuffer();
        if (editable && isEnabled() && e.mods.isLeftButtonDown() && nearBoundary)
        {
            fetchTimes();
            editBuffer = std::make_unique<TimingEditBuffer>(durationParameter, phonemeMode, hoverIndex, e.mouseDownTime,
                                                            states, editedTimes);
        }
    }
    // The sweep starts at the press position, so a release without any drag still erases around
    // that point.
    if (isEraseRole(ctrl))
        eraseFromClock = mouseTime(e.position.x);

    if (isBulkSelection(ctrl))
    {
        forwardMouseDown(e);
        anchorPoint = positionToPoint(e.position, shouldSnap(e));
        selectedRange = {-1, -1};
    }
    else if (isSelectRole(ctrl))
    {
        anchorPoint = positionToPoint(e.position, shouldSnap(e));
        const int anchor = static_cast<int>(anchorPoint.x);
        // An empty range at the anchor. If no drag widens it, deleteSelection treats it as nothing
        // selected.
        selectedRange = {anchor, anchor};
    }
    else
    {
        selectedRange = {-1, -1};
    }
    repaint();
}

void DurationPanel::mouseDrag(const juce::MouseEvent& e)
{
    // A right-button press starts no gesture, so its drag continues none.
    if (!editable || !isEnabled() || !e.mouseWasDraggedSinceMouseDown() || rightButtonPress)
        return;
    const bool ctrl = ctrlAtPress;
    if (isEraseRole(ctrl))
        eraseSweep(e);
    else if (isBulkSelection(ctrl))
        forwardMouseDrag(e);
    else if (isSelectRole(ctrl))
        dragSelection(e);
    else if (isDrawRole(ctrl))
        dragBoundary(e);
    repaint();
}

void DurationPanel::dragBoundary(const juce::MouseEvent& e)
{
    if (editBuffer == nullptr)
        return;
    auto& buffer = *editBuffer;
    const int g = buffer.boundary;
    // A buffer from another press, or a boundary outside its snapshot, doesn't belong to this
    // drag; it is closed, which writes what it already holds.
    if (g < 0 || static_cast<size_t>(g) >= buffer.snapshot.size() || buffer.pressTime != e.mouseDownTime)
    {
        closeEditBuffer();
        return;
    }
    fetchTimes();
    if (!timesUsable())
        return;
    const auto& s = buffer.snapshot;
    const int n = static_cast<int>(s.size());
    const double t = secondsOf(mouseTime(e.position.x));

    if (!buffer.phonemeMode)
    {
        // The hover index may be stale once the lists were fetched again: reads outside end the step.
        if (g + 1 >= n)
            return;
        // The first boundary has no predecessor, so the start of the song at 0 seconds is its
        // lower limit.
        const double prev = g == 0 ? 0.0 : s[static_cast<size_t>(g - 1)];
        const double next = s[static_cast<size_t>(g + 1)];
        // The upper limit is applied last and wins in a narrow gap. Between 1.000 and 1.008, a
        // mouse at 1.004 is first raised to 1.005 and then lowered to 1.003. With 5 ms or less
        // between the neighbours, the result no longer lies above prev and the step is skipped.
        const double clamped = std::min(std::max(t, prev + kBoundaryGap), next - kBoundaryGap);
        if (!(prev < clamped && clamped < next))
            return;
        buffer.values[0] = std::max(0.0, clamped);
        buffer.apply();
        readoutLabel.setText(formatTiming(uneditedTimes[static_cast<size_t>(g)], clamped), juce::dontSendNotification);
        readoutLabel.setVisible(true);
        readoutLabel.setBounds(e.x, e.y + 20, 100, 15);
        return;
    }
    dragPhonemeEnd(buffer, t);
}

// Moves the phoneme end g and rescales the states on both sides. The previous phoneme end c and
// the next one d stay fixed, so what one phoneme gains the other loses.
void DurationPanel::dragPhonemeEnd(TimingEditBuffer& buffer, double t)
{
    const auto& s = buffer.snapshot;
    const int n = static_cast<int>(s.size());
    const int g = buffer.boundary;
    const int S = states;
    // Every read lies within [g - S, g + S]; outside the snapshot the step writes nothing.
    if (!isPhonemeEnd(g) || g - S < -1 || g + S >= n || buffer.values.size() != static_cast<size_t>(2 * S - 1))
        return;
    const auto at = [&](int i) { return s[static_cast<size_t>(i)]; };
    const double c = g == S - 1 ? 0.0 : at(g - S);
    const double d = at(g + S);
    // Keeps the new end 25 ms away from both neighbouring ends, with the upper limit applied last.
    const double end = std::min(d - kPhonemeGap, std::max(c + kPhonemeGap, t));
    auto& v = buffer.values;
    const int mid = S - 1; // v[mid] is the phoneme end

    // The states of the phoneme, between c and the new end.
    bool shortState = false;
    for (int i = g; i > g - (S - 1); --i)
        shortState = shortState || at(i) - at(i - 1) <= kShortState;
    const double span = at(g) - c;
    // A phoneme (or the next one) of no length, as a project file may hold, has nothing to scale.
    if (span <= 0.0)
        return;
    // Without short states each state simply scales by r. With one, 25 ms are set aside first and
    // every written state gets 5 ms on top of its scaled length. With 5 states, c = 1.000 and an
    // end dragged from 1.100 to 1.225, r = (0.225 - 0.025) / 0.1 = 2, so a state of 4 ms becomes 2
    // * 4 + 5 = 13 ms.
    double r = shortState ? (end - c - kPhonemeGap) / span : (end - c) / span;
    double m = shortState ? kBoundaryGap : 0.0;
    // The results are built aside. If the next phoneme turns out to have no length, the return
    // below leaves the values of the last complete step in place for the commit.
    std::vector<double> next(v.size());
    next[static_cast<size_t>(mid)] = std::max(end, 0.0);
    // Runs backwards from the new end, since each state's start is its end less its new length.
    // The old lengths come from the snapshot, which stays unchanged until apply.
    for (int j = mid - 1; j >= 0; --j)
    {
        const int b = g - mid + j; // the boundary of v[j]
        next[static_cast<size_t>(j)] = std::max(0.0, next[static_cast<size_t>(j + 1)] - (r * (at(b + 1) - at(b)) + m));
    }

    // The first states of the next phoneme, between the new end and d.
    shortState = false;
    for (int i = g + 1; i <= g + S - 1; ++i)
        shortState = shortState || at(i) - at(i - 1) <= kShortState;
    const double nextSpan = d - at(g);
    if (nextSpan <= 0.0)
        return;
    // The next phoneme is handled the same way but forwards from the new end, and its remaining
    // state fills the space up to d. As end is at most d - 0.025, the range can't fall below zero
    // when the 25 ms are taken off, apart from rounding.
    double range = d - end;
    m = 0.0;
    if (shortState)
    {
        range -= kPhonemeGap;
        m = kBoundaryGap;
    }
    r = range / nextSpan;
    for (int j = mid + 1; j < static_cast<int>(v.size()); ++j)
    {
        const int b = g - mid + j;
        next[static_cast<size_t>(j)] = std::max(0.0, r * (at(b) - at(b - 1)) + m + next[static_cast<size_t>(j - 1)]);
    }
    v = next;
    buffer.apply();
}

// Marks the edited boundaries between the last mouse position and this one; the parameter is not
// touched before mouseUp. Working on the stretch between two events, not on single points, keeps a
// fast movement from skipping boundaries.
void DurationPanel::eraseSweep(const juce::MouseEvent& e)
{
    const double now = mouseTime(e.position.x);
    const bool inside = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight();
    if (eraseFromClock.has_value() && inside)
    {
        fetchTimes();
        if (timesUsable())
        {
            const int n = static_cast<int>(editedTimes.size());
            double lo = std::max(0.0, *eraseFromClock);
            double hi = std::max(0.0, now);
            // The mouse may move to the left, while the searches below need the limits in
            // ascending order.
            if (lo > hi)
                std::swap(lo, hi);
            const double loSeconds = secondsOf(lo);
            const double hiSeconds = secondsOf(hi);
            int first = 0;
            while (first < n && editedTimes[static_cast<size_t>(first)] < loSeconds)
                ++first;
            int end = first;
            while (end < n && !(editedTimes[static_cast<size_t>(end)] > hiSeconds))
                ++end;
            std::vector<int> swept;
            // The boundary just before the stretch also counts when the stretch starts less than
            // 40 clocks after it, so the eraser needn't hit a line exactly.
            if (first > 0 && lo < clockOf(first - 1, false) + kGrabClocks)
                swept.push_back(first - 1);
            for (int i = first; i < end; ++i)
                swept.push_back(i);
            if (end < n && end + 1 < n && clockOf(end + 1, false) < hi + kGrabClocks)
                swept.push_back(end);

            const bool phonemeEndsOnly = inPhonemeZone(e.position.y);
            for (int i : swept)
            {
                if (phonemeEndsOnly && !isPhonemeEnd(i))
                    continue;
                const double edited = editedTimes[static_cast<size_t>(i)];
                const double unedited = uneditedTimes[static_cast<size_t>(i)];
                // A boundary that was never moved has nothing to restore and starts no search for
                // neighbours.
                if (edited == unedited)
                    continue;
                erasedBoundaries.addIfNotAlreadyThere(i);
                // A restored boundary must not collide with the neighbours it passed.
                int j = i;
                // Going back to an earlier time can pass edited neighbours on the left. If a
                // boundary returns from 1.20 to 1.00 and its left neighbour is edited to 1.10,
                // that one is above 0.975 and is marked too; the test then goes on from the
                // neighbour's own unedited time. The other branch does the same to the right.
                // State ends are included here even in the phoneme zone, as the order of the times
                // depends on them.
                if (edited > unedited)
                {
                    while (j > 0 && editedTimes[static_cast<size_t>(j - 1)] >
                                        uneditedTimes[static_cast<size_t>(j)] - kEraseReach)
                        erasedBoundaries.addIfNotAlreadyThere(--j);
                }
                else
                {
                    while (j + 1 < n && editedTimes[static_cast<size_t>(j + 1)] <
                                            uneditedTimes[static_cast<size_t>(j)] + kEraseReach)
                        erasedBoundaries.addIfNotAlreadyThere(++j);
                }
            }
        }
    }
    // Updated outside the panel as well, so that a sweep coming back in starts from the last
    // position, not from where it left.
    eraseFromClock = now;
}

void DurationPanel::mouseUp(const juce::MouseEvent& e)
{
    readoutLabel.setVisible(false);
    if (!rightButtonPress && isEraseRole(ctrlAtPress))
    {
        // Covers the way since the last drag event, and is the only sweep of a click without a
        // drag.
        eraseSweep(e);
        int lo = erasedBoundaries.isEmpty() ? 0 : erasedBoundaries.getFirst(), hi = lo;
        // The marks are in the order they were found, not sorted, so the lowest and highest are
        // searched for.
        for (int i : erasedBoundaries)
        {
            lo = std::min(lo, i);
            hi = std::max(hi, i);
        }
        // Marks of lists fetched again since are not written.
        if (!erasedBoundaries.isEmpty() && timesUsable() && lo >= 0 && hi < static_cast<int>(editedTimes.size()))
        {
            // One call writes the whole stretch from lo to hi. With marks 7 and 5 it covers 5 to
            // 7, and the unmarked 6 keeps its edited time.
            std::vector<double> values(editedTimes.begin() + lo, editedTimes.begin() + hi + 1);
            for (int i : erasedBoundaries)
                values[static_cast<size_t>(i - lo)] = uneditedTimes[static_cast<size_t>(i)];
            durationParameter->ChangeElapsedTimeParameter(values, lo);
        }
    }
    else
    {
        closeEditBuffer();
    }
    eraseFromClock.reset();
    erasedBoundaries.clear();
    // Publishes the selection in the shared status, from which enablementChanged takes it back
    // when the panel is enabled. Gestures that don't select publish -1 and -1.
    mainPanelStatus->secondRangeStart = selectedRange.getStart();
    mainPanelStatus->secondRangeEnd = selectedRange.getEnd();
    repaint();
}

void DurationPanel::mouseEnter(const juce::MouseEvent& e)
{
    ctrlDown = e.mods.isCtrlDown();
}

void DurationPanel::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    ctrlDown = mods.isCtrlDown();
}

void DurationPanel::enablementChanged()
{
    if (isEnabled())
        selectedRange = {mainPanelStatus->secondRangeStart, mainPanelStatus->secondRangeEnd};
}

juce::MouseCursor DurationPanel::getMouseCursor()
{
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlDown);
    if (isEraseRole(ctrl))
        return eraserCursor;
    if (isSelectRole(ctrl))
        return juce::MouseCursor::NormalCursor;
    if (isDrawRole(ctrl))
        return overBoundary ? juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor) : pencilCursor;
    return juce::Component::getMouseCursor();
}

// ---- Painting ----

void DurationPanel::paint(juce::Graphics& g)
{
    fetchTimes();
    if (!timesUsable() || !hasTimeAxis())
        return;
    const int n = static_cast<int>(editedTimes.size());
    const float h = static_cast<float>(getHeight());
    const double viewStart = mainPanelStatus->viewStart;
    const double viewEnd = mainPanelStatus->viewEnd;
    const double scale = getWidth() / (viewEnd - viewStart);
    const auto xOf = [&](int clock) { return static_cast<float>((clock - viewStart) * scale); };
    const auto inView = [&](int clock) { return viewStart <= clock && clock < viewEnd; };

    for (int i = 0; i < n; ++i)
    {
        const bool end = isPhonemeEnd(i);
        if (!end && !showStateLines)
            continue;
        const int o = clockOf(i, true);
        const int c = currentClock(i);
        g.setColour(end ? phonemeLineColour : stateLineColour);
        // An unmoved boundary is one line over the full height. A moved one has three parts: at a
        // height of 160, the old place from 0 to 20, a slanted link from 20 to 40 and the new
        // place from 40 down. Clocks are compared, so an edit too small to change the clock is
        // drawn as unmoved.
        if (o == c)
        {
            if (inView(o))
                g.fillRect(xOf(o) - 0.5f, 0.0f, 1.0f, h);
            continue;
        }
        if (inView(o))
            g.fillRect(xOf(o) - 0.5f, 0.0f, 1.0f, h / 8.0f);
        if (inView(o) || inView(c))
            g.drawLine(xOf(o), h / 8.0f, xOf(c), h / 4.0f, 1.0f);
        if (inView(c))
        {
            g.setColour(end ? movedPhonemeLineColour : movedStateLineColour);
            g.fillRect(xOf(c) - 0.5f, h / 4.0f, 1.0f, h - h / 4.0f);
        }
    }

    std::vector<std::string> symbols;
    durationParameter->GetPhonemeList(symbols);
    const int p = static_cast<int>(symbols.size());
    if (p >= 3)
    {
        g.setFont(juce::Font("Arial", 15.0f, juce::Font::plain));
        const auto box = findColour(kSymbolBoxColourId);
        const auto text = findColour(juce::TextEditor::highlightedTextColourId);
        const int top = getHeight() - kPhonemeZoneHeight;
        // The first and last phonemes (the song's edges) are not labelled.
        for (int k = 1; k <= p - 2; ++k)
        {
            // A phoneme starts at the end of the one before it. With 5 states, phoneme 1 lies
            // between the boundaries 4 and 9.
            const int startIndex = k * states - 1;
            const int endIndex = k * states + states - 1;
            if (endIndex >= n)
                break;
            const auto& symbol = symbols[static_cast<size_t>(k)];
            if (isUnlabelled(symbol))
                continue;
            const int cs = currentClock(startIndex);
            const int ce = currentClock(endIndex);
            if (!inView(cs) && !inView(ce))
                continue;
            const float xs = xOf(cs);
            const float w = xOf(ce) - xs - 2.0f;
            if (!(w > 0.0f))
                continue;
            g.setColour(box);
            g.fillRect(xs, static_cast<float>(top), w, 35.0f);
            g.setColour(text);
            g.drawText(juce::String::fromUTF8(symbol.c_str()),
                       juce::Rectangle<float>(xs + 2.0f, static_cast<float>(top), w, 35.0f),
                       juce::Justification::bottomLeft, true);
        }
    }

    if (isEnabled())
        paintSelection(g, getHeight());
}

// ---- Clipboard ----

std::pair<int, int> DurationPanel::coveredBoundaries() const
{
    const double start = secondsOf(selectedRange.getStart());
    const double end = secondsOf(selectedRange.getEnd());
    const int n = static_cast<int>(editedTimes.size());
    int first = 0;
    while (first < n && editedTimes[static_cast<size_t>(first)] < start)
        ++first;
    int last = first - 1;
    while (last + 1 < n && editedTimes[static_cast<size_t>(last + 1)] <= end)
        ++last;
    return {first, last};
}

void DurationPanel::deleteSelection()
{
    if (selectedRange.getStart() == selectedRange.getEnd())
        return;
    fetchTimes();
    if (!timesUsable())
        return;
    auto [first, last] = coveredBoundaries();
    if (first > last)
        return;
    const int n = static_cast<int>(editedTimes.size());
    const auto edited = [&](int i) { return editedTimes[static_cast<size_t>(i)]; };
    const auto unedited = [&](int i) { return uneditedTimes[static_cast<size_t>(i)]; };
    // Widens the stretch as the erase sweep does: edited neighbours which the restored ends would
    // pass or come within 25 ms of are restored too, or the times could end up out of order.
    while (first > 0 && edited(first - 1) > unedited(first) - kEraseReach)
        --first;
    while (last + 1 < n && edited(last + 1) < unedited(last) + kEraseReach)
        ++last;
    durationParameter->ChangeElapsedTimeParameter(
        std::vector<double>(uneditedTimes.begin() + first, uneditedTimes.begin() + last + 1), first);
}

void DurationPanel::copySelection(Clipboard& clipboard)
{
    fetchTimes();
    if (!timesUsable())
        return;
    const auto [first, last] = coveredBoundaries();
    if (first >= static_cast<int>(editedTimes.size()))
        return;
    std::vector<double> offsets;
    // Stores how far each boundary was moved, not its time, so that the clip can be laid over
    // other phonemes. A selection that lies between two boundaries gives no offsets, and pasteAt
    // ignores such a clip.
    for (int i = first; i <= last; ++i)
        offsets.push_back(editedTimes[static_cast<size_t>(i)] - uneditedTimes[static_cast<size_t>(i)]);
    juce::ValueTree tree(clipboardValueType);
    // The position of the first boundary within its phoneme; pasteAt uses it to start at the same
    // state.
    tree.setProperty(durationIndexKey, first % states, nullptr);
    clipboard.Set(clipboardKind, tree, {{clipboardKind, offsets}});
}

void DurationPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values values;
    clipboard.Get(kind, tree, values);
    const auto found = values.find(clipboardKind);
    if (kind != clipboardKind || !tree.isValid() || found == values.end() || found->second.empty())
        return;
    fetchTimes();
    if (!timesUsable())
        return;
    const auto n = static_cast<juce::int64>(editedTimes.size());
    juce::int64 q = 0;
    while (q < n && uneditedTimes[static_cast<size_t>(q)] < seconds)
        ++q;
    // No unedited time at or after the position: nowhere to lay the clip.
    if (q == n)
        return;
    const auto index = tree.hasProperty(durationIndexKey) ? static_cast<juce::int64>(tree[durationIndexKey]) : 0;
    // Rounds q up to the next multiple of states and adds the stored position. With 5 states, q =
    // 7 and index 2 this gives 10 + 2 = 12, the same state in the first phoneme that starts at or
    // after q.
    const juce::int64 f = index + (q + states - 1) / states * states;
    if (f < 0 || !(f + 1 < n))
        return;
    const auto& offsets = found->second;
    // Stops one short of the list's end, because the check below reads the boundary after each
    // target.
    const auto count = std::min(static_cast<juce::int64>(offsets.size()), n - f - 1);
    std::vector<double> results;
    bool changed = false;
    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto b = static_cast<size_t>(f + i);
        const double candidate = uneditedTimes[b] + offsets[static_cast<size_t>(i)];
        const double before = b == 0 ? 0.0 : uneditedTimes[b - 1];
        // A moved time is accepted only strictly between the unedited times of its neighbours;
        // otherwise the boundary keeps its present edited time, while the rest of the clip is
        // still pasted.
        const double result = before < candidate && candidate < uneditedTimes[b + 1] ? candidate : editedTimes[b];
        changed = changed || result != editedTimes[b];
        results.push_back(result);
    }
    // If every result equals the present time, the parameter is not called at all.
    if (changed)
        durationParameter->ChangeElapsedTimeParameter(results, static_cast<int>(f));
}

void DurationPanel::selectAll()
{
    selectedRange = {-1, -1};
    fetchTimes();
    if (editedTimes.empty())
        return;
    // From the start of the song to the last edited boundary; with no times loaded the selection
    // stays cleared.
    selectedRange = {0, clockOf(static_cast<int>(editedTimes.size()) - 1, false)};
    repaint();
}
