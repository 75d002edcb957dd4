#pragma once
// The notes of every song track of the process ("OtherNotes" trees keyed by the track's 16-byte
// id), so that each piano roll can show the other tracks' notes. One map per process, held by a
// std::shared_ptr in every track: the first track creates it, it goes away with the last.
//
// Threads: setTrackNotes, removeTrack and GetAll run on any thread; listeners are added, removed and
// called on the message thread only (TrackKeyedMap.h). A tree that a track's first set made on the
// message thread is the track's own, shared with the map: read it on the message thread only.

#include "document/TrackKeyedMap.h"

#include <juce_data_structures/juce_data_structures.h>

class AllTrackNotesMapListener
{
public:
    virtual ~AllTrackNotesMapListener() = default;
    // Message thread: the entry of the track changed or went away.
    virtual void trackNotesChanged(juce::Uuid trackId) = 0;
};

class AllTrackNotesMap
    : public TrackKeyedMap<juce::ValueTree, AllTrackNotesMapListener, &AllTrackNotesMapListener::trackNotesChanged>
{
public:
    using Listener = AllTrackNotesMapListener;

    // Any thread: the process-wide map, created when no track holds one.
    static std::shared_ptr<AllTrackNotesMap> getSharedInstance();

    // Any thread. On the message thread a track's first set stores the caller's tree itself and
    // later sets store deep copies; off it, every set stores a deep copy. Then the listeners hear
    // the id.
    void setTrackNotes(const juce::Uuid& trackId, const juce::ValueTree& notes);
    // Any thread: erases the entry, if any, and tells the listeners the id in both cases.
    void removeTrack(const juce::Uuid& trackId);

private:
    friend class TrackKeyedMap;
    AllTrackNotesMap() = default;
};
