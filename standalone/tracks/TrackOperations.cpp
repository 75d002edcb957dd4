// The controller's track operations: the editing calls of the track views (each logged first, then
// checked, then one undo step or a direct change), the queries and drawing of the views, the song-track
// forwarders and the project reset. Message thread only.

#include "document/AllSelectedVoicesMap.h"
#include "document/ParameterTrees.h"
#include "document/SongTreeIds.h"
#include "standalone/tracks/AudioActions.h"
#include "standalone/tracks/AudioController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace
{
namespace ids = SongTreeIds;

juce::String FlagText(bool value)
{
    return value ? "True" : "False";
}

// General form, six significant digits.
juce::String Number(double value)
{
    char text[64];
    // The longest results, such as -1.23457e-308, take 13 characters, far fewer than the buffer
    // holds.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

juce::String ListText(const juce::Array<int>& indices)
{
    juce::StringArray parts;
    for (const int i : indices)
        parts.add(juce::String(i));
    return parts.joinIntoString(", ");
}

// Distinct, highest first: each removal leaves the lower indices valid.
std::vector<int> DistinctDescending(const juce::Array<int>& indices)
{
    // The set sorts and drops repeats: {2, 5, 2} becomes 5, 2. Without that, a repeated index
    // would act a second time, on the event that had moved into its place.
    const std::set<int, std::greater<>> distinct(indices.begin(), indices.end());
    return {distinct.begin(), distinct.end()};
}

// One quarter is 960 clocks, so a sixteenth is 240 and a whole note 3840. Dividing the whole by a
// signature's beat type gives the length of its beat: 480 for eighths.
constexpr int kQuarterClocks = 960;
constexpr int kSixteenthClocks = 240;
constexpr int kWholeClocks = 3840;
} // namespace

// ---- Helpers ----

void AudioController::SuspendProcessing(bool suspend)
{
    // The shell's bracket around an undo holds the actions' own brackets.
    if (suspend)
    {
        // Only the outermost bracket reaches the graph: the depth going from 0 to 1 suspends it,
        // an inner pair (1, 2, 1) does nothing, and the return to 0 resumes it.
        if (suspendDepth++ == 0)
            graph->suspendProcessing(true);
    }
    else if (suspendDepth > 0 && --suspendDepth == 0)
    {
        // A resume without a matching suspend does not get here, so the depth does not fall below
        // zero.
        graph->suspendProcessing(false);
    }
}

bool AudioController::RemoveTrackFromGraph(int index, std::unique_ptr<Singer>& singer, juce::MemoryBlock& state)
{
    // On false, `singer` and `state` are left as the caller passed them.
    if (index < 0 || index >= static_cast<int>(trackNodes.size()) || graph == nullptr)
        return false;
    const auto i = static_cast<size_t>(index);
    // The shell closes the track's editor before its processor goes.
    if (trackRemoval)
        trackRemoval(trackNodes[i]);
    // The list keeps the node until the end of this call, and the graph's current rendering until
    // it no longer uses it.
    const Node::Ptr node = trackNodes[i];
    graph->removeNode(node->nodeID);
    // The state is taken before the Singer is detached, while the processor is still whole. The
    // caller receives both, which is what it needs to bring the track back; for an audio track
    // `singer` stays untouched.
    state.reset();
    node->getProcessor()->getStateInformation(state);
    if (auto* song = dynamic_cast<SingerProcessor*>(node->getProcessor()))
        singer = song->DetachSinger();
    trackNodes.erase(trackNodes.begin() + index);
    // trackNodes, postNodes and records run in parallel by index. All three have to lose the same
    // entry, after which the index of each later track is one lower.
    if (i < postNodes.size())
    {
        graph->removeNode(postNodes[i]->nodeID);
        postNodes.erase(postNodes.begin() + index);
    }
    if (i < records.size())
        records.erase(records.begin() + index);
    return true;
}

void AudioController::PrimeSongTracks()
{
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (auto* processor = GetSingerProcessor(i))
            processor->primeEngine();
}

void AudioController::NewProject()
{
    // A null undo manager makes these changes unrecorded.
    tempoTrack.Clear(nullptr);
    timeSignatureTrack.Clear(nullptr);
    keyTrack.Clear(nullptr);
    // An index of -1 appends. Tracks that are already there are not removed here; ResetProject
    // does that.
    AddTrack(TrackRecord::SongTrack, true, -1, {});
    AddTrack(TrackRecord::AudioTrack, true, -1, {});
    // Drops the two "Add Track" steps just made, so a new project starts with nothing to undo.
    undoManager.clearUndoHistory();
}

void AudioController::ResetProject()
{
    // Last to first, so that each deletion leaves the indices still to come valid.
    for (int i = GetNumTracks() - 1; i >= 0; --i)
        DeleteTrack(i);
    TransportLoop(false, true);
    SetLoopRange(LoopRange{Seconds{0.0}, Seconds{0.0}});
    SetPlayPosition(Seconds{0.0});
    nameCounters = {1, 1, 1};
    tempoTrack.Clear(nullptr);
    timeSignatureTrack.Clear(nullptr);
    keyTrack.Clear(nullptr);
    // Comes after the deletions, whose steps are in the history as well; cleared any earlier, they
    // could be undone after the reset.
    undoManager.clearUndoHistory();
}

// ---- Editing ----

namespace
{
// Performs one action of the open transaction; a refusal is logged as a problem.
bool PerformLogged(juce::UndoManager& undo, juce::UndoableAction* action, SentryWrapper* report, const char* failure)
{
    // The action belongs to the undo manager from here on, also when it refuses. No transaction is
    // begun here, so several calls after one beginNewTransaction make a single undo step.
    if (undo.perform(action))
        return true;
    if (report != nullptr)
        report->addBreadcrumb(SentryWrapper::Problem, failure);
    return false;
}

bool IsIndex(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}
} // namespace

void AudioController::SetTrackName(int index, const juce::String& name)
{
    Breadcrumb("SetTrackName index = " + juce::String(index) + ", name = " + name);
    if (!IsIndex(index, records.size()))
        return;
    undoManager.beginNewTransaction("Change Track Name");
    PerformLogged(undoManager, new ChangeTrackNameAction(*this, index, name), Sentry(), "Failed to change track name.");
    sendChangeMessage();
}

void AudioController::SetSolo(int index, bool shouldBeOn)
{
    Breadcrumb("SetSolo index = " + juce::String(index) + ", should_be_on = " + FlagText(shouldBeOn));
    if (!IsIndex(index, records.size()))
        return;
    // Taken before any state changes: the branches below depend on which tracks were soloed when
    // the call came in.
    const auto solo = GetSoloTracks();
    const int count = static_cast<int>(records.size());
    auto setOthers = [&](int state)
    {
        // Muted tracks keep their state while others are soloed and released.
        for (int j = 0; j < count; ++j)
            if (j != index && records[static_cast<size_t>(j)].state != TrackRecord::Muted)
                SetTrackPlayState(j, state);
    };
    if (shouldBeOn)
    {
        if (solo.contains(index))
            return;
        // A muted track that is soloed loses its mute, since a track has a single state.
        SetTrackPlayState(index, TrackRecord::Solo);
        // If another track is soloed already, the rest are silenced and the earlier solo must
        // stay. With A, B and C normal, soloing A gives Solo, SilencedBySolo, SilencedBySolo;
        // soloing B after that changes B alone.
        if (solo.isEmpty())
            setOthers(TrackRecord::SilencedBySolo);
    }
    else
    {
        if (!solo.contains(index))
            return;
        // This was the only solo, so the tracks it silenced go back to Normal.
        if (solo.size() == 1)
        {
            SetTrackPlayState(index, TrackRecord::Normal);
            setOthers(TrackRecord::Normal);
        }
        else
        {
            // Other solos remain, so the track joins the silenced ones instead of becoming Normal.
            SetTrackPlayState(index, TrackRecord::SilencedBySolo);
        }
    }
    sendChangeMessage();
}

void AudioController::SetMute(int index, bool shouldBeOn)
{
    Breadcrumb("SetMute index = " + juce::String(index) + ", should_be_on = " + FlagText(shouldBeOn));
    if (!IsIndex(index, records.size()))
        return;
    const auto solo = GetSoloTracks();
    if (shouldBeOn)
    {
        // Muted replaces whatever the state was, Solo included.
        SetTrackPlayState(index, TrackRecord::Muted);
        // Muting the only soloed track ends the solo, so the tracks it silenced are released: A
        // Solo, B SilencedBySolo, C Muted becomes Muted, Normal, Muted.
        if (solo.size() == 1 && solo[0] == index)
            for (int j = 0; j < static_cast<int>(records.size()); ++j)
                if (j != index && records[static_cast<size_t>(j)].state != TrackRecord::Muted)
                    SetTrackPlayState(j, TrackRecord::Normal);
    }
    else
    {
        // Soloed and normal tracks are not muted, so there is nothing to take back and no change
        // message is sent.
        if (solo.contains(index) || records[static_cast<size_t>(index)].state == TrackRecord::Normal)
            return;
        // While other tracks are soloed, the unmuted track joins them as Solo; otherwise it
        // becomes Normal.
        SetTrackPlayState(index, solo.isEmpty() ? TrackRecord::Normal : TrackRecord::Solo);
    }
    sendChangeMessage();
}

void AudioController::SetVolume(int index, double decibels)
{
    Breadcrumb("SetVolume index = " + juce::String(index) + ", value = " + Number(decibels));
    // NaN and infinity are turned away before they can reach the record or the audio parameter.
    if (!IsIndex(index, records.size()) || !std::isfinite(decibels))
        return;
    // A direct change with no undo step and no change message; SetVolumeToUndoManager is the call
    // that records one.
    records[static_cast<size_t>(index)].volume = decibels;
    // Parameter 0 of the post node is the volume; SetPan uses parameter 1.
    if (IsIndex(index, postNodes.size()))
        SetPostParameter(*postNodes[static_cast<size_t>(index)]->getProcessor(), 0, decibels, false);
}

void AudioController::SetVolumeToUndoManager(int index, double oldDecibels, double newDecibels)
{
    Breadcrumb("SetVolumeToUndoManager index = " + juce::String(index) + ", old_value = " + Number(oldDecibels) +
               ", new_value = " + Number(newDecibels));
    // The old value comes from the caller because SetVolume may have changed the record already,
    // for example step by step during a drag from 0 to -6.
    if (!IsIndex(index, records.size()) || !std::isfinite(oldDecibels) || !std::isfinite(newDecibels))
        return;
    undoManager.beginNewTransaction("Change Volume");
    PerformLogged(undoManager, new ChangeVolAction(*this, index, oldDecibels, newDecibels), Sentry(),
                  "Failed to change volume.");
    sendChangeMessage();
}

void AudioController::SetPan(int index, double pan)
{
    Breadcrumb("SetPan index = " + juce::String(index) + ", value = " + Number(pan));
    if (!IsIndex(index, records.size()) || !std::isfinite(pan))
        return;
    // Like SetVolume, this leaves no undo step; SetPanToUndoManager makes one.
    records[static_cast<size_t>(index)].pan = pan;
    if (IsIndex(index, postNodes.size()))
        SetPostParameter(*postNodes[static_cast<size_t>(index)]->getProcessor(), 1, pan, false);
}

void AudioController::SetPanToUndoManager(int index, double oldPan, double newPan)
{
    Breadcrumb("SetPanToUndoManager index = " + juce::String(index) + ", old_value = " + Number(oldPan) +
               ", new_value = " + Number(newPan));
    if (!IsIndex(index, records.size()) || !std::isfinite(oldPan) || !std::isfinite(newPan))
        return;
    undoManager.beginNewTransaction("Change PAN");
    PerformLogged(undoManager, new ChangePanAction(*this, index, oldPan, newPan), Sentry(), "Failed to change pan.");
    sendChangeMessage();
}

void AudioController::SetSelected(int index, bool isSelected)
{
    Breadcrumb("SetSelected index = " + juce::String(index) + ", is_selevted = " + FlagText(isSelected));
    if (!IsIndex(index, records.size()))
        return;
    // At most one track stays selected. With isSelected false the whole selection is cleared, not
    // just this track's: SetSelected(1, false) also deselects track 2.
    for (size_t j = 0; j < records.size(); ++j)
        records[j].selected = static_cast<int>(j) == index && isSelected;
    sendChangeMessage();
}

bool AudioController::AddTrack(int type, int index, const juce::String& path)
{
    return AddTrack(type, true, index, path);
}

bool AudioController::AddTrack(int type, bool requestPostAction, int index, const juce::String& path)
{
    Breadcrumb("AddTrack type = " + juce::String(type) + ", index = " + juce::String(index) + ", path = " + path);
    const int count = GetNumTracks();
    // The index may equal the count, which appends just as -1 does.
    if (index < -1 || index > count || type == 1)
        return false;
    TrackRecord record;
    record.name = MakeDefaultTrackName(type);
    record.type = type;
    if (index == -1)
        index = count;
    undoManager.beginNewTransaction("Add Track");
    if (!PerformLogged(undoManager, new AddTrackAction(*this, index, record), Sentry(), "Failed to add track."))
        return false;
    // The event and the post action join the "Add Track" step, so one undo takes back all of it.
    // Once the track has been added the result is true, and a refusal of either is only logged.
    if (type == TrackRecord::AudioTrack && path.isNotEmpty())
        PerformLogged(undoManager, new AddAudioEventAction(*this, index, path, 0.0), Sentry(), "Failed to add event.");
    if (requestPostAction)
        PerformLogged(undoManager, new PostActionOfAddTrack(*this, index), Sentry(),
                      "Failed post action of add track.");
    return true;
}

void AudioController::CopySelectedTracks()
{
    Breadcrumb("CopySelectedTracks");
    undoManager.beginNewTransaction("Duplicate Track");
    PerformLogged(undoManager, new CopySelectedTrackAction(*this), Sentry(), "Failed to copy track.");
}

bool AudioController::DeleteTrack(int index)
{
    Breadcrumb("DeleteTrack index = " + juce::String(index));
    if (!IsIndex(index, records.size()))
        return false;
    undoManager.beginNewTransaction("Remove Track");
    // Events go last to first, so that the undo brings them back at their indices after the track.
    if (auto* track = GetAudioTrackProcessor(index))
        for (int e = track->GetNumEvents() - 1; e >= 0; --e)
            PerformLogged(undoManager, new RemoveAudioEventAction(*this, index, e), Sentry(),
                          "Failed to delete event.");
    PerformLogged(undoManager, new DeleteTrackAction(*this, index), Sentry(), "Failed to delete track.");
    // True means that the index was valid; a refusal by one of the actions shows up only in the
    // log.
    return true;
}

bool AudioController::DeleteSelectedTracks()
{
    Breadcrumb("DeleteSelectedTracks");
    const bool any = std::any_of(records.begin(), records.end(), [](const TrackRecord& r) { return r.selected; });
    if (!any)
        return false;
    undoManager.beginNewTransaction("Remove Track");
    // Highest first, so that the lower selected indices stay right: of tracks 1 and 3, track 3
    // goes first and 1 is still in place.
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i)
    {
        if (!IsIndex(i, records.size()) || !records[static_cast<size_t>(i)].selected)
            continue;
        if (auto* track = GetAudioTrackProcessor(i))
            for (int e = track->GetNumEvents() - 1; e >= 0; --e)
                PerformLogged(undoManager, new RemoveAudioEventAction(*this, i, e), Sentry(),
                              "Failed to delete event.");
        PerformLogged(undoManager, new DeleteTrackAction(*this, i), Sentry(), "Failed to delete track.");
    }
    return true;
}

bool AudioController::RemoveFirstTracksInLastStep(int count)
{
    Breadcrumb("RemoveFirstTracksInLastStep count = " + juce::String(count));
    // There must be a step to join, hence the check for something to undo.
    if (count <= 0 || count > GetNumTracks() || !undoManager.canUndo())
        return false;
    // No new transaction: the actions join the step before them.
    for (int i = count - 1; i >= 0; --i)
    {
        // Starts at count - 1 and works down, so with a count of 2 track 1 goes before track 0 and
        // neither index shifts before its turn. As in DeleteTrack, a track's events go before the
        // track itself.
        if (auto* track = GetAudioTrackProcessor(i))
            for (int e = track->GetNumEvents() - 1; e >= 0; --e)
                PerformLogged(undoManager, new RemoveAudioEventAction(*this, i, e), Sentry(),
                              "Failed to delete event.");
        PerformLogged(undoManager, new DeleteTrackAction(*this, i), Sentry(), "Failed to delete track.");
    }
    sendChangeMessage();
    return true;
}

bool AudioController::MoveSelectedTracks(int target)
{
    Breadcrumb("MoveSelectedTracks index = " + juce::String(target));
    // Without a selection no transaction is begun and the history stays as it is.
    const bool any = std::any_of(records.begin(), records.end(), [](const TrackRecord& r) { return r.selected; });
    if (!any)
        return false;
    // A drop position lies between tracks.
    target = std::clamp(target, 0, GetNumTracks());
    // Three tracks have the drop positions 0 to 3, where 3 is behind the last one; the clamp
    // brings other values to the nearer end.
    undoManager.beginNewTransaction("Move Track");
    PerformLogged(undoManager, new MoveSelectedTracksAction(*this, target), Sentry(), "Failed to move track.");
    sendChangeMessage();
    return true;
}

bool AudioController::AddEvent(int index, const juce::String& path, double offset)
{
    Breadcrumb("AddEvent index = " + juce::String(index) + ", path = " + path + ", offset = " + Number(offset));
    if (GetAudioTrackProcessor(index) == nullptr)
        return false;
    undoManager.beginNewTransaction("Import Audio File");
    PerformLogged(undoManager, new AddAudioEventAction(*this, index, path, offset), Sentry(), "Failed to add event.");
    return true;
}

bool AudioController::RemoveEvents(int index, const juce::Array<int>& eventIndices)
{
    Breadcrumb("RemoveEvents index = " + juce::String(index) + ", event_indices = " + ListText(eventIndices));
    if (GetAudioTrackProcessor(index) == nullptr || eventIndices.isEmpty())
        return false;
    undoManager.beginNewTransaction("Delete Audio File");
    for (const int e : DistinctDescending(eventIndices))
        PerformLogged(undoManager, new RemoveAudioEventAction(*this, index, e), Sentry(), "Failed to remove event.");
    return true;
}

bool AudioController::MoveEvents(int sourceIndex, const juce::Array<int>& eventIndices, int targetIndex, double delta)
{
    Breadcrumb("MoveEvents src_track_index = " + juce::String(sourceIndex) +
               ", event_indices = " + ListText(eventIndices) + ", dst_track_index = " + juce::String(targetIndex) +
               ", delta = " + Number(delta));
    if (eventIndices.isEmpty() || GetAudioTrackProcessor(sourceIndex) == nullptr ||
        GetAudioTrackProcessor(targetIndex) == nullptr)
        return false;
    // Repeated indices would otherwise shift an event twice, or move a second event to the target
    // track.
    const auto events = DistinctDescending(eventIndices);
    undoManager.beginNewTransaction("Move Audio File");
    // Within one track each event is shifted by an action of its own, and the result says whether
    // at least one moved. Between tracks an event is removed and added again instead.
    if (sourceIndex == targetIndex)
    {
        bool moved = false;
        for (const int e : events)
        {
            if (undoManager.perform(new MoveAudioEventAction(*this, sourceIndex, e, delta)))
            {
                moved = true;
            }
            else
            {
                DBG("Failed to move event.");
            }
        }
        return moved;
    }
    for (const int e : events)
    {
        // Path and offset have to be read before the removal; after it, the index names another
        // event or none.
        AudioEventInfo info;
        if (!GetEventInfo(sourceIndex, e, info))
        {
            if (auto* report = Sentry())
                report->addBreadcrumb(SentryWrapper::Problem, "Failed to get event info.");
            continue;
        }
        // The event is added to the target only once it has left the source, so a refusal cannot
        // leave it on both tracks.
        if (!PerformLogged(undoManager, new RemoveAudioEventAction(*this, sourceIndex, e), Sentry(),
                           "Failed to remove event."))
            continue;
        // Only the offset changes: an event at 2.5 s with a delta of -1 arrives at 1.5 s.
        PerformLogged(undoManager, new AddAudioEventAction(*this, targetIndex, info.path, info.offset + delta),
                      Sentry(), "Failed to add event.");
    }
    return true;
}

// ---- Queries ----

bool AudioController::GetTrackRecord(int index, TrackRecord& record) const
{
    if (!IsIndex(index, records.size()))
        return false;
    record = records[static_cast<size_t>(index)];
    return true;
}

bool AudioController::GetEventInfo(int trackIndex, int eventIndex, AudioEventInfo& info) const
{
    auto* track = GetAudioTrackProcessor(trackIndex);
    if (track == nullptr)
        return false;
    // `info` is written only when the event exists, so on false the caller's values are unchanged.
    const auto event = track->GetEventInfo(eventIndex);
    if (!event)
        return false;
    info.path = event->path;
    info.offset = event->offset.value;
    info.length = event->length.value;
    return true;
}

bool AudioController::IsEventThumbnailReady(int trackIndex, int eventIndex) const
{
    auto* track = GetAudioTrackProcessor(trackIndex);
    // An index without an audio track counts as ready, as there is no event to wait for.
    return track == nullptr || track->IsEventLoaded(eventIndex);
}

double AudioController::GetTrackEndTime(int index)
{
    if (auto* track = GetAudioTrackProcessor(index))
        return track->GetEndTime().value;
    auto* processor = GetSingerProcessor(index);
    Singer* singer = processor != nullptr ? processor->GetSinger() : nullptr;
    if (singer == nullptr)
        return 0.0;
    // A length that is not positive is taken as not worked out yet, and with a ready voice it is
    // computed here. This query can therefore change the Singer, and its first call may cost more
    // than later ones.
    double length = singer->GetSynthesizedLength();
    if (length <= 0.0 && singer->IsReady() && singer->UpdateSynthesizedLength())
        length = singer->GetSynthesizedLength();
    // NaN, infinity and negative lengths become 0, so callers can use the result in sums and
    // comparisons directly.
    return std::isfinite(length) && length > 0.0 ? length : 0.0;
}

int AudioController::GetNumEvents(int index) const
{
    auto* track = GetAudioTrackProcessor(index);
    return track != nullptr ? track->GetNumEvents() : 0;
}

double AudioController::GetMeasureLength(double seconds) const
{
    // Written as a negation so that NaN is caught along with negative times. One second is the
    // answer wherever no length can be worked out, so callers do not get zero from these cases.
    if (!(seconds >= 0.0))
        return 1.0;
    // Signature and tempo are looked up at this one moment; a tempo change later in the measure is
    // not taken into account.
    const int clock = tempoTrack.SecondsToClock(Seconds{seconds}).value;
    // Required by GetEventAt; the index it receives is not used here.
    int at = -1;
    const auto signature = timeSignatureTrack.GetEventAt(clock, at);
    const auto tempoMark = tempoTrack.GetEventAt(clock, at);
    if (!signature.isValid() || !tempoMark.isValid())
        return 1.0;
    const double beats = signature.getProperty(ids::Beats);
    const double beatType = signature.getProperty(ids::BeatType);
    const double tempo = tempoMark.getProperty(ids::Tempo);
    if (beatType == 0.0 || tempo == 0.0)
        return 1.0;
    // The tempo counts quarters per minute, and 4 / beatType is the beat in quarters. At tempo
    // 120, 4/4 gives 1 * 0.5 * 4 = 2 s and 6/8 gives 0.5 * 0.5 * 6 = 1.5 s.
    return 4.0 / beatType * 60.0 / tempo * beats;
}

double AudioController::GetSnapOffset(double seconds, double pixelsPerSecond) const
{
    if (pixelsPerSecond == 0.0)
        return 0.0;
    // The zoom picks the grid: 10 pixels per second is 0.1 s per pixel and snaps to quarters, 100
    // is 0.01 and snaps to sixteenths, 400 is 0.0025 and does not snap.
    const double secondsPerPixel = 1.0 / pixelsPerSecond;
    int grid = 0;
    if (secondsPerPixel > 0.05)
        grid = kQuarterClocks;
    else if (secondsPerPixel > 0.005)
        grid = kSixteenthClocks;
    else
        return 0.0;
    const int clock = tempoTrack.SecondsToClock(Seconds{seconds}).value;
    // Snaps in clocks, so the grid follows tempo changes, and returns the distance to add, which
    // may be negative. At a constant tempo of 120 and the quarter grid, 1.3 s is clock 2496,
    // rounds to 2880 or 1.5 s, and gives 0.2.
    const double snapped = std::round(static_cast<double>(clock) / grid) * grid;
    return tempoTrack.ClockToSeconds(Clock{static_cast<std::int32_t>(snapped)}).value - seconds;
}

int AudioController::GetNumTracks() const
{
    // Counts the graph's track nodes, while many of the editing calls check an index against
    // records; the two lists must therefore keep the same length.
    return static_cast<int>(trackNodes.size());
}

// ---- Drawing ----

namespace
{
// What WalkGrid calls for each line it finds. A callback may be left empty, and its lines are then
// skipped.
struct GridLines
{
    // x, the measure's running number (from 1) and its index within its segment (from 0).
    std::function<void(float x, int number, int measureInSegment)> measure;
    std::function<void(float x)> beat;
    std::function<void(float x)> sixteenth;
};

// The walk over the time-signature segments that both the ruler and the lane grid draw.
void WalkGrid(const TempoTrack& tempo, const TimeSignatureTrack& signatures, float width, double start, double end,
              const GridLines& lines)
{
    // The negated comparisons also reject NaN. Both divisors used below, the time span and the
    // width, are greater than zero after this.
    if (!(end > start) || !(width > 0.0f))
        return;
    const double secondsPerPixel = (end - start) / width;
    const int startClock = tempo.SecondsToClock(Seconds{start}).value;
    const int endClock = tempo.SecondsToClock(Seconds{end}).value;
    // Positions are linear in time, not in clocks, so a tempo change alters the spacing of the
    // lines. With a width of 800 and a range from 10 s to 18 s, a clock at 12 s lands on x = 200.
    auto xOf = [&](std::int64_t clock)
    {
        const double time = tempo.ClockToSeconds(Clock{static_cast<std::int32_t>(clock)}).value;
        return static_cast<float>(width * (time - start) / (end - start));
    };
    const juce::ValueTree tree = signatures.GetTree();
    int number = 1;
    for (int k = 0; k < tree.getNumChildren(); ++k)
    {
        const auto event = tree.getChild(k);
        const int segmentStart = event.getProperty(ids::Clock);
        const int beats = event.getProperty(ids::Beats);
        const int beatType = event.getProperty(ids::BeatType);
        const bool last = k + 1 == tree.getNumChildren();
        // The last segment ends one clock past the visible range, so that a measure starting
        // exactly at endClock is still counted and drawn.
        const std::int64_t segmentEnd = last ? static_cast<std::int64_t>(endClock) + 1
                                             : static_cast<int>(tree.getChild(k + 1).getProperty(ids::Clock));
        // A beat type above 3840 would give a beat of 0 clocks, and with it a division by zero
        // below. Such a segment is skipped and adds nothing to the measure numbers.
        if (beatType <= 0 || beats <= 0 || kWholeClocks / beatType <= 0)
            continue;
        // In 6/8 a beat has 480 clocks and a measure 2880.
        const int clocksPerBeat = kWholeClocks / beatType;
        const std::int64_t clocksPerMeasure = static_cast<std::int64_t>(beats) * clocksPerBeat;
        // Rounded up, so a measure cut short by the next signature counts as a whole one: 10000
        // clocks of 4/4 make 3 measures.
        const std::int64_t measures = (segmentEnd - segmentStart + clocksPerMeasure - 1) / clocksPerMeasure;
        // Measures wholly before the visible range are only counted.
        std::int64_t m = std::max<std::int64_t>(0, (startClock - segmentStart) / clocksPerMeasure - 1);
        // m begins one measure before the one that holds the range's start, but not below 0. With
        // startClock 10000 in 4/4 from clock 0, 10000 / 3840 is 2, so the walk begins at 1, and
        // the second test below drops that measure because it ends at 7680.
        for (; m < measures; ++m)
        {
            const std::int64_t measureClock = segmentStart + m * clocksPerMeasure;
            if (measureClock > endClock)
                break;
            if (measureClock + clocksPerMeasure < startClock)
                continue;
            // Thins out the measure lines as the view zooms out: from 0.075 s per pixel every 5th
            // is kept, from 0.1 every 10th, from 0.5 every 50th. Counting by m restarts at each
            // signature, so the first measure of a segment passes at any zoom.
            const bool drawn = (m % 5 == 0 || secondsPerPixel < 0.075) && (m % 10 == 0 || secondsPerPixel < 0.1) &&
                               (m % 50 == 0 || secondsPerPixel < 0.5);
            if (drawn && lines.measure)
                lines.measure(xOf(measureClock), number + static_cast<int>(m), static_cast<int>(m));
            // The beats of a measure are not checked against the range one by one, so a measure
            // that is partly visible can hand the callbacks an x outside the width.
            for (int b = 0; b < beats; ++b)
            {
                const std::int64_t beatClock = measureClock + static_cast<std::int64_t>(b) * clocksPerBeat;
                // Beat 0 coincides with the measure's own line.
                if (b > 0 && secondsPerPixel < 0.05 && lines.beat)
                    lines.beat(xOf(beatClock));
                if (secondsPerPixel < 0.005 && lines.sixteenth)
                    for (int s = kSixteenthClocks; s < clocksPerBeat; s += kSixteenthClocks)
                        lines.sixteenth(xOf(beatClock + s));
            }
        }
        // Adds all measures of the segment, also those not visited, so that the numbers do not
        // depend on the visible range. After 4 measures the next segment starts at 5.
        number += static_cast<int>(measures);
    }
}
} // namespace

void AudioController::DrawTimeRuler(juce::Graphics& g, juce::Rectangle<float> area, double start, double end)
{
    const float top = area.getY();
    const float height = area.getHeight();
    // Needed to measure the number's text, so that its box is exactly as wide as the digits.
    const auto font = g.getCurrentFont();
    GridLines lines;
    // The callbacks capture by reference, which holds because WalkGrid runs them before this
    // method returns.
    lines.measure = [&](float x, int number, int)
    {
        g.fillRect(x - 0.5f, top, 1.0f, height);
        const juce::String text(number);
        const float textWidth = font.getStringWidthFloat(text);
        g.drawText(text, juce::Rectangle<float>(x + 5.0f, top, textWidth, height), juce::Justification::topLeft, false);
    };
    // Shorter marks stand on the lower edge: with a height of 20, a beat covers the last 6 pixels
    // and a sixteenth the last 3.
    lines.beat = [&](float x) { g.fillRect(x - 0.5f, top + height * 0.7f, 1.0f, height * 0.3f); };
    lines.sixteenth = [&](float x) { g.fillRect(x - 0.5f, top + height * 0.85f, 1.0f, height * 0.15f); };
    WalkGrid(tempoTrack, timeSignatureTrack, area.getWidth(), start, end, lines);
}

void AudioController::DrawTrackGrid(juce::Graphics& g, juce::Rectangle<float> area, double start, double end)
{
    const float top = area.getY();
    const float height = area.getHeight();
    GridLines lines;
    lines.measure = [&](float x, int, int) { g.fillRect(x - 1.0f, top, 2.0f, height); };
    lines.beat = [&](float x) { g.fillRect(x - 0.5f, top, 1.0f, height); };
    WalkGrid(tempoTrack, timeSignatureTrack, area.getWidth(), start, end, lines);
}

void AudioController::DrawTrackContent(int index, juce::Graphics& g, juce::Rectangle<int> area, double start,
                                       double end, int eventIndex)
{
    // eventIndex matters only for audio tracks; a song track draws its notes without regard to it.
    if (auto* track = GetAudioTrackProcessor(index))
    {
        track->DrawEvent(eventIndex, g, area, Seconds{start}, Seconds{end});
        return;
    }
    auto* processor = GetSingerProcessor(index);
    NoteTrack* notes = processor != nullptr ? processor->GetNoteTrack() : nullptr;
    // The range must be positive, because the positions below are divided by its length.
    if (notes == nullptr || !(end > start))
        return;
    const double width = area.getWidth();
    const double height = area.getHeight();
    const juce::ValueTree tree = notes->GetTree();
    for (int k = 0; k < tree.getNumChildren(); ++k)
    {
        const auto note = tree.getChild(k);
        const int clock = note.getProperty(ids::Clock);
        const int duration = note.getProperty(ids::Duration);
        const double noteStart = tempoTrack.ClockToSeconds(Clock{clock}).value;
        // Start and duration are added in 64 bits and capped at the largest 32-bit value, so a
        // very long note cannot overflow into a negative clock.
        const double noteEnd = tempoTrack
                                   .ClockToSeconds(Clock{static_cast<std::int32_t>(std::min<std::int64_t>(
                                       static_cast<std::int64_t>(clock) + duration, 2147483647))})
                                   .value;
        // Notes that reach into the range from either side are kept; their bars then extend past
        // the edge.
        if (noteEnd < start || noteStart > end)
            continue;
        const double x = (noteStart - start) * width / (end - start);
        const double w = (noteEnd - noteStart) * width / (end - start);
        // The height stands for 100 semitones, with note 103 at the top. At a height of 200, note
        // 60 lies at 43 * 2 = 86. Each bar is 1 pixel high whatever the height of the lane.
        const double y = (103 - GetNoteNumber(note)) * height / 100.0;
        g.fillRect(juce::Rectangle<double>(x, y, w, 1.0).toFloat());
    }
}

// ---- Song-track forwarders ----

namespace
{
// Folds the two cases, no singer processor and a processor without its Singer, into one null, so
// the forwarders below need a single check.
Singer* SingerOf(const AudioController& controller, int index)
{
    auto* processor = controller.GetSingerProcessor(index);
    return processor != nullptr ? processor->GetSinger() : nullptr;
}
} // namespace

bool AudioController::FreezeTrack(int index)
{
    Singer* singer = SingerOf(*this, index);
    if (singer == nullptr)
        return false;
    // Render state 1 is a freeze in progress, as IsTrackFreezing shows; it counts as success and
    // is not started a second time.
    return singer->GetRenderState() == 1 || singer->StartFreeze();
}

void AudioController::StopTrackSynthesis(int index)
{
    if (Singer* singer = SingerOf(*this, index))
        singer->Stop();
}

void AudioController::UnfreezeTrack(int index)
{
    Singer* singer = SingerOf(*this, index);
    if (singer == nullptr)
        return;
    // The freeze is released before the owner is told, so an owner that asks for the state in
    // reply sees the new one. The command is sent whether or not the track was frozen.
    singer->ReleaseFreeze();
    if (owner != nullptr)
        owner->ControllerCommand(ControllerOwner::kTrackUnfrozen);
}

bool AudioController::IsTrackFrozen(int index) const
{
    Singer* singer = SingerOf(*this, index);
    // Render state 2 is a finished freeze, 1 one that is still running.
    return singer != nullptr && singer->GetRenderState() == 2;
}

bool AudioController::IsTrackFreezing(int index) const
{
    Singer* singer = SingerOf(*this, index);
    return singer != nullptr && singer->GetRenderState() == 1;
}

std::int64_t AudioController::GetFreezeProgress(int index) const
{
    Singer* singer = SingerOf(*this, index);
    // 0 also stands for an index without a Singer, so it does not show by itself that a freeze is
    // about to begin.
    return singer != nullptr ? singer->GetRenderedSamples() : 0;
}

std::int64_t AudioController::GetTrackLengthInSamples(int index) const
{
    Singer* singer = SingerOf(*this, index);
    return singer != nullptr ? static_cast<std::int64_t>(singer->GetLengthInSamples()) : 0;
}

juce::ValueTree AudioController::GetVoiceInformation(int index) const
{
    Singer* singer = SingerOf(*this, index);
    // A ValueTree shares its data when it is assigned, so the deep copy keeps a caller's edits
    // away from the Singer's own tree.
    return singer != nullptr ? singer->GetVoiceInformation().createCopy() : juce::ValueTree();
}

bool AudioController::LoadVoice(int index, const juce::ValueTree& voiceInformation)
{
    Singer* singer = SingerOf(*this, index);
    return singer != nullptr && singer->LoadVoice(voiceInformation);
}

ITrackControl::SelectedVoices AudioController::GetSelectedVoices(int index) const
{
    // The index only decides whether there is an answer. The selections come from the shared map
    // as a whole, so each song track gives the same result.
    if (SingerOf(*this, index) == nullptr)
        return {};
    return AllSelectedVoicesMap::GetSharedInstance()->GetAll();
}

bool AudioController::LoadTrackState(int index, const juce::ValueTree& state, bool keepSharedMarks, bool& voiceReplaced)
{
    auto* processor = GetSingerProcessor(index);
    // On this early return voiceReplaced is not written, so the caller should set it beforehand.
    if (processor == nullptr || processor->GetSinger() == nullptr)
        return false;
    return processor->ImportState(state, keepSharedMarks, true, voiceReplaced);
}

bool AudioController::LoadFromMIDI(int index, const juce::MidiMessageSequence* notes,
                                   const juce::MidiMessageSequence& tempo,
                                   const juce::MidiMessageSequence& timeSignatures, short timeFormat, double grid,
                                   bool skipMarks, bool keyRelativeSolfege, const juce::String& defaultLyric)
{
    // Loads at once into an existing track. Unlike ImportMIDIData, it neither adds a track nor
    // waits for the voice to become ready.
    Singer* singer = SingerOf(*this, index);
    return singer != nullptr && singer->LoadFromMIDI(notes, tempo, timeSignatures, timeFormat, grid, skipMarks,
                                                     skipMarks, keyRelativeSolfege, defaultLyric, true);
}

bool AudioController::LoadFromZQX(int index, hvsynthesisdata::HVSingerData& data, bool skipMarks)
{
    Singer* singer = SingerOf(*this, index);
    // skipMarks fills both of the loader's skip parameters, so callers of these forwarders cannot
    // set the two apart.
    return singer != nullptr && singer->LoadFromZQX(data, skipMarks, skipMarks, true);
}

bool AudioController::LoadFromMusicXML(int index, const juce::File& path, bool skipMarks, bool keyRelativeSolfege,
                                       const juce::String& defaultLyric)
{
    // Reads the file during the call, whereas ImportMusicXML puts the same load off until the new
    // track's voice has settled.
    Singer* singer = SingerOf(*this, index);
    return singer != nullptr &&
           singer->LoadFromMusicXML(path, skipMarks, skipMarks, keyRelativeSolfege, defaultLyric, true);
}
