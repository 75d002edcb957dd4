#pragma once
// The engine wrapper of one song track: it owns the track's song document and engine, sets a voice
// once the voice file's digest matches its record, keeps the engine singing what the document shows
// (score, edited timing and curves, global parameters, vocoder shift, emotion mix), gives the audio
// thread samples for any window, and renders the song into a WAV file on the engine's worker.
//
// Threads, per method below: "message" (the JUCE message thread), "audio" (the audio callback),
// "worker" (the engine singer's worker thread). The voice check thread reaches the wrapper only
// through tasks posted to the message thread with a weak reference. The wrapper's lock is held only
// around single engine reads and around a push of the curves; the other pushes do not take it (the
// engine serialises its own calls).
//
// Timing series hold S entries per analysed phoneme (the end times of its states); S comes from the
// loaded voice (GetStatesPerPhoneme).

#include "document/INoteChanges.h"
#include "document/ISongRange.h"
#include "document/ParameterInterfaces.h"
#include "document/SampleRingRenderer.h"
#include "document/Score.h"
#include "document/SingerEngine.h"
#include "document/WakeableTimer.h"

#include "services/diagnostics/SentryWrapper.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AllSelectedVoicesMap;
namespace hvsinger2
{
class AdaptiveMelCepstralAnalysis;
}

class HVSingerWrapper : public hvsinger2::IHVNotifier,
                        public IDurationParameter,
                        public IFrameParameter,
                        public IGlobalParameter,
                        public IMusicalMark,
                        public INoteChanges,
                        public ISongRange,
                        private juce::AsyncUpdater
{
public:
    // Told when an edit stands in the document but the engine could not follow it, or when the
    // engine refused what an undo or redo sent (message thread; the text is fixed per operation).
    class EditFailureListener
    {
    public:
        virtual ~EditFailureListener() = default;
        virtual void editFailed(const juce::String& text) = 0;
    };
    class VoiceListener
    {
    public:
        virtual ~VoiceListener() = default;
        // Message thread: a voice was set (its information and a copy of its "EmotionList").
        virtual void voiceChanged(const juce::ValueTree& voiceInformation, const juce::ValueTree& emotionList) = 0;
        virtual void voiceCheckStarted() = 0;
        // Message thread: true when the digests matched and the voice is ready to sing.
        virtual void voiceCheckFinished(bool ok) = 0;
        virtual void emotionListChanged(const juce::ValueTree& emotionList) = 0;
    };

    // Message thread. `sink` is where the application keeps its SentryWrapper pointer (may hold
    // null); it must outlive the wrapper. Null tracks make the score use its own.
    HVSingerWrapper(SentryWrapper* const& sink, const juce::Identifier& stateType, juce::UndoManager* undoManager,
                    TempoTrack* tempo, TimeSignatureTrack* timeSignature, KeyTrack* key,
                    std::unique_ptr<SingerEngine> engine = CreateSingerEngine());
    // Message thread. Stops the voice check (between two chunks of the digest), finalises the engine;
    // the last wrapper of the process deletes the freeze-folder WAV files this process rendered and
    // did not keep.
    ~HVSingerWrapper() override;
    HVSingerWrapper(const HVSingerWrapper&) = delete;
    HVSingerWrapper& operator=(const HVSingerWrapper&) = delete;

    // Hooks the owner assigns (message thread), except onSuspend and onResume, which the worker
    // calls and which must only set flags.
    std::function<void()> onEditBegin, onEditEnd, onVoiceChangeBegin;
    std::function<void(HVSingerWrapper&)> onSharedEditBegin, onSharedEditEnd;
    std::function<void()> onSuspend, onResume;
    // Message thread: a render of RenderToFile or ExportToFile has ended (true when complete).
    std::function<void(bool complete)> onRenderEnd;

    // ---- Voices (message thread) ----
    // Checks the record and starts the digest check of the voice file (and its library); the voice is
    // loaded only once the digests match, on the message thread. False when the record is refused.
    bool SetVoice(const juce::ValueTree& voiceInformation);
    void ResetVoiceState();
    void UnloadEngine();
    bool InitializeAnalyzer(int language, const juce::File& dictionaryFolder);
    std::int64_t SetGlobalParameter(int j, double value);
    std::int64_t SetVocoderLogF0Shift(double value);
    void ReportProblem(const juce::String& text, bool keep);
    // Any thread (the last error is replaced under its own lock; the flags are atomic).
    juce::String GetLastError() const;
    bool IsReady() const override { return analyzerValid_.load() && voiceSet_.load(); }
    bool IsVoiceHashCheckRunning() const { return hashCheckRunning_.load(); }
    // Message thread, like everything below up to the playback section.
    void AddVoiceListener(VoiceListener* listener) { voiceListeners_.add(listener); }
    void RemoveVoiceListener(VoiceListener* listener) { voiceListeners_.remove(listener); }
    void AddGlobalParameterListener(juce::ValueTree::Listener* listener) override
    {
        globalParameters_.addListener(listener);
    }
    void RemoveGlobalParameterListener(juce::ValueTree::Listener* listener) override
    {
        globalParameters_.removeListener(listener);
    }
    juce::ValueTree GetVoiceInformation() const { return voiceInformation_; }
    juce::ValueTree GetGlobalParameters() const { return globalParameters_; }
    // 0 Japanese, 1 English, 2 Chinese, 3 Korean, 4 French.
    int GetAnalyzerLanguage() const { return analyzerLanguage_; }
    int GetLyricLanguage() const override { return analyzerLanguage_; }
    // The analyser mode of a language above.
    static const char* AnalyzerMode(int language);
    // The loaded voice, for the track's audition to sing without loading it again; null without one.
    std::shared_ptr<SingerEngine::SharedVoice> GetSharedVoice() const { return engine_->GetSharedVoice(); }
    // Timing entries per analysed phoneme of the loaded voice; 0 without one.
    int GetStatesPerPhoneme() const override { return states_; }

    // ---- Document (message thread) ----
    Score& GetScore() { return score_; }
    const KeyTrack& GetKeyTrack() const override { return score_.GetKeyTrack(); }
    juce::UndoManager* GetUndoManager() { return undoManager_; }
    // "Sound", "Time", "Key", "Dynamics"; null for anything else.
    EventTrack* GetTrackByType(const juce::Identifier& type);

    // ---- Pushes (message thread) ----
    bool SetScoreToHVSinger();
    bool SetElapsedTimeParameterToHVSinger(const std::vector<double>& times);
    bool SetFrameParametersToHVSinger();
    bool UnsetFrameParameters();
    bool ResetTimingParameter();
    void RefreshSolfegeLyrics();
    void ResendAll();
    void ResendFrameParameters();

    // ---- Read-backs (message thread) ----
    void GetEngineParameter(int type, std::vector<double>& out, bool fromEngine, double begin, double end,
                            bool computeMissing);
    void GetFrameParameter(int type, std::vector<double>& out, bool generated, int position, int count,
                           bool computeMissing) override;
    double GetFrameParameterValue(int type, bool generated, int position) override;
    int GetEndPosition() override;
    // Per tick; null for a type outside the frame-parameter table.
    std::vector<double>* GetEditedFrameArray(int type);
    void GetElapsedTimeParameter(std::vector<double>& out, bool generated) override;
    void GetPhonemeList(std::vector<std::string>& out) const override { out = analysedPhonemes_; }
    double GetGlobalParameter(int index) override;
    void GetGlobalInterpolationRatio(std::vector<double>& out) override;
    double GetTuningPitch() const override { return vocoderLogF0Shift_; }
    bool UpdateSynthesizedLength();
    // Any thread: what the last update found (0 when none).
    double GetSynthesizedLength() const;
    std::uint64_t GetLengthInSamples() const;
    // Message thread.
    bool GetNotePhonemeRange(int noteIndex, const std::vector<std::string>& phonemes, int& first, int& count) const;
    std::pair<int, int> GetNoteClockRange(int noteIndex, const std::vector<double>& timing) const;

    // ---- Edits (message thread) ----
    // Each is one named step on the undo manager. False when the track refused the change (the
    // step is then rolled back); true when the document changed, even when the engine could not
    // follow (the failure listener hears of that).
    bool AddNote(const juce::ValueTree& note);
    bool ChangeNotes(const std::vector<int>& indices, const std::vector<juce::ValueTree>& notes) override;
    bool DeleteNote(int index);
    // Any order; repeated indices count once.
    bool DeleteNotes(const std::vector<int>& indices);
    bool PasteNotes(const std::vector<juce::ValueTree>& notes);
    bool JoinNotes(const std::vector<int>& indices, const juce::ValueTree& joined);
    bool SplitNote(int index, const std::vector<juce::ValueTree>& parts);
    bool QuantizeNotes(const std::vector<int>& indices, int grid);
    bool AddMark(const juce::ValueTree& mark, bool solfege) override;
    bool AddMarks(const std::vector<juce::ValueTree>& marks, bool solfege) override;
    bool ChangeMark(int index, const juce::ValueTree& mark, bool solfege) override;
    bool ChangeMarks(const std::vector<int>& indices, const std::vector<juce::ValueTree>& marks, bool solfege) override;
    bool DeleteMark(int index, const juce::Identifier& kind, bool solfege) override;
    bool DeleteMarks(const std::vector<int>& indices, const juce::Identifier& kind, bool solfege) override;
    // Opens `count` empty measures at the start of the measure holding `clock`.
    bool InsertMeasures(int clock, int count);
    bool ChangeElapsedTimeParameter(const std::vector<double>& values, int first) override;
    bool ChangeFrameParameter(int type, const std::vector<double>& values, int position) override;
    bool ChangeVibrato(int type1, const std::vector<double>& values1, int position1, int type2,
                       const std::vector<double>& values2, int position2) override;
    bool SetGlobalInterpolationRatio(const std::vector<double>& ratios) override;
    bool ChangeGlobalParameter(int index, double value) override;
    bool ChangeTuningPitch(double value) override;
    // Clock ranges (start, end exclusive) with their notes, marks, timing and curves, through a
    // "ClipboardValue" tree.
    bool CopyNotesAndAdjustmentValues(std::pair<int, int> range, juce::ValueTree& tree);
    // False, with nothing changed, without a note or when a clock would leave its range.
    bool PasteNotesAndAdjustmentValues(const juce::ValueTree& tree, int clock, bool keepTempo);
    // Changes the clipboard tree itself; false at the first child that leaves its bounds (note
    // numbers [low, high), log-F0 values [low, high)).
    bool MoveNotesAndAdjustmentValues(juce::ValueTree& tree, int clockOffset, int semitones,
                                      std::pair<int, int> noteRange, std::pair<double, double> logF0Range,
                                      bool keepLyrics);
    bool ReplaceNotesAndAdjustmentValues(const std::vector<std::pair<int, int>>& ranges, const juce::ValueTree& tree,
                                         bool keepTempo);
    bool DeleteNotesAndAdjustmentValues(const std::vector<std::pair<int, int>>& ranges, bool keepTempo);
    // ISongRange, over the operations above; GetSongEndClock is GetSynthesizedEndClock.
    bool CopyRange(juce::ValueTree& tree, juce::Range<int> range) override;
    bool PasteRange(const juce::ValueTree& tree, int clock, bool option) override;
    bool DeleteRanges(const std::vector<juce::Range<int>>& ranges, bool option) override;
    int GetSongEndClock() override { return GetSynthesizedEndClock(); }
    // The note numbers the piano roll lets a move reach, [kLowestMovedNote, kMovedNoteLimit).
    static constexpr int kLowestMovedNote = 4;
    static constexpr int kMovedNoteLimit = 104;
    // Moves the start of each note's first vowel in [start, end) onto the note's clock.
    void CorrectVowelTiming(int start, int end);
    // A copy of the voice's "EmotionList" (invalid without a voice).
    juce::ValueTree GetEmotionList() const;
    bool DriveDnnBlock(double start, double length);
    // The synthesized length in clocks (0 when it is not known and cannot be read).
    int GetSynthesizedEndClock();
    void AddEditFailureListener(EditFailureListener* listener) { editFailureListeners_.add(listener); }
    void RemoveEditFailureListener(EditFailureListener* listener) { editFailureListeners_.remove(listener); }

    // ---- For the undoable actions (message thread) ----
    const std::vector<double>& GetSentTiming() const { return sentTiming_; }
    // Without a voice: keeps the timing to send once one is set.
    void StoreSentTiming(const std::vector<double>& times) { sentTiming_ = times; }
    void InvalidateSynthesizedLength() { InvalidateLength(); }
    void NotifyEditFailure(const juce::String& text);
    std::int64_t SetEngineInterpolationRatio(const std::vector<double>& ratios);
    void NotifyEmotionListChanged();
    const Score& GetScore() const { return score_; }

    // ---- Playback ----
    // Audio. Fills `out` (16-bit scale) for the window; `out` is empty whenever no samples come.
    // In real-time processing (the default) it never waits for synthesis: samples not made yet come
    // as silence and are counted. False on a failure (reported once per run on the message thread).
    bool GetSamples(std::int64_t startSample, int count, double sampleRate, bool noPrefetch, std::vector<double>& out);
    // Audio, effect builds: sings over the excitation derived from `input` (16-bit scale), through the
    // buffer ReserveExcitation reserved. A render or export in progress refuses the block (false,
    // counted in GetRefusedExcitationBlockCount).
    bool GetSamplesWithExcitation(std::int64_t startSample, int count, double sampleRate, bool noPrefetch,
                                  const std::vector<double>& input, std::vector<double>& out);
    // Message thread (read by the next block): false waits for synthesis in GetSamples (offline
    // renders, tests). The waiting read then runs on a thread of the wrapper while the caller waits,
    // so that the engine's work (its networks allocate inside their runtime) stays off the caller's
    // thread; the thread starts with the first false and lives as long as the wrapper.
    void SetRealtime(bool realtime);
    // Any thread: blocks delivered as silence because their samples were not made yet.
    std::uint64_t GetUnreadyBlockCount() const { return unreadyBlocks_.load(); }
    // Message thread, while no audio thread reads (the ring is read without the wrapper's lock): with
    // a capacity, real-time reads (without noPrefetch) only copy from a ring of that many samples that
    // a thread of the wrapper fills ahead of the play cursor, with the samples a waiting read gives; a
    // block the ring does not hold yet plays as silence and is counted. 0 stops the thread and reads
    // synthesise on the calling thread again.
    void SetRenderAhead(std::size_t capacity);
    // Message thread, while no audio thread reads: hands the ring out (none is left), so that the
    // caller can let its thread finish a block outside whatever lock keeps the audio thread out.
    std::unique_ptr<SampleRingRenderer> TakeRenderAhead() { return std::move(ahead_); }
    // Message thread (or the host's thread), outside any lock the audio thread waits for: a ring of
    // `capacity` samples over this wrapper, its thread started and asleep until a read asks for samples.
    // Installed by SwapRenderAhead.
    std::unique_ptr<SampleRingRenderer> CreateRenderAhead(std::size_t capacity);
    // Under whatever lock keeps the audio thread out (one pointer exchange): installs `next` (null
    // for none) and hands the previous ring out, for its owner to destroy outside that lock.
    std::unique_ptr<SampleRingRenderer> SwapRenderAhead(std::unique_ptr<SampleRingRenderer> next)
    {
        ahead_.swap(next);
        return next;
    }
    // Message thread: wakes the rings' threads (a start or a new position is near).
    void KickRenderAhead();
    // Any thread: how often the render-ahead ring's thread has woken up (0 without a ring).
    std::uint64_t GetRenderAheadWakeCount() const { return ahead_ ? ahead_->GetWakeCount() : 0; }
    // Any thread, for tests: the ring's thread sleeps until a read or a kick (or there is no ring).
    bool IsRenderAheadAsleep() const { return !ahead_ || ahead_->IsAsleep(); }
    // Message thread, while no audio thread reads: reserves GetSamplesWithExcitation's buffer for
    // blocks of up to `samples`.
    void ReserveExcitation(std::size_t samples);
    // Any thread: excitation blocks refused because a render or export ran, and blocks larger than
    // ReserveExcitation reserved (the buffer grew on the audio thread).
    std::uint64_t GetRefusedExcitationBlockCount() const { return refusedExcitationBlocks_.load(); }
    std::uint64_t GetExcitationGrowthCount() const { return excitationGrowths_.load(); }
    // Any thread: frozen blocks played as silence because the freeze's reader had not read them yet.
    std::uint64_t GetUnreadyFrozenBlockCount() const { return unreadyFrozenBlocks_.load(); }
    // Any thread: samples the ring holds from the play cursor on (0 without a ring).
    std::int64_t GetSamplesAhead() const;
    // Any thread.
    void SetPlayCursor(std::int64_t position) { playCursor_.store(position); }
    std::int64_t GetPlayCursor() const { return playCursor_.load(); }
    // Message thread.
    bool SetSampleRate(std::uint64_t rate);
    void Stop();
    bool RenderToFile(const juce::File& file);
    bool ExportToFile(const juce::File& target);
    bool IsExporting() const { return exporting_.load(); }
    void WarmUp();
    class ExcitationListener
    {
    public:
        virtual ~ExcitationListener() = default;
        // Message thread.
        virtual void excitationModeChanged(bool on) = 0;
    };
    // Message thread: the effect builds' excitation mode (starts off here). The voice is set again in
    // the new mode; once it has loaded, the score and timing are sent again.
    void SetExcitationMode(bool on);
    bool GetExcitationMode() const { return excitationMode_; }
    void AddExcitationListener(ExcitationListener* listener) { excitationListeners_.add(listener); }
    void RemoveExcitationListener(ExcitationListener* listener) { excitationListeners_.remove(listener); }

    // ---- Track state, project load and freeze (message thread) ----
    // Puts "VoiceInformation" (without digests and library names), "GlobalParameters", "Song",
    // "Parameter" and the state-type child into `destination`, each replacing a child of its type;
    // "SnapShot" names the freeze's digest when asked and frozen.
    void WriteStateTree(juce::ValueTree& destination, bool withSnapshot);
    juce::ValueTree CreateParameterTree();
    // The track-state reader calls these in this order: SetGlobalParametersFromTree,
    // SetSongFromTree, LoadVoice, SetParametersFromTree, RestoreFreeze. Each returns whether every
    // step succeeded.
    bool SetGlobalParametersFromTree(const juce::ValueTree& tree);
    bool SetSongFromTree(const juce::ValueTree& root);
    void RemoveRedundantPastAnalyzedPhonemes();
    // Without a voice the tree is kept and applied once the first voice has loaded.
    bool SetParametersFromTree(const juce::ValueTree& tree);
    bool RestoreFreeze(juce::ValueTree& root);
    // The whole state as one undoable edit ("Load Project" when `newTransaction`).
    bool LoadProject(juce::ValueTree& root, const juce::ValueTree& voiceInformation, bool skipTempo,
                     bool skipBeatAndKey, bool newTransaction);
    // The first voice loads directly (its score, pending parameters and curves follow once its digest
    // check has passed); a later one is the undoable step "Load Voice". False when the record is
    // refused or the switch could not be made.
    bool LoadVoice(const juce::ValueTree& voiceInformation);
    // Carries stored timing edits, made on `stored` as analysed when it was saved, onto the current
    // analysis (`values` holds the generated timing on entry).
    void MapStoredTiming(const std::vector<double>& storedTiming, std::vector<double>& values, Score& stored,
                         bool convertTempo);
    // Singing-expression texts of the voice found in lyrics become note flags.
    void ConvertSpecialSymbolsInLyrics(juce::UndoManager* undo);
    bool IsModified() const;
    // Message thread: stores what the audio thread may ask (IsModified, whether the voice record is
    // valid); called after every change of the record and by the owner after score changes.
    void UpdatePlaybackAnswers();
    // Any thread: the stored answers.
    bool IsModifiedForPlayback() const { return modifiedAnswer_.load(); }
    bool HasVoiceInformation() const { return voiceRecordValid_.load(); }
    bool StartFreeze();
    bool CompleteFreeze();
    void ReleaseFreeze();
    bool IsChangedSinceFreeze();
    double GetFreezeSampleRate() const;
    // Any thread: 0 live, 1 rendering the freeze file, 2 frozen.
    int GetRenderState() const { return renderState_.load(); }
    // Any thread: samples the running render has delivered so far.
    std::int64_t GetRenderedSamples() const { return renderedSamples_.load(); }
    juce::File GetFreezeFile() const { return freezeFile_; }
    juce::String GetFreezeHash() const { return freezeHash_; }
    // For the voice switch: keeps the tuning pitch to send once the new voice has loaded.
    void KeepTuningPitchForVoiceLoad(double shift);
    // For the voice switch: when the record names the voice that sings already (same files,
    // version, language and digests), takes its other content (the emotion mix) without a reload.
    bool AdoptSameVoice(const juce::ValueTree& voiceInformation);
    // For the importers of a derived track.
    void AddBreadcrumb(int level, const juce::String& text) { Breadcrumb(level, text); }
    juce::Uuid GetInstanceId() const { return instanceId_; }
    // For the load actions while no voice sings: the value stands in the tree and is sent with the voice.
    void StoreGlobalParameter(int index, double value);

    // Worker: the notifier of a render.
    void OnBegin(std::uint64_t samplingFrequency);
    std::uint64_t OnSamples(const std::vector<double>& block);
    void OnEnd(std::int64_t result);

    // The excitation's limiter: an excursion beyond +-30 is scaled to 30 at once, and the gain
    // returns to 1 within 5 ms. Gain and step carry over from block to block.
    struct ExcitationLimiter
    {
        double gain = 1.0;
        double step = 0.0;
        double Process(double excitation, double samplingFrequency);
    };

    // Any thread: whether the name is a plain file or folder name (no separator, not "." or "..",
    // no control character, not empty).
    static bool IsPlainName(const juce::String& name);
    // Any thread: a freeze render's file name (32 lower-case hexadecimal digits and ".wav").
    static bool IsFreezeFileName(const juce::String& name);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(HVSingerWrapper)

    class VoiceHashCheckThread;
    struct VoiceFiles
    {
        juce::File voice, library;
    };

    // hvsinger2::IHVNotifier (worker).
    void NotifyBegin(std::uint64_t samplingFrequency) override { OnBegin(samplingFrequency); }
    std::uint64_t NotifySamples(const std::vector<double>& samples) override { return OnSamples(samples); }
    void NotifyEnd(std::int64_t result) override { OnEnd(result); }
    // Message thread (ReportTimer): reports runs of failing, unready and frozen blocks.
    void handleAsyncUpdate() override;
    // Any thread: a run to report has begun (the report timer wakes for it).
    void PokeReport();
    class ReportTimer;
    std::unique_ptr<ReportTimer> reportTimer_;

    void Breadcrumb(int level, const juce::String& text);
    void RemoveSelectedVoice();
    // Message thread: the second half of SetVoice, once the digests matched.
    bool LoadCheckedVoice(const juce::ValueTree& voiceInformation, const VoiceFiles& files);
    void ApplyEmotionList();
    void ApplyGlobalParameters();
    bool FindStatesPerPhoneme();
    void InvalidateLength();
    // After a push that cleared the length: the new length, once a score was given. A failure to
    // read it is reported only after a push that succeeded (a failed push has reported already).
    void UpdateLengthAfterPush(bool report);
    bool UpdateLength(bool report);
    bool RunWarmUp();
    bool Synthesise(const SingerEngine::Window& window, std::int64_t available, std::vector<double>& out);
    void NoteUnreadyBlock();
    // The ring's renderer thread: one waiting read of a block (false while a render or export runs).
    bool RenderAhead(std::int64_t start, int count, double rate, std::vector<double>& out);
    // Message thread: the check thread's result.
    void VoiceCheckFinished(bool ok, const juce::ValueTree& voiceInformation, const VoiceFiles& files);
    void StopHashCheck();
    // `number` counts the renders' ends, which come in the order the renders started.
    void RenderFinished(std::uint64_t number, std::int64_t result, std::int64_t rendered, std::int64_t expected);
    void NoteAudioFailure();
    struct EditForm
    {
        const char* name;
        juce::String undoName, failure;
        int timingMode, frameMode;
        bool shared;
    };
    // The edit bracket around `change` (false: refused, rolled back); `after` runs in the step after
    // the closing snapshot.
    bool RunEdit(const EditForm& form, const std::function<bool()>& change, const std::function<void()>& after = {});
    bool RunGlobalEdit(const EditForm& form, juce::UndoableAction* action);

    SentryWrapper* const& sink_;
    juce::Identifier stateType_;
    std::vector<std::string> analysedPhonemes_;
    std::vector<double> generatedTiming_, sentTiming_;
    std::array<std::vector<double>, 6> editedFrames_;
    juce::UndoManager ownUndoManager_{30000, 30};
    juce::UndoManager* undoManager_;
    juce::ValueTree voiceInformation_;
    juce::ValueTree globalParameters_;
    Score score_;
    std::unique_ptr<SingerEngine> engine_;
    std::atomic<std::uint64_t> samplingFrequency_{48000};
    std::atomic<bool> analyzerValid_{false};
    std::atomic<bool> voiceSet_{false};
    int analyzerLanguage_ = 0;
    int states_ = 0;
    std::atomic<bool> hashCheckRunning_{false};
    std::atomic<bool> modifiedAnswer_{false};
    std::atomic<bool> voiceRecordValid_{false};
    std::unique_ptr<VoiceHashCheckThread> hashCheckThread_;
    juce::ListenerList<VoiceListener> voiceListeners_;
    juce::ListenerList<ExcitationListener> excitationListeners_;
    juce::ListenerList<EditFailureListener> editFailureListeners_;
    juce::CriticalSection lock_;
    std::atomic<double> synthesizedLength_{0.0};
    std::atomic<bool> lengthValid_{false};
    std::atomic<std::uint64_t> lengthInSamples_{0};
    std::atomic<std::int64_t> playCursor_{0};
    std::atomic<bool> exporting_{false};
    std::atomic<bool> rendering_{false};
    std::atomic<std::int64_t> renderedSamples_{0};
    std::atomic<std::int64_t> expectedSamples_{0};
    std::unique_ptr<juce::TemporaryFile> exportFile_;
    std::atomic<bool> realtime_{true};
    // The waiting read's thread (null until the first non-real-time setting).
    class OfflineReader;
    std::unique_ptr<OfflineReader> offline_;
    std::unique_ptr<SampleRingRenderer> ahead_;
    std::atomic<std::uint64_t> unreadyBlocks_{0};
    std::atomic<bool> inUnreadyRun_{false};
    std::atomic<std::uint64_t> unreadyRuns_{0};
    std::uint64_t reportedUnreadyRuns_ = 0;
    std::atomic<bool> inFailureRun_{false};
    std::atomic<std::uint64_t> failureRuns_{0};
    std::uint64_t reportedFailureRuns_ = 0;
    juce::String lastError_;
    juce::CriticalSection lastErrorLock_;
    double vocoderLogF0Shift_ = 0.0;
    bool excitationMode_ = false;
    ExcitationLimiter limiter_;
    bool resendAfterLoad_ = false;
    bool scoreSet_ = false;
    std::uint64_t checkGeneration_ = 0;
    std::size_t warmUpPhonemes_ = 0;
    juce::WeakReference<HVSingerWrapper> weakThis_;
    std::unique_ptr<hvsinger2::AdaptiveMelCepstralAnalysis> excitationAnalyser_;
    // Freeze. The reader is swapped under freezeMutex_; the audio thread only tries that lock and
    // plays silence for the block when it is busy.
    std::atomic<int> renderState_{0};
    juce::File freezeFile_;
    juce::String freezeHash_;
    bool freezeRendered_ = false;
    std::unique_ptr<juce::AudioFormatReader> freezeReader_;
    std::mutex freezeMutex_;
    std::atomic<double> freezeSampleRate_{0.0};
    juce::ValueTree freezeStateTree_;
    juce::ValueTree pendingParameters_;
    bool finishFirstVoiceLoad_ = false;
    // Renders started (message thread) and ended (worker); the freeze's own render number.
    std::uint64_t rendersStarted_ = 0;
    std::atomic<std::uint64_t> rendersEnded_{0};
    std::uint64_t freezeRender_ = 0;
    // The freeze's reader thread: a ring it fills ahead of the play position from the WAV file, made
    // when the freeze is installed; the audio thread only copies from it.
    std::unique_ptr<SampleRingRenderer> frozenAhead_;
    static constexpr double kFrozenAheadSeconds = 2.0;
    std::vector<float> frozenBlock_; // the freeze reader thread's
    std::atomic<std::uint64_t> unreadyFrozenBlocks_{0};
    // GetSamplesWithExcitation's buffer, reserved by ReserveExcitation.
    std::vector<double> excitation_;
    std::atomic<std::uint64_t> refusedExcitationBlocks_{0};
    std::atomic<std::uint64_t> excitationGrowths_{0};
    bool ReadFrozen(std::int64_t start, int count, std::vector<double>& out);
    // Set by the audio thread: 1 no reader, 2 a read failed (reported on the message thread).
    std::atomic<int> frozenFailure_{0};
    bool OpenFreezeReader(const juce::File& file);
    void CloseFreezeReader();
    bool FindFreezeFile(const juce::String& hash, juce::File& found);
    bool GetFrozenSamples(std::int64_t startSample, int count, std::vector<double>& out);
    // Message thread, once a checked voice has loaded: what LoadVoice left for then.
    bool FinishVoiceLoad();
    juce::Uuid instanceId_;
    std::shared_ptr<AllSelectedVoicesMap> selectedVoices_;
};
