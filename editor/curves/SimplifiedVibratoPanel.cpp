/*
 * Shows the engine's pitch curve where vibrato is on, puts a selectable block over each complete
 * run of it in view, and turns drawn strokes into vibrato edits. Painting finds visible cells that
 * are not loaded and starts a timer; its ticks fill the three engine caches, and the tick that
 * finds the visible pitch complete stops the timer and builds the blocks. Mouse gestures, deletion
 * and paste end in ChangeVibrato, which receives amplitude and frequency together from the same
 * start cell. Caches and blocks belong to one state of the song and are dropped together by reset.
 * A cell is 10 clocks long throughout.
 */
#include "editor/curves/SimplifiedVibratoPanel.h"

#include "editor/curves/VibratoValues.h"

#include "document/Clipboard.h"

#include <algorithm>
#include <cmath>

using namespace VibratoValues;

namespace
{
// Clock 487.9 is cut to 487 and lies in cell 48. The division rounds towards zero, so times just
// below 0 also land in cell 0.
int cellOfTime(double time)
{
    return static_cast<int>(time) / 10;
}

// The run of `values` merged with `segment` from `s` on, both starting at their
// cells.
void mergeRun(int& startCell, std::vector<double>& values, int s, const std::vector<double>& segment)
{
    const int oldEnd = startCell + static_cast<int>(values.size());
    const int newStart = std::min(startCell, s);
    const int newEnd = std::max(oldEnd, s + static_cast<int>(segment.size()));
    // Cells covered by neither run stay unedited, and where both cover a cell the segment wins
    // because it is copied last. Values for cells 10 to 13 merged with two values from cell 16
    // give a run of 8 from cell 10, with 14 and 15 unedited.
    std::vector<double> merged(static_cast<size_t>(newEnd - newStart), kUnedited);
    std::copy(values.begin(), values.end(), merged.begin() + (startCell - newStart));
    std::copy(segment.begin(), segment.end(), merged.begin() + (s - newStart));
    startCell = newStart;
    values = std::move(merged);
}
} // namespace

// ---- The stroke ----

SimplifiedVibratoPanel::ChangeBuffer::ChangeBuffer(IFrameParameter* frameParameter_, juce::Point<double> point)
    : frameParameter(frameParameter_), lastPoint(point)
{
}

// Adds one piece of the stroke. The first piece becomes the run as it is and fixes the stroke's
// direction; later pieces are merged into it and may extend it on either side. A piece with a
// negative start cell is dropped, and the last point then stays where it was.
void SimplifiedVibratoPanel::ChangeBuffer::addSegment(int s, std::vector<double> segment, juce::Point<double> point)
{
    if (s < 0)
        return;
    if (!hasContent)
    {
        // The direction compares the new point with the press point, so it has to be taken before
        // lastPoint is overwritten.
        leftToRight = point.x >= lastPoint.x;
        lastPoint = point;
        startCell = s;
        values = std::move(segment);
        hasContent = true;
        return;
    }
    lastPoint = point;
    mergeRun(startCell, values, s, segment);
}

// Closing the buffer is what writes the stroke, as a single vibrato change. Nothing is written
// without a target or content, so a press without a drag leaves the song unchanged.
SimplifiedVibratoPanel::ChangeBuffer::~ChangeBuffer()
{
    IFrameParameter* target = frameParameter.get();
    if (target == nullptr || !hasContent || startCell < 0 || values.empty())
        return;
    const int end = target->GetEndPosition();
    // A stroke may run past the end of the song: 10 values from cell 95 in a song of 100 cells are
    // cut to 5. A stroke that starts behind the end becomes empty and is dropped below.
    if (startCell + static_cast<int>(values.size()) > end)
        values.resize(static_cast<size_t>(std::max(0, end - startCell)));
    if (values.empty())
        return;
    const int n = static_cast<int>(values.size());
    std::vector<double> editedPitch, enginePitch, amplitude, frequency;
    // The same cells are read twice, first with the edits and then as the engine gives them,
    // because the conversion needs both next to the drawn curve.
    target->GetFrameParameter(kPitchType, editedPitch, false, startCell, n, false);
    target->GetFrameParameter(kPitchType, enginePitch, true, startCell, n, false);
    strokeToVibrato(values, editedPitch, enginePitch, amplitude, frequency);
    // Nothing known of the pitch there: no empty step.
    if (amplitude.empty())
        return;
    target->ChangeVibrato(kAmplitudeType, amplitude, startCell, kFrequencyType, frequency, startCell);
}

// ---- The view ----

SimplifiedVibratoPanel::SimplifiedVibratoPanel(IFrameParameter* frameParameter_, Score* score_, bool editable_,
                                               ControlPanelStatus* controlPanelStatus_,
                                               MainPanelStatus* mainPanelStatus_, double minLog_, double maxLog_)
    : BasePanel(score_, editable_, 0.0, controlPanelStatus_, mainPanelStatus_), frameParameter(frameParameter_),
      minLog(minLog_), maxLog(maxLog_)
{
    // Sizes the caches to the song and marks them as not loaded; the loading itself waits for the
    // first paint or range change.
    reset();
    mainPanelStatus->addCollectiveSelectedRangeListener(this);
}

SimplifiedVibratoPanel::~SimplifiedVibratoPanel()
{
    mainPanelStatus->removeCollectiveSelectedRangeListener(this);
    stopTimer();
    // An open stroke is still written here, since destroying its buffer commits it.
    stroke.reset();
    for (auto& block : blocks)
        block->removeMouseListener(this);
    blocks.clear();
}

int SimplifiedVibratoPanel::endPosition()
{
    IFrameParameter* target = frameParameter.get();
    return target == nullptr ? 0 : std::max(0, target->GetEndPosition());
}

// Returns the panel to its unloaded state, with caches of the song's present length. It does not
// start loading again by itself: the next paint sees the unloaded cells and starts the timer. The
// blocks have to go too, because their cells and pitches come from the old caches.
void SimplifiedVibratoPanel::reset()
{
    stopTimer();
    for (auto& block : blocks)
    {
        block->removeMouseListener(this);
        removeChildComponent(block.get());
    }
    blocks.clear();
    const auto cells = static_cast<size_t>(endPosition());
    engineAmplitude.assign(cells, kNotLoaded);
    engineFrequency.assign(cells, kNotLoaded);
    enginePitch.assign(cells, kNotLoaded);
}

// ---- Mappings ----

bool SimplifiedVibratoPanel::hasMapping() const
{
    // The conversions between values and pixels divide by the log span and by the visible share of
    // it, so both must be above zero. Callers that convert positions check this first.
    return hasTimeAxis() && getHeight() > 0 && std::max(maxLog, minLog) - minLog > 0.0 &&
           mainPanelStatus->bottom - mainPanelStatus->top > 0.0;
}

// The vertical view is a pair of fractions of the log span, where bottom = 0.5 is minLog and top =
// -0.5 is the upper limit. With limits 4 and 8, bottom = 0.25 and top = -0.25, the panel shows 5
// to 7.
double SimplifiedVibratoPanel::bottomValue() const
{
    const double span = std::max(maxLog, minLog) - minLog;
    return minLog + (0.5 - mainPanelStatus->bottom) * span;
}

double SimplifiedVibratoPanel::getVerticalScale()
{
    if (!hasMapping())
        return 0.0;
    const double span = std::max(maxLog, minLog) - minLog;
    // Pixels per log unit: a height of 200 showing 5 to 7 gives 100, so value 6 lies at y = 100.
    // The early result 0 stands for no mapping, and valueAtY tests for it before dividing.
    return getHeight() / (span * (mainPanelStatus->bottom - mainPanelStatus->top));
}

double SimplifiedVibratoPanel::yOfValue(double value)
{
    return getHeight() - getVerticalScale() * (value - bottomValue());
}

double SimplifiedVibratoPanel::valueAtY(double y)
{
    const double scale = getVerticalScale();
    return scale > 0.0 ? (getHeight() - y) / scale + bottomValue() : bottomValue();
}

// Returns clocks in x and a log value in y, not pixels. The height is clamped to the panel first,
// so a pointer above or below it yields the value at the nearest edge.
juce::Point<double> SimplifiedVibratoPanel::positionToPoint(juce::Point<float> position, bool snap)
{
    const double time = BasePanel::positionToPoint(position, snap).x;
    const double y = std::clamp(static_cast<double>(position.y), 0.0, static_cast<double>(getHeight()));
    return {time, valueAtY(y)};
}

bool SimplifiedVibratoPanel::visibleCells(int& first, int& last) const
{
    // The range is half open and rounds both ends down: a view of 25 to 485 clocks gives cells 2
    // to 47. The cell cut by the right edge is left out, the one cut by the left edge is included.
    first = mainPanelStatus->viewStart / 10;
    last = std::min(static_cast<int>(enginePitch.size()), mainPanelStatus->viewEnd / 10);
    return first >= 0 && first < last;
}

// The pitch cache alone decides whether loading must go on. The indexing is unchecked, so first
// and last must come from visibleCells, which limits them to the cache.
bool SimplifiedVibratoPanel::visiblePitchNotLoaded(int first, int last) const
{
    for (int i = first; i < last; ++i)
        if (enginePitch[static_cast<size_t>(i)] == kNotLoaded)
            return true;
    return false;
}

bool SimplifiedVibratoPanel::isLoaded() const
{
    int first = 0, last = 0;
    // An empty visible range counts as loaded, since there is nothing to wait for.
    return !isTimerRunning() && (!visibleCells(first, last) || !visiblePitchNotLoaded(first, last));
}

bool SimplifiedVibratoPanel::vibratoOn(int cell, double editedAmplitude, double editedFrequency) const
{
    const auto c = static_cast<size_t>(cell);
    if (c >= engineAmplitude.size() || c >= engineFrequency.size())
        return false;
    // Amplitude and frequency must both be present, each from the edit or, failing that, from the
    // engine. An edit of kOff beats a real engine value, so one switched-off half turns the
    // vibrato off in that cell.
    return editedAmplitude != kOff && (isReal(editedAmplitude) || isReal(engineAmplitude[c])) &&
           editedFrequency != kOff && (isReal(editedFrequency) || isReal(engineFrequency[c]));
}

bool SimplifiedVibratoPanel::loadedAt(int cell) const
{
    // A negative cell becomes a huge unsigned index and fails the size tests, so it counts as not
    // loaded.
    const auto c = static_cast<size_t>(cell);
    return c < enginePitch.size() && c < engineAmplitude.size() && c < engineFrequency.size() &&
           enginePitch[c] != kNotLoaded && engineAmplitude[c] != kNotLoaded && engineFrequency[c] != kNotLoaded;
}

bool SimplifiedVibratoPanel::ctrlState() const
{
    return gestureCtrl(ctrlAtPress, ctrlNow);
}

// ---- Loading and blocks ----

void SimplifiedVibratoPanel::timerCallback()
{
    IFrameParameter* target = frameParameter.get();
    int first = 0, last = 0;
    const bool any = visibleCells(first, last);
    // A hidden panel goes on loading only while the current tool makes a bulk selection; otherwise
    // this tick stops the timer.
    const bool active = isVisible() || isBulkSelection(ctrlState());
    if (target != nullptr && active && any && visiblePitchNotLoaded(first, last))
    {
        struct Cache
        {
            int type;
            std::vector<double>* values;
        };
        // Each tick asks for at most one chunk per cache, starting at that cache's first missing
        // cell. If cells 100 to 159 are visible and 120 is the first gap, a chunk of 25 fills 120
        // to 144 and the next tick goes on at 145.
        for (const Cache& cache : {Cache{kAmplitudeType, &engineAmplitude}, Cache{kFrequencyType, &engineFrequency},
                                   Cache{kPitchWithVibratoType, &enginePitch}})
        {
            auto& values = *cache.values;
            const int end = std::min(last, static_cast<int>(values.size()));
            int c = first;
            while (c < end && values[static_cast<size_t>(c)] != kNotLoaded)
                ++c;
            if (c >= end)
                continue;
            std::vector<double> chunk;
            target->GetFrameParameter(cache.type, chunk, true, c, -1, true);
            // The chunk may be shorter or longer than the visible rest, so its own size and the
            // end of the view both limit the copy. An empty chunk leaves the gap, and the next
            // tick asks for it again.
            for (size_t k = 0; k < chunk.size() && c + static_cast<int>(k) < end; ++k)
                values[static_cast<size_t>(c) + k] = chunk[k];
        }
        repaint();
        return;
    }
    // The timer has to stop before the blocks are updated, because buildBlocks returns at once
    // while it is running.
    stopTimer();
    updateBlocks();
    repaint();
}

// Adds blocks that are missing in the visible range and then moves all blocks, old and new, to
// their place in the current view. Blocks are not removed here; that is left to reset.
void SimplifiedVibratoPanel::updateBlocks()
{
    if (!hasMapping())
        return;
    buildBlocks();
    for (auto& block : blocks)
        placeBlock(*block);
}

// Scans the visible cells for runs with vibrato and makes a block for each run whose start and end
// are both in view. It needs the timer stopped and caches at least as long as the song, since the
// scan indexes them without further checks.
void SimplifiedVibratoPanel::buildBlocks()
{
    IFrameParameter* target = frameParameter.get();
    const int songCells = endPosition();
    if (target == nullptr || isTimerRunning() || songCells <= 0 ||
        static_cast<int>(engineAmplitude.size()) < songCells || static_cast<int>(engineFrequency.size()) < songCells ||
        static_cast<int>(enginePitch.size()) < songCells)
        return;
    const int b = mainPanelStatus->viewStart / 10;
    const int visibleEnd = std::min(songCells, mainPanelStatus->viewEnd / 10);
    if (b < 0 || b >= visibleEnd)
        return;
    std::vector<double> amplitude, frequency;
    target->GetFrameParameter(kAmplitudeType, amplitude, false, b, visibleEnd - b, false);
    target->GetFrameParameter(kFrequencyType, frequency, false, b, visibleEnd - b, false);
    // Either list may come back shorter than asked for, so the scan ends where the shorter one
    // does.
    const int e =
        std::min({visibleEnd, b + static_cast<int>(amplitude.size()), b + static_cast<int>(frequency.size())});
    const auto on = [&](int c)
    {
        const double pitch = enginePitch[static_cast<size_t>(c)];
        return vibratoOn(c, amplitude[static_cast<size_t>(c - b)], frequency[static_cast<size_t>(c - b)]) &&
               pitch != kUnedited && pitch != kOff;
    };
    int open = -1;
    // The scan begins one cell late because a run opens only after a loaded cell without vibrato.
    // With a view from cell 10 and vibrato in 10 to 14 and 20 to 24, the first run has no visible
    // start and gets no block; the second opens at 20 and closes at 25 with length 5.
    for (int c = b + 1; c < e; ++c)
    {
        const bool here = on(c);
        if (open < 0)
        {
            if (here && !on(c - 1) && loadedAt(c - 1))
                open = c;
            continue;
        }
        // A cell that is not loaded cannot prove that the run has ended, so it does not close it.
        // A run still open when the scan ends gets no block.
        if (here || !loadedAt(c))
            continue;
        const int start = open, length = c - open;
        open = -1;
        // A run that already has a block keeps it, and with it the block's selection.
        const auto same = std::find_if(blocks.begin(), blocks.end(),
                                       [&](const auto& block)
                                       { return block->getStartCell() == start && block->getLengthCells() == length; });
        if (same != blocks.end())
            continue;
        std::vector<double> pitch(enginePitch.begin() + start, enginePitch.begin() + c);
        auto block = std::make_unique<VibratoBlock>(target, controlPanelStatus, start, pitch);
        block->setEditable(editable);
        // Blocks are kept in order of their start cells; the Shift range in selectByClick depends
        // on this.
        const auto at = std::find_if(blocks.begin(), blocks.end(),
                                     [&](const auto& other) { return other->getStartCell() >= start; });
        VibratoBlock& added = **blocks.insert(at, std::move(block));
        addAndMakeVisible(added);
        // Presses on a block must reach this panel's mouseDown too, where selecting and erasing
        // are decided.
        added.addMouseListener(this, false);
        added.setVisible(isEnabled());
    }
}

// Converts the block's cells and value range to pixels. At 800 pixels for 1600 clocks, a block
// from cell 20 with 5 cells spans x = 100 to 125, and the margin widens it to 96 to 129. The view
// must have a mapping, which updateBlocks checks.
void SimplifiedVibratoPanel::placeBlock(VibratoBlock& block)
{
    const double viewStart = mainPanelStatus->viewStart;
    const double p = getWidth() / (mainPanelStatus->viewEnd - viewStart);
    const double left = (10.0 * block.getStartCell() - viewStart) * p;
    const double right = (10.0 * (block.getStartCell() + block.getLengthCells()) - viewStart) * p;
    // The y axis points down, so the largest value gives the top edge.
    const double top = yOfValue(block.getMaxValue());
    const double bottom = yOfValue(block.getMinValue());
    const auto rect = juce::Rectangle<double>::leftTopRightBottom(left, top, right, bottom).toNearestInt().expanded(4);
    block.setBounds(rect.getX(), rect.getY(), std::max(0, rect.getWidth()), std::max(0, rect.getHeight()));
}

// Tells a press on a block from one on the panel itself, for which it returns null.
VibratoBlock* SimplifiedVibratoPanel::blockOf(juce::Component* component) const
{
    for (const auto& block : blocks)
        if (block.get() == component)
            return block.get();
    return nullptr;
}

void SimplifiedVibratoPanel::deselectAll()
{
    for (auto& block : blocks)
        block->setSelected(false);
}

// ---- Painting ----

void SimplifiedVibratoPanel::paint(juce::Graphics& g)
{
    int first = 0, last = 0;
    if (!hasMapping() || !visibleCells(first, last))
        return;
    // Loading is driven by painting: scrolling to cells that were not fetched yet restarts the
    // timer here.
    if (visiblePitchNotLoaded(first, last) && !isTimerRunning())
        startTimer(timerMilliseconds);
    IFrameParameter* target = frameParameter.get();
    if (target == nullptr)
        return;
    std::vector<double> amplitude, frequency;
    target->GetFrameParameter(kAmplitudeType, amplitude, false, first, last - first, false);
    target->GetFrameParameter(kFrequencyType, frequency, false, first, last - first, false);

    const double w = getWidth();
    const double viewStart = mainPanelStatus->viewStart;
    const double perClock = w / (mainPanelStatus->viewEnd - viewStart);
    juce::Path path;
    bool drawing = false;
    for (int i = first; i < last; ++i)
    {
        const auto x = static_cast<float>(perClock * (10.0 * i - viewStart));
        if (x >= w)
            break;
        const auto k = static_cast<size_t>(i - first);
        const double pitch = enginePitch[static_cast<size_t>(i)];
        // A cell without vibrato, pitch or fetched edits breaks the curve, and the next good cell
        // starts a new sub-path, so gaps are not bridged by a line.
        if (k < amplitude.size() && k < frequency.size() && isReal(pitch) && vibratoOn(i, amplitude[k], frequency[k]))
        {
            const auto y = static_cast<float>(yOfValue(pitch));
            if (drawing)
                path.lineTo(x, y);
            else
                path.startNewSubPath(x, y);
            drawing = true;
        }
        else
            drawing = false;
    }
    const bool enabled = isEnabled();
    g.setColour(findColour(7));
    g.strokePath(path, juce::PathStrokeType(enabled ? 2.0f : 1.5f));
    // A disabled panel shows just the thinner curve, without stroke or selection.
    if (!enabled)
        return;
    if (stroke != nullptr && stroke->getHasContent())
    {
        juce::Path line;
        bool on = false;
        const auto& values = stroke->getValues();
        for (size_t k = 0; k < values.size(); ++k)
        {
            if (!isReal(values[k]))
            {
                on = false;
                continue;
            }
            const auto x =
                static_cast<float>(perClock * (10.0 * (stroke->getStartCell() + static_cast<int>(k)) - viewStart));
            const auto y = static_cast<float>(yOfValue(values[k]));
            if (on)
                line.lineTo(x, y);
            else
                line.startNewSubPath(x, y);
            on = true;
        }
        g.setColour(findColour(0));
        g.strokePath(line, juce::PathStrokeType(2.0f));
    }
    paintSelection(g, getHeight());
}

void SimplifiedVibratoPanel::paintOverChildren(juce::Graphics& g)
{
    if (!hasMapping() || !isButtonDownOnPanel())
        return;
    const bool ctrl = ctrlState();
    const auto tool = controlPanelStatus->editTool;
    if (!(((tool == 0 || tool == 5) && !ctrl) || (tool == 4 && ctrl)))
        return;
    const double viewStart = mainPanelStatus->viewStart;
    const double perClock = getWidth() / (mainPanelStatus->viewEnd - viewStart);
    // The anchor is kept as clock and value and converted on each paint, so it stays at its place
    // in the song when the view moves during the drag. The other corner is the pointer itself.
    const juce::Point<float> anchor(static_cast<float>((anchorPoint.x - viewStart) * perClock),
                                    static_cast<float>(yOfValue(anchorPoint.y)));
    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)));
    g.fillRect(juce::Rectangle<float>(anchor, mousePosition));
}

// ---- Gestures ----

void SimplifiedVibratoPanel::mouseMove(const juce::MouseEvent&)
{
    repaint();
}

void SimplifiedVibratoPanel::mouseEnter(const juce::MouseEvent& e)
{
    // Ctrl may have changed while the pointer was elsewhere, so its state is taken afresh on
    // entry.
    ctrlNow = e.mods.isCtrlDown();
}

void SimplifiedVibratoPanel::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void SimplifiedVibratoPanel::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    ctrlNow = mods.isCtrlDown();
}

void SimplifiedVibratoPanel::resized()
{
    updateBlocks();
}

void SimplifiedVibratoPanel::mouseDown(const juce::MouseEvent& event)
{
    if (!hasMapping())
        return;
    // The event can come from a block, whose coordinates are its own, so it is converted to the
    // panel's. The original event is still needed below, because the converted one names the panel
    // as its component.
    const juce::MouseEvent e = event.getEventRelativeTo(this);
    mousePosition = e.position;
    pressPoint = positionToPoint(e.position, false);
    erasedInGesture.clear();
    ctrlAtPress = e.mods.isCtrlDown();
    // The anchor is snapped when the settings or keys ask for it, while the eraser's pressPoint
    // above stays unsnapped.
    anchorPoint = positionToPoint(e.position, shouldSnap(e));
    const bool ctrl = ctrlAtPress;
    if (isBulkSelection(ctrl))
    {
        forwardMouseDown(e);
        return;
    }
    if (editable && isDrawRole(ctrl) && !isTimerRunning())
    {
        // The old stroke is closed first, so it is written before the new one is created. No
        // stroke starts while the engine values are still loading.
        stroke.reset();
        stroke = std::make_unique<ChangeBuffer>(frameParameter.get(), anchorPoint);
    }
    if (VibratoBlock* block = blockOf(event.eventComponent); editable && block != nullptr)
    {
        if (isEraseRole(ctrl))
        {
            if (!e.mods.isRightButtonDown())
                deleteBlock(*block);
        }
        else
            selectByClick(*block, e);
        return;
    }
    // Reached by a press on empty ground, and by one on a block when the panel is not editable.
    deselectAll();
    repaint();
}

void SimplifiedVibratoPanel::selectByClick(VibratoBlock& block, const juce::MouseEvent& e)
{
    const bool right = e.mods.isRightButtonDown();
    const auto index = static_cast<int>(
        std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.get() == &block; }) - blocks.begin());
    if (e.mods.isShiftDown())
    {
        if (right)
            return;
        // The range runs from the lowest to the highest index among the clicked block and those
        // already selected. With blocks 1 and 3 selected, a Shift click on 6 selects 1 to 6,
        // filling the gaps; with none selected it selects just 6.
        int low = index, high = index;
        for (int i = 0; i < static_cast<int>(blocks.size()); ++i)
            if (blocks[static_cast<size_t>(i)]->isSelected())
            {
                low = std::min(low, i);
                high = std::max(high, i);
            }
        for (int i = low; i <= high; ++i)
            blocks[static_cast<size_t>(i)]->setSelected(true);
        return;
    }
    if (e.mods.isCtrlDown())
    {
        if (!right)
            block.setSelected(!block.isSelected());
        return;
    }
    // A plain click on a selected block keeps the whole selection; on another block it replaces
    // it.
    if (block.isSelected())
        return;
    for (auto& other : blocks)
        other->setSelected(other.get() == &block);
}

void SimplifiedVibratoPanel::mouseDrag(const juce::MouseEvent& event)
{
    // A drag that began on a block is ignored, since its events carry that block as their
    // component.
    if (event.eventComponent != this || !editable || !hasMapping())
        return;
    mousePosition = event.position;
    const bool ctrl = ctrlState();
    if (isEraseRole(ctrl))
    {
        if (event.mouseWasDraggedSinceMouseDown())
            eraserSweep(event);
    }
    else if (isSelectRole(ctrl))
    {
        // The main panel's drag goes first, because selectByBand then reads the collective range
        // back from the status.
        if (isBulkSelection(ctrl))
            forwardMouseDrag(event);
        selectByBand(event, ctrl);
    }
    else if (isDrawRole(ctrl))
        drawSegment(event, ctrl);
    repaint();
}

void SimplifiedVibratoPanel::mouseUp(const juce::MouseEvent&)
{
    pressPoint.reset();
    erasedInGesture.clear();
    // Ends the gesture and writes the stroke, if one was drawn, through the buffer's destructor.
    stroke.reset();
    repaint();
}

void SimplifiedVibratoPanel::selectByBand(const juce::MouseEvent& e, bool ctrl)
{
    const auto p = positionToPoint(e.position, shouldSnap(e));
    // The selection is worked out anew for each drag event, so blocks the band has left are
    // released again.
    deselectAll();
    if (isBulkSelection(ctrl))
    {
        selectOverlapping(mainPanelStatus->GetCollectiveSelectedStart(), mainPanelStatus->GetCollectiveSelectedEnd());
        return;
    }
    // Anchor and pointer are reduced to cells: clocks 487 and 612 give a band from 48 to 61. The
    // right end is exclusive, so a block starting at cell 61 is not caught, and a band within one
    // cell selects nothing.
    const int a = cellOfTime(anchorPoint.x), m = cellOfTime(p.x);
    const int bandLeft = std::min(a, m), bandRight = bandLeft + std::abs(a - m);
    const double bandBottom = std::min(anchorPoint.y, p.y), bandTop = std::max(anchorPoint.y, p.y);
    if (bandRight == bandLeft || bandTop == bandBottom)
        return;
    for (auto& block : blocks)
    {
        const int start = block->getStartCell(), end = start + block->getLengthCells();
        if (block->getLengthCells() == 0 || block->getMaxValue() == block->getMinValue())
            continue;
        if (bandRight > start && bandLeft < end && bandBottom < block->getMaxValue() && bandTop > block->getMinValue())
            block->setSelected(true);
    }
}

// Erases the blocks touched by the line from the previous pointer position to this one, so a fast
// drag does not jump over a block between two events. The test runs in clocks and log values, on
// block bounds that include their pixel margin.
void SimplifiedVibratoPanel::eraserSweep(const juce::MouseEvent& e)
{
    const auto q = positionToPoint(e.position, false);
    if (!pressPoint)
        pressPoint = q;
    const juce::Line<double> sweep(*pressPoint, q);
    for (auto& block : blocks)
    {
        // An erased block stays in the list until the blocks are rebuilt, so this set keeps the
        // same gesture from deleting it twice.
        if (erasedInGesture.count(block.get()) != 0)
            continue;
        const auto bounds = block->getBounds().toFloat();
        const auto a = positionToPoint(bounds.getTopLeft(), false);
        const auto b = positionToPoint(bounds.getBottomRight(), false);
        const auto rect = juce::Rectangle<double>(a, b);
        // The end points catch a sweep that lies wholly inside the block, the four sides one that
        // passes through it.
        const bool touches = rect.contains(sweep.getStart()) || rect.contains(sweep.getEnd()) ||
                             sweep.intersects({rect.getTopLeft(), rect.getTopRight()}) ||
                             sweep.intersects({rect.getTopRight(), rect.getBottomRight()}) ||
                             sweep.intersects({rect.getBottomRight(), rect.getBottomLeft()}) ||
                             sweep.intersects({rect.getBottomLeft(), rect.getTopLeft()});
        if (touches)
        {
            erasedInGesture.insert(block.get());
            deleteBlock(*block);
        }
    }
    pressPoint = q;
}

void SimplifiedVibratoPanel::drawSegment(const juce::MouseEvent& e, bool ctrl)
{
    if (stroke == nullptr)
        return;
    const bool line = controlPanelStatus->editTool == 3 && !ctrl;
    // The line tool draws from the anchor each time, while freehand continues from the end of the
    // last accepted piece.
    const juce::Point<double> start = line ? anchorPoint : stroke->getLastPoint();
    // Shift gives the line's end the anchor's value, which makes it level.
    const double endValue = line && e.mods.isShiftDown() ? anchorPoint.y : valueAtY(e.position.y);
    const double viewStart = mainPanelStatus->viewStart;
    // With 1600 clocks on 800 pixels, x = 123 is clock 246 and so cell 24.
    const int c = static_cast<int>(viewStart + (mainPanelStatus->viewEnd - viewStart) / getWidth() * e.position.x) / 10;
    const double top = std::max(maxLog, minLog);
    // The upper limit itself is excluded. A piece with an end outside the range is dropped without
    // moving the last point, so freehand drawing resumes from there.
    const auto inRange = [&](double v) { return v >= minLog && v < top; };
    if (!inRange(start.y) || !inRange(endValue))
        return;
    auto cells = lineCells(cellOfTime(start.x), start.y, c, endValue, endPosition());
    if (!cells)
        return;
    stroke->addSegment(cells->first, std::move(cells->values), positionToPoint(e.position, false));
}

// Fills the block's cells in two lists whose first element is cell `from`. Where the engine has a
// real value the cell must be switched off; elsewhere clearing the edit is enough, since the
// engine would give nothing there. The engine caches are read unchecked, so the callers make sure
// that they cover the block.
void SimplifiedVibratoPanel::writeDeletion(const VibratoBlock& block, int from, std::vector<double>& amplitude,
                                           std::vector<double>& frequency) const
{
    for (int c = block.getStartCell(); c < block.getStartCell() + block.getLengthCells(); ++c)
    {
        const auto k = static_cast<size_t>(c - from);
        if (k >= amplitude.size() || k >= frequency.size())
            break;
        amplitude[k] = isReal(engineAmplitude[static_cast<size_t>(c)]) ? kOff : kUnedited;
        frequency[k] = isReal(engineFrequency[static_cast<size_t>(c)]) ? kOff : kUnedited;
    }
}

void SimplifiedVibratoPanel::deleteBlock(VibratoBlock& block)
{
    IFrameParameter* target = frameParameter.get();
    // buildBlocks closes a block on a cell that is still inside the caches, so the cell after it
    // is a valid index. Testing it also keeps the reads in writeDeletion in range.
    const int after = block.getStartCell() + block.getLengthCells();
    if (target == nullptr || after >= static_cast<int>(engineAmplitude.size()) ||
        after >= static_cast<int>(engineFrequency.size()))
        return;
    const auto cells = static_cast<size_t>(block.getLengthCells());
    std::vector<double> amplitude(cells), frequency(cells);
    writeDeletion(block, block.getStartCell(), amplitude, frequency);
    target->ChangeVibrato(kAmplitudeType, amplitude, block.getStartCell(), kFrequencyType, frequency,
                          block.getStartCell());
}

// ---- Selection ----

void SimplifiedVibratoPanel::setEditable(bool shouldBeEditable)
{
    BasePanel::setEditable(shouldBeEditable);
    // Blocks built later take the flag over in buildBlocks; the existing ones need it here.
    for (auto& block : blocks)
        block->setEditable(shouldBeEditable);
}

void SimplifiedVibratoPanel::clearSelection()
{
    deselectAll();
}

void SimplifiedVibratoPanel::collectiveSelectedRangeChanged(MainPanelStatus& status)
{
    // A hidden panel is not painted and so would not start loading. The timer fills the visible
    // cells and builds their blocks for it.
    if (!isTimerRunning())
        startTimer(timerMilliseconds);
    deselectAll();
    selectOverlapping(status.GetCollectiveSelectedStart(), status.GetCollectiveSelectedEnd());
}

// Adds to the selection and clears nothing, so callers deselect first. Range and blocks are
// compared in clocks with exclusive ends: a block of cells 20 to 24 covers 200 to 250 and is not
// touched by a range starting at 250.
void SimplifiedVibratoPanel::selectOverlapping(int rangeStart, int rangeEnd)
{
    for (auto& block : blocks)
    {
        const int start = 10 * block->getStartCell(), end = 10 * (block->getStartCell() + block->getLengthCells());
        if (start < rangeEnd && rangeStart < end)
            block->setSelected(true);
    }
}

void SimplifiedVibratoPanel::enablementChanged()
{
    for (auto& block : blocks)
        block->setVisible(isEnabled());
}

juce::MouseCursor SimplifiedVibratoPanel::getMouseCursor()
{
    const bool ctrl = ctrlState();
    if (isEraseRole(ctrl))
        return eraserCursor;
    if (isSelectRole(ctrl))
        return juce::MouseCursor::NormalCursor;
    if (isDrawRole(ctrl))
        return pencilCursor;
    return juce::Component::getMouseCursor();
}

// ---- Clipboard ----

bool SimplifiedVibratoPanel::selectedCells(int& a, int& b) const
{
    // The result spans from the first selected start to the last selected end. Blocks at 20 to 24
    // and 40 to 45 give a = 20 and b = 46, including the cells between them, which callers must
    // treat separately. False also means that the engine caches do not reach b.
    a = -1;
    b = -1;
    for (const auto& block : blocks)
    {
        if (!block->isSelected())
            continue;
        const int start = block->getStartCell(), end = start + block->getLengthCells();
        a = a < 0 ? start : std::min(a, start);
        b = std::max(b, end);
    }
    return a >= 0 && b > a && static_cast<int>(engineAmplitude.size()) >= b &&
           static_cast<int>(engineFrequency.size()) >= b;
}

void SimplifiedVibratoPanel::selectAll() {}

void SimplifiedVibratoPanel::deleteSelection()
{
    IFrameParameter* target = frameParameter.get();
    int a = 0, b = 0;
    if (target == nullptr || !selectedCells(a, b))
        return;
    // The present edits of the whole span are read first, so cells between the selected blocks are
    // written back as they were and the deletion stays one change.
    std::vector<double> amplitude, frequency;
    target->GetFrameParameter(kAmplitudeType, amplitude, false, a, b - a, false);
    target->GetFrameParameter(kFrequencyType, frequency, false, a, b - a, false);
    const size_t n = std::min(amplitude.size(), frequency.size());
    amplitude.resize(n);
    frequency.resize(n);
    if (n == 0)
        return;
    for (const auto& block : blocks)
        if (block->isSelected())
            writeDeletion(*block, a, amplitude, frequency);
    target->ChangeVibrato(kAmplitudeType, amplitude, a, kFrequencyType, frequency, a);
}

void SimplifiedVibratoPanel::copySelection(Clipboard& clipboard)
{
    IFrameParameter* target = frameParameter.get();
    int a = 0, b = 0;
    if (target == nullptr || !selectedCells(a, b))
        return;
    std::vector<double> edited[2];
    target->GetFrameParameter(kAmplitudeType, edited[0], false, a, b - a, false);
    target->GetFrameParameter(kFrequencyType, edited[1], false, a, b - a, false);
    const auto cells = static_cast<size_t>(b - a);
    // Cells outside the selected blocks stay unedited in the copy, and pasteAt leaves the target's
    // values alone there.
    std::vector<double> amplitude(cells, kUnedited), frequency(cells, kUnedited);
    for (const auto& block : blocks)
    {
        if (!block->isSelected())
            continue;
        for (int c = block->getStartCell(); c < block->getStartCell() + block->getLengthCells(); ++c)
        {
            const auto k = static_cast<size_t>(c - a);
            if (k >= edited[0].size() || k >= edited[1].size() || edited[0][k] == kOff || edited[1][k] == kOff)
                continue;
            // The copy holds what is in effect: the edited value if there is one, else the
            // engine's. Vibrato the user never edited can thus be pasted elsewhere as an edit.
            const auto at = static_cast<size_t>(c);
            if (isReal(edited[0][k]))
                amplitude[k] = edited[0][k];
            else if (isReal(engineAmplitude[at]))
                amplitude[k] = engineAmplitude[at];
            if (isReal(edited[1][k]))
                frequency[k] = edited[1][k];
            else if (isReal(engineFrequency[at]))
                frequency[k] = engineFrequency[at];
        }
    }
    clipboard.Set(9, juce::ValueTree("ClipboardValue"), {{4, amplitude}, {5, frequency}});
}

void SimplifiedVibratoPanel::pasteAt(Clipboard& clipboard, double seconds)
{
    IFrameParameter* target = frameParameter.get();
    if (!editable || target == nullptr || score == nullptr)
        return;
    auto paste = takePaste(clipboard, 9, *score, seconds, endPosition());
    if (!paste)
        return;
    const int cell = paste->cell;
    std::vector<double>& amplitude = paste->amplitude;
    std::vector<double>& frequency = paste->frequency;
    // An unedited pasted cell keeps what the cell holds now.
    std::vector<double> present;
    target->GetFrameParameter(kAmplitudeType, present, false, cell, static_cast<int>(amplitude.size()), false);
    // Cells for which no present value came back stay unedited.
    for (size_t k = 0; k < amplitude.size() && k < present.size(); ++k)
        if (amplitude[k] == kUnedited)
            amplitude[k] = present[k];
    target->GetFrameParameter(kFrequencyType, present, false, cell, static_cast<int>(frequency.size()), false);
    for (size_t k = 0; k < frequency.size() && k < present.size(); ++k)
        if (frequency[k] == kUnedited)
            frequency[k] = present[k];
    target->ChangeVibrato(kAmplitudeType, amplitude, cell, kFrequencyType, frequency, cell);
}
