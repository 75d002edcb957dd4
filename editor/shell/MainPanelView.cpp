// The main panel's window onto the song: total and visible ranges, zoom, the wheel, pinch, the drag
// on the mark strip, automatic scrolling at the roll's edges and following the play position.
#include "editor/curves/VibratoBlock.h"
#include "editor/properties/MarkLabel.h"
#include "editor/shell/MainPanel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wheel deltas this small count as no movement. mouseWheelMove() sets them to exactly 0.0, which
// lets its later branches compare with != 0.0.
bool isZero(double delta)
{
    return std::abs(delta) <= MainPanel::zeroDelta;
}

double signOf(bool reversed)
{
    return reversed ? -1.0 : 1.0;
}

// A clock of the scroll bar as a MainPanelStatus int; the bar's doubles stay far inside the range.
int toClock(double clocks)
{
    // The limit comes before the cast because converting a double outside int's range is
    // undefined. Fractions are dropped toward zero: 1234.9 becomes 1234.
    return static_cast<int>(std::trunc(juce::jlimit(-2.0e9, 2.0e9, clocks)));
}
} // namespace

// ---- ranges

void MainPanel::updateTotalHorizontalRange()
{
    const double end = score.GetEndClock();
    // Rounds the song's end up to whole units of 122880, with one unit as the least: an end of
    // 130000 gives 245760, while 0 and 122880 both give 122880.
    const double total =
        std::max(0.0, std::max<double>(totalRangeUnit, std::ceil(end / totalRangeUnit) * totalRangeUnit));
    const juce::Range<double> limits(0.0, total);
    // Room added by updateVisibleRange() or setVisibleSpan() makes the limits differ, so this call
    // takes it back. No notification is sent, so the caller must run updateVisibleRange() to
    // refresh the status.
    if (horizontalBar->getRangeLimit() == limits)
        return;
    // The bar pushes the visible range inside (same size, cut when larger).
    horizontalBar->setRangeLimits(limits, juce::dontSendNotification);
}

void MainPanel::setVisibleSpan(juce::ScrollBar& bar, double size)
{
    auto total = bar.getRangeLimit();
    if (size > total.getLength())
    {
        // Adds the whole new size to the end instead of growing just enough: a total of 0 to
        // 122880 and a size of 200000 give 0 to 322880.
        total = total.withEnd(total.getEnd() + size);
        bar.setRangeLimits(total, juce::dontSendNotification);
    }
    const auto old = bar.getCurrentRange();
    // Half the difference goes to each side, which keeps the centre: 1000 to 3000 resized to 1000
    // becomes 1500 to 2500. constrainRange() then shifts a range that sticks out, so -1000 to 2000
    // becomes 0 to 3000.
    const double start = old.getStart() + (old.getLength() - size) / 2.0;
    const auto range = total.constrainRange({start, start + size});
    // The caller brings the status and the children up to date.
    if (range != old)
        bar.setCurrentRange(range, juce::dontSendNotification);
    // One step is 5% of the visible size. It must be set again after each resize because
    // computeAutoScroll() derives its speed from it.
    bar.setSingleStepSize(0.05 * bar.getCurrentRangeSize());
}

// Works in a fixed order: bar, then status, then children. The children take their layout from the
// status, so laying them out earlier would use the previous view.
void MainPanel::updateVisibleRange(Axis axis)
{
    const auto roll = getEditingArea();
    if (axis == Axis::horizontal)
    {
        auto& bar = *horizontalBar;
        // A view touching the right end gets more room, so scrolling can go on past the song. The
        // growth is at least 3840 clocks: a view of 1920 adds 3840, one of 7680 adds 7680. Exact
        // comparison works because the bar pins the view's end to the limit.
        if (bar.getCurrentRange().getEnd() == bar.getRangeLimit().getEnd())
        {
            const double growth = std::max<double>(bar.getCurrentRangeSize(), minimumGrowth);
            bar.setRangeLimits(bar.getRangeLimit().withEnd(bar.getRangeLimit().getEnd() + growth),
                               juce::dontSendNotification);
        }
        // At a slider value of 1, one pixel covers 64 clocks, so a roll 960 wide shows 61440; at 2
        // it shows 30720. A larger value therefore zooms in.
        setVisibleSpan(bar, roll.getWidth() * double(totalRangeUnit) / 1920.0 / horizontalZoom->getValue());
        status.viewStart = toClock(bar.getCurrentRangeStart());
        status.viewEnd = std::max(status.viewStart, toClock(bar.getCurrentRange().getEnd()));
    }
    else
    {
        auto& bar = *verticalBar;
        // Multiplied, not divided: a roll 540 high shows half of the vertical extent at a value of
        // 1 and a quarter at 0.5, so a larger value zooms out.
        setVisibleSpan(bar, bar.getRangeLimit().getLength() * roll.getHeight() / 1080.0 * verticalZoom->getValue());
        status.top = bar.getCurrentRangeStart();
        status.bottom = bar.getCurrentRange().getEnd();
    }
    noteLabelSequence->layoutLabels();
    vibratoPanel->updateBlockLayout();
    symbolPanel->layoutRows();
    repaint();
}

void MainPanel::scrollBarMoved(juce::ScrollBar* bar, double)
{
    // The new start is ignored because the bar already holds it. The recomputed size equals the
    // old one after a plain scroll, so the start stays where the user put it.
    updateVisibleRange(bar == horizontalBar.get() ? Axis::horizontal : Axis::vertical);
}

void MainPanel::moveStart(juce::ScrollBar& bar, double delta, juce::NotificationType notification)
{
    // The bar keeps its size and stops at the limits, so an oversized delta ends at the edge.
    // Positive deltas move toward later clocks or the lower end of the roll.
    bar.setCurrentRangeStart(bar.getCurrentRangeStart() + delta, notification);
}

void MainPanel::scrollBy(int clocks, double verticalFraction)
{
    scrollByExact(clocks, verticalFraction);
}

void MainPanel::scrollByExact(double clocks, double verticalFraction)
{
    // The bars move at once, but the status and children follow only when the asynchronous
    // notification arrives.
    moveStart(*horizontalBar, clocks, juce::sendNotificationAsync);
    moveStart(*verticalBar, verticalFraction, juce::sendNotificationAsync);
}

// ---- zoom

void MainPanel::zoomBy(ScaleBar& slider, double steps, juce::NotificationType notification)
{
    // Steps are counted in slider intervals, so 10 steps at an interval of 0.1 add 1.0.
    slider.setValue(slider.getValue() + steps * slider.getInterval(), notification);
}

void MainPanel::onZoomChanged(Axis axis)
{
    updateVisibleRange(axis);
    // Told last, so the owner finds the new range already in the status.
    owner.viewChanged();
}

bool MainPanel::isRepeatedGesture(const juce::MouseEvent& e)
{
    // One wheel turn or pinch reaches us several times: handed up by the child's own handler, by a
    // listening parent's handler, and as the mouse listener of the children.
    const Gesture gesture{e.eventTime.toMilliseconds(), e.getScreenPosition()};
    // Time and screen position must both match. The record is shared by wheel and pinch, and has
    // to be checked before any zoom or scroll, or one turn would be applied once per delivery.
    if (lastGesture && *lastGesture == gesture)
        return true;
    lastGesture = gesture;
    return false;
}

void MainPanel::mouseMagnify(const juce::MouseEvent& event, float scaleFactor)
{
    if (isRepeatedGesture(event))
        return;
    const auto e = event.getEventRelativeTo(this);
    // A factor of 1.05 gives about -5. Passed as it is to the vertical slider and negated for the
    // horizontal one, it zooms in on either axis.
    const double change = (1.0 - scaleFactor) * 100.0;
    if (pianoKeys->getBounds().toFloat().contains(e.mouseDownPosition))
        zoomBy(*verticalZoom, change, juce::sendNotificationSync);
    else
        zoomBy(*horizontalZoom, -change, juce::sendNotificationSync);
}

// ---- wheel

void MainPanel::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (isRepeatedGesture(event))
        return;
    // The event may come from a child, so its position is converted before being compared with the
    // bounds of this panel's children.
    const auto e = event.getEventRelativeTo(this);
    const auto position = e.position;
    if (!getLocalBounds().toFloat().contains(position) || horizontalZoom->getBounds().toFloat().contains(position) ||
        verticalZoom->getBounds().toFloat().contains(position))
        return;
    const double dX = isZero(wheel.deltaX) ? 0.0 : wheel.deltaX;
    const double dY = isZero(wheel.deltaY) ? 0.0 : wheel.deltaY;
    const bool shift = e.mods.isShiftDown();
    // Over the mark strip or the horizontal bar, a plain vertical wheel acts on time, as it does
    // with shift held.
    const bool overStrip = symbolPanel->getBounds().toFloat().contains(position) ||
                           horizontalBar->getBounds().toFloat().contains(position);
    const double scrollSign = signOf(wheelReversal[0]);

    if (e.mods.isCtrlDown())
    {
        // A sideways delta is passed on unchanged; the zoom reversal settings apply only to the
        // vertical delta.
        if (dX != 0.0)
        {
            horizontalZoom->mouseWheelMove(e.getEventRelativeTo(horizontalZoom.get()), wheel);
        }
        else if (shift || overStrip)
        {
            auto changed = wheel;
            changed.deltaY = static_cast<float>(dY * signOf(wheelReversal[1]));
            horizontalZoom->mouseWheelMove(e.getEventRelativeTo(horizontalZoom.get()), changed);
        }
        else
        {
            auto changed = wheel;
            // Negated because the vertical slider's larger values zoom out, the opposite of the
            // horizontal one.
            changed.deltaY = static_cast<float>(-dY * signOf(wheelReversal[2]));
            verticalZoom->mouseWheelMove(e.getEventRelativeTo(verticalZoom.get()), changed);
        }
        return;
    }

    // A diagonal movement over the roll scrolls both ways at once, without the reversal setting.
    // With a deltaX of 0.1 the view moves 96 clocks toward the start.
    if (dX != 0.0 && dY != 0.0 && !overStrip)
    {
        moveStart(*horizontalBar, -dX * wheelClocks, juce::sendNotificationSync);
        moveStart(*verticalBar, -dY * wheelVertical, juce::sendNotificationSync);
    }
    else if (dX != 0.0)
    {
        // The larger delta wins, and a tie goes to dY. With 0.1 and 0.3 over the strip, dY is
        // used; only then does the reversal setting count.
        const double d = std::abs(dX) > std::abs(dY) ? dX : dY * scrollSign;
        moveStart(*horizontalBar, -d * wheelClocks, juce::sendNotificationSync);
    }
    else if (!shift && !overStrip)
    {
        moveStart(*verticalBar, -dY * wheelVertical, juce::sendNotificationSync);
    }
    else
    {
        // A deltaY of 0.5 moves the view 480 clocks toward the start, or toward the end when
        // reversed.
        moveStart(*horizontalBar, -dY * wheelClocks * scrollSign, juce::sendNotificationSync);
    }
}

// ---- drags

bool MainPanel::isInsideSymbolPanel(const juce::Component* component) const
{
    return component != nullptr && (component == symbolPanel.get() || symbolPanel->isParentOf(component));
}

bool MainPanel::isOnMarkLabel(const juce::Component* component) const
{
    // Climbs from the component to the strip, so a child inside a label counts as the label. A
    // null component gives false.
    for (auto* c = component; c != nullptr && c != symbolPanel.get(); c = c->getParentComponent())
        if (dynamic_cast<const MarkLabel*>(c) != nullptr)
            return true;
    return false;
}

void MainPanel::mouseDown(const juce::MouseEvent& e)
{
    symbolDrag = false;
    dragAxisDecided = false;
    // Only a press on the bare strip starts a pan or zoom drag; a press on a mark label falls
    // through to automatic scrolling in mouseDrag().
    if (isInsideSymbolPanel(e.eventComponent) && !isOnMarkLabel(e.eventComponent))
    {
        lastMousePosition = e.getEventRelativeTo(this).position;
        symbolDrag = true;
    }
}

void MainPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mouseWasDraggedSinceMouseDown() || dynamic_cast<VibratoBlock*>(e.eventComponent) != nullptr)
        return;
    const auto position = e.getEventRelativeTo(this).position;
    if (symbolDrag && isInsideSymbolPanel(e.eventComponent) && !isOnMarkLabel(e.eventComponent))
    {
        const float dx = position.x - lastMousePosition.x, dy = position.y - lastMousePosition.y;
        if (!dragAxisDecided)
        {
            // The first movement fixes the axis until the button is released, so a wavering hand
            // cannot switch between zooming and panning. Movement of 3 across and 5 down picks
            // zoom; equal amounts pick panning.
            dragAxisVertical = std::abs(dy) > std::abs(dx);
            dragAxisDecided = true;
        }
        if (dragAxisVertical)
        {
            // Dragging down zooms in, 0.1 a pixel.
            zoomBy(*horizontalZoom, dy, juce::sendNotificationAsync);
        }
        else if (symbolPanel->getWidth() > 0)
        {
            const double span = static_cast<double>(status.viewEnd) - status.viewStart;
            // Converts pixels to clocks by the visible span: 10 pixels on a strip 960 wide showing
            // 7680 clocks move the view by 80. The minus sign makes the song follow the pointer,
            // and the synchronous notification updates the status before the next drag event reads
            // it.
            moveStart(*horizontalBar, -std::round(dx * span / symbolPanel->getWidth()), juce::sendNotificationSync);
        }
        // Deltas are measured from one event to the next, not from the press.
        lastMousePosition = position;
        return;
    }
    computeAutoScroll(e);
}

void MainPanel::computeAutoScroll(const juce::MouseEvent& e)
{
    // Cleared on every drag event, so bringing the pointer back inside the margins stops the
    // scrolling.
    autoScrollX = 0.0;
    autoScrollY = 0.0;
    const auto relative = e.getEventRelativeTo(this);
    const auto down = relative.mouseDownPosition;
    const auto position = relative.position;
    const auto roll = getEditingArea().toFloat();
    const auto strip = symbolPanel->getBounds().toFloat();
    const bool downInRoll = roll.contains(down);
    const bool downInStripTimes = strip.contains(down) && down.x >= strip.getX() + MusicalSymbolPanel::headerWidth;
    constexpr double perPixel = 1.0 / 375.0;
    const float margin = autoScrollMargin;

    if (downInRoll || downInStripTimes)
    {
        const double step = horizontalBar->getSingleStepSize();
        const float right = roll.getRight() - margin, left = roll.getX() + margin;
        // The pointer must also have moved outward from the press, so a press that starts inside
        // the margin does not scroll by itself. At 75 pixels past the line the step is 75 / 375 of
        // 5%, or 1% of the visible span per tick.
        if (position.x > right && position.x > down.x)
            autoScrollX = (position.x - right) * step * perPixel;
        else if (position.x < left && position.x < down.x)
            autoScrollX = (position.x - left) * step * perPixel;
    }
    const int shown = controlPanelStatus.GetMainDisplayPanel();
    // Vertical scrolling is limited to display types -1 and 8, and to drags begun in the roll; a
    // drag from the strip scrolls in time only.
    if (downInRoll && (shown == -1 || shown == 8))
    {
        const double step = verticalBar->getSingleStepSize();
        const float bottom = roll.getBottom() - margin, top = roll.getY() + margin;
        if (position.y > bottom && position.y > down.y)
            autoScrollY = (position.y - bottom) * step * perPixel;
        else if (position.y < top && position.y < down.y)
            autoScrollY = (position.y - top) * step * perPixel;
    }
    // Started only when idle, because startTimer() resets the countdown and a stream of drag
    // events could keep postponing the tick. With both steps at zero the first tick stops it
    // again.
    if (!isTimerRunning())
        startTimer(autoScrollMilliseconds);
}

void MainPanel::mouseUp(const juce::MouseEvent& e)
{
    symbolDrag = false;
    dragAxisDecided = false;
    // Zero steps are enough to end the scrolling: the timer stops itself at its next tick.
    autoScrollX = 0.0;
    autoScrollY = 0.0;
    if (e.mods.isPopupMenu())
        showContextMenu(e.eventComponent);
}

void MainPanel::timerCallback()
{
    if (autoScrollX == 0.0 && autoScrollY == 0.0)
    {
        stopTimer();
        return;
    }
    // The steps persist between drag events, so the view keeps moving while the pointer rests near
    // an edge.
    scrollByExact(autoScrollX, autoScrollY);
}

// ---- play position

void MainPanel::updatePlayPosition(bool force)
{
    // One copy of the record, taken under its lock: the audio thread writes it every block.
    const auto transport = playStatus.GetSnapshot();
    const double seconds = getPlayHeadSeconds(transport.position);
    // Recording from MIDI times the input by the track's own tempo, not by a tempo shared with the others.
    const TempoTrack& tempo = transport.playingState == TransportPositionStatus::kNotTracked ? score.GetOwnTempoTrack()
                                                                                             : score.GetTempoTrack();
    const int clock = tempo.SecondsToClock(Seconds{seconds}).value;
    auto& bar = *horizontalBar;
    const double size = bar.getCurrentRangeSize();
    const bool playing = transport.playingState == TransportPositionStatus::kPlaying || transport.playingState == 3;
    auto turnPage = [&]
    {
        // Turns the page 20 clocks before the right edge and puts the cursor at the left: a view
        // of 0 to 7680 stays at clock 7660 and turns at 7661. A cursor left of the view also
        // brings a turn.
        if (clock > status.viewEnd - 20 || clock < status.viewStart)
            bar.setCurrentRange(clock, size, juce::sendNotificationSync);
    };
    if (needAutoScroll && playing)
    {
        // Keeps the cursor in the middle of the view. Near the start the view stays at 0 until the
        // cursor has covered half of it.
        if (autoScrollMode == 1)
            bar.setCurrentRange(std::max(0.0, clock - size / 2.0), size, juce::sendNotificationSync);
        else
            turnPage();
    }
    else if (force)
    {
        // Uses the page rule even in mode 1, and also applies during playback when automatic
        // scrolling is off.
        turnPage();
    }

    std::array<ClippedField*, 11> cursors{noteLabelSequence.get(),
                                          symbolPanel.get(),
                                          collectivePanel.get(),
                                          durationPanel.get(),
                                          volumePanel.get(),
                                          pitchPanel.get(),
                                          vibratoPanel.get(),
                                          alphaPanel.get(),
                                          huskinessPanel.get(),
                                          pitchWithVibratoPanel.get(),
                                          &vibratoPanel->getDetailedPanel()};
    // Hidden panels get the position too, so they are up to date when shown.
    for (auto* field : cursors)
        field->setPlayPosition(seconds);
    vibratoPanel->getSimplifiedPanel().setPlayPosition(seconds);
    // Several updates can fall within one clock, so the cursor is repainted only when its clock
    // changes.
    if (playPositionPanel->getPosition() != clock)
    {
        playPositionPanel->setPosition(clock);
        playPositionPanel->repaint();
    }
}
