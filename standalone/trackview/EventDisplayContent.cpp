/*
 * Keeps one lane per track and passes each of them the view start and zoom. rebuildLanes creates
 * the lanes and layoutLanes makes them children and places them, so a rebuild, a new lane height
 * or a new scroll shows only after a layout. Rows are hit-tested by trackAt with the same
 * whole-pixel height that places them. An event drag is kept in currentDrag while it is over the
 * lanes; preview and drop both read it through readDrag and dragDelta, so events land where the
 * preview showed them. Dropped files go either to a parent that imports scores or to the track
 * control as a new track.
 */
#include "standalone/trackview/EventDisplayContent.h"

#include "standalone/trackview/ProjectFileDropTarget.h"

#include "standalone/trackview/AudioEventContent.h"
#include "standalone/trackview/AudioEventPanel.h"
#include "standalone/trackview/PluginEventPanel.h"
#include "standalone/trackview/ViewGeometry.h"

#include <cmath>

namespace
{

const char* const scoreExtensions[]{".zqx", ".zqxt", ".mid", ".midi", ".xml", ".musicxml", ".hvsprj"};

// From the last dot of the file name, dot included; empty when the name has none.
juce::String extensionOf(const juce::String& path)
{
    // The folder part goes first so that a dot in a folder name does not count: "/a.b/song" gives
    // an empty result, "/a.b/song.x.mid" gives ".mid".
    const auto name = path.fromLastOccurrenceOf("/", false, false);
    return name.containsChar('.') ? name.fromLastOccurrenceOf(".", true, false) : juce::String();
}

bool isScoreExtension(const juce::String& extension)
{
    // The comparison is case-sensitive, so ".MID" is not a score.
    for (const char* score : scoreExtensions)
        if (extension == score)
            return true;
    return false;
}

juce::String fileNameOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false);
}

} // namespace

EventDisplayContent::EventDisplayContent(ITrackControl& trackControl, juce::ApplicationCommandManager* commandManager,
                                         const int* mode)
    : tracks(trackControl), commands(commandManager), displayMode(mode)
{
    rebuildLanes(false);
}

EventDisplayContent::~EventDisplayContent()
{
    // The remembered drag may come from a component inside a lane, so it is forgotten before the
    // lanes are deleted.
    currentDrag.reset();
    deleteLanes();
}

void EventDisplayContent::deleteLanes()
{
    // Lanes leave the component tree before clear() deletes them. For a lane that was never laid
    // out, and so is no child yet, the removal does nothing.
    for (auto* lane : lanes)
        removeChildComponent(lane);
    lanes.clear();
}

void EventDisplayContent::setOffset(double seconds)
{
    // Kept here as well as in the lanes, because lanes created later by rebuildLanes start from
    // this value.
    viewStart = seconds;
    for (auto* lane : lanes)
        lane->setOffset(seconds);
    repaint();
}

void EventDisplayContent::setScale(double newPixelsPerSecond)
{
    pixelsPerSecond = newPixelsPerSecond;
    for (auto* lane : lanes)
        lane->setScale(newPixelsPerSecond);
    repaint();
}

void EventDisplayContent::rebuildLanes(bool refreshOnly)
{
    // A refresh keeps each lane's track index and kind, so it is not enough after tracks were
    // added, removed or reordered.
    if (refreshOnly)
    {
        for (auto* lane : lanes)
            lane->refresh();
        return;
    }
    deleteLanes();
    const int count = tracks.GetNumTracks();
    for (int i = 0; i < count; ++i)
    {
        TrackRecord record;
        tracks.GetTrackRecord(i, record);
        if (record.type == TrackRecord::AudioTrack)
            lanes.add(std::make_unique<AudioEventPanel>(i, tracks, viewStart, pixelsPerSecond, commands));
        else
            lanes.add(std::make_unique<PluginEventPanel>(i, tracks, viewStart, pixelsPerSecond));
    }
}

int EventDisplayContent::rowHeight() const
{
    // Layout, hit test and preview all take the row height from here; rounding it separately would
    // let them drift apart down the stack.
    return trackview::clampedPixel(laneHeight);
}

void EventDisplayContent::layoutLanes()
{
    const int row = rowHeight();
    // With a scroll of 120 and rows of 50 pixels, lane 0 starts at -120, lane 2 at -20 and lane 3
    // at 30.
    int y = -trackview::clampedPixel(verticalScroll);
    for (auto* lane : lanes)
    {
        addAndMakeVisible(lane);
        lane->setBounds(0, y, getWidth(), row);
        y += row;
    }
}

int EventDisplayContent::trackAt(int y) const
{
    // Rows are laid out in whole pixels; a row under 1 pixel holds nothing.
    const int row = rowHeight();
    if (row <= 0)
        return -1;
    // With a scroll of 120 and rows of 50, y = 10 gives 130 / 50 = 2.6, track 2. The division is
    // floored in floating point because integer division would turn a position just above the
    // first row into track 0 instead of -1.
    return static_cast<int>(std::floor((y + trackview::clampedPixel(verticalScroll)) / static_cast<double>(row)));
}

void EventDisplayContent::resized()
{
    layoutLanes();
}

void EventDisplayContent::paint(juce::Graphics& g)
{
    g.fillAll(findColour(21));
    if (fileHover)
        g.fillAll(findColour(25).withAlpha(static_cast<juce::uint8>(0x33)));
    g.setColour(findColour(20));
    // Time at the right edge: 800 pixels at 100 pixels per second from 5 s end at 13 s.
    const double end = getWidth() / pixelsPerSecond + viewStart;
    if (*displayMode == 1)
    {
        tracks.DrawTrackGrid(g, getLocalBounds().toFloat(), viewStart, end);
        return;
    }
    // Lines of one interval lie at least 50 pixels apart, so the width bounds their count.
    trackview::forEachRulerTick(viewStart, end, trackview::rulerStep(pixelsPerSecond), getWidth() + 2,
                                [&](double t)
                                { g.fillRect(trackview::timeToX(t, viewStart, pixelsPerSecond), 0, 1, getHeight()); });
}

double EventDisplayContent::getTimeGridSnapOffset(double t) const
{
    // Returns the distance to the nearest grid time, not that time itself. The grid gets finer
    // with the zoom: 10 s at 1 pixel per second gives +2 (6 s grid), 3.3 s at 30 gives +0.2 (half
    // seconds), 3.34 s at 100 gives -0.04 (tenths).
    const double p = pixelsPerSecond;
    if (p < 2.0)
        return std::round(t / 6.0) * 6.0 - t;
    if (p < 15.0)
        return std::round(t) - t;
    if (p < 50.0)
        return std::round(2.0 * t) * 0.5 - t;
    if (p < 200.0)
        return std::round(t / 0.1) * 0.1 - t;
    return 0.0;
}

std::optional<EventDisplayContent::EventDrag> EventDisplayContent::readDrag(const juce::var& description)
{
    // The array holds the press time, the source track and then the event indices. Requiring three
    // items guarantees at least one event, which dragDelta relies on when it reads events[0].
    const auto* items = description.getArray();
    if (items == nullptr || items->size() < 3)
        return std::nullopt;
    EventDrag drag;
    drag.pressTime = (*items)[0];
    drag.sourceTrack = (*items)[1];
    for (int i = 2; i < items->size(); ++i)
        drag.events.add((*items)[i]);
    return drag;
}

double EventDisplayContent::dragDelta(const EventDrag& drag, int x) const
{
    // Only the first event is snapped, and the same shift then applies to all, which keeps their
    // spacing. With the view at 2 s and 100 pixels per second, x = 300 is 5 s; a press at 4.23 s
    // gives 0.77. A first event at 1 s would land at 1.77, the tenths grid adds 0.03, and the
    // shift becomes 0.8.
    double delta = x / pixelsPerSecond + viewStart - drag.pressTime;
    AudioEventInfo first;
    if (!tracks.GetEventInfo(drag.sourceTrack, drag.events[0], first))
        return delta;
    const double landing = first.offset + delta;
    delta += *displayMode == 1 ? tracks.GetSnapOffset(landing, pixelsPerSecond) : getTimeGridSnapOffset(landing);
    return delta;
}

bool EventDisplayContent::isInterestedInDragSource(const SourceDetails& details)
{
    return dynamic_cast<AudioEventContent*>(details.sourceComponent.get()) != nullptr;
}

void EventDisplayContent::itemDragEnter(const SourceDetails& details)
{
    currentDrag = details;
    repaint();
}

void EventDisplayContent::itemDragMove(const SourceDetails& details)
{
    currentDrag = details;
    repaint();
}

void EventDisplayContent::itemDragExit(const SourceDetails&)
{
    currentDrag.reset();
    repaint();
}

void EventDisplayContent::paintOverChildren(juce::Graphics& g)
{
    // Drawn after the children because the lanes would cover anything painted in paint().
    if (currentDrag.has_value())
        paintDragPreview(g, *currentDrag);
}

void EventDisplayContent::paintDragPreview(juce::Graphics& g, const SourceDetails& details)
{
    const auto drag = readDrag(details.description);
    if (!drag.has_value())
        return;
    const double p = pixelsPerSecond;
    const double delta = dragDelta(*drag, details.localPosition.x);
    const int row = rowHeight();
    // Turns the row index back into the top pixel of that row, the reverse of trackAt.
    const int top = trackAt(details.localPosition.y) * row - trackview::clampedPixel(verticalScroll);
    const double width = getWidth();
    const auto accent = findColour(25);
    for (const int index : drag->events)
    {
        AudioEventInfo info;
        if (!tracks.GetEventInfo(drag->sourceTrack, index, info))
            continue;
        double a = (info.offset - viewStart) * p + delta * p;
        double b = info.length * p;
        double spanStart = info.offset;
        double spanEnd = info.offset + info.length;
        // Clips at the left edge. The span passed on is in the event's present times, so the shift
        // is taken off again: an event at 1 s lasting 3 s, moved by 0.5 with the view at 2 s and
        // 100 pixels per second, has a = -50 and becomes 250 pixels wide, with its content
        // starting at 1.5 s.
        if (a < 0.0)
        {
            b = juce::jmax(0.0, b + a);
            a = 0.0;
            spanStart = viewStart - delta;
        }
        // Clips at the right edge in the same way; an event wholly beyond it ends up with zero
        // width.
        if (a + b > width)
        {
            a = juce::jmin(width, a);
            b = width - a;
            spanEnd = width / p + viewStart - delta;
        }
        const juce::Rectangle<double> landing(a, top, b, row);
        g.setColour(accent.withAlpha(static_cast<juce::uint8>(0x1A)));
        g.fillRect(landing.toFloat());
        g.setColour(accent.withAlpha(static_cast<juce::uint8>(0x99)));
        tracks.DrawTrackContent(drag->sourceTrack, g, landing.toNearestInt(), spanStart, spanEnd, index);
        g.setColour(findColour(juce::Label::textColourId).withAlpha(static_cast<juce::uint8>(0x99)));
        g.drawText(fileNameOf(info.path),
                   juce::Rectangle<double>(a + 3.0, top, juce::jmax(0.0, b - 3.0), row).toFloat(),
                   juce::Justification::topLeft, false);
    }
}

void EventDisplayContent::itemDropped(const SourceDetails& details)
{
    // Cleared first so that the preview disappears on the early returns too.
    currentDrag.reset();
    repaint();
    const auto drag = readDrag(details.description);
    if (!drag.has_value())
        return;
    const int target = trackAt(details.localPosition.y);
    TrackRecord record;
    if (target < 0 || !tracks.GetTrackRecord(target, record) || record.type != TrackRecord::AudioTrack)
        return;
    tracks.MoveEvents(drag->sourceTrack, drag->events, target, dragDelta(*drag, details.localPosition.x));
}

bool EventDisplayContent::isInterestingFile(const juce::String& path)
{
    const auto extension = extensionOf(path);
    if (extension.isEmpty())
        return false;
    return AudioEventPanel::isAudioFileName(path) || isScoreExtension(extension);
}

bool EventDisplayContent::isInterestedInFileDrag(const juce::StringArray& files)
{
    return !files.isEmpty() && isInterestingFile(files[0]);
}

void EventDisplayContent::fileDragEnter(const juce::StringArray&, int, int)
{
    fileHover = true;
    repaint();
}

void EventDisplayContent::fileDragMove(const juce::StringArray&, int, int)
{
    // Moves arrive repeatedly, so only the first one that changes the state repaints.
    if (fileHover)
        return;
    fileHover = true;
    repaint();
}

void EventDisplayContent::fileDragExit(const juce::StringArray&)
{
    fileHover = false;
    repaint();
}

void EventDisplayContent::filesDropped(const juce::StringArray& files, int, int)
{
    fileHover = false;
    repaint();
    if (files.isEmpty())
        return;
    const auto& path = files[0];
    // The absolute path is checked before a juce::File is built from the string, since that
    // constructor expects one; existsAsFile also rules out folders.
    if (path.isEmpty() || !juce::File::isAbsolutePath(path) || !juce::File(path).existsAsFile())
        return;
    // Score and project files become new tracks through the main component above the lanes.
    if (isScoreExtension(extensionOf(path)))
    {
        // Without such a parent the file is ignored.
        if (auto* target = findParentComponentOfClass<ProjectFileDropTarget>())
            target->ImportDroppedFile(juce::File(path));
        return;
    }
    // The track count is the index just past the last track: with tracks 0 to 2 the new one gets
    // 3.
    tracks.AddTrack(TrackRecord::AudioTrack, tracks.GetNumTracks(), path);
}
