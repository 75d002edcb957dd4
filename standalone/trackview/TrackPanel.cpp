/*
 * Treats the scroll bars and zoom sliders as the store of the view state: wheel, pinch, edge
 * scrolling and restored settings change a bar or slider, and its listener then moves the views.
 * For the vertical axis those listeners are here: sliderValueChanged hands the row height to list
 * and lanes, scrollBarMoved the offset. The horizontal bar and slider belong to the event area.
 * updateVerticalScrollRange has to follow any change of panel height, row height or track count.
 * Many changes notify asynchronously, so a control can hold its new value before list and lanes
 * have followed.
 */
#include "standalone/trackview/TrackPanel.h"

#include "editor/settings/Config.h"

#include <cmath>

namespace
{

const juce::Identifier guiStatusType{"GUIStatus"}, scaleXKey{"ScaleX"}, scaleYKey{"ScaleY"}, gridModeKey{"GridMode"};

// The tolerance is the machine epsilon of double, so in practice only a delta of zero, or next to
// it, counts as no movement on that axis.
bool negligible(float delta)
{
    return std::abs(static_cast<double>(delta)) <= 2.220446049250313e-16;
}

} // namespace

TrackPanel::TrackPanel(ITrackControl& trackControl, IPlayControl& playControl,
                       juce::ApplicationCommandManager* commands, std::vector<SpeakerInformation_V2> speakers,
                       SpeakerDataDownloadManager* downloads)
    : trackList(trackControl, std::move(speakers), downloads), eventArea(trackControl, playControl, commands),
      tracks(trackControl), transport(playControl)
{
    verticalBar.setAutoHide(false);
    verticalZoom.setSliderStyle(juce::Slider::LinearVertical);
    verticalZoom.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    verticalZoom.setRange(-0.1, 0.8, 0.1);
    verticalZoom.setSkewFactorFromMidPoint(0.5);
    verticalZoom.setValue(0.5, juce::dontSendNotification);
    verticalZoom.setDoubleClickReturnValue(true, 0.5);

    // Negative sizes are fractions of the total width. The list prefers a quarter within 200 to
    // 500 pixels, the resizer is fixed at 3, and the event area prefers three quarters with at
    // least 150 pixels. The indices must match the order of the columns array in resized and the
    // index given to the resizer.
    layout.setItemLayout(0, 200.0, 500.0, -0.25);
    layout.setItemLayout(1, 3.0, 3.0, 3.0);
    layout.setItemLayout(2, 150.0, -0.99, -0.75);

    // The slider was set without notification, so its starting row height is passed on by hand; 60
    // is rowHeightFor(0.5).
    trackList.getContent().setRowHeight(60.0);
    eventArea.setLaneHeight(60.0);
    addAndMakeVisible(trackList);
    addAndMakeVisible(resizer);
    addAndMakeVisible(eventArea);
    addAndMakeVisible(verticalBar);
    addAndMakeVisible(verticalZoom);
    addAndMakeVisible(zoomInButton);
    addAndMakeVisible(zoomOutButton);
    if (commands != nullptr)
    {
        zoomInButton.setCommandToTrigger(commands, zoomInVerticalCommand, true);
        zoomOutButton.setCommandToTrigger(commands, zoomOutVerticalCommand, true);
    }
    verticalBar.addListener(this);
    verticalZoom.addListener(this);
    // Nested listening brings the events of the children's own children here as well, so the mouse
    // handlers must convert positions from e.eventComponent.
    trackList.addMouseListener(this, true);
    eventArea.addMouseListener(this, true);
    readWheelSettings();
}

TrackPanel::~TrackPanel()
{
    stopTimer();
    verticalBar.removeListener(this);
    verticalZoom.removeListener(this);
    trackList.removeMouseListener(this);
    eventArea.removeMouseListener(this);
}

// A lower zoom value means taller rows: -0.1 gives 120 pixels, 0.5 gives 60 and 0.8 gives 30.
double TrackPanel::rowHeightFor(double zoomValue)
{
    // The slider's steps of 0.1 are not exact in binary; rows are whole pixels.
    return std::round(110.0 - 100.0 * zoomValue);
}

void TrackPanel::readWheelSettings()
{
    Config::getInstance().getMouseWheelDirection(reverseHorizontalScroll, reverseHorizontalZoom, reverseVerticalZoom);
}

void TrackPanel::lookAndFeelChanged()
{
    // The wheel flags are cached, so changed settings take effect here, with the next
    // look-and-feel change.
    readWheelSettings();
}

void TrackPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = juce::jmin(w, 14);
    // d is the height still free between the 30-pixel top strip and the 14-pixel bottom strip. The
    // controls are stacked from the bottom up, each taking its share, and the scroll bar gets the
    // rest. At h = 600, d starts at 556; the zoom-in button takes 14, the slider 100 and the
    // zoom-out button 14, which leaves the bar 428 pixels, from y 30 to 458.
    int d = juce::jmax(h - 44, 0);
    if (d < 90)
    {
        zoomInButton.setVisible(false);
        zoomOutButton.setVisible(false);
        verticalZoom.setVisible(false);
    }
    else
    {
        zoomInButton.setBounds(w - c, d + 16, c, 14);
        zoomInButton.setVisible(true);
        d -= 14;
        const int s = juce::jmin(juce::jmax(h / 6, 30), 140);
        // The slider appears only when h / 6 exceeds 30, so from a height of 186; between 134 and
        // 185 the two buttons stand alone.
        if (s > 30)
        {
            const int sliderHeight = juce::jmin(s, d);
            verticalZoom.setBounds(w - c, d - sliderHeight + 30, c, sliderHeight);
            verticalZoom.setVisible(true);
            d -= sliderHeight;
        }
        else
        {
            verticalZoom.setVisible(false);
        }
        const int buttonHeight = juce::jmin(d, 14);
        zoomOutButton.setBounds(w - c, d - buttonHeight + 30, c, buttonHeight);
        zoomOutButton.setVisible(true);
        d -= buttonHeight;
    }
    verticalBar.setBounds(w - c, 30, c, d);

    juce::Component* columns[] = {&trackList, &resizer, &eventArea};
    layout.layOutComponents(columns, 3, 0, 0, w - c, h, false, true);
    // The size limits can leave the columns short of the full width, for instance when the list
    // stops at 500 pixels; the event area takes up the remainder.
    if (eventArea.getRight() < w - c)
        eventArea.setBounds(eventArea.getX(), 0, w - c - eventArea.getX(), h);
    updateVerticalScrollRange();
}

void TrackPanel::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(findColour(16));
    g.fillRect(0, h - juce::jmin(h, 14), w, juce::jmin(h, 14));
    g.fillRect(w - juce::jmin(w, 14), 0, juce::jmin(w, 14), h - juce::jmin(h, 14));
}

void TrackPanel::updateVerticalScrollRange()
{
    const int n = tracks.GetNumTracks();
    const double visible = getHeight() - 44;
    // The total is never less than the visible part, nor below 0 when the panel is lower than 44
    // pixels. Ten rows of 60 in a panel 444 high give a total of 600 with 400 visible.
    const double total = juce::jmax(visible, getRowHeight() * n, 0.0);
    // Narrower limits pull the current range back inside them: scrolled to 200 of 600 with 400
    // visible, a total of 540 moves the start to 140. The synchronous notification lets list and
    // lanes follow at once.
    if (verticalBar.getRangeLimit() != juce::Range<double>(0.0, total))
        verticalBar.setRangeLimits(0.0, total, juce::sendNotificationSync);
    verticalBar.setCurrentRange(verticalBar.getCurrentRangeStart(), visible, juce::sendNotificationAsync);
}

void TrackPanel::refreshTracks(bool rebuild)
{
    auto& content = trackList.getContent();
    // The flag is inverted, as both calls take "refresh only". In that mode rebuildHeaders returns
    // before its own layout, hence the separate layoutHeaders.
    content.rebuildHeaders(!rebuild);
    content.layoutHeaders();
    eventArea.refreshLanes(!rebuild);
    updateVerticalScrollRange();
}

void TrackPanel::setPlayPosition(double seconds)
{
    // Kept because stepPlayPosition looks up the measure length at this position.
    playPosition = seconds;
    eventArea.setPlayPosition(seconds);
}

void TrackPanel::stepPlayPosition(bool backward)
{
    const double step = eventArea.getTimeDisplayMode() == 1 ? tracks.GetMeasureLength(playPosition) : 1.0;
    transport.MovePosition(Seconds{backward ? -step : step});
}

void TrackPanel::zoomHorizontal(bool zoomIn)
{
    auto& slider = eventArea.getScaleSlider();
    // The factors are not inverses: from 100, one step in gives 120 and a step back out gives 96.
    slider.setValue(juce::jlimit(slider.getMinimum(), slider.getMaximum(), slider.getValue() * (zoomIn ? 1.2 : 0.8)),
                    juce::sendNotificationAsync);
}

void TrackPanel::zoomVertical(bool zoomIn)
{
    // Zooming in lowers the value: 0.5 to 0.4 raises the rows from 60 to 70 pixels. The slider
    // itself keeps the result within its range.
    verticalZoom.setValue(verticalZoom.getValue() + (zoomIn ? -0.1 : 0.1), juce::sendNotificationAsync);
}

void TrackPanel::resetView()
{
    verticalZoom.setValue(0.5, juce::sendNotificationAsync);
    verticalBar.setCurrentRangeStart(0.0, juce::sendNotificationAsync);
    eventArea.getScaleSlider().setValue(100.0, juce::sendNotificationAsync);
    eventArea.getScrollBar().setCurrentRangeStart(0.0, juce::sendNotificationAsync);
}

void TrackPanel::storeGUIStatus(juce::ValueTree& tree) const
{
    if (!tree.hasType(guiStatusType))
        return;
    // Both scales are written as doubles and the grid mode as an int, because restoreGUIStatus
    // ignores values of another type.
    tree.setProperty(scaleXKey, juce::var(static_cast<double>(eventArea.getScale())), nullptr);
    // The slider moves in tenths, and its snapping leaves them a bit off (0.5 as 0.5000000000000001):
    // the nearest tenth is what a file read back and written again keeps.
    tree.setProperty(scaleYKey, juce::var(std::round(verticalZoom.getValue() * 10.0) / 10.0), nullptr);
    tree.setProperty(gridModeKey, juce::var(static_cast<int>(eventArea.getTimeDisplayMode())), nullptr);
}

void TrackPanel::restoreGUIStatus(const juce::ValueTree& tree)
{
    // Resetting first means that whatever the tree lacks, or holds in an unusable form, ends up at
    // its default. The two scales are accepted only as a pair, the grid mode on its own.
    resetView();
    if (!tree.hasType(guiStatusType))
        return;
    const auto* scaleX = tree.getPropertyPointer(scaleXKey);
    const auto* scaleY = tree.getPropertyPointer(scaleYKey);
    // Values come from a file: a NaN or an infinity would slip past the sliders' range checks, and a
    // scale at or below 0 is none; either counts as missing.
    if (scaleX != nullptr && scaleY != nullptr && scaleX->isDouble() && scaleY->isDouble())
    {
        const double x = *scaleX;
        const double y = *scaleY;
        if (std::isfinite(x) && x > 0.0 && std::isfinite(y))
        {
            auto& slider = eventArea.getScaleSlider();
            slider.setValue(juce::jlimit(slider.getMinimum(), slider.getMaximum(), x), juce::sendNotificationAsync);
            // A value outside the slider's range is tried as a row height in pixels, by inverting
            // rowHeightFor: 60 becomes 0.5, while 200 becomes -0.9 and leaves the default. The two
            // readings can't collide, as valid heights run from 30 to 120.
            if (y >= -0.1 && y <= 0.8)
                verticalZoom.setValue(y, juce::sendNotificationAsync);
            else if (const double converted = (y - 110.0) / -100.0; converted >= -0.1 && converted <= 0.8)
                verticalZoom.setValue(converted, juce::sendNotificationAsync);
        }
    }
    if (const auto* grid = tree.getPropertyPointer(gridModeKey); grid != nullptr && grid->isInt())
        eventArea.setTimeDisplayMode(*grid);
}

void TrackPanel::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    // Both sides get the same offset, which keeps header i level with lane i.
    trackList.getContent().setVerticalOffset(newRangeStart);
    eventArea.setVerticalScroll(newRangeStart);
}

void TrackPanel::sliderValueChanged(juce::Slider*)
{
    const double row = getRowHeight();
    // The heights go in before the range, since updating the range can move the offset at once,
    // and that offset counts pixels of the new rows.
    trackList.getContent().setRowHeight(row);
    eventArea.setLaneHeight(row);
    updateVerticalScrollRange();
}

bool TrackPanel::isOverTimeStrips(const juce::MouseEvent& e) const
{
    // Events may come from the track list too, so the converted point is checked against the event
    // area's bounds first.
    const auto local = eventArea.getLocalPoint(e.eventComponent, e.getPosition());
    return eventArea.getLocalBounds().contains(local) && eventArea.isOverTimeStrips(local);
}

void TrackPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isBubbledUp(e) || e.eventComponent == &verticalZoom)
        return;
    const bool strips = isOverTimeStrips(e);
    const bool shift = e.mods.isShiftDown();
    auto scrollRows = [this, &wheel]
    {
        // A positive deltaY scrolls towards the top: 0.25 moves the view up by 64 pixels, and the
        // bar stops at its limits.
        verticalBar.setCurrentRangeStart(verticalBar.getCurrentRangeStart() - 256.0 * wheel.deltaY,
                                         juce::sendNotificationSync);
    };
    auto withDeltaY = [&wheel](float factor)
    {
        auto changed = wheel;
        changed.deltaY *= factor;
        return changed;
    };
    if (!e.mods.isCtrlDown())
    {
        // Without Ctrl, a sideways delta goes to the event area while any vertical part scrolls
        // the rows, so a diagonal swipe moves both ways. A purely vertical wheel scrolls the rows
        // unless Shift is held or the pointer is over the time strips.
        if (!negligible(wheel.deltaX))
        {
            if (!negligible(wheel.deltaY))
                scrollRows();
            eventArea.handleWheel(e, wheel);
        }
        else if (shift || strips)
        {
            eventArea.handleWheel(e, withDeltaY(reverseHorizontalScroll ? -1.0f : 1.0f));
        }
        else
        {
            scrollRows();
        }
        return;
    }
    // With Ctrl the same choice of target applies, but rows are zoomed instead of scrolled.
    // Because a lower slider value means taller rows, the vertical delta is negated unless
    // reverseVerticalZoom is set.
    if (!negligible(wheel.deltaX))
        eventArea.handleWheel(e, wheel);
    else if (shift || strips)
        eventArea.handleWheel(e, withDeltaY(reverseHorizontalZoom ? -1.0f : 1.0f));
    else
        verticalZoom.mouseWheelMove(e.getEventRelativeTo(&verticalZoom),
                                    withDeltaY(reverseVerticalZoom ? 1.0f : -1.0f));
}

void TrackPanel::mouseMagnify(const juce::MouseEvent& e, float scaleFactor)
{
    if (isBubbledUp(e))
        return;
    auto& slider = eventArea.getScaleSlider();
    // A pinch changes only the horizontal scale, in proportion: a factor of 1.1 takes 100 to 110.
    slider.setValue(slider.getValue() * scaleFactor, juce::sendNotificationSync);
}

void TrackPanel::mouseDown(const juce::MouseEvent& event)
{
    pressPosition = getLocalPoint(event.eventComponent, event.getMouseDownPosition());
}

void TrackPanel::mouseDrag(const juce::MouseEvent& event)
{
    if (!event.mouseWasDraggedSinceMouseDown())
        return;
    // Speeds are worked out afresh for each drag event, so moving back out of an edge zone stops
    // the scrolling.
    horizontalSpeed = 0.0;
    verticalSpeed = 0.0;
    const auto pointer = getLocalPoint(event.eventComponent, event.getPosition());
    const auto press = pressPosition;
    const auto area = eventArea.getBounds();
    const int ax = area.getX(), ay = area.getY(), aw = area.getWidth();
    const int ac = juce::jmax(area.getHeight() - 44, 0);
    const int t = juce::jmax(getHeight() - 44, 0);
    const double scale = eventArea.getScale();
    // Horizontal scrolling needs a press inside the lanes, not on the strips above or below. The
    // pointer must also be within 25 pixels of a side edge, or past it, and further out than the
    // press, so a press made near the edge doesn't scroll by itself. Dividing by the scale slows
    // the movement when zoomed in: at scale 100, 25 pixels into the zone gives 0.1 per tick.
    if (ax <= press.x && press.x < ax + aw && ay + 30 <= press.y && press.y < ay + 30 + ac)
    {
        if (pointer.x > ax + aw - 25 && pointer.x > press.x)
            horizontalSpeed = (10.0 / scale) * (pointer.x - (ax + aw - 25)) / 25.0;
        else if (pointer.x < ax + 25 && pointer.x < press.x)
            horizontalSpeed = (10.0 / scale) * (pointer.x - (ax + 25)) / 25.0;
    }
    const double v = verticalZoom.getValue();
    // A press over the list counts here as well. The zones begin 25 pixels inside the row area, at
    // y 55 and t + 5. Since v is at least -0.1, the factor stays positive; at v = 0.5, 25 pixels
    // into the zone gives 0.7, which timerCallback turns into 70 pixels per tick.
    if (0 <= press.x && press.x < getWidth() && 30 <= press.y && press.y < t + 30)
    {
        if (pointer.y > t + 5 && pointer.y > press.y)
            verticalSpeed = (v + 0.2) * (pointer.y - (t + 5)) / 25.0;
        else if (pointer.y < 55 && pointer.y < press.y)
            verticalSpeed = (v + 0.2) * (pointer.y - 55) / 25.0;
    }
    // Restarting a running timer would reset its countdown, and steady dragging could then hold
    // off the ticks.
    if (!isTimerRunning())
        startTimer(100);
}

void TrackPanel::mouseUp(const juce::MouseEvent&)
{
    // The timer is left to stop itself at its next tick, so isAutoScrolling can stay true for a
    // moment after the release.
    horizontalSpeed = 0.0;
    verticalSpeed = 0.0;
}

void TrackPanel::timerCallback()
{
    // Speeds persist between drag events, so scrolling goes on while the pointer rests in an edge
    // zone. The timer ends once both are 0, which is also the case after a drag that touched no
    // zone.
    if (horizontalSpeed == 0.0 && verticalSpeed == 0.0)
    {
        stopTimer();
        return;
    }
    if (verticalSpeed != 0.0)
    {
        const auto range = verticalBar.getCurrentRange();
        verticalBar.setCurrentRange(range.getStart() + 100.0 * verticalSpeed, range.getLength(),
                                    juce::sendNotificationAsync);
    }
    if (horizontalSpeed != 0.0)
    {
        auto& bar = eventArea.getScrollBar();
        const auto range = bar.getCurrentRange();
        // The speed is already in the bar's own units, unlike the vertical one, and passing the
        // old length leaves the zoom unchanged.
        bar.setCurrentRange(range.getStart() + horizontalSpeed, range.getLength(), juce::sendNotificationAsync);
    }
}
