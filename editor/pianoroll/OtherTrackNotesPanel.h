#pragma once
// Thin bars behind the piano roll for the notes of every other song track, each track in its own
// colour, placed by real time so that they line up with what sounds even when the tempo maps differ.
// It paints from its own copy of the process's AllTrackNotesMap, taken under the map's lock; the
// owner registers it as the map's listener. Message thread.

#include "document/AllTrackNotesMap.h"
#include "document/MainPanelStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OtherTrackNotesPanel : public juce::Component, public AllTrackNotesMap::Listener
{
public:
    // Neither is owned; `ownId` is the id under which this editor's own track publishes its notes.
    OtherTrackNotesPanel(AllTrackNotesMap& map, const MainPanelStatus* view, const juce::Uuid& ownId);

    void trackNotesChanged(juce::Uuid trackId) override;
    void allTrackNotesChanged();
    void paint(juce::Graphics&) override;

    // The clock of this track at which another track's clock sounds (through real time).
    static int toOwnClock(int otherClock, const juce::ValueTree& otherTempo, const juce::ValueTree& ownTempo);

private:
    AllTrackNotesMap& map;
    const MainPanelStatus* view;
    juce::Uuid ownId;
    AllTrackNotesMap::Entries copy;
};
