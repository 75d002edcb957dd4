/*
 * Paints one event's block in layers: a tint, the waveform for the columns being repainted, then
 * the file name. The setters for offset and scale just store their values, so the owner has to lay
 * out and repaint. Painting starts the timer when the thumbnail is not ready, and the timer stops
 * itself once it is.
 */
#include "standalone/trackview/AudioEventContent.h"

AudioEventContent::AudioEventContent(int track, int event, ITrackControl& trackControl, double startOffset,
                                     double startScale)
    : trackIndex(track), eventIndex(event), tracks(trackControl), offset(startOffset), scale(startScale)
{
}

AudioEventContent::~AudioEventContent()
{
    stopTimer();
}

void AudioEventContent::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void AudioEventContent::paint(juce::Graphics& g)
{
    const juce::Colour colour = findColour(selected ? 25 : 0);
    g.fillAll(colour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.setColour(colour);
    // Only the columns being repainted: a play-head passing over a long waveform repaints a strip.
    const auto columns = g.getClipBounds().getIntersection(getLocalBounds());
    if (!columns.isEmpty())
    {
        const double left = getX();
        // Columns become seconds through the block's place in its parent. With the block at x 200,
        // a scale of 100 and an offset of 3 s, columns 50 to 80 cover 5.5 s to 5.8 s.
        tracks.DrawTrackContent(trackIndex, g, {columns.getX(), 0, columns.getWidth(), getHeight()},
                                (left + columns.getX()) / scale + offset, (left + columns.getRight()) / scale + offset,
                                eventIndex);
    }
    AudioEventInfo info;
    if (tracks.GetEventInfo(trackIndex, eventIndex, info))
    {
        g.setColour(findColour(juce::Label::textColourId));
        const auto name = juce::File::isAbsolutePath(info.path) ? juce::File(info.path).getFileName()
                                                                : info.path.fromLastOccurrenceOf("/", false, false);
        g.drawText(name, 3, 0, juce::jmax(getWidth() - 3, 0), getHeight(), juce::Justification::topLeft, true);
    }
    if (!tracks.IsEventThumbnailReady(trackIndex, eventIndex) && !isTimerRunning())
        startTimer(100);
}

void AudioEventContent::timerCallback()
{
    // Repaints before checking, so that the tick that finds the thumbnail ready still brings one
    // last paint with it.
    repaint();
    if (tracks.IsEventThumbnailReady(trackIndex, eventIndex))
        stopTimer();
}
