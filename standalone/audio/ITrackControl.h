#pragma once
// The interface through which the track list, the track headers, the event lanes, the time axis and
// the program's commands read and change the multi-track song. The controller implements it; the
// views know only this. Every operation runs on the message thread.
//
// Editing operations log their call first, then check their arguments: a refused call opens no undo
// transaction and sends no change message. Solo, mute, live volume and pan and the selection are not
// undoable; every other edit is one named undo step. A bad index is below 0 or not below the track
// count. The song-track forwarders (freeze to the loaders) do nothing for an audio track, a bad index
// or a processor without a Singer, and return false, 0, an empty map or an invalid tree.

#include "document/AllSelectedVoicesMap.h"
#include "standalone/audio/TrackRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace hvsynthesisdata
{
class HVSingerData;
}

// One audio file placed on an audio track. Offsets are whole milliseconds.
struct AudioEventInfo
{
    juce::String path;
    // Seconds from the song start at which the file starts playing.
    double offset = 0.0;
    // The file's length in seconds.
    double length = 0.0;
};

class ITrackControl
{
public:
    using SelectedVoices = AllSelectedVoicesMap::Entries;

    virtual ~ITrackControl() = default;

    // Editing. Undoable "Change Track Name"; change message.
    virtual void SetTrackName(int index, const juce::String& name) = 0;
    // Solo and mute rules; change message when something changed.
    virtual void SetSolo(int index, bool shouldBeOn) = 0;
    virtual void SetMute(int index, bool shouldBeOn) = 0;
    // Live value while a slider moves: no undo, no change message.
    virtual void SetVolume(int index, double decibels) = 0;
    // Undoable "Change Volume"; change message.
    virtual void SetVolumeToUndoManager(int index, double oldDecibels, double newDecibels) = 0;
    virtual void SetPan(int index, double pan) = 0;
    // Undoable "Change PAN"; change message.
    virtual void SetPanToUndoManager(int index, double oldPan, double newPan) = 0;
    // Selects this track and deselects every other; change message.
    virtual void SetSelected(int index, bool isSelected) = 0;

    // Queries and drawing for the views.
    virtual bool GetTrackRecord(int index, TrackRecord& record) const = 0;
    // False (and `info` untouched) for a bad track, a track that is not an audio track or a bad event.
    virtual bool GetEventInfo(int trackIndex, int eventIndex, AudioEventInfo& info) const = 0;
    virtual void DrawTimeRuler(juce::Graphics& g, juce::Rectangle<float> area, double start, double end) = 0;
    virtual void DrawTrackGrid(juce::Graphics& g, juce::Rectangle<float> area, double start, double end) = 0;
    virtual void DrawTrackContent(int index, juce::Graphics& g, juce::Rectangle<int> area, double start, double end,
                                  int eventIndex) = 0;
    // True when there is no such event.
    virtual bool IsEventThumbnailReady(int trackIndex, int eventIndex) const = 0;
    // Seconds; 0 when unknown.
    virtual double GetTrackEndTime(int index) = 0;
    virtual int GetNumEvents(int index) const = 0;
    virtual double GetMeasureLength(double seconds) const = 0;
    // The correction that puts `seconds` on the zoom's grid.
    virtual double GetSnapOffset(double seconds, double pixelsPerSecond) const = 0;
    virtual int GetNumTracks() const = 0;

    // Track and event edits, each one undo step. `AddTrack`: type 0 song track, 2 audio track (with
    // its first event at 0 when `path` is not empty); index -1 appends. False when refused.
    virtual bool AddTrack(int type, int index, const juce::String& path) = 0;
    // Undoable "Duplicate Track".
    virtual void CopySelectedTracks() = 0;
    virtual bool DeleteTrack(int index) = 0;
    // False when no track is selected.
    virtual bool DeleteSelectedTracks() = 0;
    // `target` is a drop position between tracks, 0 to the track count; false when none is selected.
    virtual bool MoveSelectedTracks(int target) = 0;
    virtual bool AddEvent(int index, const juce::String& path, double offset) = 0;
    virtual bool RemoveEvents(int index, const juce::Array<int>& eventIndices) = 0;
    virtual bool MoveEvents(int sourceIndex, const juce::Array<int>& eventIndices, int targetIndex, double delta) = 0;

    // Song-track forwarders.
    virtual bool FreezeTrack(int index) = 0;
    virtual void StopTrackSynthesis(int index) = 0;
    virtual void UnfreezeTrack(int index) = 0;
    virtual bool IsTrackFrozen(int index) const = 0;
    virtual bool IsTrackFreezing(int index) const = 0;
    // Samples the running freeze has rendered so far.
    virtual std::int64_t GetFreezeProgress(int index) const = 0;
    virtual std::int64_t GetTrackLengthInSamples(int index) const = 0;
    // A copy of the track's "VoiceInformation" tree.
    virtual juce::ValueTree GetVoiceInformation(int index) const = 0;
    virtual bool LoadVoice(int index, const juce::ValueTree& voiceInformation) = 0;
    // A copy of the voices every song track has chosen.
    virtual SelectedVoices GetSelectedVoices(int index) const = 0;
    // Imports a stored song-track state as its own undo step ("Load Project"). `keepSharedMarks`
    // keeps the song's tempo, time-signature and key marks; `voiceReplaced` tells whether the stored
    // voice had to be replaced.
    virtual bool LoadTrackState(int index, const juce::ValueTree& state, bool keepSharedMarks, bool& voiceReplaced) = 0;
    // The Singer's loaders, each its own undo step; `skipMarks` skips both the tempo and the
    // time-signature and key marks of the file.
    virtual bool LoadFromMIDI(int index, const juce::MidiMessageSequence* notes, const juce::MidiMessageSequence& tempo,
                              const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid,
                              bool skipMarks, bool keyRelativeSolfege, const juce::String& defaultLyric) = 0;
    virtual bool LoadFromZQX(int index, hvsynthesisdata::HVSingerData& data, bool skipMarks) = 0;
    virtual bool LoadFromMusicXML(int index, const juce::File& path, bool skipMarks, bool keyRelativeSolfege,
                                  const juce::String& defaultLyric) = 0;
};
