/*
 * Stores the view and re-reads the selection on refresh; the notes are not cached but drawn by the
 * track control at each paint.
 */
#include "standalone/trackview/PluginEventPanel.h"

PluginEventPanel::PluginEventPanel(int index, ITrackControl& trackControl, double startOffset, double startScale)
    : TrackEventPanel(index, trackControl, startOffset, startScale)
{
    readSelection();
    repaint();
}

void PluginEventPanel::setOffset(double seconds)
{
    offset = seconds;
    repaint();
}

void PluginEventPanel::setScale(double pixelsPerSecond)
{
    scale = pixelsPerSecond;
    repaint();
}

void PluginEventPanel::refresh()
{
    readSelection();
    repaint();
}

void PluginEventPanel::paint(juce::Graphics& g)
{
    paintLaneBackground(g);
    g.setColour(findColour(0));
    // Two pixels stay free above and below, so 50 gives 46; under 5 the height is 0, never
    // negative.
    const int height = getHeight() < 5 ? 0 : getHeight() - 4;
    tracks.DrawTrackContent(trackIndex, g, {0, 2, juce::jmax(getWidth(), 0), height}, offset,
                            getWidth() / scale + offset, -1);
    if (fileHover)
        paintHoverOutline(g);
}
