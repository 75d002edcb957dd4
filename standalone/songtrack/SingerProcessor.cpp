/*
 * Runs one Singer as a JUCE audio processor: audio blocks go to the core, while the message thread
 * loads, edits and saves the Singer's state. The constructors either adopt a Singer or make one,
 * and Attach then ties its edit and voice callbacks to this processor. Saved state comes in
 * through LoadStateInformation or ImportState, which share ChooseVoice, and goes out through
 * getStateInformation. Voice results are posted to the message thread. The destructor and
 * DetachSinger undo the ties before the Singer is destroyed or handed on, and callbacks that may
 * come late hold weak references.
 */
#include "standalone/songtrack/SingerProcessor.h"

#include "document/AllSelectedVoicesMap.h"
#include "document/ParameterSaveActions.h"
#include "services/catalogue/VoiceCatalog.h"
#include "standalone/songtrack/LabelFileWriter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{

// A named constant, so that both branches of the conditional that builds the Singer are lvalues of
// one type and no temporary pointer is made.
SentryWrapper* const kNoSentry = nullptr;

// Both limits are inclusive. ApplyAudioRate ignores rates outside them, and the Singer then keeps
// the rate it had.
constexpr double kLowestRate = 240.0;
constexpr double kHighestRate = 192000.0;

// The five view children, in the order they are imported and saved.
const char* const kViewTypes[] = {"SongEditor", "PanelControllerStatus", "ControlPanelStatus", "AdjustToolBarStatus",
                                  "MainPanelStatus"};
// The Singer's children, in the order its writer puts them.
const char* const kSingerTypes[] = {"VoiceInformation", "GlobalParameters", "Song", "Parameter", "SignerConfig"};

// The process-wide clipboard: the process keeps only a weak reference, guarded by a spin lock.
std::atomic_flag clipboardBusy = ATOMIC_FLAG_INIT;
// Callers hold a ClipboardGuard for as long as they use the returned reference, because a weak_ptr
// that one thread reads while another assigns it is a data race.
std::weak_ptr<Clipboard>& WeakClipboard()
{
    static std::weak_ptr<Clipboard> weak;
    return weak;
}

// Spins for the first 20 failed attempts and yields the thread after each later one. The acquire
// on entry pairs with the release on exit, so a new holder sees what the last one wrote. It is not
// recursive: a second guard on the same thread would wait forever.
class ClipboardGuard
{
public:
    ClipboardGuard()
    {
        int attempts = 0;
        while (clipboardBusy.test_and_set(std::memory_order_acquire))
            if (++attempts > 20)
                std::this_thread::yield();
    }
    ~ClipboardGuard() { clipboardBusy.clear(std::memory_order_release); }
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;
};

} // namespace

// One set of hooks for the whole process, empty until installed, so each use tests the hook before
// calling it.
static SingerProcessor::ProgramHooks& Hooks()
{
    static SingerProcessor::ProgramHooks hooks;
    return hooks;
}

// Replaces the whole set: a hook left empty in the new one is gone afterwards. Hooks are looked up
// at the time of use, so processors that already exist follow the change as well.
void SingerProcessor::InstallProgramHooks(ProgramHooks hooks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Hooks() = std::move(hooks);
}

// The lookup and the creation happen under one guard, so two threads cannot each make a clipboard.
// Once the last owner lets go, the weak reference expires and the next call starts with a new,
// empty one.
std::shared_ptr<Clipboard> SingerProcessor::AcquireSharedClipboard()
{
    const ClipboardGuard guard;
    auto shared = WeakClipboard().lock();
    if (!shared)
    {
        shared = std::make_shared<Clipboard>();
        WeakClipboard() = shared;
    }
    return shared;
}

bool SingerProcessor::SharedClipboardExists()
{
    const ClipboardGuard guard;
    return !WeakClipboard().expired();
}

// A ValueTree is a handle to shared data, so the state is copied; otherwise later changes here
// would show in the caller's tree. An invalid state becomes an empty "StateInformation" tree.
SingerProcessor::SingerProcessor(VoiceCatalog* voiceCatalog, SpeakerDataDownloadManager* downloadManager,
                                 SentryWrapper* const* sentryHolder, juce::ApplicationCommandManager* commandManager,
                                 IPlayControl* control, const juce::ValueTree& state, EngineFactory engines)
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      catalog(voiceCatalog), downloads(downloadManager), sentry(sentryHolder), commands(commandManager),
      playControl(control), stateTree(state.isValid() ? state.createCopy() : juce::ValueTree("StateInformation")),
      auditionEngines(std::move(engines)), clipboard(AcquireSharedClipboard())
{
    // addParameter takes ownership; the member is a plain pointer for reading the value in
    // processBlock.
    addParameter(bypass = new juce::AudioParameterBool(juce::ParameterID{"Bypassed", 1}, "Bypassed", false));
}

SingerProcessor::SingerProcessor(VoiceCatalog* voiceCatalog, SpeakerDataDownloadManager* downloadManager,
                                 SentryWrapper* const* sentryHolder, juce::ApplicationCommandManager* commandManager,
                                 IPlayControl* control, std::unique_ptr<Singer> adopted, const juce::ValueTree& state,
                                 ScoreChangeCallback beforeShared, ScoreChangeCallback afterShared,
                                 EngineFactory engines)
    : SingerProcessor(voiceCatalog, downloadManager, sentryHolder, commandManager, control, state, std::move(engines))
{
    singer = std::move(adopted);
    Attach(std::move(beforeShared), std::move(afterShared));
    if (singer)
    {
        // The Singer sings what it held; setting its voice again sends score and parameters once the
        // voice has loaded, so nothing is pushed to an engine without a voice.
        singer->PublishNotes();
        const juce::ValueTree voice = singer->GetVoiceInformation();
        // A Singer whose voice is already loaded gets its score, timing and frame parameters at
        // once. Otherwise setting the voice again starts the load, provided there is a voice to
        // set.
        if (singer->IsReady())
        {
            singer->SetScoreToHVSinger();
            singer->SetElapsedTimeParameterToHVSinger(singer->GetSentTiming());
            singer->SetFrameParametersToHVSinger();
        }
        else if (voice.isValid())
        {
            singer->SetVoice(voice);
        }
        singer->UpdatePlaybackAnswers();
    }
}

SingerProcessor::SingerProcessor(VoiceCatalog* voiceCatalog, SpeakerDataDownloadManager* downloadManager,
                                 SentryWrapper* const* sentryHolder, juce::ApplicationCommandManager* commandManager,
                                 IPlayControl* control, juce::UndoManager* undo, TempoTrack* tempo,
                                 TimeSignatureTrack* timeSignature, KeyTrack* key, const juce::ValueTree& state,
                                 ScoreChangeCallback beforeShared, ScoreChangeCallback afterShared,
                                 EngineFactory engines)
    : SingerProcessor(voiceCatalog, downloadManager, sentryHolder, commandManager, control, state, engines)
{
    // The factory was passed to the delegated constructor by copy, not moved, because it is called
    // again here. An empty factory falls back to CreateSingerEngine().
    singer = std::make_unique<Singer>(sentryHolder != nullptr ? *sentryHolder : kNoSentry, undo, tempo, timeSignature,
                                      key, engines ? engines() : CreateSingerEngine());
    Attach(std::move(beforeShared), std::move(afterShared));
    // Has to be set before the posted call runs, since LoadStateInformation does nothing unless
    // the state is dirty. If the state is loaded or imported earlier by another route, the flag is
    // cleared and the posted call returns without effect.
    stateDirty = true;
    // Applied at once on the message thread: a machine without an audio device never prepares the graph.
    juce::MessageManager::callAsync(
        [weak = juce::WeakReference<SingerProcessor>(this)]
        {
            if (auto* processor = weak.get())
                processor->LoadStateInformation();
        });
}

// Needs the Singer in place and returns without any ties when there is none. The hooks capture a
// weak reference because the Singer can outlive this processor once DetachSinger has handed it
// over.
void SingerProcessor::Attach(ScoreChangeCallback beforeShared, ScoreChangeCallback afterShared)
{
    if (!singer)
        return;
    singer->AddVoiceListener(this);
    const juce::WeakReference<SingerProcessor> weak(this);
    singer->onEditBegin = [weak]
    {
        if (auto* processor = weak.get())
            processor->suspendProcessing(true);
    };
    // Runs after an edit while processing is suspended. The cursor, frame parameters and playback
    // answers are brought up to date first and processing resumes last, so that no block is
    // rendered from a half-updated Singer. Priming is left out when rendering offline.
    singer->onEditEnd = [weak]
    {
        auto* processor = weak.get();
        if (processor == nullptr || !processor->singer)
            return;
        processor->singer->SetPlayCursor(0);
        if (processor->singer->IsReady())
            processor->singer->SetFrameParametersToHVSinger();
        if (!processor->core.IsNonRealtime())
            processor->primeEngine();
        processor->singer->UpdatePlaybackAnswers();
        processor->suspendProcessing(false);
    };
    singer->onVoiceChangeBegin = [weak]
    {
        if (auto* processor = weak.get())
            processor->core.ReleaseKeys();
    };
    singer->onSharedEditBegin = std::move(beforeShared);
    singer->onSharedEditEnd = std::move(afterShared);
    // The audition takes the voice-change hook above as the one to call first.
    core.Attach(*singer, auditionEngines, [] { return Hooks().initialLyric ? Hooks().initialLyric() : std::string(); });
}

// The core lets go before the hooks are cleared. On the way through DetachSinger the core has
// already been detached, so core.Detach runs twice there. Pass true only after Singer::Stop(),
// because clearing a std::function while the worker calls it is a data race.
void SingerProcessor::Unhook(bool workerHooks)
{
    if (!singer)
        return;
    core.Detach(false);
    singer->RemoveVoiceListener(this);
    singer->onEditBegin = nullptr;
    singer->onEditEnd = nullptr;
    singer->onVoiceChangeBegin = nullptr;
    singer->onSharedEditBegin = nullptr;
    singer->onSharedEditEnd = nullptr;
    // Only once the Singer has stopped rendering: the worker calls these.
    if (workerHooks)
    {
        singer->onSuspend = nullptr;
        singer->onResume = nullptr;
    }
}

SingerProcessor::~SingerProcessor()
{
    Breadcrumb(SentryWrapper::Normal, "~SingerProcessor");
    // The worker's hooks go with the Singer: they touch only the shared flag.
    Unhook(false);
    // From here on the weak references in posted callbacks give null, so a voice result or state
    // load still in the message queue finds no processor and returns.
    masterReference.clear();
    {
        // Dropping the last strong reference must not overlap with a lookup on another thread. The
        // scope ends before the Singer is destroyed, so the spin lock is not held during that
        // work.
        const ClipboardGuard guard;
        clipboard.reset();
    }
    singer.reset();
}

// Both levels are tested on each call: there may be no holder, or the holder may be empty at the
// moment.
void SingerProcessor::Breadcrumb(int level, const juce::String& text) const
{
    if (sentry != nullptr && *sentry != nullptr)
        (*sentry)->addBreadcrumb(level, text);
}

// Looks at the main output alone. A disabled output or one with more than two channels is refused.
bool SingerProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

// The core keeps its own flag, which the edit-end hook reads to decide whether to prime the
// engine, so both have to be set together.
void SingerProcessor::setNonRealtime(bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime(isNonRealtime);
    core.SetNonRealtime(isNonRealtime);
}

void SingerProcessor::SetRenderAhead(double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    core.SetRenderAhead(seconds);
}

// ---- Audio thread ----

void SingerProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    core.Process(buffer, getPlayHead(), bypass->get(), getSampleRate());
}

// Goes through the core just as an ordinary block does, with bypass fixed to true whatever the
// parameter says, so the core still receives the play head and the rate.
void SingerProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    core.Process(buffer, getPlayHead(), true, getSampleRate());
}

// ---- Message thread ----

void SingerProcessor::SyncTransport(juce::AudioPlayHead& head)
{
    JUCE_ASSERT_MESSAGE_THREAD
    core.SyncTransport(head);
}

void SingerProcessor::prepareToPlay(double sampleRate, int blockSize)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Breadcrumb(SentryWrapper::Normal, "prepareToPlay");
    const juce::ScopedLock guard(prepareLock);
    ApplyAudioRate(sampleRate);
    core.Prepare(sampleRate, blockSize);
}

void SingerProcessor::ApplyAudioRate(double sampleRate)
{
    // Written as a negated range test so that NaN is turned away too: both comparisons are false
    // for it. This also keeps the cast below defined. The cast drops fractions, so 44100.5 becomes
    // 44100.
    if (!singer || !(sampleRate >= kLowestRate && sampleRate <= kHighestRate))
        return;
    // The rate change runs the Singer's edit hooks, which suspend and resume processing.
    singer->SetSampleRate(static_cast<std::uint64_t>(sampleRate));
}

void SingerProcessor::releaseResources()
{
    Breadcrumb(SentryWrapper::Normal, "releaseResources");
    core.Release();
}

// Tries the voice in the source, then the last selected one, then the catalogue's default.
// `replaced` becomes true only when the first answer from the catalogue is not valid, or when
// there is no catalogue; falling back from a missing voice to the last selected one does not
// count. It is not reset here, so callers start it at false. The result can still be invalid.
juce::ValueTree SingerProcessor::ChooseVoice(const juce::ValueTree& source, bool& replaced) const
{
    juce::ValueTree wanted = source.getChildWithName("VoiceInformation");
    if (!isValidVoiceTree(wanted))
        wanted = Hooks().lastSelectedVoice ? Hooks().lastSelectedVoice() : juce::ValueTree();
    juce::ValueTree chosen;
    if (catalog != nullptr)
        chosen = isValidVoiceTree(wanted) ? catalog->resolveVoiceTree(wanted.createCopy())
                                          : catalog->createDefaultVoiceTree();
    if (!isValidVoiceTree(chosen))
    {
        replaced = true;
        if (catalog != nullptr)
            chosen = catalog->createDefaultVoiceTree();
    }
    return chosen;
}

void SingerProcessor::LoadStateInformation()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool dirty = stateDirty.load();
    Breadcrumb(SentryWrapper::Normal,
               juce::String("LoadStateInformation is_state_information_dirty_ = ") + (dirty ? "true" : "false"));
    if (!dirty || !singer)
        return;
    suspendProcessing(true);
    const juce::ValueTree globals = stateTree.getChildWithName("GlobalParameters");
    if (globals.isValid())
        singer->SetGlobalParametersFromTree(globals);
    // Logs "Failed to set score." itself, and sends the score again after dropping redundant phonemes.
    singer->SetSongFromTree(stateTree);
    // Required by ChooseVoice but not passed on here; ImportState is the one that reports it.
    bool replaced = false;
    const juce::ValueTree voice = ChooseVoice(stateTree, replaced);
    // A voice that fails to load is announced but does not stop the load: parameters and freeze
    // are still restored, and the state counts as applied.
    if (!singer->LoadVoice(voice))
        broadcastProcessorCommandID(kVoiceNotLoaded);
    const juce::ValueTree parameters = stateTree.getChildWithName("Parameter");
    if (parameters.isValid())
        singer->SetParametersFromTree(parameters);
    singer->RestoreFreeze(stateTree);
    singer->UpdatePlaybackAnswers();
    stateDirty = false;
    broadcastProcessorCommandID(kStateApplied);
    suspendProcessing(false);
}

bool SingerProcessor::ImportState(const juce::ValueTree& tree, bool keepSharedMarks, bool asUndoStep,
                                  bool& voiceReplaced)
{
    JUCE_ASSERT_MESSAGE_THREAD
    voiceReplaced = false;
    if (!singer || !tree.isValid())
        return false;
    bool replaced = false;
    const juce::ValueTree voice = ChooseVoice(tree, replaced);
    // LoadProject gets a deep copy, because changes made through a second handle would reach the
    // caller's tree.
    juce::ValueTree copy = tree.createCopy();
    if (!singer->LoadProject(copy, voice, keepSharedMarks, keepSharedMarks, asUndoStep))
    {
        // A load of its own transaction is rolled back whole; inside the caller's transaction the
        // caller decides.
        if (asUndoStep)
            singer->GetUndoManager()->undoCurrentTransactionOnly();
        singer->UpdatePlaybackAnswers();
        return false;
    }
    // Reported only after success; a failed import leaves it false even if another voice had been
    // chosen.
    voiceReplaced = replaced;
    // The old view child goes even when the imported tree has none of that type, so no view
    // settings of the previous content remain. The new one is copied because a ValueTree node can
    // have only one parent.
    for (const char* type : kViewTypes)
    {
        const juce::Identifier id(type);
        stateTree.removeChild(stateTree.getChildWithName(id), nullptr);
        const juce::ValueTree view = tree.getChildWithName(id);
        if (view.isValid())
            stateTree.appendChild(view.createCopy(), nullptr);
    }
    singer->UpdatePlaybackAnswers();
    // Keeps a state load that is still queued from the constructor from putting the older state
    // over the import.
    stateDirty = false;
    broadcastProcessorCommandID(kStateApplied);
    return true;
}

juce::AudioProcessorEditor* SingerProcessor::createEditor()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (commands == nullptr || playControl == nullptr || singer == nullptr || !Hooks().createEditor)
        return nullptr;
    return Hooks().createEditor(*this);
}

void SingerProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Breadcrumb(SentryWrapper::Normal, "getStateInformation");
    // The cast gives null both when no editor is open and when the editor is not a ViewStateOwner;
    // the view children then stay as last stored.
    if (auto* editor = dynamic_cast<const ViewStateOwner*>(getActiveEditor()))
        editor->saveViewState(stateTree);
    // While the voice is not ready the Singer's children in the tree stay as they are, so saving
    // during a load keeps what was there before.
    if (singer && singer->IsReady() && singer->GetVoiceInformation().isValid())
        singer->WriteStateTree(stateTree, true);
    stateTree.setProperty("VersionOfAppFileSaved", kVersion, nullptr);
    // One fixed order, so that the same content always gives the same bytes: the view children, then
    // the Singer's, then anything else as it stands.
    int next = 0;
    // A missing type takes no slot. With the children Song, SongEditor, X, the SongEditor moves
    // from 1 to 0, Song is then already at 1 and stays, and X ends up last.
    const auto place = [this, &next](const char* type)
    {
        const int at = stateTree.indexOf(stateTree.getChildWithName(juce::Identifier(type)));
        if (at < 0)
            return;
        if (at != next)
            stateTree.moveChild(at, next, nullptr);
        ++next;
    };
    for (const char* type : kViewTypes)
        place(type);
    for (const char* type : kSingerTypes)
        place(type);
    // Appends to what the block already holds. The block gets its final size when the stream is
    // destroyed at the end of the method.
    juce::MemoryOutputStream out(destination, true);
    stateTree.writeToStream(out);
}

void SingerProcessor::primeEngine()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!singer || !singer->IsReady())
        return;
    // Both results are dropped; the calls are made for the work they cause in the Singer.
    singer->GetLengthInSamples();
    std::vector<double> timing;
    singer->GetElapsedTimeParameter(timing, false);
}

bool SingerProcessor::ExportLabFile(const juce::File& wav)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!singer)
        return false;
    std::vector<double> timing;
    singer->GetElapsedTimeParameter(timing, false);
    std::vector<std::string> phonemes;
    singer->GetPhonemeList(phonemes);
    // The states per phoneme give the group size: with 5, the phoneme at index 2 ends at
    // timing[14]. Empty timing or phoneme lists are refused by WriteLabelFile, so they end as
    // false here. A file "take.wav" gets "take.lab" beside it.
    return WriteLabelFile(timing, phonemes, singer->GetStatesPerPhoneme(), LabelFileFor(wav));
}

// Hands the Singer to the caller with its hooks cleared, its engine unloaded and its entries in
// the shared maps removed. The processor stays usable without it: later calls answer null, 0 or
// false, and a second detach returns an empty pointer.
std::unique_ptr<Singer> SingerProcessor::DetachSinger()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!singer)
        return {};
    // The core lets go of the Singer first (its ring's thread reads it; an adopter starts its own).
    core.Detach(false);
    // Stopped before Unhook(true), which clears the hooks that the worker calls.
    singer->Stop();
    Unhook(true);
    AllTrackNotesMap::getSharedInstance()->removeTrack(singer->GetInstanceId());
    singer->UnloadEngine();
    AllSelectedVoicesMap::GetSharedInstance()->Remove(singer->GetInstanceId());
    // The audio thread reads the pointer under the callback lock.
    std::unique_ptr<Singer> out;
    {
        const juce::ScopedLock callback(getCallbackLock());
        out = std::move(singer);
    }
    return out;
}

void SingerProcessor::voiceCheckFinished(bool ok)
{
    // Posted even when already on the message thread, so the answer arrives later and the Singer
    // may have been detached by then; the handlers test for that.
    juce::MessageManager::callAsync(
        [weak = juce::WeakReference<SingerProcessor>(this), ok]
        {
            auto* processor = weak.get();
            if (processor == nullptr)
                return;
            if (ok)
                processor->OnVoiceReady();
            else
                processor->OnVoiceFailed();
        });
}

void SingerProcessor::OnVoiceReady()
{
    if (!singer || !singer->GetVoiceInformation().isValid())
    {
        OnVoiceFailed();
        return;
    }
    singer->UpdatePlaybackAnswers();
    // A copy, so that removing the child does not touch the Singer's own voice tree.
    juce::ValueTree voice = singer->GetVoiceInformation().createCopy();
    voice.removeChild(voice.getChildWithName("SpecialSymbol"), nullptr);
    if (Hooks().rememberSelectedVoice)
        Hooks().rememberSelectedVoice(voice);
}

void SingerProcessor::OnVoiceFailed()
{
    core.ReleaseKeys();
    core.GetAudition().resetToSineWaveVoice();
    if (singer)
        singer->UpdatePlaybackAnswers();
}

// Opens a pair that EndScoreChange closes: processing stays suspended until then, so every path
// has to reach it. The undo manager owns the actions, and the reference-counted buffer is shared
// by both of them and the caller. Without a Singer the result is null, which EndScoreChange
// accepts.
juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction> SingerProcessor::BeginScoreChange()
{
    if (!singer)
        return nullptr;
    suspendProcessing(true);
    juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction> buffer =
        new BufferForParameterSaveAction(*singer, 0, 0);
    singer->GetUndoManager()->perform(new ParameterSaveActionBeforeScoreChange(*singer, buffer));
    return buffer;
}

void SingerProcessor::EndScoreChange(juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction> buffer)
{
    if (singer && buffer != nullptr)
        singer->GetUndoManager()->perform(new ParameterSaveActionAfterScoreChange(*singer, buffer));
    suspendProcessing(false);
}

double SingerProcessor::GetSynthesizedLengthSeconds() const
{
    return singer ? singer->GetSynthesizedLength() : 0.0;
}

// Points into the Singer's score, so it is valid for as long as the Singer lives, which may be
// longer or shorter than this processor.
NoteTrack* SingerProcessor::GetNoteTrack() const
{
    return singer ? &singer->GetScore().GetNoteTrack() : nullptr;
}

bool SingerProcessor::LoadFromMusicXML(const juce::File& path, bool skipTempo, bool skipBeatAndKey,
                                       bool keyRelativeSolfege, const juce::String& defaultLyric, bool nameTransaction)
{
    return singer &&
           singer->LoadFromMusicXML(path, skipTempo, skipBeatAndKey, keyRelativeSolfege, defaultLyric, nameTransaction);
}

// Without a Singer nothing is written and the answer is 0.
int SingerProcessor::SaveScoreToFile(const juce::File& path)
{
    return singer ? singer->SaveScoreToFile(path) : 0;
}

bool SingerProcessor::LoadFromMIDI(const juce::MidiMessageSequence* notes, const juce::MidiMessageSequence& tempo,
                                   const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid,
                                   bool skipTempo, bool skipBeatAndKey, bool keyRelativeSolfege,
                                   const juce::String& defaultLyric, bool nameTransaction)
{
    return singer && singer->LoadFromMIDI(notes, tempo, timeSignatures, timeFormat, grid, skipTempo, skipBeatAndKey,
                                          keyRelativeSolfege, defaultLyric, nameTransaction);
}

bool SingerProcessor::SaveToMIDI(juce::MidiMessageSequence& sequence)
{
    return singer && singer->SaveToMIDI(sequence);
}

// The data goes on as a non-const reference, so the Singer can change the caller's object.
bool SingerProcessor::LoadFromZQX(hvsynthesisdata::HVSingerData& data, bool skipTempo, bool skipBeatAndKey,
                                  bool nameTransaction)
{
    return singer && singer->LoadFromZQX(data, skipTempo, skipBeatAndKey, nameTransaction);
}

bool SingerProcessor::SetSingerData(hvsynthesisdata::HVSingerData& data)
{
    return singer && singer->SetSingerData(data);
}
