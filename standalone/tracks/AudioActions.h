#pragma once
// The undoable edits of the track list: volume, pan and name (the record only), adding, deleting,
// copying and moving tracks (the three per-track lists and the graph), and the events of an audio
// track. Each counts 10 units and is never merged with another. Every perform and undo returns false,
// with nothing changed, when its index no longer fits the track list.
//
// Message thread only: created, performed and undone through the controller's undo manager. The
// actions that change the node set suspend the graph around the change.

#include "standalone/audio/TrackRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

class AudioController;
class Singer;

// The post stage's first ("Volume", -100..10 dB) or second ("Pan", -1..1) parameter set to `value`,
// normalised over that range and clamped to 0..1; nothing when the stage lacks the parameter.
void SetPostParameter(juce::AudioProcessor& post, int parameter, double value, bool notifyHost);

class AbstractAudioAction : public juce::UndoableAction
{
public:
    explicit AbstractAudioAction(AudioController& controller) : controller(controller) {}
    ~AbstractAudioAction() override;

    bool perform() override { return false; }
    bool undo() override { return false; }

protected:
    // Builds the track's two processors into the graph at `index` (a song track adopts the Singer in
    // `singer`, which is then empty); see AudioController::AddTrackToGraph.
    bool AddTrackToGraph(int index, const TrackRecord& record, std::unique_ptr<Singer>& singer,
                         const juce::MemoryBlock& state);
    // Takes the track out, keeping its Singer in `singer` and its state in `state`.
    bool RemoveTrackFromGraph(int index, std::unique_ptr<Singer>& singer, juce::MemoryBlock& state);
    // The whole step of putting a track in at `index` (state 0, soloed when another track is, wired to
    // the output when `connect`), and of taking it out with its live record, Singer and state; each
    // with the graph suspended.
    bool PutTrackBack(int index, TrackRecord& record, std::unique_ptr<Singer>& singer, const juce::MemoryBlock& state,
                      bool connect);
    bool TakeTrackOut(int index, TrackRecord& record, std::unique_ptr<Singer>& singer, juce::MemoryBlock& state);
    void Suspend(bool suspend);
    bool AnyTrackSoloed() const;
    // State 1 and audible.
    void MakeSoloed(int index);
    int TrackCount() const;
    bool IsAudioTrack(int index) const;
    void SendGraphChange();
    // The three per-track lists, for the move.
    std::vector<juce::AudioProcessorGraph::Node::Ptr>& TrackNodes();
    std::vector<juce::AudioProcessorGraph::Node::Ptr>& PostNodes();
    std::vector<TrackRecord>& Records();

    AudioController& controller;
};

class ChangeVolAction : public AbstractAudioAction
{
public:
    ChangeVolAction(AudioController& controller, int index, double oldVolume, double newVolume)
        : AbstractAudioAction(controller), index(index), oldVolume(oldVolume), newVolume(newVolume)
    {
    }
    bool perform() override { return Apply(newVolume); }
    bool undo() override { return Apply(oldVolume); }

private:
    bool Apply(double volume);
    int index;
    double oldVolume, newVolume;
};

class ChangePanAction : public AbstractAudioAction
{
public:
    ChangePanAction(AudioController& controller, int index, double oldPan, double newPan)
        : AbstractAudioAction(controller), index(index), oldPan(oldPan), newPan(newPan)
    {
    }
    bool perform() override { return Apply(newPan); }
    bool undo() override { return Apply(oldPan); }

private:
    bool Apply(double pan);
    int index;
    double oldPan, newPan;
};

class ChangeTrackNameAction : public AbstractAudioAction
{
public:
    // The old name is the track's name now.
    ChangeTrackNameAction(AudioController& controller, int index, const juce::String& newName);
    bool perform() override { return Apply(newName); }
    bool undo() override { return Apply(oldName); }

private:
    bool Apply(const juce::String& name);
    int index;
    juce::String newName, oldName;
};

class AddTrackAction : public AbstractAudioAction
{
public:
    AddTrackAction(AudioController& controller, int index, const TrackRecord& record);
    ~AddTrackAction() override;
    bool perform() override;
    bool undo() override;

private:
    int index;
    TrackRecord record;
    std::unique_ptr<Singer> singer;
    juce::MemoryBlock state;
};

class DeleteTrackAction : public AbstractAudioAction
{
public:
    DeleteTrackAction(AudioController& controller, int index);
    ~DeleteTrackAction() override;
    bool perform() override;
    bool undo() override;

private:
    int index;
    TrackRecord record;
    std::unique_ptr<Singer> singer;
    juce::MemoryBlock state;
};

// Wires the track added in the same transaction; redo wires it again.
class PostActionOfAddTrack : public AbstractAudioAction
{
public:
    PostActionOfAddTrack(AudioController& controller, int index) : AbstractAudioAction(controller), index(index) {}
    bool perform() override;
    bool undo() override { return true; }

private:
    int index;
};

// Inserts a copy of each selected track ("<name>_copy") right after the last selected one.
class CopySelectedTrackAction : public AbstractAudioAction
{
public:
    explicit CopySelectedTrackAction(AudioController& controller);
    ~CopySelectedTrackAction() override;
    bool perform() override;
    bool undo() override;

private:
    int insertIndex = -1;
    // Descending.
    std::vector<int> sources;
    std::unique_ptr<Singer> singer;
    juce::MemoryBlock state;
};

// Puts the selected tracks as one block, in their order, at a drop position between tracks.
class MoveSelectedTracksAction : public AbstractAudioAction
{
public:
    MoveSelectedTracksAction(AudioController& controller, int target);
    bool perform() override;
    bool undo() override;

private:
    int destination;
    // Ascending.
    std::vector<int> sources;
};

class AddAudioEventAction : public AbstractAudioAction
{
public:
    AddAudioEventAction(AudioController& controller, int index, const juce::String& path, double offset)
        : AbstractAudioAction(controller), index(index), path(path), offset(offset)
    {
    }
    bool perform() override;
    // Removes the track's last event.
    bool undo() override;

private:
    int index;
    juce::String path;
    double offset;
};

class RemoveAudioEventAction : public AbstractAudioAction
{
public:
    // Reads the event's path and offset now.
    RemoveAudioEventAction(AudioController& controller, int index, int eventIndex);
    bool perform() override;
    bool undo() override;

private:
    int index, eventIndex;
    juce::String path;
    double offset = 0.0;
};

class MoveAudioEventAction : public AbstractAudioAction
{
public:
    // The old offset is the event's offset now; the new one is old + delta, or 0 when that is not
    // above 0.
    MoveAudioEventAction(AudioController& controller, int index, int eventIndex, double delta);
    bool perform() override { return Apply(newOffset); }
    bool undo() override { return Apply(oldOffset); }

private:
    bool Apply(double offset);
    int index, eventIndex;
    double oldOffset = 0.0, newOffset = 0.0;
};
