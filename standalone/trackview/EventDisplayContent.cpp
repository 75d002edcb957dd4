#include "standalone/trackview/EventDisplayContent.h"

#include "standalone/trackview/AudioEventContent.h"
#include "standalone/trackview/AudioEventPanel.h"
#include "standalone/trackview/PluginEventPanel.h"
#include "standalone/trackview/ViewGeometry.h"

#include <cmath>

EventDisplayContent::EventDisplayContent(ITrackControl& trackControl, juce::ApplicationCommandManager* commandManager,
                                         const int* mode)
    : tracks(trackControl), commands(commandManager), timeDisplayMode(mode)
{
}

EventDisplayContent::~EventDisplayContent()
{
    deleteLanes();
}

void EventDisplayContent::deleteLanes()
{
    lanes.clear();
}

void EventDisplayContent::setOffset(double seconds)
{
    offset = seconds;
    for (auto* lane : lanes)
        lane->setOffset(seconds);
    repaint();
}

void EventDisplayContent::setScale(double pixelsPerSecond)
{
    scale = pixelsPerSecond;
    for (auto* lane : lanes)
        lane->setScale(pixelsPerSecond);
    repaint();
}

void EventDisplayContent::refreshLanes(bool rebuild)
{
    if (rebuild)
    {
        deleteLanes();
        const int count = tracks.GetNumTracks();
        for (int i = 0; i < count; ++i)
        {
            TrackRecord record;
            tracks.GetTrackRecord(i, record);
            std::unique_ptr<TrackEventPanel> lane;
            if (record.type == TrackRecord::AudioTrack)
                lane = std::make_unique<AudioEventPanel>(i, tracks, offset, scale, commands);
            else
                lane = std::make_unique<PluginEventPanel>(i, tracks, offset, scale);
            addAndMakeVisible(*lanes.add(std::move(lane)));
        }
    }
    else
    {
        for (auto* lane : lanes)
            lane->refresh();
    }
    layoutLanes();
    repaint();
}

void EventDisplayContent::layoutLanes()
{
    const int row = trackview::clampedPixel(rowHeight);
    const int top = -trackview::clampedPixel(verticalOffset);
    for (int i = 0; i < lanes.size(); ++i)
        lanes[i]->setBounds(0, top + i * row, getWidth(), row);
}

void EventDisplayContent::resized()
{
    layoutLanes();
}

void EventDisplayContent::paint(juce::Graphics& g)
{
    const double end = getWidth() / scale + offset;
    g.setColour(findColour(20));
    if (*timeDisplayMode == 1)
    {
        tracks.DrawTrackGrid(g, getLocalBounds().toFloat(), offset, end);
    }
    else
    {
        trackview::forEachRulerTick(offset, end, trackview::rulerStep(scale), getWidth() + 2,
                                    [&](double t)
                                    { g.fillRect(trackview::timeToX(t, offset, scale), 0, 1, getHeight()); });
    }
    g.setColour(findColour(21));
    g.drawRect(getLocalBounds(), 1);
}

bool EventDisplayContent::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<AudioEventContent*>(details.sourceComponent.get()) != nullptr;
}

double EventDisplayContent::snapShift(double shift, double firstStart) const
{
    if (*timeDisplayMode == 1)
        return shift + tracks.GetSnapOffset(firstStart + shift, scale);
    double step = 0.0;
    if (scale < 2.0)
        step = 6.0;
    else if (scale < 15.0)
        step = 1.0;
    else if (scale < 50.0)
        step = 0.5;
    else if (scale < 200.0)
        step = 0.1;
    return step > 0.0 ? std::round(shift / step) * step : shift;
}

void EventDisplayContent::itemDropped(const SourceDetails& details)
{
    const auto* description = details.description.getArray();
    if (description == nullptr || description->size() < 3)
        return;
    const double pressTime = (*description)[0];
    const int sourceTrack = (*description)[1];
    juce::Array<int> indices;
    for (int i = 2; i < description->size(); ++i)
        indices.add((*description)[i]);

    const double row = juce::jmax(1.0, static_cast<double>(trackview::clampedPixel(rowHeight)));
    const double rowPosition = std::floor((details.localPosition.y + verticalOffset) / row);
    if (rowPosition < 0.0 || rowPosition >= tracks.GetNumTracks())
        return;
    const int targetTrack = static_cast<int>(rowPosition);
    TrackRecord record;
    if (!tracks.GetTrackRecord(targetTrack, record) || record.type != TrackRecord::AudioTrack)
        return;
    AudioEventInfo first;
    tracks.GetEventInfo(sourceTrack, indices[0], first);
    const double shift = details.localPosition.x / scale + offset - pressTime;
    tracks.MoveEvents(sourceTrack, indices, targetTrack, snapShift(shift, first.offset));
}
