/*
 * Connects a song document to a singing engine: it loads a voice, sends score, timing and curves,
 * reads series back, and plays or renders the result. SetVoice starts a digest check on a thread,
 * whose last message loads the voice. After that the score goes first, then the timing, which ends
 * by sending the curves; a new score drops the old timing. Pushes of score, timing and global
 * parameters drop the stored length and read it back, and live playback is silent while the length
 * is unknown. Render callbacks post their outcome to the message thread, where RenderFinished
 * completes an export or freeze.
 */
#include "document/HVSingerWrapper.h"
#include "document/RealtimeProbe.h"

#include "document/AllSelectedVoicesMap.h"
#include "document/ChangeCountingEngine.h"
#include "document/DocumentSettings.h"
#include "document/LyricRules.h"
#include "document/Md5.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"

#include "engine/dsp/AdaptiveMelCepstralAnalysis.h"

#include "voxtrel/BuildConstants.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

// Reports what the audio thread and the rings' threads counted (runs of failing, unready and frozen
// blocks) on the message thread: those threads only count and poke the report timer, since a posted
// message is a system call. The timer ticks every kReportIntervalMs after a poke and sleeps otherwise.
class HVSingerWrapper::ReportTimer : public WakeableTimer
{
public:
    static constexpr int kReportIntervalMs = 50;
    explicit ReportTimer(HVSingerWrapper& wrapper)
        : WakeableTimer(kReportIntervalMs,
                        [&wrapper]
                        {
                            wrapper.handleAsyncUpdate();
                            return false;
                        })
    {
    }
};

// One read at a time: the caller hands the window over and waits; the thread reads under the
// wrapper's lock. Waiting and waking allocate nothing.
class HVSingerWrapper::OfflineReader
{
public:
    explicit OfflineReader(HVSingerWrapper& wrapper) : wrapper_(wrapper), thread_([this] { Run(); }) {}
    ~OfflineReader()
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so that the thread cannot test the old value and then miss the
            // notification.
            stop_ = true;
        }
        realtime_probe::Note(realtime_probe::Event::Notify);
        changed_.notify_all();
        thread_.join();
    }
    OfflineReader(const OfflineReader&) = delete;
    OfflineReader& operator=(const OfflineReader&) = delete;

    // Audio (non-real-time): the engine's result code.
    std::int64_t Read(const SingerEngine::Window& window, std::vector<double>& out)
    {
        std::unique_lock lock(mutex_);
        // window_ stays set from a request until its result is collected, which keeps a second
        // caller out until the first has finished.
        changed_.wait(lock, [this] { return window_ == nullptr; });
        window_ = &window;
        out_ = &out;
        realtime_probe::Note(realtime_probe::Event::Notify);
        changed_.notify_all();
        // The thread works on the caller's window and output by pointer; blocking here keeps both
        // alive until it is done with them.
        changed_.wait(lock, [this] { return done_; });
        done_ = false;
        window_ = nullptr;
        realtime_probe::Note(realtime_probe::Event::Notify);
        changed_.notify_all();
        // Copied while the lock is still held, so the next request cannot overwrite it first.
        return code_;
    }

private:
    // The reader's own thread.
    void Run()
    {
        std::unique_lock lock(mutex_);
        while (true)
        {
            // done_ keeps the thread from serving the same window twice while its caller has yet
            // to wake.
            changed_.wait(lock, [this] { return stop_ || (window_ != nullptr && !done_); });
            // Awake without an open request can only mean stop. A request that is already open is
            // served first, even when stop_ is set, so its caller is not left waiting.
            if (window_ == nullptr || done_)
                return;
            // mutex_ is released before the wrapper's lock is taken, so this thread never holds
            // both.
            lock.unlock();
            std::int64_t code = 0;
            {
                const juce::ScopedLock guard(wrapper_.lock_);
                code = wrapper_.engine_->Synthesize(*window_, *out_);
            }
            lock.lock();
            code_ = code;
            done_ = true;
            realtime_probe::Note(realtime_probe::Event::Notify);
            changed_.notify_all();
        }
    }

    HVSingerWrapper& wrapper_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const SingerEngine::Window* window_ = nullptr;
    std::vector<double>* out_ = nullptr;
    std::int64_t code_ = 0;
    bool done_ = false;
    bool stop_ = false;
    // Declared last, so that the mutex, the condition and the flags exist before Run starts to use
    // them.
    std::thread thread_;
};

namespace ids = SongTreeIds;

namespace
{

// Marks an open bound of a time range and is compared for exact equality; GetEngineParameter
// refuses any other negative bound.
constexpr double kWholeSong = -1e10;
// The engine's series of end times in seconds, a fixed number of entries for each phoneme; the
// last entry is taken as the length of the song.
constexpr std::uint64_t kTimingKind = 1;
constexpr std::uint64_t kWarmUpKind = 101;
constexpr double kExcitationLimit = 30.0;

const juce::Identifier kVoiceInformation{"VoiceInformation"};
const juce::Identifier kGlobalParameters{"GlobalParameters"};
const juce::Identifier kVoiceFileName{"VoiceFileName"};
const juce::Identifier kVoiceVersion{"VoiceVersion"};
const juce::Identifier kVoiceLibFileName{"VoiceLibFileName"};
const juce::Identifier kActiveAfterThisVersion{"ActiveAfterThisVersion"};
const juce::Identifier kLanguage{"Language"};
const juce::Identifier kVoiceHash{"VoiceHash"};
const juce::Identifier kVoiceLibHash{"VoiceLibHash"};
const juce::Identifier kSpecialSymbol{"SpecialSymbol"};
const juce::Identifier kEmotionList{"EmotionList"};
const juce::Identifier kEmotion{"Emotion"};
const juce::Identifier kLabel{"Label"};
const juce::Identifier kRatio{"Ratio"};

const std::array<const char*, 5> kGlobalNames{"GlobalTune", "GlobalVibAmp", "GlobalVibFrq", "GlobalAlpha",
                                              "GlobalHusky"};

// Process-wide: the live wrappers, and the files this process rendered (only those may be cleaned up).
std::atomic<int> liveWrappers{0};
// Guards the set returned by RenderedFiles(); hold it for as long as the returned reference is
// used.
std::mutex renderedFilesMutex;
std::set<juce::String>& RenderedFiles()
{
    static std::set<juce::String> files;
    return files;
}

// Searches the table instead of assuming that a type equals its row. Callers must test for -1
// before they index with the result.
int RowOfType(int type)
{
    for (int row = 0; row < kNumFrameParameters; ++row)
        if (kFrameParameterTable[static_cast<size_t>(row)].type == type)
            return row;
    return -1;
}

// The engine keeps the generated series of six types under kinds of their own: 6 is read as 8301
// and 12 as 8306. Other types, 11 included, pass through unchanged. Setting and unsetting a curve
// uses the plain type, not this kind.
std::uint64_t GeneratedKind(int type)
{
    switch (type)
    {
    case 6:
        return 8301;
    case 7:
        return 8302;
    case 8:
        return 8303;
    case 9:
        return 8304;
    case 10:
        return 8305;
    case 12:
        return 8306;
    default:
        return static_cast<std::uint64_t>(type);
    }
}

// Rounds down: 1.5 s at 44100 Hz gives 66150. Zero, negative and NaN products give 0, which also
// avoids converting a negative double to an unsigned integer, for which C++ defines no result.
std::uint64_t SamplesOf(double seconds, std::uint64_t rate)
{
    const double samples = seconds * static_cast<double>(rate);
    return samples > 0.0 ? static_cast<std::uint64_t>(samples) : 0;
}

} // namespace

// ---- The digest check ----

class HVSingerWrapper::VoiceHashCheckThread : public juce::Thread
{
public:
    // Runs on the thread that calls SetVoice. The tree is copied and both digests are taken out of
    // it here, so that run never reads a tree the document may be changing.
    VoiceHashCheckThread(juce::WeakReference<HVSingerWrapper> owner, std::uint64_t generation, VoiceFiles files,
                         juce::ValueTree voiceInformation)
        : juce::Thread("VoiceHashCheckThread"), owner_(std::move(owner)), generation_(generation),
          files_(std::move(files)), voiceInformation_(voiceInformation.createCopy()),
          voiceHash_(voiceInformation.getProperty(kVoiceHash).toString()),
          libraryHash_(voiceInformation.getProperty(kVoiceLibHash).toString()),
          checkLibrary_(files_.library != juce::File())
    {
    }

    // Waits without a timeout, so that the members outlive run. Matches polls the exit flag, which
    // keeps the wait short in the middle of a large file.
    ~VoiceHashCheckThread() override { stopThread(-1); }

    // Check thread.
    void run() override
    {
        // The message carries a weak reference and a generation instead of a pointer: if the
        // wrapper is gone, or a newer SetVoice has raised its generation from 3 to 4 since, a
        // message with 3 does nothing.
        juce::MessageManager::callAsync(
            [owner = owner_, generation = generation_]
            {
                if (auto* wrapper = owner.get(); wrapper && wrapper->checkGeneration_ == generation)
                    wrapper->voiceListeners_.call([](VoiceListener& l) { l.voiceCheckStarted(); });
            });
        const bool voiceOk = Matches(files_.voice, voiceHash_);
        if (threadShouldExit())
            return;
        juce::Thread::yield();
        // The library is hashed only after the voice file matched; a voice without a library
        // passes on its own digest alone.
        const bool ok = voiceOk && (!checkLibrary_ || Matches(files_.library, libraryHash_));
        if (threadShouldExit())
            return;
        juce::Thread::yield();
        // The lambda needs its own copies of the files and the tree, because VoiceCheckFinished
        // destroys this thread object before it uses them.
        juce::MessageManager::callAsync(
            [owner = owner_, generation = generation_, ok, files = files_, information = voiceInformation_]
            {
                if (auto* wrapper = owner.get(); wrapper && wrapper->checkGeneration_ == generation)
                    wrapper->VoiceCheckFinished(ok, information, files);
            });
    }

private:
    // Check thread. A missing digest never matches.
    bool Matches(const juce::File& file, const juce::String& expected)
    {
        if (expected.isEmpty())
            return false;
        // The callback lets a long hash stop early. The exit flag is tested once more afterwards,
        // because the result of an interrupted hash says nothing about the file. The comparison is
        // case-sensitive.
        const juce::String digest = Md5::OfFile(file, [this] { return threadShouldExit(); });
        return !threadShouldExit() && digest.isNotEmpty() && digest == expected;
    }

    juce::WeakReference<HVSingerWrapper> owner_;
    std::uint64_t generation_;
    VoiceFiles files_;
    juce::ValueTree voiceInformation_;
    juce::String voiceHash_, libraryHash_;
    bool checkLibrary_;
};

// ---- Construction ----

HVSingerWrapper::HVSingerWrapper(SentryWrapper* const& sink, const juce::Identifier& stateType,
                                 juce::UndoManager* undoManager, TempoTrack* tempo, TimeSignatureTrack* timeSignature,
                                 KeyTrack* key, std::unique_ptr<SingerEngine> engine)
    : sink_(sink), stateType_(stateType), undoManager_(undoManager ? undoManager : &ownUndoManager_),
      globalParameters_(kGlobalParameters), score_(tempo, timeSignature, key),
      engine_(std::make_unique<ChangeCountingEngine>(std::move(engine))),
      selectedVoices_(AllSelectedVoicesMap::GetSharedInstance())
{
    // Made once here; OnEnd copies this reference for its message instead of creating one from the
    // object.
    weakThis_ = this;
    ++liveWrappers;
    reportTimer_ = std::make_unique<ReportTimer>(*this);
}

// The order matters: whatever has a thread that uses the engine or the timer goes first, then the
// timer and the digest check, then the engine, and last the files and the shared registrations.
HVSingerWrapper::~HVSingerWrapper()
{
    // The rings' threads poke the report timer: they stop first.
    ahead_.reset();
    offline_.reset();
    {
        // Moved out under the mutex but destroyed after its release, so the mutex is not held
        // while the ring's thread is being stopped.
        std::unique_ptr<SampleRingRenderer> frozen;
        {
            std::lock_guard guard(freezeMutex_);
            frozen = std::move(frozenAhead_);
        }
    }
    reportTimer_.reset();
    InvalidateFrameParameterReferences();
    StopHashCheck();
    cancelPendingUpdate();
    engine_->Finalize();
    RemoveSelectedVoice();
    // A completed freeze is kept for later loads of this project, which find it by its digest.
    if (freezeHash_.isNotEmpty() && freezeFile_.existsAsFile() && !freezeFile_.getFileName().startsWith("[SAVED]"))
    {
        // The prefix also protects the file from the clean-up below, which passes over names that
        // start with it.
        const juce::File kept = freezeFile_.getSiblingFile("[SAVED]" + freezeFile_.getFileName());
        kept.deleteFile();
        freezeFile_.moveFileTo(kept);
    }
    CloseFreezeReader();
    // The count still includes this wrapper, so 1 means that it is the last one. Earlier than
    // that, another wrapper may still need a rendered file.
    if (liveWrappers.load() <= 1)
    {
        const juce::File folder = DocumentSettings::get()->getFreezeFolder();
        std::lock_guard guard(renderedFilesMutex);
        auto& rendered = RenderedFiles();
        for (auto it = rendered.begin(); it != rendered.end();)
        {
            const juce::File file(*it);
            // Only a wav directly inside the freeze folder is deleted. Other entries, such as the
            // temporary files of exports to another folder, are merely forgotten, and an unset
            // folder deletes nothing.
            if (folder != juce::File() && file.getParentDirectory() == folder && file.hasFileExtension("wav") &&
                !file.getFileName().startsWith("[SAVED]"))
                file.deleteFile();
            it = rendered.erase(it);
        }
    }
    // From here on, messages that are still queued with a weak reference find no wrapper and do
    // nothing.
    masterReference.clear();
    --liveWrappers;
    selectedVoices_.reset();
}

// ---- Voices ----

void HVSingerWrapper::Breadcrumb(int level, const juce::String& text)
{
    if (SentryWrapper* sentry = sink_)
        sentry->addBreadcrumb(level, text);
}

// `keep` also makes the text the one GetLastError returns. LoadCheckedVoice keeps the general
// message and then logs the file name and code without it, so the details do not replace the
// message.
void HVSingerWrapper::ReportProblem(const juce::String& text, bool keep)
{
    Breadcrumb(SentryWrapper::Problem, text);
    if (keep)
    {
        const juce::ScopedLock guard(lastErrorLock_);
        lastError_ = text;
    }
}

juce::String HVSingerWrapper::GetLastError() const
{
    const juce::ScopedLock guard(lastErrorLock_);
    return lastError_;
}

void HVSingerWrapper::RemoveSelectedVoice()
{
    if (selectedVoices_)
        selectedVoices_->Remove(instanceId_);
}

// Accepts a single path component. Both kinds of slash are refused on every platform, as are
// control characters; "a..b" passes, because only the whole names "." and ".." lead elsewhere.
bool HVSingerWrapper::IsPlainName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (const juce::juce_wchar c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Blocks until the thread has left run. A message it has already posted is not withdrawn by this.
void HVSingerWrapper::StopHashCheck()
{
    if (hashCheckThread_)
    {
        hashCheckThread_->signalThreadShouldExit();
        hashCheckThread_->stopThread(-1);
        hashCheckThread_.reset();
    }
}

// Both length getters return 0 from here until UpdateLength succeeds. synthesizedLength_ keeps its
// old value behind the cleared flag.
void HVSingerWrapper::InvalidateLength()
{
    lengthValid_ = false;
    lengthInSamples_ = 0;
}

// Without a score there is no song to measure, so the length stays invalid. `report` is false
// after a failed push, to avoid a second breadcrumb for the same trouble.
void HVSingerWrapper::UpdateLengthAfterPush(bool report)
{
    if (scoreSet_)
        UpdateLength(report);
}

// True means that the digest check has started, not that the voice can sing; the outcome arrives
// through voiceCheckFinished. The previous voice is given up in either case: its record is cleared
// at once, and a refusal finalizes the engine too.
bool HVSingerWrapper::SetVoice(const juce::ValueTree& voiceInformation)
{
    Breadcrumb(SentryWrapper::Normal, "SetVoice");
    InvalidateLength();
    voiceInformation_ = juce::ValueTree();
    voiceRecordValid_ = false;
    voiceSet_ = false;
    scoreSet_ = false;
    StopHashCheck();
    // The old thread is stopped by now, but its last message may still be queued. Raising the
    // number makes that message stale, so it cannot load the previous voice over this one.
    ++checkGeneration_;
    hashCheckRunning_ = false;
    if (onVoiceChangeBegin)
        onVoiceChangeBegin();

    const auto refuse = [this](const char* text)
    {
        ReportProblem(text, false);
        engine_->Finalize();
        RemoveSelectedVoice();
        return false;
    };
    const juce::String fileName = voiceInformation.getProperty(kVoiceFileName).toString();
    const juce::String version = voiceInformation.getProperty(kVoiceVersion).toString();
    const juce::String libraryName = voiceInformation.getProperty(kVoiceLibFileName).toString();
    const juce::String stem = juce::String(RemoveFileExtension(fileName.toStdString()));
    // Every name must stay a name: a separator or ".." would make any file on disk a voice.
    if (fileName.isEmpty() || version.isEmpty() || stem.isEmpty() || !IsPlainName(fileName) || !IsPlainName(version) ||
        !IsPlainName(stem) || (libraryName.isNotEmpty() && !IsPlainName(libraryName)))
        return refuse("voice_information is invalid");
    const juce::File voices = DocumentSettings::get()->getVoicesFolder();
    if (voices == juce::File())
        return refuse("voice file is not exist");
    // The folder is named after the voice file without its extension: "alto.bin" in version "1.2"
    // is looked for as alto/1.2/alto.bin under the voices folder.
    const juce::File folder = voices.getChildFile(stem).getChildFile(version);
    VoiceFiles files{folder.getChildFile(fileName), {}};
    if (libraryName.isNotEmpty())
        files.library = folder.getChildFile(libraryName);
    // Applies the same rule to the composed paths, before any of them is looked up on disk.
    if (!files.voice.isAChildOf(voices) || (libraryName.isNotEmpty() && !files.library.isAChildOf(voices)))
        return refuse("voice_information is invalid");
    if (!files.voice.existsAsFile() || (libraryName.isNotEmpty() && !files.library.existsAsFile()))
        return refuse("voice file is not exist");
    const juce::String needed = voiceInformation.getProperty(kActiveAfterThisVersion).toString();
    // Positive means that the voice needs a newer editor than this one. An equal version is
    // accepted, and a voice that names no version is not tested.
    if (needed.isNotEmpty() && CompareVersionStrings(needed.toStdString(), voxtrel::build::editorVersion) > 0)
        return refuse("Editor version is old.");
    Breadcrumb(SentryWrapper::Normal, "Voice:" + fileName + ", Lib:" + libraryName + ", Ver:" + version);
    engine_->Finalize();

    // Nothing of the voice is read by the engine before its digest matched.
    hashCheckRunning_ = true;
    hashCheckThread_ = std::make_unique<VoiceHashCheckThread>(weakThis_, checkGeneration_, files, voiceInformation);
    hashCheckThread_->startThread();
    return true;
}

// Message thread, called by the check's last message. `ready` needs the load, IsReady and
// FinishVoiceLoad to succeed in that order; a failing step skips those after it.
void HVSingerWrapper::VoiceCheckFinished(bool ok, const juce::ValueTree& voiceInformation, const VoiceFiles& files)
{
    if (hashCheckThread_)
    {
        hashCheckThread_->stopThread(-1);
        hashCheckThread_.reset();
    }
    bool ready = false;
    if (ok)
    {
        ready = LoadCheckedVoice(voiceInformation, files) && IsReady() && FinishVoiceLoad();
    }
    else
    {
        // A failed check leaves no voice at all, so the track cannot go on with a score and timing
        // made for another one.
        ResetVoiceState();
        // Wakes the undo manager's change listeners although no edit went through it.
        undoManager_->sendChangeMessage();
    }
    // Cleared before the listeners run, so that they already see the check as over.
    hashCheckRunning_ = false;
    voiceListeners_.call([ready](VoiceListener& l) { l.voiceCheckFinished(ready); });
}

// Each step builds on the one before: voice file, initialisation, sampling rate, analyser,
// warm-up, emotion and global settings, and last the score and timing when a change of excitation
// mode asked for them. A refused sampling rate is only reported, whereas a failed load,
// initialisation, analyser or state count ends the function.
bool HVSingerWrapper::LoadCheckedVoice(const juce::ValueTree& voiceInformation, const VoiceFiles& files)
{
    const std::string folder = files.voice.getParentDirectory().getFullPathName().toStdString();
    std::int64_t code = engine_->LoadVoice(files.voice.getFullPathName().toStdString(), {folder});
    if (code != 0)
    {
        ReportProblem("Failed to load voice.", true);
        ReportProblem("Filename = " + files.voice.getFileName() + ", result = " + juce::String(code), false);
        engine_->Finalize();
        RemoveSelectedVoice();
        return false;
    }
    code = engine_->Initialize(excitationMode_);
    if (code != 0)
    {
        ReportProblem("Failed to initialize", true);
        ReportProblem("result = " + juce::String(code), false);
        RemoveSelectedVoice();
        return false;
    }
    if (engine_->SetSamplingFrequency(samplingFrequency_.load()) != 0)
        ReportProblem("Failed to set SampleRate", true);
    voiceInformation_ = voiceInformation;
    voiceRecordValid_ = true;
    // Must be set before the resend at the end, because SetScoreToHVSinger refuses to work without
    // it.
    voiceSet_ = true;

    const juce::String language = voiceInformation.getProperty(kLanguage).toString();
    // English also serves as the fallback for a missing or unlisted language code.
    int lyricLanguage = kLyricEnglish;
    if (language == "ja_JP")
        lyricLanguage = kLyricJapanese;
    else if (language == "zh_CN" || language == "zh_TW")
        lyricLanguage = kLyricMandarin;
    else if (language == "ko_KR")
        lyricLanguage = kLyricKorean;
    else if (language == "fr_FR")
        lyricLanguage = kLyricFrench;
    if (!InitializeAnalyzer(lyricLanguage, DocumentSettings::get()->getDictionaryFolder()))
    {
        ReportProblem("Faild to initialize analyzer.", true);
        return false;
    }
    if (selectedVoices_)
        selectedVoices_->Set(instanceId_, files.voice.getFullPathName());
    // The warm-up must come before FindStatesPerPhoneme, which divides the timing of the warm-up
    // score by that score's phoneme count.
    WarmUp();
    if (!FindStatesPerPhoneme())
    {
        ReportProblem("The voice's timing does not divide into its phonemes.", true);
        ResetVoiceState();
        return false;
    }
    ApplyEmotionList();
    ApplyGlobalParameters();
    playCursor_ = 0;
    const juce::ValueTree emotions = voiceInformation_.getChildWithName(kEmotionList).createCopy();
    voiceListeners_.call([this, &emotions](VoiceListener& l) { l.voiceChanged(voiceInformation_, emotions); });

    // SetExcitationMode stores this flag only after SetVoice has returned. That is early enough,
    // because the load comes as a later message.
    if (resendAfterLoad_)
    {
        resendAfterLoad_ = false;
        // In excitation mode the score goes out without the tuning shift; otherwise the shift has
        // to be accepted first.
        if (excitationMode_ || SetVocoderLogF0Shift(GetTuningPitch()) == 0)
        {
            // Copied first, because SetScoreToHVSinger clears sentTiming_ and the user's timing
            // would be lost before it could be sent.
            const std::vector<double> timing = sentTiming_;
            if (SetScoreToHVSinger() && !timing.empty())
                SetElapsedTimeParameterToHVSinger(timing);
        }
    }
    return true;
}

// Finds how many timing entries the voice uses for each phoneme: 35 entries over 7 warm-up
// phonemes give 5. With a remainder the entries cannot be assigned to phonemes; states_ then stays
// 0, and GetNoteClockRange answers {-1, -1}.
bool HVSingerWrapper::FindStatesPerPhoneme()
{
    states_ = 0;
    std::vector<double> timing;
    {
        const juce::ScopedLock guard(lock_);
        if (engine_->GetParameter(kTimingKind, timing, kWholeSong, kWholeSong, true) != 0)
            return false;
    }
    if (warmUpPhonemes_ == 0 || timing.empty() || timing.size() % warmUpPhonemes_ != 0)
        return false;
    states_ = static_cast<int>(timing.size() / warmUpPhonemes_);
    return true;
}

// A list that came with the voice is normalised, written back and sent to the engine. Without one,
// or with an empty one, the direction is reversed and a list is built from the ratios the engine
// already uses. Ratios of 1 and 3 become 0.25 and 0.75.
void HVSingerWrapper::ApplyEmotionList()
{
    juce::ValueTree list = voiceInformation_.getChildWithName(kEmotionList);
    if (list.isValid() && list.getNumChildren() > 0)
    {
        const int n = list.getNumChildren();
        std::vector<double> ratios(static_cast<size_t>(n));
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
        {
            ratios[static_cast<size_t>(k)] = static_cast<double>(list.getChild(k).getProperty(kRatio, 0.0));
            sum += ratios[static_cast<size_t>(k)];
        }
        // A sum of zero or less cannot be scaled to 1, so the first emotion gets the full weight
        // and the others none.
        if (sum <= 0.0)
        {
            std::fill(ratios.begin(), ratios.end(), 0.0);
            ratios[0] = 1.0;
        }
        else if (sum != 1.0)
        {
            for (double& ratio : ratios)
                ratio /= sum;
        }
        for (int k = 0; k < n; ++k)
        {
            juce::ValueTree emotion = list.getChild(k);
            if (!emotion.hasProperty(kLabel))
                emotion.setProperty(kLabel, "Style" + juce::String(k + 1), nullptr);
            emotion.setProperty(kRatio, ratios[static_cast<size_t>(k)], nullptr);
        }
        if (engine_->SetGlobalInterpolationRatio(ratios) != 0)
            Breadcrumb(SentryWrapper::Problem, "Failed to set global interpolation ratio");
        return;
    }
    std::vector<double> ratios;
    if (engine_->GetGlobalInterpolationRatio(ratios) != 0)
    {
        ReportProblem("Failed to get global interpolation ratio", false);
        ratios.clear();
    }
    juce::ValueTree built(kEmotionList);
    for (size_t k = 0; k < ratios.size(); ++k)
    {
        juce::ValueTree emotion(kEmotion);
        emotion.setProperty(kLabel, "Style" + juce::String(static_cast<int>(k) + 1), nullptr);
        emotion.setProperty(kRatio, ratios[k], nullptr);
        built.appendChild(emotion, nullptr);
    }
    // Only a list without children can be found here, since a filled one has returned above. It is
    // removed so that the voice does not end up with two lists.
    if (list.isValid())
        voiceInformation_.removeChild(list, nullptr);
    voiceInformation_.appendChild(built, nullptr);
}

// Settles the project's five stored values with the engine's. A stored value wins and is pushed,
// unless the engine already has exactly that value; a missing one is filled in from the engine.
void HVSingerWrapper::ApplyGlobalParameters()
{
    for (int j = 0; j < 5; ++j)
    {
        const juce::Identifier name(kGlobalNames[static_cast<size_t>(j)]);
        const double current = GetGlobalParameter(j);
        if (globalParameters_.hasProperty(name))
        {
            const double stored = globalParameters_.getProperty(name);
            if (stored == current)
                continue;
            // The tree already holds this value, so no change message would come by itself;
            // listeners have to be told by hand that it is now in force.
            if (SetGlobalParameter(j, stored) == 0)
                globalParameters_.sendPropertyChangeMessage(name);
            else
                Breadcrumb(SentryWrapper::Problem, "Failed to set " + name.toString());
        }
        else
        {
            globalParameters_.setProperty(name, current, nullptr);
            globalParameters_.sendPropertyChangeMessage(name);
        }
    }
}

// Leaves the wrapper without voice, score, timing or length. analyzerValid_ stays as it was,
// whereas UnloadEngine clears the analyser too but leaves the wrapper's score and timing records
// alone.
void HVSingerWrapper::ResetVoiceState()
{
    engine_->Finalize();
    RemoveSelectedVoice();
    voiceInformation_ = juce::ValueTree();
    voiceRecordValid_ = false;
    voiceSet_ = false;
    scoreSet_ = false;
    generatedTiming_.clear();
    sentTiming_.clear();
    InvalidateLength();
}

void HVSingerWrapper::UnloadEngine()
{
    engine_->Finalize();
    engine_->ClearVoice();
    engine_->ClearAnalyzer();
    analyzerValid_ = false;
    RemoveSelectedVoice();
}

const char* HVSingerWrapper::AnalyzerMode(int language)
{
    if (language == kLyricJapanese)
        return "je";
    if (language == kLyricMandarin)
        return "tc";
    if (language == kLyricKorean)
        return "k";
    if (language == kLyricFrench)
        return "f";
    return "e";
}

bool HVSingerWrapper::InitializeAnalyzer(int language, const juce::File& dictionaryFolder)
{
    const char* mode = AnalyzerMode(language);
    if (engine_->LoadAnalyzer(mode, dictionaryFolder.getFullPathName().toStdString()) != 0)
    {
        ReportProblem("Failed to initialize analyzer.", true);
        // The previous language's analyser must not sing the new voice.
        analyzerValid_ = false;
        return false;
    }
    // Recorded only on success; RefreshSolfegeLyrics chooses its syllables by this language.
    analyzerLanguage_ = language;
    analyzerValid_ = true;
    return true;
}

// An index outside 0 to 4 gives code 5 without reaching the engine. The length is read back even
// after a refusal; otherwise a rejected value would leave the track without a length and therefore
// silent.
std::int64_t HVSingerWrapper::SetGlobalParameter(int j, double value)
{
    Breadcrumb(SentryWrapper::Normal, "SetGlobalParameter");
    InvalidateLength();
    const std::int64_t code = j >= 0 && j < 5 ? engine_->SetGlobalParameter(j, value) : 5;
    UpdateLengthAfterPush(code == 0);
    return code;
}

std::int64_t HVSingerWrapper::SetVocoderLogF0Shift(double value)
{
    Breadcrumb(SentryWrapper::Normal, "SetVocoderLogF0Shift");
    InvalidateLength();
    vocoderLogF0Shift_ = value;
    const std::int64_t code = engine_->SetVocoderLogF0Shift(value);
    UpdateLengthAfterPush(code == 0);
    return code;
}

void HVSingerWrapper::SetExcitationMode(bool on)
{
    Breadcrumb(SentryWrapper::Normal, "SetExcitationMode");
    if (on == excitationMode_)
    {
        Breadcrumb(SentryWrapper::Normal, "excitation is not changed.");
        return;
    }
    if (onEditBegin)
        onEditBegin();
    // Set before SetVoice, because the load that follows passes this mode to the engine's
    // Initialize.
    excitationMode_ = on;
    excitationListeners_.call([on](ExcitationListener& l) { l.excitationModeChanged(on); });
    // A gain that is still recovering from an old peak must not carry over into the new mode.
    limiter_ = {};
    excitationAnalyser_ = on ? std::make_unique<hvsinger2::AdaptiveMelCepstralAnalysis>(29, 0.0) : nullptr;
    // The score and timing go again once the voice has been checked and loaded in the new mode.
    resendAfterLoad_ = SetVoice(voiceInformation_.isValid() ? voiceInformation_.createCopy() : juce::ValueTree());
    if (onEditEnd)
        onEditEnd();
}

// Finds the track by the node type of its events. Notes are not covered and give null like any
// unknown type, so callers must test the result.
EventTrack* HVSingerWrapper::GetTrackByType(const juce::Identifier& type)
{
    if (type == ids::Sound)
        return &score_.GetTempoTrack();
    if (type == ids::Time)
        return &score_.GetTimeSignatureTrack();
    if (type == ids::Key)
        return &score_.GetKeyTrack();
    if (type == ids::Dynamics)
        return &score_.GetDynamicsTrack();
    return nullptr;
}

// ---- Pushes ----

bool HVSingerWrapper::SetScoreToHVSinger()
{
    Breadcrumb(SentryWrapper::Normal, "SetScoreToHVSinger");
    if (!analyzerValid_ || !voiceSet_)
        return false;
    const juce::ValueTree symbols = voiceInformation_.getChildWithName(kSpecialSymbol);
    hvsinger2::HVScore sung;
    if (!score_.CopyToHVScore(sung, symbols, true, false))
    {
        ReportProblem("Failed to copy Score to HVScore.", false);
        return false;
    }
    SingerEngine::Analysis analysed;
    if (engine_->Analyze(sung, analysed) != 0)
    {
        ReportProblem("Failed to analyze score.", false);
        return false;
    }
    if (engine_->SetScore(analysed) != 0)
    {
        ReportProblem("Failed to set analyzed score.", false);
        return false;
    }
    // Dropped only after the engine has accepted the score: the failures above leave the stored
    // length and timing as they were.
    InvalidateLength();
    scoreSet_ = true;
    analysedPhonemes_ = analysed.phonemes;
    // The timing has entries for the phonemes of one score, so neither series fits the new one. An
    // empty generatedTiming_ makes the next timing request fetch a fresh one.
    generatedTiming_.clear();
    sentTiming_.clear();
    // Both passes are analysed before either is written, so that a failure leaves the notes alone.
    // Without any phonemes given in a lyric the lyric-only pass sends the same score: its analysis
    // is the first one.
    const bool sameScore = score_.SendsSameLyricTextOnly(symbols, true);
    hvsinger2::HVScore lyricOnly;
    SingerEngine::Analysis lyricAnalysed;
    bool ok = sameScore || score_.CopyToHVScore(lyricOnly, symbols, true, true);
    if (!ok)
        ReportProblem("Failed to copy Score to HVScore.", false);
    else if (!sameScore && engine_->Analyze(lyricOnly, lyricAnalysed) != 0)
    {
        ReportProblem("Failed to analyze score.", false);
        ok = false;
    }
    if (ok)
    {
        const SingerEngine::Analysis& lyricPass = sameScore ? analysed : lyricAnalysed;
        // Phoneme gets what is sung, including phonemes given in a lyric; DefaultPhoneme gets what
        // the lyric text alone produces.
        score_.WriteAnalysedPhonemes(analysed.phonemes, analysed.flags, ids::Phoneme);
        score_.WriteAnalysedPhonemes(lyricPass.phonemes, lyricPass.flags, ids::DefaultPhoneme);
    }
    // Runs after a failed lyric-only pass as well, because the engine already holds the new score.
    UpdateLengthAfterPush(ok);
    return ok;
}

// Sends edited phoneme times. The old curves are unset, times close to the generated ones are
// snapped to them, the others are moved until the minimum gap holds everywhere, and the timing is
// sent, followed by the curves. What was really sent stays in sentTiming_ and can differ from
// `times`.
bool HVSingerWrapper::SetElapsedTimeParameterToHVSinger(const std::vector<double>& times)
{
    Breadcrumb(SentryWrapper::Normal, "SetElapsedTimeParameterToHVSinger");
    InvalidateLength();
    // A lambda, so that its early returns all pass through the length update below.
    const bool ok = [&]
    {
        if (generatedTiming_.empty())
        {
            // Called for its side effect of filling generatedTiming_; the copy in `loaded` is not
            // used.
            std::vector<double> loaded;
            GetElapsedTimeParameter(loaded, true);
        }
        if (generatedTiming_.empty())
        {
            ReportProblem("Failed to get duration parameter.", false);
            return false;
        }
        // The curves are laid out in frames of the old timing, so they are taken away before the
        // timing changes. SetFrameParametersToHVSinger sends them again once the new timing is in
        // place.
        for (const FrameParameterRow& row : kFrameParameterTable)
        {
            if (engine_->UnsetParameter(static_cast<std::uint64_t>(row.type)) != 0)
            {
                ReportProblem(juce::String("Failed to unset ") + row.frameTreeName + " parameter.", false);
                ReportProblem("Failed to unset parameters.", false);
                return false;
            }
        }
        sentTiming_ = times;
        std::vector<double>& sent = sentTiming_;
        const std::vector<double>& generated = generatedTiming_;
        // A difference of up to one frame is not treated as an edit: the entry takes the generated
        // time exactly.
        for (size_t i = 0; i < std::min(sent.size(), generated.size()); ++i)
            if (std::abs(generated[i] - sent[i]) <= kFrameSeconds)
                sent[i] = generated[i];
        size_t i = 0;
        // Walks forward and steps back where needed. Take a gap of 0.005, generated times 1.0 and
        // 2.0, and a first entry sent as 2.3. A second entry of 1.9 lies before its generated time
        // and moves later, to 2.305. A second entry of 2.1 lies after it, so it stays and the
        // first entry moves back to 2.095, which is then checked against its own predecessor.
        while (i < sent.size())
        {
            // The tolerance absorbs rounding: after a step back the predecessor is this entry
            // minus the gap, and adding the gap again may come out slightly above the entry.
            // Without it the walk could step back over the same pair again and again.
            const double lower = i == 0 ? kMinimumTimingGap : sent[i - 1] + kMinimumTimingGap - kTimingGapTolerance;
            if (sent[i] >= lower)
            {
                ++i;
                continue;
            }
            const double generatedValue = i < generated.size() ? generated[i] : sent[i];
            const double generatedLower = i == 0 ? kMinimumTimingGap
                                                 : (i - 1 < generated.size() ? generated[i - 1] : sent[i - 1]) +
                                                       kMinimumTimingGap - kTimingGapTolerance;
            // Gives up when the generated times break the gap themselves, or when the first entry
            // is too early although it is later than its generated time. The second case has no
            // predecessor to move, and the step back would index entry -1.
            if (generatedLower > generatedValue || (sent[i] > generatedValue && i == 0))
            {
                ReportProblem("Failed to set changes of duration parameter.", false);
                return false;
            }
            if (sent[i] > generatedValue)
            {
                sent[i - 1] = sent[i] - kMinimumTimingGap;
                --i;
            }
            else
            {
                sent[i] = i == 0 ? kMinimumTimingGap : sent[i - 1] + kMinimumTimingGap;
            }
        }
        if (engine_->SetParameter(kTimingKind, sent) != 0)
        {
            ReportProblem("Failed to set duration parameter.", false);
            return false;
        }
        if (!SetFrameParametersToHVSinger())
        {
            ReportProblem("Failed to set parameters.", false);
            return false;
        }
        return true;
    }();
    UpdateLengthAfterPush(ok);
    return ok;
}

bool HVSingerWrapper::SetFrameParametersToHVSinger()
{
    Breadcrumb(SentryWrapper::Normal, "SetFrameParametersToHVSinger");
    // The curves go over as one change: the audio thread sees none of them half sent (its try-lock
    // fails meanwhile, so it plays silence rather than waiting), and its reads cannot start
    // background work between two curves, each of which would wait for that work to stop.
    const juce::ScopedLock guard(lock_);
    for (const FrameParameterRow& row : kFrameParameterTable)
    {
        std::vector<double> series;
        // May lock again: the edited series needs the end position, and UpdateLength takes lock_
        // when the length is unknown. That works because a juce::CriticalSection can be entered
        // repeatedly by the thread that holds it. If no length can be found, no ticks are read,
        // and an empty series is not sent.
        GetEngineParameter(row.type, series, false, kWholeSong, kWholeSong, false);
        if (series.empty())
            continue;
        if (engine_->SetParameter(static_cast<std::uint64_t>(row.type), series) != 0)
        {
            ReportProblem(juce::String("Failed to set ") + row.frameTreeName + " parameter.", false);
            return false;
        }
    }
    return true;
}

// Stops at the first failure, with the rows before it already unset.
bool HVSingerWrapper::UnsetFrameParameters()
{
    for (const FrameParameterRow& row : kFrameParameterTable)
    {
        if (engine_->UnsetParameter(static_cast<std::uint64_t>(row.type)) != 0)
        {
            ReportProblem(juce::String("Failed to unset ") + row.frameTreeName + " parameter.", false);
            return false;
        }
    }
    return true;
}

// Returns the engine to its own timing and reads that series into generatedTiming_, against which
// edited times are later compared. Both steps run under one lock, so no other holder of it can
// come between them.
bool HVSingerWrapper::ResetTimingParameter()
{
    InvalidateLength();
    bool ok = true;
    {
        const juce::ScopedLock guard(lock_);
        if (engine_->UnsetParameter(kTimingKind) != 0)
        {
            ok = false;
        }
        else if (engine_->GetParameter(kTimingKind, generatedTiming_, kWholeSong, kWholeSong, true) != 0)
        {
            // The length cannot be read either: it stays unknown, and the track silent.
            generatedTiming_.clear();
            ReportProblem("Failed to get parameter.", false);
            return false;
        }
    }
    if (!ok)
    {
        ReportProblem("Failed to unset parameter.", false);
        return false;
    }
    UpdateLengthAfterPush(true);
    return true;
}

// Rewrites the lyric of the notes marked DoReMi from their pitch and the key in force at their
// clock. Call it after a change of key, pitch or analyser language; it does not send the score.
void HVSingerWrapper::RefreshSolfegeLyrics()
{
    juce::ValueTree notes = score_.GetNoteTrack().GetTree();
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        juce::ValueTree note = notes.getChild(i);
        if (!static_cast<bool>(note.getProperty(ids::DoReMi, false)))
            continue;
        const int number = GetNoteNumber(note);
        int index = -1;
        score_.GetKeyTrack().GetEventAt(EventTrack::ClockOf(note), index);
        int clock = 0, mode = 0, fifths = 0;
        // A note before the first key event, or one whose key cannot be read, is named as in C
        // major.
        if (index < 0 || !score_.GetKeyTrack().GetKey(index, clock, mode, fifths))
            mode = fifths = 0;
        // The offset moves the key's tonic to a multiple of 12. G major has 1 fifth, so the offset
        // is 5 and G, at 7, becomes 12. A minor has none, so mode 1 gives 3 and A, at 9, becomes
        // 12. F major gives -5, which is wrapped to 7, and F, at 5, becomes 12.
        int offset = 5 * fifths + (mode == 1 ? 3 : 0);
        if (offset < 0)
            offset = ((offset % 12) + 12) % 12;
        const std::string lyric = GetSolfegeLyric(number + offset, mode == 0, analyzerLanguage_);
        // Writing only real changes keeps untouched notes out of the undo history. The analysed
        // phonemes stored for the old lyric go with it.
        if (juce::String(lyric) != note.getProperty(ids::Lyric).toString())
        {
            note.setProperty(ids::Lyric, juce::String(lyric), undoManager_);
            note.removeProperty(ids::PastAnalyzedPhoneme, undoManager_);
        }
    }
}

void HVSingerWrapper::ResendAll()
{
    if (voiceInformation_.isValid())
        SetVoice(voiceInformation_.createCopy());
    SetScoreToHVSinger();
    SetElapsedTimeParameterToHVSinger(sentTiming_);
    SetFrameParametersToHVSinger();
}

void HVSingerWrapper::ResendFrameParameters()
{
    playCursor_ = 0;
    SetFrameParametersToHVSinger();
}

// ---- Read-backs ----

void HVSingerWrapper::GetEngineParameter(int type, std::vector<double>& out, bool fromEngine, double begin, double end,
                                         bool computeMissing)
{
    out.clear();
    // Invalid bounds are answered with an empty series, not with an error code.
    if ((begin != kWholeSong && begin < 0.0) || (end != kWholeSong && end < 0.0))
        return;
    // Written with a negation so that a NaN among two given bounds is refused as well.
    if (begin != kWholeSong && end != kWholeSong && !(begin < end))
        return;
    if (fromEngine)
    {
        const juce::ScopedLock guard(lock_);
        // The engine's flag asks for the series to be completed (made where it is missing).
        engine_->GetParameter(GeneratedKind(type), out, begin, end, computeMissing);
        return;
    }
    // Edited values are stored with one entry for every ten clocks, so clock 960 is position 96.
    // The range is converted to positions, read from the edited array and resampled to engine
    // frames along the tempo.
    const TempoTrack& tempo = score_.GetTempoTrack();
    const int firstClock = begin == kWholeSong ? 0 : tempo.SecondsToClock(Seconds{begin}).value;
    const int lastPosition = end == kWholeSong ? GetEndPosition() : tempo.SecondsToClock(Seconds{end}).value / 10;
    std::vector<double> ticks;
    GetFrameParameter(type, ticks, false, firstClock / 10, lastPosition - firstClock / 10, false);
    std::int64_t firstFrame = 0;
    TicksToFrames(tempo, ticks, firstClock / 10, out, firstFrame);
}

// Reads values by position, one for every ten clocks, from the engine's generated frames or from
// the edited array. A count of -1 means the positions within 2.5 s; a negative position, a count
// of 0 or one below -1 gives nothing. `out` can be shorter than `count`, so callers must check its
// size.
void HVSingerWrapper::GetFrameParameter(int type, std::vector<double>& out, bool generated, int position, int count,
                                        bool computeMissing)
{
    out.clear();
    if (position < 0 || count == 0 || count < -1)
        return;
    const TempoTrack& tempo = score_.GetTempoTrack();
    // Widened to 64 bits before the multiplication and clamped afterwards, because a large
    // position times ten would overflow an int.
    const double begin = tempo.ClockToSeconds(Clock{ClampToClockRange(std::int64_t{position} * 10)}).value;
    double end = 0.0;
    if (count == -1)
    {
        end = begin + 2.5;
        count = tempo.SecondsToClock(Seconds{end}).value / 10 - position;
        if (count <= 0)
            return;
    }
    else
    {
        // Reaches ten positions beyond the range, so that the last ones wanted still have frames
        // around them: position 96 with count 4 ends at clock 1100, not 1000.
        end = tempo.ClockToSeconds(Clock{ClampToClockRange((std::int64_t{position} + count + 10) * 10)}).value;
    }
    if (generated)
    {
        std::vector<double> frames;
        GetEngineParameter(type, frames, true, begin, end, computeMissing);
        const std::int64_t firstFrame = begin <= 0.0 ? 0 : static_cast<std::int64_t>(begin / kFrameSeconds);
        std::vector<double> ticks;
        int firstTick = 0;
        FramesToTicks(tempo, frames, firstFrame, ticks, firstTick);
        for (int k = 0; k < count; ++k)
        {
            // `ticks` starts at firstTick, which need not be `position`: with firstTick 95 and
            // position 96 the first value is taken from index 1.
            const std::int64_t at = std::int64_t{position} + k - firstTick;
            if (at < 0 || at >= static_cast<std::int64_t>(ticks.size()))
                break;
            out.push_back(ticks[static_cast<size_t>(at)]);
        }
        return;
    }
    std::vector<double>* edited = GetEditedFrameArray(type);
    if (!edited)
    {
        Breadcrumb(SentryWrapper::Problem, "Invalid parameter type.");
        return;
    }
    const int length = GetEndPosition();
    // Even a read fits the array to the end position of the song: new entries hold kUneditedValue,
    // and entries past a smaller end are dropped.
    if (edited->empty())
        edited->assign(static_cast<size_t>(std::max(length, 0)), kUneditedValue);
    else if (static_cast<int>(edited->size()) != length)
        edited->resize(static_cast<size_t>(std::max(length, 0)), kUneditedValue);
    // Negative when the position lies past the end; the loop below then does not run.
    const std::int64_t available = static_cast<std::int64_t>(edited->size()) - position;
    const std::int64_t n = std::min<std::int64_t>(count, available);
    for (std::int64_t k = 0; k < n; ++k)
        out.push_back((*edited)[static_cast<size_t>(position + k)]);
}

// Reads a window just long enough to hold one value, a frame for generated values and ten clocks
// for edited ones, and returns its first entry. kNoValue stands for a negative position and for a
// window without data.
double HVSingerWrapper::GetFrameParameterValue(int type, bool generated, int position)
{
    if (position < 0)
        return kNoValue;
    const TempoTrack& tempo = score_.GetTempoTrack();
    const double t0 = tempo.ClockToSeconds(Clock{ClampToClockRange(std::int64_t{position} * 10)}).value;
    const double t1 = generated
                          ? t0 + kFrameSeconds
                          : tempo.ClockToSeconds(Clock{ClampToClockRange(std::int64_t{position} * 10 + 10)}).value;
    std::vector<double> values;
    GetEngineParameter(type, values, generated, t0, t1, false);
    return values.empty() ? kNoValue : values.front();
}

// Counted in units of ten clocks, rounded down. An invalid length is read from the engine first,
// so the call can take lock_; if that fails the answer is 0.
int HVSingerWrapper::GetEndPosition()
{
    if (!lengthValid_ && !UpdateSynthesizedLength())
        return 0;
    return score_.GetTempoTrack().SecondsToClock(Seconds{synthesizedLength_.load()}).value / 10;
}

// Points into the wrapper's own storage, or is null for an unknown type. A change made through it
// reaches the engine only with the next SetFrameParametersToHVSinger.
std::vector<double>* HVSingerWrapper::GetEditedFrameArray(int type)
{
    const int row = RowOfType(type);
    return row < 0 ? nullptr : &editedFrames_[static_cast<size_t>(row)];
}

void HVSingerWrapper::GetElapsedTimeParameter(std::vector<double>& out, bool generated)
{
    Breadcrumb(SentryWrapper::Normal, "GetElapsedTimeParameter");
    out.clear();
    if (generatedTiming_.empty() && !ResetTimingParameter())
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to get parameter.");
        return;
    }
    if (generated)
    {
        out = generatedTiming_;
        return;
    }
    // Without edits, or with edits of another entry count, the sent series starts again as a copy
    // of the generated one, so both requests return the same number of entries.
    if (sentTiming_.size() != generatedTiming_.size())
        sentTiming_ = generatedTiming_;
    out = sentTiming_;
}

double HVSingerWrapper::GetGlobalParameter(int index)
{
    const juce::ScopedLock guard(lock_);
    return index >= 0 && index < 5 ? engine_->GetGlobalParameter(index) : 0.0;
}

void HVSingerWrapper::GetGlobalInterpolationRatio(std::vector<double>& out)
{
    const juce::ScopedLock guard(lock_);
    if (engine_->GetGlobalInterpolationRatio(out) != 0)
        Breadcrumb(SentryWrapper::Problem, "Failed to get global interpolation ratio");
}

bool HVSingerWrapper::UpdateSynthesizedLength()
{
    return UpdateLength(true);
}

// Takes the last timing entry as the length: 12.5 s at 48000 Hz gives 600000 samples. A failure
// changes nothing stored, so a length dropped before the call stays invalid.
bool HVSingerWrapper::UpdateLength(bool report)
{
    std::vector<double> timing;
    {
        const juce::ScopedLock guard(lock_);
        if (engine_->GetParameter(kTimingKind, timing, kWholeSong, kWholeSong, true) != 0)
        {
            if (report)
                Breadcrumb(SentryWrapper::Problem, "Failed to get parameter.");
            return false;
        }
    }
    if (timing.empty())
        return false;
    synthesizedLength_ = timing.back();
    lengthInSamples_ = SamplesOf(timing.back(), samplingFrequency_.load());
    // Set after both values, because the getters test it before they read either of them.
    lengthValid_ = true;
    return true;
}

double HVSingerWrapper::GetSynthesizedLength() const
{
    return lengthValid_ ? synthesizedLength_.load() : 0.0;
}

std::uint64_t HVSingerWrapper::GetLengthInSamples() const
{
    return lengthValid_ ? lengthInSamples_.load() : 0;
}

// Finds where a note's phonemes lie in the analysed list by matching the stored phonemes of the
// notes in order. `first` and `count` are written only when the requested note itself matched.
bool HVSingerWrapper::GetNotePhonemeRange(int noteIndex, const std::vector<std::string>& phonemes, int& first,
                                          int& count) const
{
    const NoteTrack& track = score_.GetNoteTrack();
    if (noteIndex < 0 || noteIndex >= track.GetNumEvents())
        return false;
    const int firstMeasure = score_.GetTimeSignatureTrack().MeasureToClock(MeasureNumber{1}).value;
    const juce::ValueTree notes = track.GetTree();
    // Moves past each match, so that repeated lyrics stay apart: with the phonemes d, o, d, o and
    // two notes of "d,o", the second note gets first 2, not 0. That is why the earlier notes have
    // to be walked as well.
    size_t cursor = 0;
    for (int i = 0; i <= noteIndex; ++i)
    {
        const juce::ValueTree note = notes.getChild(i);
        bool matched = false;
        if (note.hasProperty(ids::Clock) && note.hasProperty(ids::Phoneme) && EventTrack::ClockOf(note) >= firstMeasure)
        {
            juce::StringArray tokens;
            tokens.addTokens(note.getProperty(ids::Phoneme).toString(), ",", "");
            if (!tokens.isEmpty() && tokens[0].isNotEmpty())
            {
                // Searches forward from the cursor instead of testing just that place, so phonemes
                // that belong to no note are stepped over. A note that finds no match leaves the
                // cursor where it was.
                for (size_t start = cursor; start + static_cast<size_t>(tokens.size()) <= phonemes.size(); ++start)
                {
                    bool all = true;
                    for (int k = 0; k < tokens.size() && all; ++k)
                        all = phonemes[start + static_cast<size_t>(k)] == tokens[k].toStdString();
                    if (!all)
                        continue;
                    matched = true;
                    if (i == noteIndex)
                    {
                        first = static_cast<int>(start);
                        count = tokens.size();
                    }
                    cursor = start + static_cast<size_t>(tokens.size());
                    break;
                }
            }
        }
        if (i == noteIndex)
            return matched;
    }
    return false;
}

// Turns a note's phonemes into clocks through their end times. With 5 states, first 2 and count 3,
// the note starts at entry 9, the end of the phoneme before it, and ends at entry 24. {-1, -1}
// means that the states are unknown, the note has no match or `timing` is too short.
std::pair<int, int> HVSingerWrapper::GetNoteClockRange(int noteIndex, const std::vector<double>& timing) const
{
    int first = 0, count = 0;
    const size_t s = static_cast<size_t>(states_);
    if (s == 0 || !GetNotePhonemeRange(noteIndex, analysedPhonemes_, first, count))
        return {-1, -1};
    const size_t endEntry = s * static_cast<size_t>(first + count);
    if (endEntry == 0 || endEntry > timing.size())
        return {-1, -1};
    const TempoTrack& tempo = score_.GetTempoTrack();
    const int start = first == 0 ? 0 : tempo.SecondsToClock(Seconds{timing[s * static_cast<size_t>(first) - 1]}).value;
    const int end = tempo.SecondsToClock(Seconds{timing[endEntry - 1]}).value;
    return {start, std::max(start, end)};
}

// ---- Playback ----
void HVSingerWrapper::SetRealtime(bool realtime)
{
    // The reader exists before the flag changes, so that the first offline block finds it. It is
    // kept when playback returns to real time.
    if (!realtime && !offline_)
        offline_ = std::make_unique<OfflineReader>(*this);
    realtime_ = realtime;
}

// The exchange lets only the first failure of a run count: ten failing blocks in a row are one
// run, until a block without an engine error clears the flag in Synthesise.
void HVSingerWrapper::NoteAudioFailure()
{
    if (!inFailureRun_.exchange(true))
    {
        ++failureRuns_;
        PokeReport();
    }
}

void HVSingerWrapper::PokeReport()
{
    if (reportTimer_)
        reportTimer_->Poke();
}

// The counters only grow and the reported numbers catch up with them here, so three runs between
// two ticks give three breadcrumbs.
void HVSingerWrapper::handleAsyncUpdate()
{
    const std::uint64_t failures = failureRuns_.load();
    for (; reportedFailureRuns_ < failures; ++reportedFailureRuns_)
        Breadcrumb(SentryWrapper::Problem, "Failed to play.");
    const std::uint64_t unready = unreadyRuns_.load();
    for (; reportedUnreadyRuns_ < unready; ++reportedUnreadyRuns_)
        Breadcrumb(SentryWrapper::Problem, "Synthesis was late; silence was played.");
    // Taken and cleared in one step; several failures between two ticks give one breadcrumb, for
    // the latest of them.
    if (const int frozen = frozenFailure_.exchange(0); frozen != 0)
        Breadcrumb(SentryWrapper::Problem, frozen == 1 ? "reader is null" : "Failed to read the reader.");
}

// False means an engine error and leaves `out` empty. Samples that are not ready give true with
// `available` zeros instead, so that the caller's cursor moves on in step with the host.
bool HVSingerWrapper::Synthesise(const SingerEngine::Window& window, std::int64_t available, std::vector<double>& out)
{
    bool ready = false;
    std::int64_t code = 0;
    if (realtime_)
    {
        // Never waits on the audio thread: a busy lock is the same as samples not made yet.
        const juce::ScopedTryLock guard(lock_);
        // When the try-lock fails, code stays 0 and ready stays false, so the block counts as
        // late, not as failed.
        if (guard.isLocked())
            code = engine_->SynthesizeIfReady(window, out, ready);
    }
    else if (offline_)
    {
        code = offline_->Read(window, out);
        ready = true;
    }
    else
    {
        const juce::ScopedLock guard(lock_);
        code = engine_->Synthesize(window, out);
        ready = true;
    }
    if (code != 0)
    {
        out.clear();
        NoteAudioFailure();
        return false;
    }
    inFailureRun_ = false;
    if (!ready)
    {
        out.assign(static_cast<size_t>(std::max<std::int64_t>(available, 0)), 0.0);
        NoteUnreadyBlock();
    }
    else
    {
        inUnreadyRun_ = false;
    }
    return true;
}

// Every late block is counted, but the report is poked only at the start of a run.
void HVSingerWrapper::NoteUnreadyBlock()
{
    ++unreadyBlocks_;
    if (!inUnreadyRun_.exchange(true))
    {
        ++unreadyRuns_;
        PokeReport();
    }
}

// Silent situations, such as an export, a running render or a start past the end, return true with
// an empty `out`, which the caller has to treat as silence. False is left for bad arguments and
// failed reads.
bool HVSingerWrapper::GetSamples(std::int64_t startSample, int count, double sampleRate, bool noPrefetch,
                                 std::vector<double>& out)
{
    out.clear();
    if (exporting_ || renderState_.load() == 1)
        return true;
    // State 1 is a freeze still being rendered; in state 2 the samples come from the frozen file
    // and the engine is not asked.
    if (renderState_.load() == 2)
        return GetFrozenSamples(startSample, count, out);
    if (rendering_)
        return true;
    if (startSample < 0 || count < 0 || !(sampleRate > 0.0))
        return false;
    std::int64_t cursor = playCursor_.load();
    // A start within one sample of the cursor counts as continuous, so rounding in the host causes
    // no jump: at cursor 1000 a start of 1001 goes on from 1000, while 1002 moves the cursor.
    if (std::abs(cursor - startSample) > 1)
    {
        cursor = startSample;
        playCursor_ = cursor;
    }
    const std::uint64_t length = GetLengthInSamples();
    if (length <= static_cast<std::uint64_t>(startSample) || count == 0)
        return true;
    SingerEngine::Window window;
    window.begin = static_cast<double>(cursor) / sampleRate;
    window.end = static_cast<double>(cursor + count) / sampleRate;
    window.noPrefetch = noPrefetch;
    // Near the end only the rest is available: with length 1000, cursor 900 and count 256 it is
    // 100 samples.
    const std::int64_t available = std::min<std::int64_t>(count, static_cast<std::int64_t>(length) - cursor);
    // The ring serves real-time playback with prefetching; offline blocks and requests without
    // prefetching go through Synthesise.
    if (ahead_ && realtime_ && !noPrefetch && available > 0)
    {
        // Only a copy here: `out` keeps its capacity from block to block, so nothing is allocated.
        out.resize(static_cast<size_t>(available));
        if (ahead_->Read(cursor, static_cast<int>(available), sampleRate, out.data()))
        {
            inUnreadyRun_ = false;
        }
        else
        {
            std::fill(out.begin(), out.end(), 0.0);
            NoteUnreadyBlock();
        }
        // Advances after a late block too, because the silence has taken the place of those
        // samples.
        playCursor_ += available;
        return true;
    }
    if (!Synthesise(window, available, out))
        return false;
    playCursor_ += static_cast<std::int64_t>(out.size());
    return true;
}

// Scales a peak down to the limit at once and lets the gain return in even steps over 5 ms. A peak
// of 60 gives gain 0.5 and an output of 30; at 48000 Hz the gain is back at 1 after 240 samples. A
// new peak above the limit starts this over with its own gain.
double HVSingerWrapper::ExcitationLimiter::Process(double excitation, double samplingFrequency)
{
    // Both signs: the gain scales by |e|, so a negative excursion clicks as loudly as a positive one.
    if (std::abs(excitation) > kExcitationLimit)
    {
        gain = kExcitationLimit / std::abs(excitation);
        step = (1.0 - gain) * 1000.0 / (samplingFrequency * 5.0);
    }
    const double limited = excitation * gain;
    if (gain < 1.0)
        gain = std::min(gain + step, 1.0);
    return limited;
}

// Plays with an excitation signal supplied by the host: each input sample is scaled, analysed and
// limited, and the engine receives the result with the window. Unlike GetSamples it returns false
// during an export or render.
bool HVSingerWrapper::GetSamplesWithExcitation(std::int64_t startSample, int count, double sampleRate, bool noPrefetch,
                                               const std::vector<double>& input, std::vector<double>& out)
{
    out.clear();
    if (exporting_ || rendering_)
    {
        // Counted, never logged here: this runs on the audio thread.
        ++refusedExcitationBlocks_;
        return false;
    }
    if (startSample < 0 || count < 0 || !(sampleRate > 0.0))
        return false;
    std::int64_t cursor = playCursor_.load();
    if (std::abs(cursor - startSample) > 1)
        playCursor_ = cursor = startSample;
    const std::uint64_t length = GetLengthInSamples();
    if (length <= static_cast<std::uint64_t>(startSample) || count == 0)
        return true;
    // The buffer reserved by ReserveExcitation: an assignment within its capacity allocates nothing. A
    // larger block than reserved grows it once, counted.
    std::vector<double>& excitation = excitation_;
    if (input.size() > excitation.capacity())
        ++excitationGrowths_;
    excitation.assign(input.begin(), input.end());
    const double rate = static_cast<double>(samplingFrequency_.load());
    for (size_t i = 0; i < excitation.size(); ++i)
    {
        // Brings 16-bit sample values into the range from -1 to 1: 16384 becomes 0.5.
        excitation[i] *= 1.0 / 32768.0;
        double e = 0.0;
        if (!excitationAnalyser_ || !excitationAnalyser_->Run(excitation[i], e))
        {
            // Starts at i + 1 because sample i has already been scaled. Without an analyser, or
            // after it fails, the rest of the block is passed on scaled but not analysed or
            // limited.
            for (size_t k = i + 1; k < excitation.size(); ++k)
                excitation[k] *= 1.0 / 32768.0;
            break;
        }
        excitation[i] = limiter_.Process(e, rate);
    }
    SingerEngine::Window window;
    window.begin = static_cast<double>(startSample) / sampleRate;
    window.end = static_cast<double>(startSample + count) / sampleRate;
    window.noPrefetch = noPrefetch;
    window.excitation = &excitation;
    const std::int64_t available = std::min<std::int64_t>(count, static_cast<std::int64_t>(length) - startSample);
    if (!Synthesise(window, available, out))
        return false;
    playCursor_ += count;
    return true;
}

// Grows the buffer and never shrinks it. Reserving can move the storage, so it must not run while
// GetSamplesWithExcitation is using the buffer.
void HVSingerWrapper::ReserveExcitation(std::size_t samples)
{
    if (excitation_.capacity() < samples)
        excitation_.reserve(samples);
}

bool HVSingerWrapper::SetSampleRate(std::uint64_t rate)
{
    if (onEditBegin)
        onEditBegin();
    // The cursor counts samples of the old rate and would point to another time at the new one.
    playCursor_ = 0;
    samplingFrequency_ = rate;
    std::int64_t code = 0;
    {
        const juce::ScopedLock guard(lock_);
        code = engine_->SetSamplingFrequency(rate);
    }
    // Converts the known length without asking for the timing again: 2 s go from 88200 samples at
    // 44100 Hz to 96000 at 48000 Hz. While the length is invalid, GetLengthInSamples still answers
    // 0.
    lengthInSamples_ = SamplesOf(synthesizedLength_.load(), rate);
    if (onEditEnd)
        onEditEnd();
    return code == 0;
}

void HVSingerWrapper::Stop()
{
    if (onEditBegin)
        onEditBegin();
    std::int64_t code = 0;
    {
        const juce::ScopedLock guard(lock_);
        code = engine_->Stop();
    }
    if (code != 0)
        Breadcrumb(SentryWrapper::Problem, "Failed to stop.");
    if (onEditEnd)
        onEditEnd();
}

// Starts a render and returns; the engine then reports through OnBegin, OnSamples and OnEnd. True
// therefore means started, and the result comes with RenderFinished.
bool HVSingerWrapper::RenderToFile(const juce::File& file)
{
    if (!SetFrameParametersToHVSinger())
        return false;
    // The expected length is known before the worker starts: asked on the worker, it would wait for
    // the render it is part of.
    if (!lengthValid_)
        UpdateSynthesizedLength();
    expectedSamples_ = static_cast<std::int64_t>(GetLengthInSamples());
    renderedSamples_ = 0;
    // The counts and this flag are in place before the engine starts, since its callbacks may
    // arrive before the call below returns.
    rendering_ = true;
    {
        std::lock_guard guard(renderedFilesMutex);
        RenderedFiles().insert(file.getFullPathName());
    }
    // OnEnd numbers the renders as they end, and RenderFinished compares that number with this
    // one. A render that did not start takes its number back, or no later result would match.
    ++rendersStarted_;
    if (engine_->RenderToFile(file.getFullPathName().toStdString(), *this) != 0)
    {
        --rendersStarted_;
        rendering_ = false;
        Breadcrumb(SentryWrapper::Problem, "Failed to play.");
        return false;
    }
    return true;
}

// While an export or a freeze is running this returns true without starting another one.
bool HVSingerWrapper::ExportToFile(const juce::File& target)
{
    if (exporting_ || renderState_.load() == 1)
        return true;
    // The render goes to a temporary file that replaces the target only when it is complete, so a
    // failed export leaves an existing target untouched.
    exportFile_ = std::make_unique<juce::TemporaryFile>(target);
    if (!RenderToFile(exportFile_->getFile()))
    {
        exportFile_.reset();
        return false;
    }
    // Setting this after the start is early enough, because RenderFinished, which clears it, comes
    // as a later message.
    exporting_ = true;
    return true;
}

// Sends a rest and a single note to the engine as a small score of its own. It replaces whatever
// score the engine had, so the real one has to be sent afterwards.
bool HVSingerWrapper::RunWarmUp()
{
    hvsinger2::HVScore score;
    if (score.AddTempoMark(120.0) != 0 || score.AddBeatMark(2, 4) != 0 || score.AddRest(960) != 0 ||
        score.AddNote(960, "do", 48, false, false, 0, 0, 0, false, 0) != 0)
        return false;
    SingerEngine::Analysis analysed;
    if (engine_->Analyze(score, analysed) != 0 || engine_->SetScore(analysed) != 0)
        return false;
    // Stored once the engine has accepted the score; FindStatesPerPhoneme divides by it.
    warmUpPhonemes_ = analysed.phonemes.size();
    std::vector<double> tmp;
    const juce::ScopedLock guard(lock_);
    // Asking for one completed frame makes the engine generate something here, ahead of the first
    // playback.
    return engine_->GetParameter(kWarmUpKind, tmp, 0.0, kFrameSeconds, true) == 0;
}

// A failure is only logged here. If the score was not accepted, though, the count stays 0 and
// FindStatesPerPhoneme then rejects the voice.
void HVSingerWrapper::WarmUp()
{
    warmUpPhonemes_ = 0;
    if (!RunWarmUp())
    {
        Breadcrumb(SentryWrapper::Problem, "Failed to drive DNN block.");
        Breadcrumb(SentryWrapper::Problem, "Dummy Synthesize Error");
    }
}

void HVSingerWrapper::OnBegin(std::uint64_t)
{
    if (onSuspend)
        onSuspend();
}

std::uint64_t HVSingerWrapper::OnSamples(const std::vector<double>& block)
{
    renderedSamples_ += static_cast<std::int64_t>(block.size());
    // At least 1 even for an empty block, so the engine never gets 0 as an answer.
    return std::max<std::uint64_t>(block.size(), 1);
}

// Takes the counts into locals and leaves the decisions to a message, since the render and export
// state is handled on the message thread. The exchange also resets the sample count.
void HVSingerWrapper::OnEnd(std::int64_t result)
{
    const std::int64_t rendered = renderedSamples_.exchange(0);
    const std::int64_t expected = expectedSamples_.load();
    const std::uint64_t number = ++rendersEnded_;
    juce::MessageManager::callAsync(
        [owner = weakThis_, number, result, rendered, expected]
        {
            if (auto* wrapper = owner.get())
                wrapper->RenderFinished(number, result, rendered, expected);
        });
    // Called directly, not from the message, as the counterpart of onSuspend in OnBegin.
    if (onResume)
        onResume();
}

// Message thread. With three renders started, the result numbered 2 is ignored and number 3
// decides what happens to the freeze or the export.
void HVSingerWrapper::RenderFinished(std::uint64_t number, std::int64_t result, std::int64_t rendered,
                                     std::int64_t expected)
{
    // A render that a later one stopped: what it left is not the later one's result.
    if (number != rendersStarted_)
        return;
    rendering_ = false;
    // One sample of difference is allowed, because the expected count was rounded down from
    // seconds: for 600000 expected, 600001 is complete and 600002 is not.
    const bool complete = result == 0 && std::abs(rendered - expected) <= 1;
    if (renderState_.load() == 1 && number == freezeRender_)
    {
        if (complete)
            CompleteFreeze();
        else
            ReleaseFreeze();
    }
    else if (exporting_)
    {
        // An incomplete render skips this step; releasing the temporary file below then deletes
        // what was written.
        if (complete && exportFile_)
            exportFile_->overwriteTargetFileWithTemporary();
        exportFile_.reset();
        exporting_ = false;
    }
    // Comes last, when the render and export flags are already cleared, so the callback finds the
    // wrapper ready for another render.
    if (onRenderEnd)
        onRenderEnd(complete);
}
