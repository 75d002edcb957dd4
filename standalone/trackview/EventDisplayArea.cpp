#include "standalone/trackview/EventDisplayArea.h"

#include "editor/shell/settings/Config.h"

#include <cmath>

namespace
{

bool negligible(float delta)
{
    return std::abs(static_cast<double>(delta)) <= 2.220446049250313e-16;
}

} // namespace

EventDisplayArea::EventDisplayArea(ITrackControl& trackControl, IPlayControl& playControl,
                                   juce::ApplicationCommandManager* commands)
    : tracks(trackControl), transport(playControl), timeAxis(playControl, trackControl, &timeDisplayMode),
      content(trackControl, commands, &timeDisplayMode)
{
    scrollBar.setAutoHide(false);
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
    addChildComponent(zoomInButton);
    addChildComponent(zoomOutButton);
    readAutoScrollSettings();
    content.refreshLanes(true);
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
    readAutoScrollSettings();
}

void EventDisplayArea::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int rowHeight = juce::jmin(h, 14);
    juce::Rectangle<int> row(0, h - rowHeight, w, rowHeight);
    zoomInButton.setBounds(row.removeFromRight(14));
    const int sliderWidth = juce::jmin(juce::jlimit(30, 140, w / 6), row.getWidth());
    scaleSlider.setBounds(row.removeFromRight(sliderWidth));
    zoomOutButton.setBounds(row.removeFromRight(14));
    scrollBar.setBounds(row);
    const bool buttons = w / 6 >= 31;
    zoomInButton.setVisible(buttons);
    zoomOutButton.setVisible(buttons);

    const int axisHeight = juce::jmax(juce::jmin(h - 14, 30), 0);
    timeAxis.setBounds(0, 0, w, axisHeight);
    content.setBounds(0, axisHeight, w, juce::jmax(h - rowHeight - axisHeight, 0));
    updateHorizontalRange();
}

void EventDisplayArea::paint(juce::Graphics& g)
{
    g.fillAll(findColour(16));
}

void EventDisplayArea::setRowHeight(double pixels)
{
    content.setRowHeight(pixels);
    content.refreshLanes(false);
    if (timeDisplayMode == 1)
        timeAxis.repaint();
    updateHorizontalRange();
}

void EventDisplayArea::setVerticalOffset(double pixels)
{
    content.setVerticalOffset(pixels);
    content.refreshLanes(false);
    if (timeDisplayMode == 1)
        timeAxis.repaint();
    updateHorizontalRange();
}

void EventDisplayArea::refresh(bool rebuild)
{
    content.refreshLanes(rebuild);
    if (timeDisplayMode == 1 && !rebuild)
        timeAxis.repaint();
    updateHorizontalRange();
}

void EventDisplayArea::setTimeDisplayMode(int mode)
{
    timeDisplayMode = mode;
    repaint();
}

void EventDisplayArea::updateHorizontalRange()
{
    double upper = juce::jmax(scrollBar.getMaximumRangeLimit(), 180.0);
    for (int i = 0; i < tracks.GetNumTracks(); ++i)
    {
        const double end = tracks.GetTrackEndTime(i);
        if (std::isfinite(end))
            upper = juce::jmax(upper, end);
    }
    scrollBar.setRangeLimits(0.0, upper, juce::dontSendNotification);
    const double length = juce::jmin(juce::jmax(getWidth(), 1) / getScale(), upper);
    const auto previous = scrollBar.getCurrentRange();
    double start = previous.getStart() + previous.getLength() / 2.0 - length / 2.0;
    start = juce::jlimit(0.0, upper - length, start);
    scrollBar.setCurrentRange(start, length, juce::sendNotificationAsync);
}

void EventDisplayArea::growUpperLimit()
{
    const auto range = scrollBar.getCurrentRange();
    scrollBar.setRangeLimits(0.0, scrollBar.getMaximumRangeLimit() + range.getLength(), juce::dontSendNotification);
}

void EventDisplayArea::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    timeAxis.setOffset(newRangeStart);
    content.setOffset(newRangeStart);
    if (scrollBar.getCurrentRange().getEnd() >= scrollBar.getMaximumRangeLimit())
        growUpperLimit();
    repaint();
}

void EventDisplayArea::sliderValueChanged(juce::Slider*)
{
    const double scale = getScale();
    content.setScale(scale);
    timeAxis.setScale(scale);
    updateHorizontalRange();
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
    const bool strips = isOverTimeStrips(e.getPosition());
    if (!e.mods.isCtrlDown())
    {
        double delta = 0.0;
        if (!negligible(wheel.deltaX))
            delta = wheel.deltaX;
        else if (e.mods.isShiftDown() || strips)
            delta = wheel.deltaY;
        else
            return;
        scrollBar.setCurrentRangeStart(scrollBar.getCurrentRangeStart() - delta, juce::sendNotificationSync);
        return;
    }
    if (!negligible(wheel.deltaX) || e.mods.isShiftDown() || strips)
        scaleSlider.mouseWheelMove(e.getEventRelativeTo(&scaleSlider), wheel);
}

void EventDisplayArea::setPlayPosition(double seconds)
{
    playPosition = seconds;
    const auto visible = scrollBar.getCurrentRange();
    const double length = visible.getLength();
    if (seconds >= scrollBar.getMaximumRangeLimit() - length)
        growUpperLimit();
    if (autoScroll && transport.IsPlaying())
    {
        if (autoScrollMode != 0)
            scrollBar.setCurrentRangeStart(juce::jmax(seconds - length / 2.0, 0.0), juce::sendNotificationSync);
        else if (!visible.contains(seconds))
            scrollBar.setCurrentRangeStart(seconds, juce::sendNotificationSync);
    }
    else if (!visible.contains(seconds))
    {
        scrollBar.setCurrentRangeStart(seconds, juce::sendNotificationSync);
    }
    startTimer(40);
}

void EventDisplayArea::timerCallback()
{
    stopTimer();
    repaint();
}
