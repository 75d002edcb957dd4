/*
 * Passes lane presses to the track control, keeps a copy of the track's selected flag for painting
 * and converts between time and pixels. A press leaves `selected` alone: the highlight follows
 * once readSelection() has run, which a refresh() has to see to.
 */
#include "standalone/trackview/TrackEventPanel.h"

#include "standalone/trackview/ViewGeometry.h"

TrackEventPanel::TrackEventPanel(int index, ITrackControl& trackControl, double startOffset, double startScale)
    : trackIndex(index), tracks(trackControl), offset(startOffset), scale(startScale)
{
}

void TrackEventPanel::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && selected)
        return;
    tracks.SetSelected(trackIndex, true);
}

void TrackEventPanel::readSelection()
{
    // A failed lookup counts as not selected, so no highlight is left over from an earlier record.
    TrackRecord record;
    selected = tracks.GetTrackRecord(trackIndex, record) && record.selected;
}

int TrackEventPanel::toX(double seconds) const
{
    return trackview::timeToX(seconds, offset, scale);
}

double TrackEventPanel::toTime(double x) const
{
    return trackview::xToTime(x, offset, scale);
}

void TrackEventPanel::paintLaneBackground(juce::Graphics& g)
{
    if (selected)
    {
        g.setColour(findColour(17).withAlpha(static_cast<juce::uint8>(0x80)));
        g.fillRect(0, 1, juce::jmax(getWidth(), 0), juce::jmax(getHeight() - 2, 0));
    }
    g.setColour(findColour(21));
    g.drawRect(getLocalBounds(), 1);
}

void TrackEventPanel::paintHoverOutline(juce::Graphics& g)
{
    g.setColour(findColour(25));
    g.drawRect(getLocalBounds(), 3);
}
