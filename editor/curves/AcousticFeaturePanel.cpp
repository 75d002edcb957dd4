/*
 * Draws one frame parameter as a curve and lets the user draw, erase, move, copy and paste its
 * values. Two layers meet here: engine values, cached per cell in valueCache and filled by a timer
 * or just before a move, and edited values, read from frameParameter when needed. A press that
 * draws, erases or grabs the curve opens a ChangeBuffer, drags add segments to it, and dropping it
 * on release commits the stroke. Painting shows the layers and starts the timer when a needed cell
 * is missing.
 */
#include "editor/curves/AcousticFeaturePanel.h"

#include "editor/curves/ChangeBuffer.h"
#include "editor/curves/CurveMarkers.h"

#include "document/Clipboard.h"
#include "editor/settings/Config.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using CurveMarkers::isReal;

// Clamps before the cast, because converting a double outside int's range is undefined in C++. The
// cast drops the fraction, so 7.9 gives 7, and NaN gives 0.
int saturatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

AcousticFeaturePanel::AcousticFeaturePanel(IFrameParameter* frameParameter, Score* score, bool editable,
                                           ControlPanelStatus* controlPanelStatus, MainPanelStatus* mainPanelStatus,
                                           AcousticFeatureInfo info, std::function<double()> offsetSource)
    : BasePanel(score, editable, 0.0, controlPanelStatus, mainPanelStatus), info(std::move(info)),
      frameParameter(frameParameter), offsetSource(std::move(offsetSource))
{
    addChildComponent(readoutLabel);
    readoutLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    readoutLabel.setColour(juce::Label::textColourId, juce::Colour(0xffffffff));
    readoutLabel.setSize(readoutWidth, readoutHeight);
    readoutLabel.setFont(juce::Font(13.0f));
    // The label follows the pen just below it; it must not take the stroke's mouse events.
    readoutLabel.setInterceptsMouseClicks(false, false);
    // The parameters info and offsetSource were moved from in the initialiser list and hide the
    // members of the same name, so the body must reach the members through this->.
    curveColour = findColour(this->info.colourId);
    displayMode = Config::getInstance().getDisplayModeOfNumericalValues();
    // One entry per cell of the song, marked as not loaded. The lower bound of 0 keeps a negative
    // length from becoming a huge unsigned size.
    valueCache.assign(static_cast<size_t>(std::max(0, endPosition())), CurveMarkers::notLoaded);
    displayOffset = this->offsetSource ? this->offsetSource() : 0.0;
}

AcousticFeaturePanel::~AcousticFeaturePanel()
{
    // A stroke still open is committed here, which goes through frameParameter, so that object has
    // to outlive the panel.
    stopTimer();
    commitStroke();
}

int AcousticFeaturePanel::endPosition()
{
    return frameParameter->GetEndPosition();
}

// Throws away the cached engine values and sizes the cache anew for the song's current length. The
// timer stops here and is started again by a paint that finds a needed cell missing.
void AcousticFeaturePanel::reload()
{
    stopTimer();
    valueCache.assign(static_cast<size_t>(std::max(0, endPosition())), CurveMarkers::notLoaded);
    displayOffset = offsetSource ? offsetSource() : 0.0;
}

// ---- Mapping ----

double AcousticFeaturePanel::bottomValue() const
{
    // A bottom of 0.5 gives the minimum and a top of -0.5 the maximum. With a range of 0 to 10,
    // bottom 0.25 and top -0.25 show 2.5 to 7.5. A fixed-scale panel ignores both and spans its
    // full range.
    const double r = info.maximum - info.minimum;
    return info.fixedScale ? info.minimum : info.minimum + (0.5 - mainPanelStatus->bottom) * r;
}

double AcousticFeaturePanel::topValue() const
{
    const double r = info.maximum - info.minimum;
    return info.fixedScale ? info.maximum : info.maximum - (mainPanelStatus->top + 0.5) * r;
}

// Pixels per unit of value, over the same span as topValue() minus bottomValue(). An empty or
// reversed span gives 0, which code dividing by the scale has to test for first.
double AcousticFeaturePanel::getVerticalScale()
{
    const double h = getHeight();
    const double r = info.maximum - info.minimum;
    const double span = info.fixedScale ? r : (mainPanelStatus->bottom - mainPanelStatus->top) * r;
    return span > 0.0 ? h / span : 0.0;
}

double AcousticFeaturePanel::valueAtY(double y)
{
    const double scale = getVerticalScale();
    if (scale == 0.0)
        return bottomValue();
    // y grows downwards and values upwards: with height 100, scale 10 and bottom value 0, y 30
    // gives (100 - 30) / 10 = 7.
    return (getHeight() - y) / scale + bottomValue();
}

double AcousticFeaturePanel::yOfValue(double value)
{
    return getHeight() - getVerticalScale() * (value - bottomValue());
}

juce::Point<double> AcousticFeaturePanel::positionToPoint(juce::Point<float> position, bool snap)
{
    const double time = BasePanel::positionToPoint(position, snap).x;
    // Keeps the value inside the shown range when the pointer leaves the panel. Only the time is
    // taken from the base class.
    const double y = std::clamp(static_cast<double>(position.y), 0.0, static_cast<double>(getHeight()));
    return {time, valueAtY(y)};
}

// Returns -1 without a time axis. The result is not limited to the song, so callers compare it
// with the cache size or the end position themselves.
int AcousticFeaturePanel::cellAt(float x) const
{
    if (!hasTimeAxis())
        return -1;
    const double viewStart = mainPanelStatus->viewStart;
    const double length = static_cast<double>(mainPanelStatus->viewEnd) - viewStart;
    return saturatedInt(viewStart + length / getWidth() * x) / CurveMarkers::clocksPerCell;
}

// first is included and last is not: with 10 clocks a cell, a view from clock 25 to 95 gives first
// 2 and last 9, so cells 2 to 8. False means the range is empty.
bool AcousticFeaturePanel::visibleCells(int& first, int& last) const
{
    const int n = static_cast<int>(valueCache.size());
    first = std::max(0, mainPanelStatus->viewStart / CurveMarkers::clocksPerCell);
    last = std::min(n, mainPanelStatus->viewEnd / CurveMarkers::clocksPerCell);
    return first < last;
}

AcousticFeaturePanel::Hit AcousticFeaturePanel::hitTestCurve(juce::Point<float> point)
{
    Hit result;
    if (!hasTimeAxis())
        return result;
    const double viewStart = mainPanelStatus->viewStart;
    const double length = static_cast<double>(mainPanelStatus->viewEnd) - viewStart;
    const int cell = saturatedInt(viewStart + length / getWidth() * point.x + 0.5) / CurveMarkers::clocksPerCell;
    if (cell < 0 || cell >= static_cast<int>(valueCache.size()))
        return result;
    const double engine = valueCache[static_cast<size_t>(cell)];
    // Until the engine value is loaded there is no hit, even where an edited value exists, since
    // the result carries both.
    if (engine == CurveMarkers::notLoaded)
        return result;
    const double edited = frameParameter->GetFrameParameterValue(static_cast<int>(info.type), false, cell);
    // The pointer is compared with the value that counts at this cell: the edited one if it is
    // real, otherwise the engine's. A hit means less than 20 pixels above or below it.
    const double v = isReal(edited) ? edited : engine;
    if (!isReal(v))
        return result;
    const double top = topValue(), bottom = bottomValue();
    if (top == bottom)
        return result;
    const double h = getHeight();
    if (std::abs(point.y - h * (top - v) / (top - bottom)) < 20.0)
        result = {true, engine, edited};
    return result;
}

// ---- Texts ----

juce::String AcousticFeaturePanel::formatValue(double e, double d) const
{
    const auto shown = [this](double x) { return info.toDisplay ? info.toDisplay(x, displayOffset) : x; };
    const auto single = [&](double x)
    { return displayMode != 0 && info.toDisplay ? juce::String(shown(x), 2) + info.unit : juce::String(); };
    if (!isReal(e) && !isReal(d))
        return {};
    if (!isReal(e))
        return single(d);
    // Without a real edited value there is no difference to compute, so mode 3 shows a fixed +0.00
    // and the other modes fall back to the engine value.
    if (!isReal(d))
        return displayMode == 3 ? "+0.00" + info.unit : single(e);
    // With 0.20 from the engine and 0.50 edited, shown unconverted and without a unit, mode 1
    // gives 0.50, mode 2 gives (+0.30)0.50 and mode 3 gives +0.30. A negative difference brings
    // its own minus sign, so only the plus is added by hand.
    const double shownEngine = shown(e), shownEdited = shown(d);
    const juce::String diff(shownEdited - shownEngine, 2);
    const juce::String edited(shownEdited, 2);
    switch (displayMode)
    {
    case 1:
        return edited + info.unit;
    case 2:
        return (d > e ? "(+" : "(") + diff + ")" + edited + info.unit;
    case 3:
        return (d > e ? "+" : "") + diff + info.unit;
    default:
        return {};
    }
}

// The start belongs to a range and the end does not, so an empty range or the cleared {-1, -1}
// contains nothing. Lying in either the panel's own selection or the collective one is enough.
bool AcousticFeaturePanel::inSelection(double time) const
{
    const auto contains = [time](int start, int end) { return start <= time && time < end; };
    return contains(selectedRange.getStart(), selectedRange.getEnd()) ||
           contains(mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd());
}

void AcousticFeaturePanel::mouseMove(const juce::MouseEvent& e)
{
    // Both are cleared first, so a move off the curve or over a disabled panel leaves no old
    // tooltip or resize cursor behind. getMouseCursor reads the flag.
    setTooltip({});
    overCurveInSelection = false;
    if (!editable || !isEnabled())
        return;
    const Hit hit = hitTestCurve(e.getPosition().toFloat());
    if (!hit.hit)
        return;
    setTooltip(formatValue(hit.engineValue, hit.editedValue));
    overCurveInSelection = inSelection(positionToPoint(e.position, false).x);
}

void AcousticFeaturePanel::showReadout(const juce::MouseEvent& e, const std::vector<double>& values, int startCell)
{
    // values[0] belongs to startCell, so the pointer's cell is shifted by it further down. A
    // pointer outside those cells leaves the label as it was.
    const int idx = cellAt(e.position.x);
    if (idx < startCell || idx >= startCell + static_cast<int>(values.size()) || idx < 0 ||
        idx >= static_cast<int>(valueCache.size()))
        return;
    // Engine values come only from the timer and the bounded loads: a cell not loaded yet shows the
    // edited value alone.
    const double engine = valueCache[static_cast<size_t>(idx)];
    readoutLabel.setText(formatValue(engine, values[static_cast<size_t>(idx - startCell)]), juce::dontSendNotification);
    readoutLabel.setBounds(e.x, e.y + 20, readoutWidth, readoutHeight);
    readoutLabel.setVisible(true);
}

// ---- Strokes ----

bool AcousticFeaturePanel::isJoinMode() const
{
    return altDown && isDrawRole(gestureCtrl(ctrlAtPress, ctrlDown));
}

void AcousticFeaturePanel::commitStroke()
{
    // The commit may broadcast a change; the editor reloads the panels from that message later.
    changeBuffer.reset();
}

void AcousticFeaturePanel::beginStroke(juce::int64 pressTime, juce::Point<double> point)
{
    // The old stroke has to be committed before the edited values are read, or the snapshot handed
    // to the new buffer would lack it.
    commitStroke();
    std::vector<double> snapshot;
    frameParameter->GetFrameParameter(static_cast<int>(info.type), snapshot, false, 0, endPosition(), false);
    changeBuffer = std::make_unique<ChangeBuffer>(frameParameter, info.type, snapshot, pressTime, point, isJoinMode());
}

juce::Range<int> AcousticFeaturePanel::activeRange(bool ctrl) const
{
    if (isBulkSelection(ctrl))
        return {mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd()};
    return selectedRange;
}

void AcousticFeaturePanel::mouseDown(const juce::MouseEvent& e)
{
    // These run before the checks below, so a press with the right button or on a read-only panel
    // also ends an open stroke and notifies the listeners.
    commitStroke();
    sendChangeMessage();
    ctrlAtPress = e.mods.isCtrlDown();
    if (!editable || !isEnabled() || e.mods.isRightButtonDown())
        return;
    const bool ctrl = ctrlAtPress;
    const juce::int64 pressTime = e.mouseDownTime.toMilliseconds();
    if (isDrawRole(ctrl) || isEraseRole(ctrl))
    {
        anchorPoint = positionToPoint(e.position, false);
        selectedRange = {-1, -1};
        beginStroke(pressTime, positionToPoint(e.mouseDownPosition, false));
    }
    else if (isSelectRole(ctrl))
    {
        // A press on the curve inside a selection opens a buffer, and mouseDrag tells a move from
        // a new selection by whether that buffer exists. The other branch therefore opens none,
        // and commitStroke above has already dropped any older one.
        if (hitTestCurve(e.mouseDownPosition).hit && inSelection(positionToPoint(e.position, false).x))
        {
            // A vertical move of the selected part; the selection stays.
            anchorPoint = positionToPoint(e.position, false);
            beginStroke(pressTime, positionToPoint(e.mouseDownPosition, false));
        }
        else
        {
            forwardMouseDown(e);
            anchorPoint = positionToPoint(e.position, shouldSnap(e));
            const auto tool = controlPanelStatus->editTool;
            const int at = saturatedInt(anchorPoint.x);
            // An empty range at the press point is the start of this panel's own selection. The
            // remaining combinations set {-1, -1}, the value for no selection.
            if ((!ctrl && (tool == 0 || tool == 5)) || (ctrl && tool == 4))
                selectedRange = {at, at};
            else
                selectedRange = {-1, -1};
        }
    }
    repaint();
}

void AcousticFeaturePanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!editable || !isEnabled())
        return;
    // Drag events that arrive before the pointer has really moved are ignored, so a plain click
    // adds no segment.
    if (e.position == e.mouseDownPosition && !e.mouseWasDraggedSinceMouseDown())
        return;
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlDown);
    if (isDrawRole(ctrl) || isEraseRole(ctrl))
        drawStep(e);
    else if (isSelectRole(ctrl))
    {
        if (changeBuffer != nullptr)
            dragSelectedRange(e);
        else if (isBulkSelection(ctrl))
            forwardMouseDrag(e);
        else
            dragSelection(e);
    }
    repaint();
}

// Adds the piece between a start point and the pointer to the open stroke. A straight line starts
// at the press point in every step, while freehand drawing and erasing go on from the buffer's
// last point.
void AcousticFeaturePanel::drawStep(const juce::MouseEvent& e)
{
    if (changeBuffer == nullptr || !hasTimeAxis())
        return;
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlDown);
    const bool line = controlPanelStatus->editTool == 3 && !ctrl;
    const juce::Point<double> from = line ? anchorPoint : changeBuffer->getLastPoint();
    const int fromCell = saturatedInt(from.x) / CurveMarkers::clocksPerCell;
    const int toCell = cellAt(e.position.x);
    // Shift keeps a straight line level by reusing the value at the press point.
    const double toValue = line && e.mods.isShiftDown() ? anchorPoint.y : valueAtY(e.position.y);

    int m = fromCell, l = toCell;
    double t = from.y, o = toValue;
    // Dragging to the left gives a reversed piece. Cells and values are swapped together, so m <=
    // l holds from here on and t stays the value at m.
    if (m > l)
    {
        std::swap(m, l);
        std::swap(t, o);
    }
    const int end = endPosition();
    if (l <= 0 || m >= end)
        return;
    // The minimum is allowed and the maximum is not. A piece with either end outside is dropped
    // whole, also when erasing.
    const auto inRange = [this](double v) { return v >= info.minimum && v < info.maximum; };
    if (!inRange(t) || !inRange(o))
        return;
    // Cut the segment at the song's first and last cells.
    const auto valueAtCell = [&](double x) { return t + (x - m) * (o - t) / (l - m); };
    if (m < 0)
    {
        // The value is computed before m changes, since valueAtCell reads the current ends by
        // reference. From cell -2 with value 1 to cell 8 with value 2, cell 0 gets 1 + 2 * 1 / 10
        // = 1.2.
        t = valueAtCell(0.0);
        m = 0;
    }
    if (l >= end)
    {
        o = valueAtCell(end - 1.0);
        l = end - 1;
    }
    // Both ends in one cell add nothing, which also rules out a division by zero below. The buffer
    // is untouched, so a freehand stroke still goes on from its old point at the next step.
    const int n = l - m;
    if (n < 1)
        return;
    const bool erase = isEraseRole(ctrl);
    // Both end cells are written, hence n + 1 values: going from 1 to 3 over cells 4 to 8 gives 1,
    // 1.5, 2, 2.5 and 3.
    std::vector<double> values(static_cast<size_t>(n) + 1);
    if (erase)
    {
        // Plain erasing removes the edit, so the engine value counts again. With Shift, a panel
        // whose info allows it stores the off marker instead, which painting and moving treat as a
        // state of its own.
        const bool off = e.mods.isShiftDown() && info.shiftEraseWritesOff;
        std::fill(values.begin(), values.end(), off ? CurveMarkers::off : CurveMarkers::unedited);
    }
    else
    {
        for (int i = 0; i <= n; ++i)
            values[static_cast<size_t>(i)] = t + i * (o - t) / n;
    }
    changeBuffer->addSegment(m, values, positionToPoint(e.position, false));
    if (!erase)
        showReadout(e, values, m);
}

// Fills the missing cells from first up to end at once, because a move needs engine values that
// the timer may not have fetched yet. Each round starts at the first missing cell and takes as
// many values as come back, cut to the range so that the copy stays inside the cache.
void AcousticFeaturePanel::loadEngineCells(int first, int end)
{
    end = std::min(end, static_cast<int>(valueCache.size()));
    for (int from = std::max(0, first);;)
    {
        while (from < end && valueCache[static_cast<size_t>(from)] != CurveMarkers::notLoaded)
            ++from;
        if (from >= end)
            return;
        std::vector<double> out;
        frameParameter->GetFrameParameter(static_cast<int>(info.type), out, true, from, -1, false);
        const int count = std::min(static_cast<int>(out.size()), end - from);
        std::copy(out.begin(), out.begin() + count, valueCache.begin() + from);
        // A round that brings nothing (or only not-loaded values) ends the loading.
        if (count == 0 || valueCache[static_cast<size_t>(from)] == CurveMarkers::notLoaded)
            return;
    }
}

void AcousticFeaturePanel::dragSelectedRange(const juce::MouseEvent& e)
{
    const juce::Range<int> range = activeRange(gestureCtrl(ctrlAtPress, ctrlDown));
    if (range.getLength() <= 0 || range.getStart() < 0 || range.getEnd() < 0)
        return;
    // The distance is taken from the press, not from the last drag event, so it is applied to
    // values read from frameParameter and not to the buffer's earlier result.
    const double dy = std::nearbyint(e.position.y - e.mouseDownPosition.y);
    const double scale = getVerticalScale();
    if (dy == 0.0 || scale == 0.0)
        return;
    // y grows downwards, hence the minus sign: 20 pixels up at 10 pixels per unit gives -(-20) /
    // 10 = 2.
    const double delta = -dy / scale;
    const int s = range.getStart() / CurveMarkers::clocksPerCell;
    const int f = std::min(range.getEnd() / CurveMarkers::clocksPerCell, static_cast<int>(valueCache.size()));
    if (s >= f)
        return;
    loadEngineCells(s, f);
    std::vector<double> edited;
    frameParameter->GetFrameParameter(static_cast<int>(info.type), edited, false, s, f - s, false);
    std::vector<double> moved(edited.size());
    for (size_t i = 0; i < edited.size(); ++i)
    {
        // An edited value moves, and a cell switched off stays off. An unedited cell starts from
        // the engine value and so becomes an edit, unless the engine has no real value there.
        const double u = edited[i];
        const double engine = valueCache[static_cast<size_t>(s) + i];
        if (isReal(u))
            moved[i] = u + delta;
        else if (u == CurveMarkers::off)
            moved[i] = CurveMarkers::off;
        else
            moved[i] = isReal(engine) ? engine + delta : CurveMarkers::unedited;
    }
    changeBuffer->addSegment(s, moved, positionToPoint(e.position, false));
    showReadout(e, moved, s);
}

void AcousticFeaturePanel::mouseUp(const juce::MouseEvent&)
{
    readoutLabel.setVisible(false);
    commitStroke();
    // Hands the selection over through the shared status, {-1, -1} included. enablementChanged
    // takes it up in a panel that becomes enabled.
    mainPanelStatus->secondRangeStart = selectedRange.getStart();
    mainPanelStatus->secondRangeEnd = selectedRange.getEnd();
}

void AcousticFeaturePanel::mouseEnter(const juce::MouseEvent& e)
{
    // Takes the key state on entry, so that role and join mode fit keys already held down before
    // the pointer arrived.
    ctrlDown = e.mods.isCtrlDown();
    altDown = e.mods.isAltDown();
    repaint();
}

void AcousticFeaturePanel::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    if (mods.isAltDown() != altDown)
    {
        // Set before beginStroke, because the new buffer's join mode is read from altDown. The
        // last point is passed by value and so outlives the old buffer, which beginStroke drops.
        altDown = mods.isAltDown();
        if (changeBuffer != nullptr)
            // Commits what was drawn so far; the next part takes the new join mode.
            beginStroke(juce::Time::currentTimeMillis(), changeBuffer->getLastPoint());
        repaint();
    }
    ctrlDown = mods.isCtrlDown();
}

void AcousticFeaturePanel::enablementChanged()
{
    if (isEnabled())
        selectedRange = {mainPanelStatus->secondRangeStart, mainPanelStatus->secondRangeEnd};
}

void AcousticFeaturePanel::lookAndFeelChanged()
{
    // Colour and display mode are kept as copies for painting and texts, so both have to be read
    // again here.
    curveColour = findColour(info.colourId);
    displayMode = Config::getInstance().getDisplayModeOfNumericalValues();
}

juce::MouseCursor AcousticFeaturePanel::getMouseCursor()
{
    const bool ctrl = gestureCtrl(ctrlAtPress, ctrlDown);
    if (isEraseRole(ctrl))
        return eraserCursor;
    if (isSelectRole(ctrl))
        return overCurveInSelection ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor;
    if (isDrawRole(ctrl))
        return controlPanelStatus->editTool == 3 && !ctrl ? juce::MouseCursor(juce::MouseCursor::CrosshairCursor)
                                                          : pencilCursor;
    return juce::Component::getMouseCursor();
}

// ---- Engine values ----

void AcousticFeaturePanel::updateTimer()
{
    // Paint calls this to keep the timer running while a cell in view, or in the selection of an
    // enabled panel, is still missing.
    int first = 0, last = 0;
    bool missing = false;
    if (visibleCells(first, last))
        for (int i = first; i < last && !missing; ++i)
            missing = valueCache[static_cast<size_t>(i)] == CurveMarkers::notLoaded;
    if (!missing && isEnabled() && selectedRange.getStart() >= 0)
    {
        const int n = static_cast<int>(valueCache.size());
        for (int i = selectedRange.getStart() / CurveMarkers::clocksPerCell;
             i < std::min(n, selectedRange.getEnd() / CurveMarkers::clocksPerCell) && !missing; ++i)
            missing = valueCache[static_cast<size_t>(i)] == CurveMarkers::notLoaded;
    }
    // A running timer is left alone: starting it again on every paint would restart its countdown
    // and could keep putting off the next tick.
    if (missing && !isTimerRunning())
        startTimer(timerMilliseconds);
    else if (!missing)
        stopTimer();
}

void AcousticFeaturePanel::timerCallback()
{
    // A hidden panel stops loading. Once it is shown again, painting restarts the timer if cells
    // are still missing.
    if (!isVisible())
    {
        stopTimer();
        return;
    }
    const int n = static_cast<int>(valueCache.size());
    int first = std::max(0, mainPanelStatus->viewStart / CurveMarkers::clocksPerCell);
    int last = std::min(n, mainPanelStatus->viewEnd / CurveMarkers::clocksPerCell);
    if (isEnabled() && selectedRange.getStart() >= 0 && selectedRange.getLength() > 0)
    {
        // Widens the range to one stretch over view and selection, including the cells between
        // them: cells 100 to 200 in view and 300 to 350 selected give 100 to 350.
        first = std::min(first, selectedRange.getStart() / CurveMarkers::clocksPerCell);
        last = std::max(last, std::min(n, selectedRange.getEnd() / CurveMarkers::clocksPerCell));
    }
    int from = first;
    while (from < last && valueCache[static_cast<size_t>(from)] != CurveMarkers::notLoaded)
        ++from;
    if (from >= last)
    {
        stopTimer();
        return;
    }
    // One request per tick. What comes back is kept up to the end of the cache, even past last,
    // and the repaint leads to updateTimer, which decides whether to go on.
    std::vector<double> out;
    frameParameter->GetFrameParameter(static_cast<int>(info.type), out, true, from, -1, true);
    const int count = std::min(static_cast<int>(out.size()), n - from);
    std::copy(out.begin(), out.begin() + count, valueCache.begin() + from);
    repaint();
}

// ---- Painting ----

void AcousticFeaturePanel::addRuns(juce::Path& path, int first, int last, const std::function<double(int)>& valueOf)
{
    // Turns the cells from first up to last into connected lines. A value that is not real ends
    // the current run, so markers leave gaps instead of being drawn as numbers.
    const double viewStart = mainPanelStatus->viewStart;
    const double length = static_cast<double>(mainPanelStatus->viewEnd) - viewStart;
    const double width = getWidth();
    bool inRun = false;
    int runPoints = 0;
    juce::Point<float> last_;
    const auto closeRun = [&]
    {
        // A run of one point has no length to stroke, so it is extended by two pixels to be
        // visible.
        if (inRun && runPoints == 1)
            path.lineTo(last_.translated(2.0f, 0.0f));
        inRun = false;
        runPoints = 0;
    };
    for (int i = first; i < last; ++i)
    {
        // 10.0 is the number of clocks in a cell and has to match CurveMarkers::clocksPerCell, or
        // the curve would not lie where cellAt looks for it. For a view of clocks 100 to 300 on
        // 400 pixels, cell 15 lands at (150 - 100) * 400 / 200 = 100.
        const double x = (10.0 * i - viewStart) * width / length;
        if (x >= width)
            break;
        const double v = valueOf(i);
        if (!isReal(v))
        {
            closeRun();
            continue;
        }
        const juce::Point<float> p(static_cast<float>(x), static_cast<float>(yOfValue(v)));
        if (!inRun)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
        inRun = true;
        ++runPoints;
        last_ = p;
    }
    closeRun();
}

void AcousticFeaturePanel::paint(juce::Graphics& g)
{
    if (!hasTimeAxis())
        return;
    int first = 0, last = 0;
    const int n = static_cast<int>(valueCache.size());
    // A view that starts past the last cell has nothing to load or draw. The timer is stopped here
    // because this return skips updateTimer.
    if (std::max(0, mainPanelStatus->viewStart / CurveMarkers::clocksPerCell) >= n)
    {
        stopTimer();
        return;
    }
    visibleCells(first, last);
    std::vector<double> edited;
    if (first < last)
        frameParameter->GetFrameParameter(static_cast<int>(info.type), edited, false, first, last - first, false);
    if (n == 0 || edited.empty())
        return;
    updateTimer();
    // Cuts the range to the edited values that came back, so editedAt stays within the vector.
    last = std::min(last, first + static_cast<int>(edited.size()));
    const bool enabled = isEnabled();
    const bool join = isJoinMode();
    const auto editedAt = [&](int i) { return edited[static_cast<size_t>(i - first)]; };
    const auto engineAt = [&](int i) { return valueCache[static_cast<size_t>(i)]; };
    juce::Path a, b, c;
    // Here a is the engine curve, b the edited one and c the engine curve again over cells
    // switched off. During a stroke b comes from the buffer, which was given a snapshot of the
    // stored values, so edits outside the stroke can stay in view.
    if (enabled && !join)
    {
        addRuns(a, first, last, engineAt);
        addRuns(b, first, last,
                [&](int i) { return changeBuffer != nullptr ? changeBuffer->valueAt(i) : editedAt(i); });
        addRuns(c, first, last,
                [&](int i) { return editedAt(i) == CurveMarkers::off ? engineAt(i) : CurveMarkers::unedited; });
    }
    else
    {
        // In join mode or on a disabled panel, a is the resulting curve: the edit where it is
        // real, a gap where it is off, the engine value elsewhere. On an enabled panel b then adds
        // just the cells the open stroke contains.
        addRuns(a, first, last,
                [&](int i)
                {
                    const double d = editedAt(i);
                    return isReal(d) ? d : (d == CurveMarkers::off ? CurveMarkers::off : engineAt(i));
                });
        if (enabled && changeBuffer != nullptr)
            addRuns(b, first, last,
                    [&](int i)
                    { return changeBuffer->containsCell(i) ? changeBuffer->valueAt(i) : CurveMarkers::unedited; });
    }
    const auto h = static_cast<float>(getHeight());
    g.setColour(curveColour);
    g.strokePath(
        a, juce::PathStrokeType(enabled ? 2.0f : 1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    if (enabled && !a.isEmpty())
    {
        // Each run of the engine curve closed down to the bottom edge.
        juce::Path fill;
        // addRuns makes nothing but subpath starts and lines, so no other element type needs
        // handling. A new start closes the run before it, and the last run is closed after the
        // loop.
        juce::Path::Iterator it(a);
        bool open = false;
        juce::Point<float> start, end;
        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
            {
                if (open)
                    fill.lineTo(end.x, h), fill.lineTo(start.x, h), fill.closeSubPath();
                start = end = {it.x1, it.y1};
                fill.startNewSubPath(start);
                open = true;
            }
            else if (it.elementType == juce::Path::Iterator::lineTo)
            {
                end = {it.x1, it.y1};
                fill.lineTo(end);
            }
        }
        if (open)
            fill.lineTo(end.x, h), fill.lineTo(start.x, h), fill.closeSubPath();
        juce::ColourGradient gradient(curveColour.withAlpha(static_cast<juce::uint8>(33)), 0.0f, 0.0f,
                                      curveColour.withAlpha(static_cast<juce::uint8>(0)), 0.0f, h, false);
        gradient.addColour(0.65, curveColour.withAlpha(static_cast<juce::uint8>(26)));
        g.setGradientFill(gradient);
        g.fillPath(fill);
    }
    g.setColour(juce::Colour(join ? joinStrokeColour : strokeColour));
    g.strokePath(b, juce::PathStrokeType(2.0f));
    g.setColour(juce::Colour(0xffffffff));
    g.strokePath(c, juce::PathStrokeType(2.5f));
    if (enabled)
        paintSelection(g, getHeight());
}

// Shows the cached engine curve alone, without edits, stroke or selection. Missing cells still
// arrive through updateTimer, and an empty visible range stops the timer.
void LogF0WithVibratoPanel::paint(juce::Graphics& g)
{
    if (!hasTimeAxis())
        return;
    int first = 0, last = 0;
    if (!visibleCells(first, last))
    {
        stopTimer();
        return;
    }
    updateTimer();
    juce::Path path;
    addRuns(path, first, last, [this](int i) { return valueCache[static_cast<size_t>(i)]; });
    g.setColour(curveColour);
    g.strokePath(path, juce::PathStrokeType(isEnabled() ? 2.0f : 1.5f));
}

// ---- Clipboard ----

void AcousticFeaturePanel::deleteSelection()
{
    const int start = selectedRange.getStart(), end = selectedRange.getEnd();
    if (end - start <= 0 || start < 0 || end < 0)
        return;
    // With 10 clocks a cell, a selection of clocks 25 to 61 covers cells 2 to 5. One shorter than
    // a cell may cover none, and one that reaches past the song's end is left alone, not cut.
    const int s = start / CurveMarkers::clocksPerCell, f = end / CurveMarkers::clocksPerCell;
    if (s >= f || s < 0 || f > endPosition())
        return;
    frameParameter->ChangeFrameParameter(static_cast<int>(info.type),
                                         std::vector<double>(static_cast<size_t>(f - s), CurveMarkers::unedited), s);
}

void AcousticFeaturePanel::copySelection(Clipboard& clipboard)
{
    const int start = selectedRange.getStart(), end = selectedRange.getEnd();
    if (end - start <= 0 || start < 0)
        return;
    // Takes the edited layer, not the engine's values. An empty result leaves the clipboard as it
    // was.
    std::vector<double> values;
    const int s = start / CurveMarkers::clocksPerCell;
    frameParameter->GetFrameParameter(static_cast<int>(info.type), values, false, s,
                                      end / CurveMarkers::clocksPerCell - s, false);
    if (!values.empty())
        clipboard.Set(info.clipboardKind, juce::ValueTree("ClipboardValue"), {{info.clipboardKind, values}});
}

void AcousticFeaturePanel::pasteAt(Clipboard& clipboard, double seconds)
{
    // The tempo map clamps negative times to the song's start: a position before it pastes nothing.
    if (!editable || !(seconds >= 0.0))
        return;
    // The negated test above also turns away NaN, for which >= is false.
    const int c = score->GetTempoTrack().SecondsToClock(Seconds{seconds}).value / CurveMarkers::clocksPerCell;
    const int end = endPosition();
    if (c < 0 || c >= end)
        return;
    int kind = -1;
    juce::ValueTree tree;
    Clipboard::Values map;
    clipboard.Get(kind, tree, map);
    std::vector<double> values = map[info.clipboardKind];
    // The kind alone decides, so values can also be pasted into a panel for another type with the
    // same clipboardKind, as types 8 and 11 have.
    if (kind != info.clipboardKind || values.empty())
        return;
    // Cuts what would run past the last cell: 8 values pasted at cell 95 of a 100-cell song keep
    // 5.
    if (static_cast<int>(values.size()) > end - c)
        values.resize(static_cast<size_t>(end - c));
    frameParameter->ChangeFrameParameter(static_cast<int>(info.type), values, c);
}

void AcousticFeaturePanel::selectAll()
{
    // The end is the first clock after the last cell, since a range does not include its end.
    selectedRange = {0, endPosition() * CurveMarkers::clocksPerCell};
    repaint();
}
