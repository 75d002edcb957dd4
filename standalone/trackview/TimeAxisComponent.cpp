/*
 * Draws the time ruler and turns mouse gestures on it into loop ranges and play positions. Both
 * loop handles send their mouse events here, so one set of handlers serves the axis and the
 * handles. During a loop gesture only the pixel positions loopStartX and loopEndX move; the
 * transport gets the new range at the release. Outside a gesture placeMarkers takes the handles
 * from the transport's range, which is why each change of scale, offset or size calls it. The
 * display mode is read through a pointer at each paint and written by the right-click menu.
 */
#include "standalone/trackview/TimeAxisComponent.h"

#include "standalone/trackview/ViewGeometry.h"

#include <cmath>

TimeAxisComponent::TimeAxisComponent(IPlayControl& playControl, ITrackControl& trackControl, int* mode)
    : transport(playControl), tracks(trackControl), timeDisplayMode(mode)
{
    addAndMakeVisible(startMarker);
    addAndMakeVisible(endMarker);
    startMarker.addMouseListener(this, true);
    endMarker.addMouseListener(this, true);
}

TimeAxisComponent::~TimeAxisComponent()
{
    startMarker.removeMouseListener(this);
    endMarker.removeMouseListener(this);
}

void TimeAxisComponent::setScale(double pixelsPerSecond)
{
    scale = pixelsPerSecond;
    placeMarkers();
}

void TimeAxisComponent::setOffset(double seconds)
{
    offset = seconds;
    placeMarkers();
}

int TimeAxisComponent::toX(double seconds) const
{
    return trackview::timeToX(seconds, offset, scale);
}

double TimeAxisComponent::toTime(double x) const
{
    return trackview::xToTime(x, offset, scale);
}

void TimeAxisComponent::resized()
{
    placeMarkers();
}

void TimeAxisComponent::placeMarkers()
{
    const auto range = transport.GetLoopRange();
    int startX = toX(range.start.value);
    int endX = toX(range.end.value);
    // While a button is down over the axis or a handle, the handles follow the gesture.
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        if (source.isDragging() && under != nullptr && (under == this || isParentOf(under)))
        {
            startX = loopStartX;
            endX = loopEndX;
            break;
        }
    }
    // The start handle begins at its time and the end handle finishes at its own, so a loop from
    // pixel 100 to 300 puts them at 100 to 110 and 290 to 300, with their apexes on the
    // boundaries.
    startMarker.setBounds(startX, 0, 10, 15);
    endMarker.setBounds(endX - 10, 0, 10, 15);
}

void TimeAxisComponent::mouseDown(const juce::MouseEvent& event)
{
    loopStartX = -1;
    loopEndX = -1;
    // An event from a handle carries the handle's coordinates, so it is converted to the axis
    // before any position is used.
    const auto e = event.getEventRelativeTo(this);
    pressPosition = e.getPosition();
    if (e.mods.isRightButtonDown())
        return;
    if (event.eventComponent == this)
    {
        const auto p = pressPosition;
        if (p.x < 0 || p.y < 0 || p.x >= getWidth())
            return;
        if (getLoopStrip().contains(p))
        {
            const double t = toTime(p.x);
            // A press in the strip collapses the loop to that point at once; a drag then widens it
            // from there.
            transport.SetLoopRange({Seconds{t}, Seconds{t}});
            loopStartX = p.x;
            loopEndX = p.x;
            placeMarkers();
        }
        return;
    }
    // A press on a handle starts from the current range, so the handle that is not dragged keeps
    // its place.
    const auto range = transport.GetLoopRange();
    loopStartX = toX(range.start.value);
    loopEndX = toX(range.end.value);
}

void TimeAxisComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || !event.mouseWasDraggedSinceMouseDown())
        return;
    const int x = event.getEventRelativeTo(this).getPosition().x;
    if (event.eventComponent == &startMarker)
    {
        loopStartX = x;
        placeMarkers();
    }
    else if (event.eventComponent == &endMarker)
    {
        loopEndX = x;
        placeMarkers();
    }
    else if (event.eventComponent == this)
    {
        if (!getLoopStrip().contains(pressPosition))
        {
            // Outside the strip the play position follows the pointer during the drag and the loop
            // stays as it is.
            transport.SetPlayPosition(Seconds{toTime(x)});
        }
        else
        {
            // Ordering the two ends lets the drag run either way: a press at 200 dragged to 120
            // gives 120 to 200.
            loopStartX = juce::jmin(pressPosition.x, x);
            loopEndX = juce::jmax(pressPosition.x, x);
            placeMarkers();
        }
    }
    repaint();
}

void TimeAxisComponent::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        showModeMenu();
        return;
    }
    const bool onMarker = event.eventComponent == &startMarker || event.eventComponent == &endMarker;
    const bool inStrip = event.eventComponent == this && getLoopStrip().contains(pressPosition);
    if ((onMarker || inStrip) && event.mouseWasDraggedSinceMouseDown())
    {
        // A handle can be dragged past the other one: the start at 350 with the end at 300 becomes
        // a loop from 300 to 350.
        if (loopEndX < loopStartX)
            std::swap(loopStartX, loopEndX);
        const double start = juce::jmax(toTime(loopStartX), 0.0);
        // Pixels left of time zero are clamped to 0, and including start keeps the range from
        // ending before it begins.
        const double end = juce::jmax(toTime(loopEndX), 0.0, start);
        transport.SetLoopRange({Seconds{start}, Seconds{end}});
        transport.SetPlayPosition(Seconds{start});
        placeMarkers();
        return;
    }
    // Reached by plain clicks, also on a handle, and by drags that began outside the strip. The
    // press decides whether it counts; the release gives the time.
    if (getLocalBounds().contains(pressPosition))
        transport.SetPlayPosition(Seconds{toTime(event.getEventRelativeTo(this).getPosition().x)});
}

void TimeAxisComponent::showModeMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, TRANS("Seconds"), true, *timeDisplayMode == 0);
    menu.addItem(2, TRANS("Bars"), true, *timeDisplayMode == 1);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                       [safe = juce::WeakReference<TimeAxisComponent>(this)](int result)
                       {
                           // Menu ids start at 1 because 0 means dismissed, so the mode is the id
                           // minus one. The weak reference covers an axis deleted while the menu
                           // was open.
                           if (safe == nullptr || result == 0)
                               return;
                           *safe->timeDisplayMode = result - 1;
                           // Repainting the parent redraws its other children under the new mode
                           // too, not just the axis.
                           if (auto* area = safe->getParentComponent())
                               area->repaint();
                           else
                               safe->repaint();
                       });
}

void TimeAxisComponent::paint(juce::Graphics& g)
{
    // A loop range changed elsewhere shows at the next repaint.
    placeMarkers();
    g.fillAll(juce::Colour(0xFF808080));
    // Leaves the top 5 pixels in the grey filled above; the height is kept from going negative on
    // a very low component.
    const juce::Rectangle<int> below(0, 5, getWidth(), juce::jmax(getHeight() - 5, 0));
    g.setColour(findColour(16));
    g.fillRect(below);
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
    const double endTime = getWidth() / scale + offset;
    if (*timeDisplayMode == 1)
        tracks.DrawTimeRuler(g, below.toFloat(), offset, endTime);
    else
        paintSeconds(g, endTime);
}

juce::String TimeAxisComponent::tickLabel(double seconds, double pixelsPerSecond)
{
    // Ticks at multiples of a tenth can land a hair below it; the nanosecond keeps the label.
    const double t = seconds + 1.0e-9;
    // 125.3 s splits into 2 minutes, 5 whole seconds and 3 tenths: "2:05.3" from 200 pixels per
    // second on, "2:05" below that.
    const double minutes = std::floor(t / 60.0);
    const double wholeSeconds = std::floor(t - 60.0 * minutes);
    // Limited before the cast because converting a double outside the range of int is undefined.
    const auto m = static_cast<int>(juce::jlimit(-1.0e9, 1.0e9, minutes));
    const auto s = static_cast<int>(wholeSeconds);
    if (pixelsPerSecond >= 200.0)
        return juce::String::formatted("%d:%02d.%01d", m, s,
                                       static_cast<int>((t - 60.0 * minutes - wholeSeconds) * 10.0));
    return juce::String::formatted("%d:%02d", m, s);
}

void TimeAxisComponent::paintSeconds(juce::Graphics& g, double endTime)
{
    const double step = trackview::rulerStep(scale);
    const int height = getHeight();
    trackview::forEachRulerTick(offset, endTime, step, getWidth() + 2,
                                [&](double t)
                                {
                                    const int x = toX(t);
                                    g.drawText(tickLabel(t, scale), x, 5, 50, 15, juce::Justification::centredLeft,
                                               true);
                                    g.fillRect(x, height - 8, 1, 8);
                                    // Nine short marks divide the step into tenths: with a step of
                                    // 1 s, the third mark after 4 s stands at 4.3 s. Each is
                                    // placed from its own time, so rounding errors do not add up.
                                    for (int i = 1; i <= 9; ++i)
                                        g.fillRect(toX(i * step / 10.0 + t), height - 4, 1, 4);
                                });
}
