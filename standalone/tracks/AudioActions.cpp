/*
 * Carries out the track list's edits as perform/undo pairs that reach the AudioController through
 * AbstractAudioAction's helpers. A track is one index into three parallel lists (track nodes, post
 * nodes, records), so every edit that moves, adds or removes one must keep the three in step.
 * Actions store indices, not pointers, and rely on the undo manager to run them in strict order,
 * so that an index means the same track again when its action is undone or redone. Adding and
 * deleting share PutTrackBack and TakeTrackOut, which are each other's reverse.
 */
#include "standalone/tracks/AudioActions.h"

#include "standalone/tracks/AudioController.h"

#include <algorithm>
#include <cmath>

namespace
{
using Node = juce::AudioProcessorGraph::Node;

bool IsIndex(int index, int count)
{
    return index >= 0 && index < count;
}

// Removes the elements at the `descending` indices and returns them in their list order. Going
// from the highest index down keeps the lower ones valid: from A B C D E with {3, 1} it takes D,
// then B, returns B D and leaves A C E.
template <typename T>
std::vector<T> TakeOut(std::vector<T>& list, const std::vector<int>& descending)
{
    std::vector<T> taken;
    for (const int i : descending)
    {
        taken.insert(taken.begin(), list[static_cast<size_t>(i)]);
        list.erase(list.begin() + i);
    }
    return taken;
}

// Reverses a move: lifts the block that starts at `destination` and spreads it over its old
// indices. These must ascend, so that every insertion lands on its final place: A C E B D with
// destination 3 and {1, 3} becomes A C E, then A B C E, then A B C D E.
template <typename T>
void PutBack(std::vector<T>& list, int destination, const std::vector<int>& ascending)
{
    const auto first = list.begin() + destination;
    std::vector<T> block(first, first + static_cast<std::ptrdiff_t>(ascending.size()));
    list.erase(first, first + static_cast<std::ptrdiff_t>(ascending.size()));
    for (size_t k = 0; k < ascending.size(); ++k)
        list.insert(list.begin() + ascending[k], block[k]);
}
} // namespace

void SetPostParameter(juce::AudioProcessor& post, int parameter, double value, bool notifyHost)
{
    const auto& parameters = post.getParameters();
    // std::clamp would let a NaN through to the parameter, so non-finite values stop here.
    if (parameter < 0 || parameter >= parameters.size() || !std::isfinite(value))
        return;
    const double minimum = parameter == 0 ? -100.0 : -1.0;
    const double maximum = parameter == 0 ? 10.0 : 1.0;
    // 0 dB becomes 100 / 110 = 0.909, and a centred pan of 0 becomes 0.5.
    const auto normalised = static_cast<float>(std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0));
    // setValueNotifyingHost also tells the parameter's listeners; setValue changes the value
    // silently.
    if (notifyHost)
        parameters[parameter]->setValueNotifyingHost(normalised);
    else
        parameters[parameter]->setValue(normalised);
}

// ---- AbstractAudioAction ----

AbstractAudioAction::~AbstractAudioAction() = default;

bool AbstractAudioAction::AddTrackToGraph(int index, const TrackRecord& record, std::unique_ptr<Singer>& singer,
                                          const juce::MemoryBlock& state)
{
    return controller.AddTrackToGraph(index, record, singer, state);
}

bool AbstractAudioAction::RemoveTrackFromGraph(int index, std::unique_ptr<Singer>& singer, juce::MemoryBlock& state)
{
    return controller.RemoveTrackFromGraph(index, singer, state);
}

void AbstractAudioAction::Suspend(bool suspend)
{
    controller.SuspendProcessing(suspend);
}

bool AbstractAudioAction::AnyTrackSoloed() const
{
    return !controller.GetSoloTracks().isEmpty();
}

void AbstractAudioAction::MakeSoloed(int index)
{
    controller.SetTrackPlayState(index, TrackRecord::Solo);
}

int AbstractAudioAction::TrackCount() const
{
    return static_cast<int>(controller.records.size());
}

bool AbstractAudioAction::IsAudioTrack(int index) const
{
    return controller.GetAudioTrackProcessor(index) != nullptr;
}

void AbstractAudioAction::SendGraphChange()
{
    // The message is delivered later on the message thread, and several sent before that arrive as
    // one.
    controller.GetGraph().sendChangeMessage();
}

// This and the next two return the controller's own lists, so a change to one must be made to all
// three.
std::vector<Node::Ptr>& AbstractAudioAction::TrackNodes()
{
    return controller.trackNodes;
}

std::vector<Node::Ptr>& AbstractAudioAction::PostNodes()
{
    return controller.postNodes;
}

std::vector<TrackRecord>& AbstractAudioAction::Records()
{
    return controller.records;
}

// ---- Volume, pan, name ----

bool ChangeVolAction::Apply(double volume)
{
    if (!IsIndex(index, TrackCount()))
        return false;
    // The record takes the value as given while the parameter is clamped: 12 dB is recorded as 12
    // but set as 10.
    Records()[static_cast<size_t>(index)].volume = volume;
    // The record is updated even when the post list has no entry at this index.
    if (static_cast<size_t>(index) < PostNodes().size())
        SetPostParameter(*PostNodes()[static_cast<size_t>(index)]->getProcessor(), 0, volume, true);
    return true;
}

bool ChangePanAction::Apply(double pan)
{
    if (!IsIndex(index, TrackCount()))
        return false;
    Records()[static_cast<size_t>(index)].pan = pan;
    if (static_cast<size_t>(index) < PostNodes().size())
        SetPostParameter(*PostNodes()[static_cast<size_t>(index)]->getProcessor(), 1, pan, true);
    return true;
}

ChangeTrackNameAction::ChangeTrackNameAction(AudioController& c, int trackIndex, const juce::String& name)
    : AbstractAudioAction(c), index(trackIndex), newName(name)
{
    // With an index that does not fit, the old name stays empty, and Apply refuses such an index
    // as well.
    if (IsIndex(index, TrackCount()))
        oldName = Records()[static_cast<size_t>(index)].name;
}

bool ChangeTrackNameAction::Apply(const juce::String& name)
{
    if (!IsIndex(index, TrackCount()))
        return false;
    Records()[static_cast<size_t>(index)].name = name;
    return true;
}

// ---- Adding and deleting tracks ----

bool AbstractAudioAction::PutTrackBack(int index, TrackRecord& record, std::unique_ptr<Singer>& singer,
                                       const juce::MemoryBlock& state, bool connect)
{
    // Unlike IsIndex, this admits index == TrackCount(), which appends the track.
    if (index < 0 || index > TrackCount())
        return false;
    Suspend(true);
    record.state = TrackRecord::Normal;
    // Asked before the track goes in, so that the answer concerns the other tracks alone.
    const bool soloed = AnyTrackSoloed();
    const bool added = AddTrackToGraph(index, record, singer, state);
    if (added)
    {
        // AddTrackAction passes false because PostActionOfAddTrack does the wiring; undoing a
        // deletion has no such companion and passes true.
        if (connect)
            controller.ConnectTrack(index, false);
        if (soloed)
            MakeSoloed(index);
    }
    // Reached whether or not the track was added, so a failure does not leave the graph suspended.
    Suspend(false);
    return added;
}

bool AbstractAudioAction::TakeTrackOut(int index, TrackRecord& record, std::unique_ptr<Singer>& singer,
                                       juce::MemoryBlock& state)
{
    if (!IsIndex(index, TrackCount()))
        return false;
    Suspend(true);
    // Live changes that made no undo step of their own (a moving slider's volume) survive a redo.
    record = Records()[static_cast<size_t>(index)];
    // A track that is put back later therefore comes back unselected.
    record.selected = false;
    const bool removed = RemoveTrackFromGraph(index, singer, state);
    Suspend(false);
    return removed;
}

AddTrackAction::AddTrackAction(AudioController& c, int trackIndex, const TrackRecord& trackRecord)
    : AbstractAudioAction(c), index(trackIndex), record(trackRecord)
{
}

AddTrackAction::~AddTrackAction() = default;

// The first time, `singer` and `state` are empty and the track starts from its record; a redo
// hands back what undo took out.
bool AddTrackAction::perform()
{
    return PutTrackBack(index, record, singer, state, false);
}

bool AddTrackAction::undo()
{
    return TakeTrackOut(index, record, singer, state);
}

DeleteTrackAction::DeleteTrackAction(AudioController& c, int trackIndex) : AbstractAudioAction(c), index(trackIndex) {}

DeleteTrackAction::~DeleteTrackAction() = default;

// While the track is deleted, this action owns its Singer and state, so they are lost when the
// action drops out of the undo history.
bool DeleteTrackAction::perform()
{
    return TakeTrackOut(index, record, singer, state);
}

bool DeleteTrackAction::undo()
{
    return PutTrackBack(index, record, singer, state, true);
}

// Runs after AddTrackAction, since the track must exist before it can be wired. Its undo has
// nothing to do, because AddTrackAction's undo takes the whole track out.
bool PostActionOfAddTrack::perform()
{
    // New connections rebuild the graph's rendering, which must not meet a block in flight.
    Suspend(true);
    controller.ConnectTrack(index, false);
    Suspend(false);
    return true;
}

// ---- Copying and moving tracks ----

CopySelectedTrackAction::CopySelectedTrackAction(AudioController& c) : AbstractAudioAction(c)
{
    // With tracks 1 and 3 selected, `sources` becomes {3, 1} and `insertIndex` 4. With none
    // selected `insertIndex` stays -1, which makes perform refuse.
    const auto& records = Records();
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (records[static_cast<size_t>(i)].selected)
        {
            sources.insert(sources.begin(), i);
            insertIndex = i + 1;
        }
}

CopySelectedTrackAction::~CopySelectedTrackAction() = default;

bool CopySelectedTrackAction::perform()
{
    if (insertIndex < 0 || insertIndex > TrackCount())
        return false;
    Suspend(true);
    bool all = true;
    // Every copy goes in at the same index, and a later one pushes the earlier one up. With
    // sources {3, 1} and index 4, the copy of 3 ends at 5 and the copy of 1 at 4, so the copies
    // keep the order of their originals. The sources all lie below `insertIndex`, so their indices
    // stay valid meanwhile.
    for (const int b : sources)
    {
        TrackRecord copy = Records()[static_cast<size_t>(b)];
        copy.name += "_copy";
        copy.selected = false;
        if (state.isEmpty())
            TrackNodes()[static_cast<size_t>(b)]->getProcessor()->getStateInformation(state);
        if (!AddTrackToGraph(insertIndex, copy, singer, state))
        {
            all = false;
            continue;
        }
        controller.ConnectTrack(insertIndex, false);
        // Both are looked up after the insertion; a track that is not an audio track gives null
        // and has no events to copy.
        auto* from = controller.GetAudioTrackProcessor(b);
        auto* to = controller.GetAudioTrackProcessor(insertIndex);
        if (from != nullptr && to != nullptr)
            for (int e = 0; e < from->GetNumEvents(); ++e)
                if (const auto info = from->GetEventInfo(e))
                    to->AddEvent(info->path, info->offset);
    }
    Suspend(false);
    return all;
}

bool CopySelectedTrackAction::undo()
{
    // The copies must still be a full block from `insertIndex` on.
    if (insertIndex < 0 || TrackCount() < insertIndex + static_cast<int>(sources.size()))
        return false;
    Suspend(true);
    bool all = true;
    // Each removal moves the next copy down to `insertIndex`, so the index stays the same. The
    // removal stands before `&& all` so that it runs even after an earlier one failed.
    for (size_t k = 0; k < sources.size(); ++k)
        all = RemoveTrackFromGraph(insertIndex, singer, state) && all;
    Suspend(false);
    return all;
}

// `target` counts positions with the selected tracks still in place, `destination` without them.
// With tracks 1 and 3 selected and target 5, both lie before the target, so `destination` becomes
// 3.
MoveSelectedTracksAction::MoveSelectedTracksAction(AudioController& c, int target)
    : AbstractAudioAction(c), destination(target)
{
    const auto& records = Records();
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (records[static_cast<size_t>(i)].selected)
        {
            sources.push_back(i);
            if (i < target)
                --destination;
        }
}

// Reorders the three lists alone; the graph keeps its nodes and connections, so it is not
// suspended.
bool MoveSelectedTracksAction::perform()
{
    const int count = TrackCount();
    // `sources` ascends, so checking its last entry covers them all. The upper limit for
    // `destination` is the length of the list without the block: five tracks with two moving allow
    // 0 to 3.
    if (sources.empty() || sources.back() >= count || destination < 0 ||
        destination > count - static_cast<int>(sources.size()))
        return false;
    std::vector<int> descending(sources.rbegin(), sources.rend());
    // The lists are cut with the same indices and refilled at the same position, or a track's
    // record would end up beside another track's nodes.
    auto nodes = TakeOut(TrackNodes(), descending);
    auto posts = TakeOut(PostNodes(), descending);
    auto records = TakeOut(Records(), descending);
    TrackNodes().insert(TrackNodes().begin() + destination, nodes.begin(), nodes.end());
    PostNodes().insert(PostNodes().begin() + destination, posts.begin(), posts.end());
    Records().insert(Records().begin() + destination, records.begin(), records.end());
    return true;
}

bool MoveSelectedTracksAction::undo()
{
    const int count = TrackCount();
    if (sources.empty() || sources.back() >= count || destination < 0 ||
        destination > count - static_cast<int>(sources.size()))
        return false;
    // `sources` is already in the ascending order that PutBack needs.
    PutBack(TrackNodes(), destination, sources);
    PutBack(PostNodes(), destination, sources);
    PutBack(Records(), destination, sources);
    return true;
}

// ---- Events ----

bool AddAudioEventAction::perform()
{
    if (!IsIndex(index, TrackCount()))
        return false;
    if (auto* track = controller.GetAudioTrackProcessor(index))
        track->AddEvent(path, Seconds{offset});
    SendGraphChange();
    return true;
}

bool AddAudioEventAction::undo()
{
    if (!IsIndex(index, TrackCount()))
        return false;
    // Edits made after this one have been undone by now, so the last event is the one perform
    // added.
    if (auto* track = controller.GetAudioTrackProcessor(index); track != nullptr && track->GetNumEvents() > 0)
        track->RemoveEvent(track->GetNumEvents() - 1);
    SendGraphChange();
    return true;
}

RemoveAudioEventAction::RemoveAudioEventAction(AudioController& c, int trackIndex, int event)
    : AbstractAudioAction(c), index(trackIndex), eventIndex(event)
{
    // Path and offset are copied now because undo needs them when the event is gone.
    if (auto* track = controller.GetAudioTrackProcessor(index))
        if (const auto info = track->GetEventInfo(eventIndex))
        {
            path = info->path;
            offset = info->offset.value;
        }
}

bool RemoveAudioEventAction::perform()
{
    // Looked up on each run and never stored, since a track that was deleted and restored has a
    // new processor.
    auto* track = controller.GetAudioTrackProcessor(index);
    if (track == nullptr || !track->RemoveEvent(eventIndex))
        return false;
    SendGraphChange();
    return true;
}

bool RemoveAudioEventAction::undo()
{
    auto* track = controller.GetAudioTrackProcessor(index);
    // The event returns to its old index, so that earlier actions holding event indices still mean
    // the same events.
    if (track == nullptr || !track->InsertEvent(eventIndex, path, Seconds{offset}))
        return false;
    SendGraphChange();
    return true;
}

MoveAudioEventAction::MoveAudioEventAction(AudioController& c, int trackIndex, int event, double delta)
    : AbstractAudioAction(c), index(trackIndex), eventIndex(event)
{
    if (auto* track = controller.GetAudioTrackProcessor(index))
        if (const auto info = track->GetEventInfo(eventIndex))
            oldOffset = info->offset.value;
    // Both offsets are kept, because a stopped move cannot be reversed by subtracting delta: from
    // 2.0 with delta -3.0 the new offset is 0, and undo must return to 2.0.
    const double moved = oldOffset + delta;
    newOffset = moved > 0.0 ? moved : 0.0;
}

bool MoveAudioEventAction::Apply(double offset)
{
    auto* track = controller.GetAudioTrackProcessor(index);
    // The event is checked first, so that a stale index makes the action fail and sends no change
    // message.
    if (track == nullptr || track->GetEventProcessor(eventIndex) == nullptr)
        return false;
    track->SetEventOffset(eventIndex, Seconds{offset});
    SendGraphChange();
    return true;
}
