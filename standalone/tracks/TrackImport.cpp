/*
 * Turns outside documents (a stored track, MusicXML, MIDI or a related product's project) into new
 * tracks of the controller, and writes its tracks back out as MIDI sequences or project units.
 * Each import opens one ImportTransaction and adds its tracks through undoable actions, so that
 * they form one undo step. Scores from MusicXML, MIDI and projects wait in a PendingScoreLoad,
 * whose timer polls the new track's voice and then runs the load. The ImportTail shared by those
 * loads tells whether the import is still the latest step: a late score then joins it, and
 * otherwise opens a transaction of the same name. The tail must stand at the import's last action
 * before the first load runs.
 */
#include "standalone/tracks/TrackImport.h"

#include "data/HVSynthesisDataManager.h"
#include "document/BinaryTreeReader.h"
#include "document/ParameterTrees.h"
#include "document/Score.h"
#include "document/ScoreTransfer.h"
#include "document/StoredRanges.h"
#include "standalone/tracks/AudioActions.h"
#include "standalone/tracks/AudioController.h"

#include <utility>
#include <vector>

juce::String TrackNameFromPath(const juce::String& path)
{
    // For "/songs/Demo.mid" the slash is at 6 and the dot at 11, which gives "Demo". Without a
    // slash the index is -1, so the name starts at character 0.
    const int separator = path.lastIndexOfChar('/');
    const int dot = path.lastIndexOfChar('.');
    // The name needs at least one character before the dot: "/songs/.mid" has its dot at 7, below
    // 8, and stays ".mid". A missing dot (-1) and a dot inside a folder name fail the same test.
    if (dot >= separator + 2)
        return path.substring(separator + 1, dot);
    return path.substring(separator + 1);
}

std::optional<std::int32_t> TrackTypeForUnit(std::int64_t unitType)
{
    if (unitType == hvsynthesisdata::kUnitAudio)
        return TrackRecord::AudioTrack;
    // An empty result makes ImportSynthesisData pass over the unit without adding a track.
    if (unitType == hvsynthesisdata::kUnitNone || unitType == hvsynthesisdata::kUnitTalk)
        return std::nullopt;
    return TrackRecord::SongTrack;
}

ControllerOwner::Notice NewerVersionWarning(const juce::String& version)
{
    const juce::String text = juce::String("This file was created with a newer version of Voxtrel (XXX) and some "
                                           "information may not be loaded correctly.\nPlease get the latest version "
                                           "of Voxtrel from the website.")
                                  .replace("XXX", version);
    return {ControllerOwner::Notice::Icon::Warning, "Warning", text, "OK"};
}

ControllerOwner::Notice VoiceReplacedNotice(const juce::String& list)
{
    juce::String text("The following tracks are assigned different voice libraries because the voice libraries do "
                      "not exist in the current environment.");
    if (list.isNotEmpty())
        text << "\n\n" << list;
    return {ControllerOwner::Notice::Icon::Info, "Voxtrel", text, "OK"};
}

// ---- ImportTransaction ----

ImportTail::ImportTail(juce::UndoManager& undoManager, const juce::String& transactionName)
    : undo(undoManager), name(transactionName)
{
    // Takes the end at once, so a tail made after the import's last action needs no further
    // Update. Made on an empty transaction it holds null, and IsCurrent answers false until Update
    // is called.
    Update();
}

bool ImportTail::IsCurrent() const
{
    // JUCE lists no actions once a new transaction has been begun, so even a step that is still
    // empty ends the import's turn. The test is for membership, not for the last place, because
    // other actions may have joined the set after `last`. The pointer is compared and not
    // dereferenced.
    juce::Array<const juce::UndoableAction*> actions;
    undo.getActionsInCurrentTransaction(actions);
    // Steps performed without a transaction of their own (a voice loading meanwhile) join the same set.
    return last != nullptr && actions.contains(last) && !undo.canRedo() && undo.getCurrentTransactionName() == name;
}

void ImportTail::Update()
{
    juce::Array<const juce::UndoableAction*> actions;
    undo.getActionsInCurrentTransaction(actions);
    last = actions.isEmpty() ? nullptr : actions.getLast();
}

// ---- Scores loaded once a new track's voice is ready ----

class AudioController::PendingScoreLoad : private juce::Timer
{
public:
    PendingScoreLoad(AudioController& controller, Singer& singer, std::function<bool(SingerProcessor&)> load,
                     std::shared_ptr<ImportTail> tail)
        : controller_(controller), singer_(&singer), load_(std::move(load)), tail_(std::move(tail))
    {
        // The voice is looked at every 10 ms, on the message thread, where JUCE delivers timer
        // callbacks.
        startTimer(10);
    }
    // The timer has to stop here, while the members that its callback uses still exist.
    ~PendingScoreLoad() override { stopTimer(); }

private:
    // The processor that holds the Singer now; null once its track is gone.
    SingerProcessor* Holder() const
    {
        // Looks for the Singer by address instead of keeping a track index, so the load still
        // finds its track after others were added, removed or moved. singer_ is not dereferenced
        // until a processor holding it is found, since a deleted track may have taken it along.
        for (int i = 0; i < static_cast<int>(controller_.records.size()); ++i)
            if (SingerProcessor* processor = controller_.GetSingerProcessor(i);
                processor != nullptr && processor->GetSinger() == singer_)
                return processor;
        return nullptr;
    }

    void timerCallback() override
    {
        // A missing holder skips the load and goes straight to the removal below.
        SingerProcessor* processor = Holder();
        if (processor != nullptr)
        {
            // A voice that failed its check never becomes ready: the loader then reports the refusal.
            const bool settled = !processor->IsStateDirty() && !singer_->IsVoiceHashCheckRunning();
            // Returning without stopping the timer means another look at the next tick. A voice
            // that is not ready is given up on only when the state is no longer dirty and no hash
            // check is running.
            if (!singer_->IsReady() && !settled)
                return;
            // If another step has begun since the import, the score must not slip into it, so it
            // gets a transaction of its own under the import's name.
            if (!tail_->IsCurrent())
                tail_->undo.beginNewTransaction(tail_->name);
            load_(*processor);
            // Moves the tail behind the score just loaded. With three tracks waiting and an edit
            // made after the first load, the second opens a new transaction and the third joins
            // that one.
            tail_->Update();
        }
        // Finish may destroy this object, so it has to stay the last call.
        stopTimer();
        Finish();
    }

    void Finish()
    {
        // The controller's list keeps this object alive, so erasing the entry ends it. The
        // iterator is invalid after that too, hence the immediate return.
        auto& loads = controller_.pendingScoreLoads;
        for (auto it = loads.begin(); it != loads.end(); ++it)
            if (it->get() == this)
            {
                // Deleting a timer from its own callback is allowed; nothing of it is used after.
                loads.erase(it);
                return;
            }
    }

    AudioController& controller_;
    Singer* singer_;
    std::function<bool(SingerProcessor&)> load_;
    std::shared_ptr<ImportTail> tail_;
};

void AudioController::LoadScoreWhenReady(int index, std::function<bool(SingerProcessor&)> load,
                                         std::shared_ptr<ImportTail> tail)
{
    // Queues the load without running it, even for a voice that is ready already, so the caller
    // can still perform actions and update the tail before the score arrives. A track without a
    // Singer is passed over silently.
    SingerProcessor* processor = GetSingerProcessor(index);
    if (processor == nullptr || processor->GetSinger() == nullptr)
        return;
    pendingScoreLoads.push_back(
        std::make_shared<PendingScoreLoad>(*this, *processor->GetSinger(), std::move(load), std::move(tail)));
}

// ---- ImportTransaction ----

ImportTransaction::ImportTransaction(AudioController& controller, SentryWrapper* sentry, const juce::String& name)
    : controller_(controller), sentry_(sentry), name_(name)
{
    controller_.GetUndoManager().beginNewTransaction(name);
}

TrackRecord ImportTransaction::MakeRecord(const juce::String& name, std::int32_t type, double volume, double pan)
{
    TrackRecord record;
    record.name = name;
    record.type = type;
    record.volume = volume;
    record.pan = pan;
    return record;
}

int ImportTransaction::AddTrack(const TrackRecord& record, const juce::String& failure)
{
    // Read before the action runs, because the action changes the count: with three records the
    // new track gets index 3.
    const int index = static_cast<int>(controller_.GetTrackRecords().size());
    // The undo manager takes ownership of the action and also deletes one that refuses, so nothing
    // is released here.
    if (!controller_.GetUndoManager().perform(new AddTrackAction(controller_, index, record)))
    {
        Problem(failure);
        return -1;
    }
    return index;
}

bool ImportTransaction::PostAction(int index, const juce::String& failure)
{
    if (controller_.GetUndoManager().perform(new PostActionOfAddTrack(controller_, index)))
        return true;
    Problem(failure);
    return false;
}

bool ImportTransaction::AddEvent(int index, const juce::String& path, double offset)
{
    if (controller_.GetUndoManager().perform(new AddAudioEventAction(controller_, index, path, offset)))
        return true;
    Problem("Failed to add event.");
    return false;
}

std::shared_ptr<ImportTail> ImportTransaction::Tail() const
{
    // The name goes along because IsCurrent compares it and a late load may need it to begin its
    // own transaction.
    return std::make_shared<ImportTail>(controller_.GetUndoManager(), name_);
}

bool ImportTransaction::HasPerformed() const
{
    return controller_.GetUndoManager().getNumActionsInCurrentTransaction() > 0;
}

void ImportTransaction::RollBack()
{
    // An empty transaction is not in the history yet: undoing "current" would undo the step before.
    if (HasPerformed())
        controller_.GetUndoManager().undoCurrentTransactionOnly();
}

void ImportTransaction::Problem(const juce::String& text) const
{
    if (sentry_ != nullptr)
        sentry_->addBreadcrumb(SentryWrapper::Problem, text);
}

// ---- The controller's imports and exports ----

void AudioController::ImportTrackData(const juce::String& path, const juce::MemoryBlock& contents, bool skip)
{
    Breadcrumb("ImportTrackData");
    const juce::ValueTree tree = readBinaryTree(contents.getData(), contents.getSize());
    // Checked before the transaction begins, so an unreadable or out-of-range file leaves tracks
    // and history as they were.
    if (!tree.isValid() || !StoredRanges::IsTrackStateInRange(tree))
        return;
    if (const juce::var* version = tree.getPropertyPointer("VersionOfAppFileSaved"))
    {
        const juce::String text = version->toString();
        // A newer version only brings up the warning; the import goes on. A file without the
        // property gives no warning.
        if (CompareVersionStrings(text.toStdString(), kNewestReadableVersion) > 0)
            ShowNotice(NewerVersionWarning(text));
    }

    ImportTransaction transaction(*this, Sentry(), "Load hvsprj");
    const int index = transaction.AddTrack(
        ImportTransaction::MakeRecord(TrackNameFromPath(path), TrackRecord::SongTrack), "Failed to add track.");
    if (index < 0)
        return;
    bool replaced = false;
    SingerProcessor* processor = GetSingerProcessor(index);
    // The state goes in during this call, without the wait for the voice that the score imports
    // use.
    if (processor == nullptr || !processor->ImportState(tree, skip, false, replaced))
    {
        // Without its state the new track would be an empty one named after the file.
        transaction.Problem("Failed to import track state.");
        transaction.RollBack();
        return;
    }
    if (!transaction.PostAction(index, "Failed post action of add track."))
        return;
    if (replaced)
        ShowNotice(VoiceReplacedNotice({}));
}

void AudioController::ImportMusicXML(const juce::File& file, bool skip, bool adjust, const juce::String& initialLyric)
{
    Breadcrumb("ImportMusicXML");
    ImportTransaction transaction(*this, Sentry(), "Load MusicXML");
    const int index = transaction.AddTrack(
        ImportTransaction::MakeRecord(TrackNameFromPath(file.getFullPathName()), TrackRecord::SongTrack),
        "Failed to add track.");
    if (index < 0 || !transaction.PostAction(index, "Failed post action of add track."))
        return;
    // The file is read when the load runs, not here, so it must still exist by then; the lambda
    // keeps copies of the file object and the options. The tail is taken after the post action and
    // so already stands at the import's last action.
    LoadScoreWhenReady(
        index,
        [file, skip, adjust, initialLyric](SingerProcessor& processor)
        { return processor.LoadFromMusicXML(file, skip, skip, adjust, initialLyric, false); },
        transaction.Tail());
}

void AudioController::ImportMIDIData(const juce::MidiFile& file, int quantize, const std::vector<int>& indices,
                                     bool skip, bool adjust, const juce::String& initialLyric)
{
    Breadcrumb("ImportMIDIData");
    ImportTransaction transaction(*this, Sentry(), "Load MIDI");
    // Shared by the loads of all chosen tracks, which run after this call, when `file` may be
    // gone.
    auto tempo = std::make_shared<juce::MidiMessageSequence>();
    auto signatures = std::make_shared<juce::MidiMessageSequence>();
    file.findAllTempoEvents(*tempo);
    file.findAllTimeSigEvents(*signatures);
    const short timeFormat = file.getTimeFormat();
    // Every load runs after this call; by then the transaction ends where the loop left it.
    const std::shared_ptr<ImportTail> tail = transaction.Tail();
    for (const int chosen : indices)
    {
        // Indices outside the file are skipped. An index given twice makes two tracks with the
        // same notes.
        if (chosen < 0 || chosen >= file.getNumTracks())
            continue;
        const int index = transaction.AddTrack(
            ImportTransaction::MakeRecord(MakeDefaultTrackName(TrackRecord::SongTrack), TrackRecord::SongTrack),
            "Failed to add track.");
        // A refusal costs this one track; the remaining ones are still tried.
        if (index < 0 || !transaction.PostAction(index, "Failed post action of add track."))
            continue;
        // getTrack points into `file`, so the pending load needs its own copy.
        auto notes = std::make_shared<juce::MidiMessageSequence>(*file.getTrack(chosen));
        LoadScoreWhenReady(
            index,
            [=](SingerProcessor& processor)
            {
                return processor.LoadFromMIDI(notes.get(), *tempo, *signatures, timeFormat,
                                              static_cast<double>(quantize), skip, skip, adjust, initialLyric, false);
            },
            tail);
    }
    // The tail was taken from a still empty transaction. Without this update it would hold null,
    // and the first score would open a step of its own.
    tail->Update();
}

void AudioController::ExportMIDIData(juce::Array<juce::MidiMessageSequence>& sequences)
{
    Breadcrumb("ExportMIDIData");
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
    {
        SingerProcessor* processor = GetSingerProcessor(i);
        // Tracks without a Singer add nothing, so a place in `sequences` is not a track index: for
        // song, audio, song the second sequence comes from track 2.
        if (processor == nullptr || processor->GetSinger() == nullptr)
            continue;
        juce::MidiMessageSequence sequence;
        processor->SaveToMIDI(sequence);
        sequences.add(sequence);
    }
}

void AudioController::ImportSynthesisData(hvsynthesisdata::HVSynthesisDataManager& manager, bool skip, int marksUnit,
                                          const juce::File& folder)
{
    using namespace hvsynthesisdata;
    Breadcrumb("ImportSynthesisData");
    ImportTransaction transaction(*this, Sentry(), "Import");
    const std::uint64_t units = manager.GetUnitCount();

    if (!skip)
    {
        // A negative marksUnit asks for the first song unit: with the types audio, song, song the
        // search stops at 1. When there is none, the source stays -1 and the shared marks are left
        // alone.
        std::int64_t source = marksUnit;
        if (source < 0)
        {
            source = -1;
            for (std::uint64_t i = 0; i < units && source < 0; ++i)
                if (manager.GetUnitType(i) == kUnitSong)
                    source = static_cast<std::int64_t>(i);
        }
        if (source >= 0)
        {
            BeforeSharedScoreChange(static_cast<const HVSingerWrapper*>(nullptr));
            {
                // This score is built on the controller's own tempo, signature and key tracks, so
                // the copy goes directly into them, with the undo manager handed to the adapter.
                // The inner block ends both objects before AfterSharedScoreChange is called.
                Score marks(&tempoTrack, &timeSignatureTrack, &keyTrack);
                Score::ScoreForMusicalSymbol adapter(marks, &undoManager);
                HVSingerData data;
                // The manager's getters return 0 for success.
                if (manager.GetSingerData(static_cast<std::uint64_t>(source), data) == 0)
                    data.GetScore().CopyTo(adapter);
            }
            AfterSharedScoreChange(static_cast<const HVSingerWrapper*>(nullptr));
        }
    }

    std::vector<std::pair<int, GroupInformation>> added;
    const std::shared_ptr<ImportTail> tail = transaction.Tail();
    for (std::uint64_t i = 0; i < units; ++i)
    {
        const std::optional<std::int32_t> type = TrackTypeForUnit(manager.GetUnitType(i));
        GroupInformation group;
        if (!type || manager.GetGroupInformation(i, group) != 0)
            continue;
        const int index = transaction.AddTrack(
            ImportTransaction::MakeRecord(juce::String::fromUTF8(group.name.c_str()), *type, group.volume, group.pan),
            "Failed to add track.");
        if (index < 0)
            continue;
        // Noted before the steps that may fail, so a track whose post action or data is refused
        // still gets its mute and solo below.
        added.emplace_back(index, group);
        if (!transaction.PostAction(index, "Failed post action of add track."))
            continue;
        if (*type == TrackRecord::SongTrack)
        {
            auto data = std::make_shared<HVSingerData>();
            if (manager.GetSingerData(i, *data) != 0)
                continue;
            // The load is told to skip the marks, since those of one unit were taken over for the
            // whole project above. The lambda's shared pointer keeps the data alive until then.
            LoadScoreWhenReady(
                index, [data](SingerProcessor& processor) { return processor.LoadFromZQX(*data, true, true, false); },
                tail);
            continue;
        }
        std::vector<AudioEntry> entries;
        if (manager.GetAudioData(i, entries) != 0)
            continue;
        for (const AudioEntry& entry : entries)
        {
            const juce::String path = juce::String::fromUTF8(entry.filePath.c_str());
            // Relative paths count from `folder`, the counterpart of what ExportSynthesisData
            // writes.
            const juce::String resolved =
                juce::File::isAbsolutePath(path) ? path : folder.getChildFile(path).getFullPathName();
            transaction.AddEvent(index, resolved, entry.startTime);
        }
    }

    tail->Update();

    // The track action starts every track normal: the project's mix comes back through the solo and
    // mute rules once all its tracks exist.
    for (const auto& [index, group] : added)
        if (group.mute)
            SetMute(index, true);
    // A unit marked both mute and solo stays muted. With A muted, B solo and C plain, the two
    // passes end in Muted, Solo and SilencedBySolo.
    for (const auto& [index, group] : added)
        if (group.solo && !group.mute)
            SetSolo(index, true);
}

void AudioController::ExportSynthesisData(hvsynthesisdata::HVSynthesisDataManager& manager, const juce::File& folder)
{
    using namespace hvsynthesisdata;
    Breadcrumb("ExportSynthesisData");
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
    {
        const TrackRecord& record = records[static_cast<size_t>(i)];
        // The unit number is the track index, so a track without exportable data still keeps its
        // place and its group information.
        const auto unit = static_cast<std::uint64_t>(i);
        if (SingerProcessor* processor = GetSingerProcessor(i); processor != nullptr && processor->GetSinger())
        {
            HVSingerData data;
            if (processor->SetSingerData(data))
                manager.SetSingerData(unit, data);
        }
        else if (AudioTrackProcessor* audio = GetAudioTrackProcessor(i))
        {
            std::vector<AudioEntry> entries;
            for (int e = 0; e < audio->GetNumEvents(); ++e)
                if (const auto info = audio->GetEventInfo(e))
                {
                    // With the folder "/p", the file "/p/audio/a.wav" is stored as "audio/a.wav".
                    // Backslashes become slashes so that the stored path looks the same from each
                    // platform.
                    const juce::String relative =
                        juce::File(info->path).getRelativePathFrom(folder).replaceCharacter('\\', '/');
                    entries.push_back({info->offset.value, relative.toStdString()});
                }
            manager.SetAudioData(unit, entries);
        }
        GroupInformation group;
        group.name = record.name.toStdString();
        group.volume = record.volume;
        group.pan = record.pan;
        group.solo = record.state == TrackRecord::Solo;
        // The two flags cannot express SilencedBySolo, so it is written as muted: one solo among
        // three tracks gives one solo and two mutes.
        group.mute = record.state == TrackRecord::Muted || record.state == TrackRecord::SilencedBySolo;
        manager.SetGroupInformation(unit, group);
    }
}
