#pragma once
// The standalone program's audio engine: one processing graph with one audio-output node for the
// controller's whole life, and per track a processor node followed by its volume and pan node
// (TrackPostProcessor); the per-track lists (nodes, post nodes, records); the transport (the play
// head and the eight IPlayControl operations); the tempo, time-signature and key tracks that every
// song track shares; the undo manager. The shell creates exactly one.
//
// Threads: the message thread runs construction, destruction, every transport operation, the graph
// operations, PrepareToPlay and listener registration; PrepareGraph runs on the message thread or the
// export's thread; GetNextAudioBlock runs on the audio thread. The controller lock is held by the
// audio thread for one block (render and advance) and by the message thread only for constant-time
// reads and writes of the transport and the output-node handle; listener calls, breadcrumbs, graph
// changes and file work happen outside it. It is always taken before the play head's lock.
//
// Play-control listeners hear everything on the message thread: an operation calls them after
// releasing the lock, and while playing a 20 ms timer passes on the latest position that the audio
// thread stored.

#include "document/KeyTrack.h"
#include "document/Score.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"
#include "services/diagnostics/SentryWrapper.h"
#include "standalone/audio/AudioEventServices.h"
#include "standalone/audio/AudioTrackProcessor.h"
#include "standalone/audio/HostAudioPlayHead.h"
#include "standalone/audio/IPlayControl.h"
#include "standalone/audio/ITrackControl.h"
#include "standalone/audio/TrackRecord.h"
#include "standalone/songtrack/SingerProcessor.h"
#include "standalone/tracks/ControllerOwner.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class VoiceCatalog;
class SpeakerDataDownloadManager;
struct ImportTail;
namespace hvsynthesisdata
{
class HVSynthesisDataManager;
}

class AudioController : public IPlayControl,
                        public ITrackControl,
                        public juce::ChangeBroadcaster,
                        public juce::ChangeListener,
                        private juce::Timer
{
public:
    using PlayControlListener = ::PlayControlListener;
    using Node = juce::AudioProcessorGraph::Node;
    // Called by the track actions with the node of a track they remove.
    using TrackRemovalCallback = std::function<void(const Node::Ptr&)>;

    // Message thread. `sentry` points at the owner's crash-report wrapper pointer (either may be
    // null: then nothing is reported); the catalogue and the download manager go to every song track
    // unchanged; `owner` (may be null: then no notice shows and a stop stays where it is) receives
    // command 9 when a track's freeze is released, shows the notices and says whether a stop returns
    // to where playback started.
    AudioController(juce::AudioDeviceManager& deviceManager, juce::ApplicationCommandManager* commandManager,
                    SentryWrapper* const* sentry, VoiceCatalog* catalog, SpeakerDataDownloadManager* downloads,
                    ControllerOwner* owner);
    // Message thread: after the device has stopped calling GetNextAudioBlock.
    ~AudioController() override;
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    // IPlayControl, message thread.
    void TransportPlay(bool play, bool notify) override;
    void TransportLoop(bool loop, bool notify) override;
    void SetLoopRange(LoopRange range) override;
    LoopRange GetLoopRange() const override;
    void MovePosition(Seconds delta) override;
    void MoveToStartPosition() override;
    void SetPlayPosition(Seconds time) override;
    // Message thread: moves a playing transport on by `elapsed` as a device block of that length would
    // (back to the loop start at the loop's end), rendering nothing: the transport of a program that
    // has no audio device. Nothing while stopped.
    void AdvanceWithoutDevice(Seconds elapsed);
    bool IsPlaying() const override;

    // Message thread.
    void addPlayControlListener(PlayControlListener* listener) { listeners.add(listener); }
    void removePlayControlListener(PlayControlListener* listener) { listeners.remove(listener); }

    // Message thread: wires track `index` to the output and, when exclusive, cuts every other track
    // off (disconnected and bypassed). A negative index does nothing and gives true.
    bool ConnectTrack(int index, bool exclusive);
    // Message thread: stores the state; 0 and 1 are audible, 2 and 3 bypassed; any other value is
    // only stored.
    void SetTrackPlayState(int index, int state);
    // Message thread: the graph part of adding a track: creates the track's processor (a song track
    // adopts the Singer in `singer` when it holds one, else gets a new one; an audio track; other
    // types are refused) and its post stage set from the record, and inserts both nodes and a copy of
    // the record at `index` (0 to the track count). A song track's state comes from `state`, a
    // property tree's binary form (refused bytes give an empty state). Makes no connection. The graph
    // rebuilds at once: a deferred rebuild could land while the device runs and cost the audio thread
    // an allocation.
    bool AddTrackToGraph(int index, const TrackRecord& record, std::unique_ptr<Singer>& singer,
                         const juce::MemoryBlock& state);
    bool AddTrackToGraph(int index, const TrackRecord& record);
    // Message thread: "Singer" or "Audio" and that type's counter, which then counts on; any other
    // type gives "" and counts nothing.
    juce::String MakeDefaultTrackName(int type);

    // The controller's part of a solution file. Message thread, all of them.
    // Appends "PlayControl" and "Tracks" to an "HVSolution" root (anything else is left alone). Event
    // paths are stored relative to `solutionFolder`, with "/" steps, or whole when it is empty. Only
    // the transport values are read under the controller lock: a song track's state can take long to
    // write, and the track list changes only on this thread.
    void WriteSolutionTree(juce::ValueTree& root, const juce::String& solutionFolder) const;
    // A stored song-track state: a property tree, or one behind a 48-byte "VST3" preset header.
    // Unreadable bytes give an invalid tree.
    static juce::ValueTree DecodeTrackState(const juce::MemoryBlock& bytes);
    // A stored event path made whole against `solutionFolder`; a relative path with "\" steps and no
    // "/" is read with "\" as its separator.
    static juce::String ResolveSolutionPath(const juce::String& stored, const juce::String& solutionFolder);
    // The song tracks of a solution, before any is built: their positions among the "Tracks"
    // children, their names and their scores (each with its own tempo, time-signature and key tracks).
    struct SolutionSongTracks
    {
        juce::Array<int> indices;
        juce::StringArray names;
        std::vector<std::unique_ptr<Score>> scores;
    };
    static SolutionSongTracks ScanSolutionSongTracks(const juce::ValueTree& root);
    // Rebuilds every track from a solution's tree after a reset; `marksTrack` is the position among
    // the "Tracks" children whose tempo and marks are taken, or -1 for every song track's in turn.
    // Tracks whose stored voice is missing are named in the voice notice.
    void LoadSolutionTracks(const juce::ValueTree& root, int marksTrack, const juce::String& solutionFolder);
    // The notice that tracks were given another voice than the one stored; `trackList` holds one quoted
    // name per line.
    static ControllerOwner::Notice VoiceNotice(const juce::String& trackList);
    // Audio thread writes, any thread reads: callbacks that found the controller lock taken.
    std::uint64_t GetAudioLockWaits() const { return audioLockWaits.load(std::memory_order_relaxed); }

    // Message thread (the device start): sets the rate on the play head and prepares the graph.
    void PrepareToPlay(int blockSize, double sampleRate);
    // Message thread or the export's thread: sets `playHead` on the graph and prepares the graph at
    // its rate and the stored block size. On another thread than the message thread the graph
    // finishes its rebuild on the message thread.
    void PrepareGraph(HostAudioPlayHead& playHead);
    // Audio thread: renders one block and advances the transport. A device block (`deviceBlock`) of a
    // non-real-time graph, whose export renders it itself, is left silent and advances nothing.
    void GetNextAudioBlock(const juce::AudioSourceChannelInfo& info, bool deviceBlock = false);

    // Message thread: the Singer `singer` is about to change (or has changed) the shared marks: every
    // other song track is suspended and keeps its edited timing and curves across the change.
    void BeforeSharedScoreChange(HVSingerWrapper& singer);
    void AfterSharedScoreChange(HVSingerWrapper& singer);
    // Message thread: the undo manager changed; a frozen track that changed loses its freeze.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // ---- Track operations (ITrackControl and the controller's own), message thread ----
    // Editing operations log their call first; undoable ones are one named undo step.
    void SetTrackName(int index, const juce::String& name) override;
    void SetSolo(int index, bool shouldBeOn) override;
    void SetMute(int index, bool shouldBeOn) override;
    // Non-finite values are refused (they would turn the whole mix into NaN).
    void SetVolume(int index, double decibels) override;
    void SetVolumeToUndoManager(int index, double oldDecibels, double newDecibels) override;
    void SetPan(int index, double pan) override;
    void SetPanToUndoManager(int index, double oldPan, double newPan) override;
    void SetSelected(int index, bool isSelected) override;
    bool GetTrackRecord(int index, TrackRecord& record) const override;
    bool GetEventInfo(int trackIndex, int eventIndex, AudioEventInfo& info) const override;
    void DrawTimeRuler(juce::Graphics& g, juce::Rectangle<float> area, double start, double end) override;
    void DrawTrackGrid(juce::Graphics& g, juce::Rectangle<float> area, double start, double end) override;
    void DrawTrackContent(int index, juce::Graphics& g, juce::Rectangle<int> area, double start, double end,
                          int eventIndex) override;
    bool IsEventThumbnailReady(int trackIndex, int eventIndex) const override;
    double GetTrackEndTime(int index) override;
    int GetNumEvents(int index) const override;
    double GetMeasureLength(double seconds) const override;
    double GetSnapOffset(double seconds, double pixelsPerSecond) const override;
    int GetNumTracks() const override;
    bool AddTrack(int type, int index, const juce::String& path) override;
    void CopySelectedTracks() override;
    bool DeleteTrack(int index) override;
    bool DeleteSelectedTracks() override;
    // Message thread. Removes the first `count` tracks (with their events) inside the last undo step,
    // so that one undo brings them back with that step's own change; false when there is no such step
    // or fewer tracks.
    bool RemoveFirstTracksInLastStep(int count);
    bool MoveSelectedTracks(int target) override;
    bool AddEvent(int index, const juce::String& path, double offset) override;
    bool RemoveEvents(int index, const juce::Array<int>& eventIndices) override;
    bool MoveEvents(int sourceIndex, const juce::Array<int>& eventIndices, int targetIndex, double delta) override;
    bool FreezeTrack(int index) override;
    void StopTrackSynthesis(int index) override;
    void UnfreezeTrack(int index) override;
    bool IsTrackFrozen(int index) const override;
    bool IsTrackFreezing(int index) const override;
    std::int64_t GetFreezeProgress(int index) const override;
    std::int64_t GetTrackLengthInSamples(int index) const override;
    juce::ValueTree GetVoiceInformation(int index) const override;
    bool LoadVoice(int index, const juce::ValueTree& voiceInformation) override;
    SelectedVoices GetSelectedVoices(int index) const override;
    bool LoadTrackState(int index, const juce::ValueTree& state, bool keepSharedMarks, bool& voiceReplaced) override;
    bool LoadFromMIDI(int index, const juce::MidiMessageSequence* notes, const juce::MidiMessageSequence& tempo,
                      const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid, bool skipMarks,
                      bool keyRelativeSolfege, const juce::String& defaultLyric) override;
    bool LoadFromZQX(int index, hvsynthesisdata::HVSingerData& data, bool skipMarks) override;
    bool LoadFromMusicXML(int index, const juce::File& path, bool skipMarks, bool keyRelativeSolfege,
                          const juce::String& defaultLyric) override;
    // The add of slot 20 with the post action (wiring) as asked; index -1 appends. False when
    // refused, also when the track action refuses; a refused event or post action still gives true.
    bool AddTrack(int type, bool requestPostAction, int index, const juce::String& path);
    // Suspends or resumes the whole graph (it renders nothing while suspended); returns once no block
    // is rendering. Brackets nest: the graph resumes when the outermost one ends.
    void SuspendProcessing(bool suspend);
    // Has every song track's length and timing computed before the next block.
    void PrimeSongTracks();
    // Default marks, Singer<n> and Audio<n>, an empty undo history.
    void NewProject();
    // No track, transport and name counters back to their start, default marks, no history.
    void ResetProject();
    // The graph part of removing a track: tells the track-removal callback, takes both nodes out
    // and erases the three entries. `state` receives the processor's state; a song track's Singer
    // goes into `singer` (deleting what it held). The processor lives on until the graph's current
    // rendering no longer uses it.
    bool RemoveTrackFromGraph(int index, std::unique_ptr<Singer>& singer, juce::MemoryBlock& state);
    // The actions reorder the per-track lists.
    friend class AbstractAudioAction;

    // Message thread.
    AudioTrackProcessor* GetAudioTrackProcessor(int index) const;
    SingerProcessor* GetSingerProcessor(int index) const;
    juce::Array<int> GetSoloTracks() const;
    const std::vector<TrackRecord>& GetTrackRecords() const { return records; }
    const std::vector<Node::Ptr>& GetTrackNodes() const { return trackNodes; }
    const std::vector<Node::Ptr>& GetPostNodes() const { return postNodes; }
    Node::Ptr GetOutputNode() const { return outputNode; }
    juce::AudioProcessorGraph& GetGraph() { return *graph; }
    HostAudioPlayHead& GetPlayHead() { return playHead; }
    juce::UndoManager& GetUndoManager() { return undoManager; }
    TempoTrack& GetTempoTrack() { return tempoTrack; }
    TimeSignatureTrack& GetTimeSignatureTrack() { return timeSignatureTrack; }
    KeyTrack& GetKeyTrack() { return keyTrack; }
    juce::AudioDeviceManager& GetDeviceManager() { return deviceManager; }
    juce::ApplicationCommandManager* GetCommandManager() const { return commandManager; }
    ControllerOwner* GetOwner() const { return owner; }
    VoiceCatalog* GetVoiceCatalog() const { return catalog; }
    SpeakerDataDownloadManager* GetDownloadManager() const { return downloads; }
    void SetTrackRemovalCallback(TrackRemovalCallback callback) { trackRemoval = std::move(callback); }
    // Message thread: the engines of song tracks created from now on (tests and offline renders).
    void SetSingerEngineFactory(SingerProcessor::EngineFactory factory) { engineFactory = std::move(factory); }
    // Message thread: snapshots held between the two shared-score-change callbacks.
    size_t GetPendingSnapshotCount() const { return pendingSnapshots.size(); }
    const TrackRemovalCallback& GetTrackRemovalCallback() const { return trackRemoval; }

    // ---- Track import and export (TrackImport.cpp, MobileProject.cpp), message thread ----
    // Each import writes its breadcrumb, adds its tracks through the track actions inside one named
    // transaction and returns nothing; a refused action is a "Problem" breadcrumb. Trees read from
    // outside bytes go through the checked binary-tree reader. `skip` keeps the song's tempo and marks.
    // A song-track file's bytes; the track is named after `path`. Bytes that are no tree change
    // nothing; a state the track refuses rolls the import back.
    void ImportTrackData(const juce::String& path, const juce::MemoryBlock& contents, bool skip);
    void ImportMusicXML(const juce::File& file, bool skip, bool adjust, const juce::String& initialLyric);
    // One song track per chosen MIDI track, in the given order; indices outside the file are skipped.
    void ImportMIDIData(const juce::MidiFile& file, int quantize, const std::vector<int>& indices, bool skip,
                        bool adjust, const juce::String& initialLyric);
    // One sequence per song track.
    void ExportMIDIData(juce::Array<juce::MidiMessageSequence>& sequences);
    // A track per song or audio unit; the marks of unit `marksUnit` (the first song unit when
    // negative) unless `skip`; audio paths resolved against `folder`; solo and mute applied at the end.
    void ImportSynthesisData(hvsynthesisdata::HVSynthesisDataManager& manager, bool skip, int marksUnit,
                             const juce::File& folder);
    // Unit i from track i; audio paths relative to `folder`.
    void ExportSynthesisData(hvsynthesisdata::HVSynthesisDataManager& manager, const juce::File& folder);
    // Song track `songTrack` and event `event` of track `audioTrack` (-1: none) as a mobile project.
    void ExportMobileProjectData(int songTrack, int audioTrack, int event, juce::ValueTree& tree);
    // A song track and, when the project carries audio, an audio track whose audio is written as
    // folder / (name + "_Audio") / <random UUID>.flac. Any failure rolls the whole import back.
    void ImportMobileProjectData(const juce::ValueTree& tree, const juce::String& name, const juce::File& folder,
                                 bool skip);
    // The shared-mark bracket without a calling track: every song track is bracketed.
    void BeforeSharedScoreChange(const HVSingerWrapper* caller);
    void AfterSharedScoreChange(const HVSingerWrapper* caller);

private:
    class PendingScoreLoad;
    // A new song track's Singer takes its score only once its voice is checked and loaded: `load` runs
    // then, inside the import's transaction while that is still the latest step (else as a step of
    // its own under the same name). Dropped when the track went away first.
    void LoadScoreWhenReady(int index, std::function<bool(SingerProcessor&)> load, std::shared_ptr<ImportTail> tail);
    std::vector<std::shared_ptr<PendingScoreLoad>> pendingScoreLoads;

private:
    void timerCallback() override;
    SentryWrapper* Sentry() const { return sentry != nullptr ? *sentry : nullptr; }
    void Breadcrumb(const juce::String& text) const;
    // Message thread: through the owner, when there is one.
    void ShowNotice(const ControllerOwner::Notice& notice) const;
    // Under the lock: a position notification from the audio thread is out of date.
    void DropPendingPosition() { positionPending.store(false); }
    void SetBypass(const Node::Ptr& node, bool bypassed);
    void ReleaseFreezeOf(Singer& singer);

    // Shared by every audio event and the shared tracks: they outlive the graph that refers to them.
    AudioEventServices eventServices;
    TempoTrack tempoTrack;
    TimeSignatureTrack timeSignatureTrack;
    KeyTrack keyTrack;
    HostAudioPlayHead playHead;

    std::unique_ptr<juce::AudioProcessorGraph> graph;
    Node::Ptr outputNode;
    std::vector<Node::Ptr> trackNodes;
    std::vector<Node::Ptr> postNodes;
    std::vector<TrackRecord> records;
    Seconds playStartPosition;
    juce::CriticalSection lock;
    juce::AudioDeviceManager& deviceManager;
    std::array<int, 3> nameCounters{1, 1, 1};
    std::atomic<int> blockSize{512};
    juce::ListenerList<PlayControlListener> listeners;
    juce::UndoManager undoManager{3000};
    juce::ApplicationCommandManager* commandManager;
    SentryWrapper* const* sentry;
    VoiceCatalog* catalog;
    SpeakerDataDownloadManager* downloads;
    ControllerOwner* owner;
    SingerProcessor::EngineFactory engineFactory = CreateSingerEngine;
    // Between the two shared-score-change callbacks: one snapshot per other song track, in order.
    std::deque<juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction>> pendingSnapshots;
    TrackRemovalCallback trackRemoval;
    // Open SuspendProcessing brackets.
    int suspendDepth = 0;

    // Audio thread -> message thread: the latest position while playing.
    std::atomic<double> latestPosition{0.0};
    std::atomic<bool> positionPending{false};
    juce::MidiBuffer noMidi;
    std::atomic<std::uint64_t> audioLockWaits{0};
};
