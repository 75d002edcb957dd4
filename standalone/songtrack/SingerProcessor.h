#pragma once
// One song track of the standalone program as a node of the audio graph: the song track's real-time
// core (SongTrackCore: the block loop, the transport record and check, the render-ahead ring, the
// piano-key audition, the counters) plus what only the standalone program needs. It owns the track's
// Singer and its "StateInformation" tree, loads and imports states, and tells its editors what
// happened through numbered commands (1 position, 3 state applied, 5 transport, 12 synthesis failed,
// 13 voice of a state not loaded). Its editor comes from the factory the program installs, so that
// this library includes no editor.
//
// The audio thread never waits here: see SongTrackCore.

#include "document/AllTrackNotesMap.h"
#include "document/Clipboard.h"
#include "document/KeyTrack.h"
#include "document/Singer.h"
#include "document/TempoTrack.h"
#include "document/TimeSignatureTrack.h"
#include "document/TransportPositionStatus.h"
#include "services/diagnostics/SentryWrapper.h"
#include "songtrack/ProcessorCommandIDBroadcaster.h"
#include "songtrack/SongTrackCore.h"
#include "standalone/audio/IPlayControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VoiceCatalog;
class SpeakerDataDownloadManager;
class BufferForParameterSaveAction;

class SingerProcessor : public juce::AudioProcessor,
                        public ProcessorCommandIDBroadcaster,
                        public HVSingerWrapper::VoiceListener
{
public:
    using ScoreChangeCallback = std::function<void(HVSingerWrapper&)>;
    using EngineFactory = std::function<std::unique_ptr<SingerEngine>()>;

    // What only the program knows, installed once at start-up: its editor for a song track, and the
    // settings the processor reads (the voice chosen last, the lyric the audition sings). Each may be
    // empty: no editor, no remembered voice, the solfege syllable.
    struct ProgramHooks
    {
        std::function<juce::AudioProcessorEditor*(SingerProcessor&)> createEditor;
        std::function<juce::ValueTree()> lastSelectedVoice;
        std::function<void(const juce::ValueTree&)> rememberSelectedVoice;
        std::function<std::string()> initialLyric;
    };
    // An editor whose view belongs in the track's state: getStateInformation asks it first.
    class ViewStateOwner
    {
    public:
        virtual ~ViewStateOwner() = default;
        // Message thread.
        virtual void saveViewState(juce::ValueTree& tree) const = 0;
    };

    // Command ids.
    static constexpr int kPositionChanged = SongTrackCore::kPositionChanged;
    static constexpr int kStateApplied = SongTrackCore::kStateApplied;
    static constexpr int kTransportChanged = SongTrackCore::kTransportChanged;
    static constexpr int kSynthesisFailed = SongTrackCore::kSynthesisFailed;
    static constexpr int kVoiceNotLoaded = SongTrackCore::kVoiceNotLoaded;
    static constexpr const char* kVersion = "1.12.2.1";

    // Message thread. Adopts `singer`, which already holds score, voice and parameters: the processor
    // starts clean. `sentry` points at the owner's crash-report pointer (either may be null).
    SingerProcessor(VoiceCatalog* catalog, SpeakerDataDownloadManager* downloads, SentryWrapper* const* sentry,
                    juce::ApplicationCommandManager* commands, IPlayControl* playControl,
                    std::unique_ptr<Singer> singer, const juce::ValueTree& state, ScoreChangeCallback beforeShared,
                    ScoreChangeCallback afterShared, EngineFactory auditionEngines = CreateSingerEngine);
    // Message thread. Creates a Singer over the shared undo manager and marks; the processor starts
    // dirty and applies `state` on the message thread as soon as the loop runs, device or not.
    SingerProcessor(VoiceCatalog* catalog, SpeakerDataDownloadManager* downloads, SentryWrapper* const* sentry,
                    juce::ApplicationCommandManager* commands, IPlayControl* playControl, juce::UndoManager* undo,
                    TempoTrack* tempo, TimeSignatureTrack* timeSignature, KeyTrack* key, const juce::ValueTree& state,
                    ScoreChangeCallback beforeShared, ScoreChangeCallback afterShared,
                    EngineFactory engines = CreateSingerEngine);
    // Message thread.
    ~SingerProcessor() override;

    // Message thread.
    const juce::String getName() const override { return "Voxtrel Song Editor"; }
    // Message thread: sets the rate (Singer, transport record) and prepares the core (the audition,
    // the sample buffer for `blockSize`, the ring).
    void prepareToPlay(double sampleRate, int blockSize) override;
    // Message thread.
    void releaseResources() override;
    // Audio thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Audio thread.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    // Any thread (the graph's caller): non-real-time lets the Singer wait for synthesis (no ring).
    void setNonRealtime(bool isNonRealtime) noexcept override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
    // Message thread: the installed factory's editor. Null without one, a command manager, a play
    // control or a Singer.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // Message thread: appends the state tree's binary form.
    void getStateInformation(juce::MemoryBlock& destination) override;
    // States arrive through the constructors and ImportState.
    void setStateInformation(const void*, int) override {}
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Message thread: applies a pending state tree to the Singer (once).
    void LoadStateInformation();
    // Message thread: replaces the track's content by `tree`. False, content unchanged, when the
    // project load is refused.
    bool ImportState(const juce::ValueTree& tree, bool keepSharedMarks, bool asUndoStep, bool& voiceReplaced);
    // Message thread: has the synthesized length and the timing computed now rather than by the next
    // block (nothing without a ready Singer).
    void primeEngine();
    // Message thread: writes the label file beside `wav`.
    bool ExportLabFile(const juce::File& wav);
    // Message thread: hands the Singer out (unhooked, engine unloaded); the processor stays silent.
    std::unique_ptr<Singer> DetachSinger();
    // Message thread: real-time blocks copy from `seconds` of samples that the Singer renders ahead of
    // the play position (a real-time node always has a ring: see SongTrackCore::SetRenderAhead).
    // Takes effect at once when the rate is known, else at the next prepareToPlay; non-real-time
    // processing never uses it.
    void SetRenderAhead(double seconds);

    // Message thread.
    Singer* GetSinger() const { return singer.get(); }
    const juce::ValueTree& GetStateTree() const { return stateTree; }
    bool IsStateDirty() const { return stateDirty.load(); }
    TransportPositionStatus& GetPlayStatus() { return core.GetPlayStatus(); }
    SongTrackCore& GetCore() { return core; }
    // Message thread: takes `head`'s position into the transport record as the next block would, for
    // when the graph is given a play head back and no block may come to read it (no sound device).
    // Waits for a block in flight, then holds the block lock only for the copy.
    void SyncTransport(juce::AudioPlayHead& head);
    juce::MidiKeyboardState& GetKeyboardState() { return core.GetKeyboardState(); }
    std::shared_ptr<Clipboard> GetClipboard() const { return clipboard; }
    VoiceCatalog* GetVoiceCatalog() const { return catalog; }
    SpeakerDataDownloadManager* GetDownloadManager() const { return downloads; }
    juce::ApplicationCommandManager* GetCommandManager() const { return commands; }
    IPlayControl* GetPlayControl() const { return playControl; }
    // Message thread: the Singer's loads and saves (false, or 0, without a Singer).
    bool LoadFromMusicXML(const juce::File& path, bool skipTempo, bool skipBeatAndKey, bool keyRelativeSolfege,
                          const juce::String& defaultLyric, bool nameTransaction);
    int SaveScoreToFile(const juce::File& path);
    bool LoadFromMIDI(const juce::MidiMessageSequence* notes, const juce::MidiMessageSequence& tempo,
                      const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid, bool skipTempo,
                      bool skipBeatAndKey, bool keyRelativeSolfege, const juce::String& defaultLyric,
                      bool nameTransaction);
    bool SaveToMIDI(juce::MidiMessageSequence& sequence);
    bool LoadFromZQX(hvsynthesisdata::HVSingerData& data, bool skipTempo, bool skipBeatAndKey, bool nameTransaction);
    bool SetSingerData(hvsynthesisdata::HVSingerData& data);
    // Message thread: the score-change bracket (suspends processing between the two), and the
    // Singer's length and notes (0 and null without a Singer).
    juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction> BeginScoreChange();
    void EndScoreChange(juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction> buffer);
    double GetSynthesizedLengthSeconds() const;
    NoteTrack* GetNoteTrack() const;
    // Any thread: blocks whose samples were not all finite.
    std::uint64_t GetNonFiniteBlockCount() const { return core.GetCounters().nonFiniteBlocks.load(); }

    // Message thread: replaces the program's hooks (for every song track, created or not).
    static void InstallProgramHooks(ProgramHooks hooks);

    // Any thread: the process-wide clipboard, created when no song track holds it.
    static std::shared_ptr<Clipboard> AcquireSharedClipboard();
    // Any thread: whether a clipboard exists now.
    static bool SharedClipboardExists();

    // HVSingerWrapper::VoiceListener, any thread: the entries only post their work to the message thread.
    void voiceChanged(const juce::ValueTree&, const juce::ValueTree&) override {}
    void voiceCheckStarted() override {}
    void voiceCheckFinished(bool ok) override;
    void emotionListChanged(const juce::ValueTree&) override {}

private:
    SingerProcessor(VoiceCatalog* catalog, SpeakerDataDownloadManager* downloads, SentryWrapper* const* sentry,
                    juce::ApplicationCommandManager* commands, IPlayControl* playControl, const juce::ValueTree& state,
                    EngineFactory auditionEngines);
    // Construction steps shared by both constructors.
    void Attach(ScoreChangeCallback beforeShared, ScoreChangeCallback afterShared);
    void Unhook(bool workerHooks);
    // Message thread.
    void Breadcrumb(int level, const juce::String& text) const;
    juce::ValueTree ChooseVoice(const juce::ValueTree& source, bool& replaced) const;
    void OnVoiceReady();
    void OnVoiceFailed();
    void ApplyAudioRate(double sampleRate);

    juce::AudioParameterBool* bypass = nullptr;
    std::unique_ptr<Singer> singer;
    VoiceCatalog* catalog;
    SpeakerDataDownloadManager* downloads;
    SentryWrapper* const* sentry;
    juce::ApplicationCommandManager* commands;
    IPlayControl* playControl;
    std::atomic<bool> stateDirty{false};
    juce::ValueTree stateTree;
    EngineFactory auditionEngines;
    std::shared_ptr<Clipboard> clipboard;
    juce::CriticalSection prepareLock;
    SongTrackCore core{*this, getCallbackLock(),
                       [this](int level, const juce::String& text) { Breadcrumb(level, text); }};

    JUCE_DECLARE_WEAK_REFERENCEABLE(SingerProcessor)
    JUCE_DECLARE_NON_COPYABLE(SingerProcessor)
};
