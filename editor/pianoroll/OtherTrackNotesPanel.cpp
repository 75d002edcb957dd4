/*
 * Draws the notes of other tracks from a cached snapshot of the shared map. A change notice
 * replaces the whole snapshot and repaints, and painting reads only that snapshot. Each note's
 * ends pass from its track's clock through seconds to this track's clock, and KeyRows then turns
 * them into pixels.
 */
#include "editor/pianoroll/OtherTrackNotesPanel.h"
#include "editor/pianoroll/KeyRows.h"

#include "document/ParameterTrees.h"

#include <cmath>

OtherTrackNotesPanel::OtherTrackNotesPanel(AllTrackNotesMap& map, const MainPanelStatus* view, const juce::Uuid& ownId)
    : map(map), view(view), ownId(ownId), copy(map.GetAll())
{
}

void OtherTrackNotesPanel::trackNotesChanged(juce::Uuid)
{
    allTrackNotesChanged();
}

void OtherTrackNotesPanel::allTrackNotesChanged()
{
    copy = map.GetAll();
    repaint();
}

int OtherTrackNotesPanel::toOwnClock(int otherClock, const juce::ValueTree& otherTempo, const juce::ValueTree& ownTempo)
{
    return SecondsToClockInTempoTree(ClockToSecondsInTempoTree(otherClock, otherTempo), ownTempo);
}

void OtherTrackNotesPanel::paint(juce::Graphics& g)
{
    const KeyRows rows(*view, getWidth(), getHeight());
    // Draws nothing beyond 40 clocks per pixel: a width of 800 allows up to 32000 clocks.
    if (!rows.valid() || rows.width * 40.0 < static_cast<double>(rows.end) - rows.start)
        return;
    const auto own = copy.find(ownId);
    if (own == copy.end())
        return;
    const auto ownTempo = own->second.getChildWithName("Tempo");
    if (!ownTempo.isValid())
        return;
    static constexpr int trackColours[] = {2, 3, 4, 7, 8, 9};
    int position = -1;
    for (const auto& [id, tree] : copy)
    {
        // Counting before the skip ties a colour to the track's place in the map, own track
        // included: position 7 takes index 1, colour 3.
        ++position;
        if (id == ownId)
            continue;
        const auto notes = tree.getChildWithName("Score");
        const auto tempo = tree.getChildWithName("Tempo");
        if (!notes.isValid() || !tempo.isValid())
            continue;
        const auto colour = findColour(trackColours[position % 6]);
        for (const auto& note : notes)
        {
            const int clock = note["Clock"];
            const int duration = note["Duration"];
            const int s0 = toOwnClock(clock, tempo, ownTempo);
            // The end is converted by itself, since a tempo change inside the note makes its
            // length depend on where it lies.
            const int s1 = toOwnClock(clock + duration, tempo, ownTempo);
            const double a = rows.xOf(s0), b = rows.xOf(s1);
            const int noteNumber = static_cast<int>(note["PitchOctave"]) * 12 + static_cast<int>(note["PitchStep"]);
            const int key = displayKeyOf(noteNumber);
            // Centres the 5-pixel bar: a row 15 high puts it 5 below the row's top.
            const double y = rows.rowTop(key) + (rows.rowHeight() - 5.0) / 2.0;
            const double left = std::min(a, b), width = std::abs(b - a);
            g.setColour(findColour(21));
            g.fillRect(juce::Rectangle<double>(left, y, width, 5.0).toFloat());
            g.setColour(colour);
            g.fillRect(juce::Rectangle<double>(left + 0.5, y + 0.5, std::max(width - 1.0, 0.0), 4.0).toFloat());
        }
    }
}
