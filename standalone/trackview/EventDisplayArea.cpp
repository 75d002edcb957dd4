/*
 * Keeps the visible time span in the scroll bar, in seconds, and the zoom in the slider, in pixels
 * per second. Changes to either come back through the listener callbacks, which pass the new
 * offset or scale to the ruler and the lanes. Resizing, zooming and lane changes all end in
 * updateScrollRange, which fits the visible length to the width. The play-head is painted over the
 * children, and paintedColumns remembers where it was drawn so that the timer can erase it.
 */
#include "standalone/trackview/EventDisplayArea.h"

#include "editor/settings/Config.h"

#include <cmath>

namespace
{

bool negligible(float delta)
{
    return std::abs(static_cast<double>(delta)) <= 2.220446049250313e-16;
}

} // namespace

// The ruler and the lanes receive the address of displayMode, which is therefore declared before
// them in the class.
EventDisplayArea::EventDisplayArea(ITrackControl& trackControl, IPlayControl& playControl,
                                   juce::ApplicationCommandManager* commands)
    : tracks(trackControl), transport(playControl), timeAxis(playControl, trackControl, &displayMode),
      content(trackControl, commands, &displayMode)
{
    scrollBar.setAutoHide(false);
    scrollBar.setSingleStepSize(0.01);
    // The limits come before the current range, because the scroll bar constrains the current
    // range to its limits.
    scrollBar.setRangeLimits(0.0, 180.0, juce::dontSendNotification);
    scrollBar.setCurrentRange(0.0, 1.0, juce::dontSendNotification);
    scrollBar.addListener(this);

    scaleSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    scaleSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    scaleSlider.setRange(1.0, 10000.0, 0.0);
    scaleSlider.setSkewFactorFromMidPoint(100.0);
    scaleSlider.setValue(100.0, juce::dontSendNotification);
    scaleSlider.setDoubleClickReturnValue(true, 100.0);
    scaleSlider.addListener(this);

    if (commands != nullptr)
    {
        zoomInButton.setCommandToTrigger(commands, zoomInCommand, true);
        zoomOutButton.setCommandToTrigger(commands, zoomOutCommand, true);
    }

    addAndMakeVisible(timeAxis);
    addAndMakeVisible(content);
    addAndMakeVisible(scrollBar);
    addAndMakeVisible(scaleSlider);
    // Added without being shown, as resized decides whether there is room for the buttons.
    addChildComponent(zoomInButton);
    addChildComponent(zoomOutButton);
    readAutoScrollSettings();
    content.layoutLanes();
}

EventDisplayArea::~EventDisplayArea()
{
    stopTimer();
    scrollBar.removeListener(this);
    scaleSlider.removeListener(this);
}

void EventDisplayArea::readAutoScrollSettings()
{
    auto& config = Config::getInstance();
    autoScroll = config.getNeedAutoScroll();
    autoScrollMode = config.getAutoScrollMode();
}

void EventDisplayArea::lookAndFeelChanged()
{
    // The settings are cached, so a change to them takes effect here and not at the next play
    // position.
    readAutoScrollSettings();
}

void EventDisplayArea::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int r = juce::jmin(h, 14);
    const int b = h - r;
    // Below a width of 186 the zoom buttons are hidden and the slider gets at most 30 pixels. At
    // 600 by 400 the bottom row starts at y 386, with the scroll bar from 0 to 472, zoom-out to
    // 486, the slider to 586 and zoom-in to 600.
    const bool narrow = w / 6 < 31;
    int z = narrow ? 30 : juce::jmin(w / 6, 140);
    int f = w;
    zoomInButton.setVisible(!narrow);
    zoomOutButton.setVisible(!narrow);
    if (!narrow)
    {
        zoomInButton.setBounds(w - juce::jmin(w, 14), b, juce::jmin(w, 14), r);
        f = w - juce::jmin(w, 14);
    }
    z = juce::jmin(f, z);
    f -= z;
    scaleSlider.setBounds(f, b, z, r);
    if (!narrow)
    {
        zoomOutButton.setBounds(f - juce::jmin(f, 14), b, juce::jmin(f, 14), r);
        f -= juce::jmin(f, 14);
    }
    scrollBar.setBounds(0, b, f, r);
    const int a = juce::jmin(b, 30);
    timeAxis.setBounds(0, 0, w, a);
    content.setBounds(0, a, w, b - a);
    updateScrollRange();
}

void EventDisplayArea::paint(juce::Graphics& g)
{
    g.fillAll(findColour(16));
}

juce::Rectangle<int> EventDisplayArea::playHeadColumn() const
{
    const double x = (playPosition - scrollBar.getCurrentRangeStart()) * getScale();
    // Far off the view (or not a number) it is not drawn at all.
    if (!(x > -10.0 && x < getWidth() + 10.0))
        return {};
    // The 13 pixels leave room around the 9 pixel wide head. For x = 100.7 the column runs from 94
    // to 107 and the head from 96.2 to 105.2.
    const int left = static_cast<int>(std::floor(x)) - 6;
    return {left, 0, 13, getHeight()};
}

void EventDisplayArea::paintOverChildren(juce::Graphics& g)
{
    // A paint that leaves part of the old play-head on screen keeps that part due for the next repaint.
    const auto column = playHeadColumn();
    // The old columns are forgotten only if this paint covers them all. The new one is added even
    // when the clip misses it, and an empty one adds nothing to the list.
    if (g.getClipBounds().contains(paintedColumns.getBounds()))
        paintedColumns.clear();
    paintedColumns.add(column);
    if (column.isEmpty())
        return;
    const float x = static_cast<float>((playPosition - scrollBar.getCurrentRangeStart()) * getScale());
    g.setColour(juce::Colours::white);
    g.fillRect(x - 0.5f, 2.0f, 1.0f, static_cast<float>(getHeight() - 16));
    juce::Path head;
    head.addTriangle(x - 4.5f, 1.0f, x + 4.5f, 1.0f, x, 7.0f);
    g.fillPath(head);
}

void EventDisplayArea::setLaneHeight(double pixels)
{
    content.setLaneHeight(pixels);
    content.rebuildLanes(true);
    content.layoutLanes();
    content.repaint();
    if (displayMode != 0)
        timeAxis.repaint();
    updateScrollRange();
}

void EventDisplayArea::setVerticalScroll(double pixels)
{
    content.setVerticalScroll(pixels);
    content.rebuildLanes(true);
    content.layoutLanes();
    content.repaint();
    if (displayMode != 0)
        timeAxis.repaint();
    updateScrollRange();
}

void EventDisplayArea::refreshLanes(bool refreshOnly)
{
    content.rebuildLanes(refreshOnly);
    content.layoutLanes();
    content.repaint();
    if (displayMode != 0 && !refreshOnly)
        timeAxis.repaint();
    updateScrollRange();
}

void EventDisplayArea::setTimeDisplayMode(int mode)
{
    displayMode = mode;
    // Repainting this component also repaints its children, so the ruler and the lanes pick up the
    // shared mode.
    repaint();
}

void EventDisplayArea::updateScrollRange()
{
    double end = juce::jmax(scrollBar.getMaximumRangeLimit(), 180.0);
    for (int i = 0; i < tracks.GetNumTracks(); ++i)
    {
        const double length = tracks.GetTrackEndTime(i);
        // An infinite or NaN end time is skipped, since it would spoil the range for good: the
        // limit never shrinks here.
        if (std::isfinite(length))
            end = juce::jmax(end, length);
    }
    if (!(end > 0.0))
        end = 0.0;
    if (scrollBar.getRangeLimit() != juce::Range<double>(0.0, end))
        scrollBar.setRangeLimits(0.0, end, juce::sendNotificationAsync);

    const double length = getWidth() / getScale();
    const auto current = scrollBar.getCurrentRange();
    // Keeps the centre. A 1000 pixel view of 20 s to 30 s at scale 100, zoomed to 200, becomes 5 s
    // long and starts at 22.5 s.
    setVisibleRange(current.getStart() + current.getLength() / 2.0 - length / 2.0, length);
}

void EventDisplayArea::setVisibleRange(double start, double length)
{
    const double end = scrollBar.getMaximumRangeLimit();
    // A view as long as the whole range shows all of it from 0. Otherwise the start is moved so
    // that the view stays between 0 and the end.
    if (length >= end)
        start = 0.0, length = end;
    else if (start < 0.0)
        start = 0.0;
    else
        start = juce::jmin(end - length, start);
    scrollBar.setCurrentRange(start, length, juce::sendNotificationAsync);
}

void EventDisplayArea::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    content.setOffset(newRangeStart);
    timeAxis.setOffset(newRangeStart);
    const auto visible = scrollBar.getCurrentRange();
    // A view that touches the end extends the range by its own length, so scrolling can go on:
    // with a limit of 180 s, a view of 170 s to 180 s makes it 190 s. No notification is sent, as
    // this already runs inside one.
    if (scrollBar.getMaximumRangeLimit() <= visible.getEnd())
        scrollBar.setRangeLimits(0.0, scrollBar.getMaximumRangeLimit() + visible.getLength(),
                                 juce::dontSendNotification);
    repaint();
}

void EventDisplayArea::sliderValueChanged(juce::Slider*)
{
    const double scale = getScale();
    content.setScale(scale);
    timeAxis.setScale(scale);
    // Runs after the new scale is handed on, and may move the offset too, which arrives through
    // scrollBarMoved.
    updateScrollRange();
    repaint();
}

bool EventDisplayArea::isOverTimeStrips(juce::Point<int> local) const
{
    const int h = getHeight();
    return local.y < juce::jmin(30, h) || local.y >= h - juce::jmin(14, h);
}

void EventDisplayArea::handleWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto e = event.getEventRelativeTo(this);
    if (scaleSlider.getBounds().contains(e.getPosition()))
        return;
    const auto at = e.getPosition();
    const bool strips = at.y < juce::jmin(getHeight(), 30) || scrollBar.getBounds().contains(at);
    if (!e.mods.isCtrlDown())
    {
        // A horizontal delta wins. A vertical one counts only with Shift or over the ruler or
        // scroll bar. A positive delta moves to earlier times: 0.5 takes a start of 12 s to 11.5
        // s.
        double delta = 0.0;
        if (!negligible(wheel.deltaX))
            delta = wheel.deltaX;
        else if (e.mods.isShiftDown() || strips)
            delta = wheel.deltaY;
        else
            return;
        // One unit of wheel delta is one second.
        scrollBar.setCurrentRangeStart(scrollBar.getCurrentRangeStart() - delta, juce::sendNotificationSync);
        return;
    }
    if (wheel.deltaX != 0.0f || e.mods.isShiftDown() || strips)
        scaleSlider.mouseWheelMove(e.getEventRelativeTo(&scaleSlider), wheel);
}

void EventDisplayArea::setPlayPosition(double seconds)
{
    playPosition = seconds;
    const auto visible = scrollBar.getCurrentRange();
    const double length = visible.getLength();
    const double end = scrollBar.getMaximumRangeLimit();
    // A position far past the end (a jump, a step) must still fit in the range, or the view that
    // follows it could not show it.
    if (seconds >= end - length)
        scrollBar.setRangeLimits(0.0, juce::jmax(end + length, seconds + length), juce::dontSendNotification);
    if (autoScroll && transport.IsPlaying())
    {
        // Any mode but 0 keeps the play-head in the centre: at 42 s a 10 s view starts at 37 s,
        // and near the beginning it stays at 0. Mode 0 turns the page once the position leaves the
        // view. The end is exclusive, so 42 s in a view of 32 s to 42 s starts the next one at 42
        // s.
        if (autoScrollMode != 0)
        {
            const double start = juce::jmax(0.0, seconds - length / 2.0);
            scrollBar.setCurrentRange(start, length, juce::sendNotificationAsync);
        }
        else if (!visible.contains(seconds))
        {
            scrollBar.setCurrentRange(seconds, length, juce::sendNotificationAsync);
        }
    }
    else if (!visible.contains(seconds))
    {
        scrollBar.setCurrentRange(seconds, length, juce::sendNotificationAsync);
    }
    // A running timer is left alone. Restarting it on each call would put the repaint off for as
    // long as positions arrive faster than every 40 ms.
    if (!isTimerRunning())
        startTimer(40);
}

void EventDisplayArea::timerCallback()
{
    // Stopping first makes the timer one-shot. The next play position starts it again.
    stopTimer();
    ++playHeadRepaints;
    // A view that moved repaints itself whole from its scroll listener.
    for (const auto& column : paintedColumns)
        repaint(column);
    if (const auto column = playHeadColumn(); !column.isEmpty())
        repaint(column);
}
