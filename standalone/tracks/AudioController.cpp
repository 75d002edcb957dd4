/*
 * Builds and runs an audio graph in which a track's processor feeds a post stage, and the post
 * stages feed a single output node. Three parallel lists (track nodes, post nodes, records) share
 * one index, so adding a track inserts into all of them at the same place. The audio callback
 * renders the graph, advances the play head and leaves the new position in two atomics, which a
 * timer on the message thread turns into listener calls. Transport changes take the controller
 * lock for the play head and call listeners once it is released. Edits to the shared marks are
 * bracketed by a before and an after call that suspend the other song tracks.
 */
#include "standalone/tracks/AudioController.h"

#include "document/BinaryTreeReader.h"
#include "document/ParameterSaveActions.h"
#include "standalone/audio/TrackPostProcessor.h"

namespace
{
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using Connection = juce::AudioProcessorGraph::Connection;

// Long enough to ride out a phrase's first read on a busy machine.
constexpr double kRenderAheadSeconds = 2.0;

juce::String Flag(bool value)
{
    return value ? "True" : "False";
}
} // namespace

AudioController::AudioController(juce::AudioDeviceManager& devices, juce::ApplicationCommandManager* commands,
                                 SentryWrapper* const* sentryHolder, VoiceCatalog* voiceCatalog,
                                 SpeakerDataDownloadManager* downloadManager, ControllerOwner* ownerComponent)
    : graph(std::make_unique<juce::AudioProcessorGraph>()), deviceManager(devices), commandManager(commands),
      sentry(sentryHolder), catalog(voiceCatalog), downloads(downloadManager), owner(ownerComponent)
{
    // One output node for the controller's whole life: tracks wired before the first device start,
    // or before any later one, stay wired.
    graph->setPlayConfigDetails(0, 2, playHead.getSampleRate(), blockSize.load());
    outputNode = graph->addNode(std::make_unique<IO>(IO::audioOutputNode));
    // GetNextAudioBlock passes this same buffer to the graph for each block, so its storage is
    // reserved here, ahead of the audio thread's use.
    noMidi.ensureSize(256);
    startTimer(20);
    undoManager.addChangeListener(this);
}

AudioController::~AudioController()
{
    // The timer and the undo listener go first, so neither can call into a controller that is
    // being taken apart. The history is cleared while the graph and the lists still exist for its
    // actions. Node handles are reference-counted: one still held here would keep its processor
    // alive past the graph's reset.
    stopTimer();
    undoManager.removeChangeListener(this);
    undoManager.clearUndoHistory();
    pendingSnapshots.clear();
    listeners.clear();
    records.clear();
    postNodes.clear();
    trackNodes.clear();
    outputNode = nullptr;
    // The track processors go before the shared tracks and the event services they refer to.
    graph.reset();
}

void AudioController::Breadcrumb(const juce::String& text) const
{
    // Sentry() follows the owner's pointer on each call, so a wrapper that is created or cleared
    // later is picked up without telling the controller.
    if (auto* report = Sentry())
        report->addBreadcrumb(SentryWrapper::Normal, text);
}

void AudioController::ShowNotice(const ControllerOwner::Notice& notice) const
{
    if (owner != nullptr)
        owner->ShowNotice(notice);
}

// Starting remembers the current position, and a stop may return to it: play from 4.0 s, stop at
// 9.5 s, and the position becomes 4.0 s again when the owner asks for that.
void AudioController::TransportPlay(bool play, bool notify)
{
    Breadcrumb("TransportPlay new state = " + Flag(play));
    const bool returnToStart = owner != nullptr && owner->ReturnsToStartOnStop();
    Seconds start;
    {
        const juce::ScopedLock sl(lock);
        if (play)
            playStartPosition = playHead.GetPositionSeconds();
        playHead.transportPlay(play);
        start = playStartPosition;
    }
    // Outside the lock, because SetPlayPosition calls listeners. They hear the new position before
    // the stop itself, and they hear it even when `notify` is false.
    if (!play && returnToStart)
        SetPlayPosition(start);
    if (notify)
        listeners.call([play](PlayControlListener& l) { l.PlayStateChanged(play); });
}

void AudioController::TransportLoop(bool loop, bool notify)
{
    Breadcrumb("TransportLoop new state = " + Flag(loop));
    {
        const juce::ScopedLock sl(lock);
        playHead.setLooping(loop);
    }
    if (notify)
        listeners.call([loop](PlayControlListener& l) { l.LoopStateChanged(loop); });
}

// Listeners are called only when this switches looping off: a range of 2.0 to 2.0 does so while
// looping, 2.0 to 4.0 just stores the range.
void AudioController::SetLoopRange(LoopRange range)
{
    Breadcrumb("SetLoopRange start = " + juce::String(range.start.value) + ", end = " + juce::String(range.end.value));
    bool switchedOff = false;
    {
        const juce::ScopedLock sl(lock);
        playHead.SetLoopRange(range);
        // An empty loop never stays active.
        if (range.start.value == range.end.value && playHead.isLooping())
        {
            playHead.setLooping(false);
            switchedOff = true;
        }
    }
    if (switchedOff)
        listeners.call([](PlayControlListener& l) { l.LoopStateChanged(false); });
}

LoopRange AudioController::GetLoopRange() const
{
    const juce::ScopedLock sl(lock);
    return playHead.GetLoopRange();
}

// Works only while stopped, and the result never goes below zero: at 48000 Hz, a step of -3 s from
// 1 s gives 48000 - 144000 = -96000 samples, which becomes 0. A delta that has no sample count
// changes nothing.
void AudioController::MovePosition(Seconds delta)
{
    Breadcrumb("MovePosition " + juce::String(delta.value));
    Seconds now;
    {
        const juce::ScopedLock sl(lock);
        if (playHead.isPlaying())
            return;
        const auto step = SecondsToSamples(delta, playHead.getSampleRate());
        if (!step)
            return;
        const auto moved = AddSamples(playHead.GetPosition(), *step);
        playHead.SetPosition(moved.value < 0 ? Samples{} : moved);
        // A position the audio thread stored before the jump would otherwise reach listeners at
        // the next timer tick, after the new one, and make the display spring back.
        DropPendingPosition();
        // Read back from the play head, so listeners get the clamped position in whole samples and
        // not the requested sum.
        now = playHead.GetPositionSeconds();
    }
    listeners.call([now](PlayControlListener& l) { l.PlayPositionChanged(now); });
}

void AudioController::MoveToStartPosition()
{
    Breadcrumb("MoveToStartPosition");
    {
        const juce::ScopedLock sl(lock);
        playHead.SetPosition(Samples{});
        DropPendingPosition();
    }
    listeners.call([](PlayControlListener& l) { l.PlayPositionChanged(Seconds{}); });
}

// Also moves the point a stop returns to: start at 4 s, seek to 10 s while playing, and a stop
// goes back to 10 s. A time that cannot be converted to samples leaves the position and the return
// point as they were and calls no listener.
void AudioController::SetPlayPosition(Seconds time)
{
    Breadcrumb("SetPlayPosition time = " + juce::String(time.value));
    Seconds now;
    {
        const juce::ScopedLock sl(lock);
        const auto samples = SecondsToSamples(time, playHead.getSampleRate());
        if (!samples)
            return;
        playHead.SetPosition(*samples);
        playStartPosition = time;
        DropPendingPosition();
        now = playHead.GetPositionSeconds();
    }
    listeners.call([now](PlayControlListener& l) { l.PlayPositionChanged(now); });
}

// Uses the same two atomics as the audio callback, so listeners hear of the move at the next timer
// tick and not from inside this call.
void AudioController::AdvanceWithoutDevice(Seconds elapsed)
{
    const auto samples = SecondsToSamples(elapsed, playHead.getSampleRate());
    if (!samples || samples->value <= 0)
        return;
    if (const auto position = playHead.AdvanceBlock(*samples))
    {
        // The value is stored before the flag is raised, so a timer tick that sees the flag reads
        // this position or a newer one.
        latestPosition.store(position->value);
        positionPending.store(true);
    }
}

bool AudioController::IsPlaying() const
{
    return playHead.isPlaying();
}

void AudioController::timerCallback()
{
    // The flag is cleared before the value is read: a position stored in between raises it again
    // and is delivered at the next tick. Several blocks within one tick collapse into one call;
    // with 512 samples at 48000 Hz (about 10.7 ms) that is roughly every second block.
    if (!positionPending.exchange(false))
        return;
    const Seconds position{latestPosition.load()};
    listeners.call([position](PlayControlListener& l) { l.PlayPositionChanged(position); });
}

void AudioController::SetBypass(const Node::Ptr& node, bool bypassed)
{
    // Not every processor offers a bypass parameter; one without it relies on the node's own flag.
    if (auto* bypass = node->getProcessor()->getBypassParameter())
        bypass->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
    node->setBypassed(bypassed);
}

bool AudioController::ConnectTrack(int index, bool exclusive)
{
    if (outputNode == nullptr)
    {
        if (auto* report = Sentry())
            report->captureWarning("audio", "I/O node is invalid.");
        return false;
    }
    if (index < 0)
        return true;
    const auto count = static_cast<int>(trackNodes.size());
    if (index < count)
    {
        // The lists are read with one shared index below, so differing lengths make the call fail
        // before anything is wired.
        if (postNodes.size() != trackNodes.size() || records.size() != trackNodes.size())
            return false;
        const auto& track = trackNodes[static_cast<size_t>(index)];
        const auto& post = postNodes[static_cast<size_t>(index)];
        for (int channel = 0; channel < 2; ++channel)
        {
            // Existing connections are left alone, so wiring a track a second time adds nothing.
            const Connection toPost{{track->nodeID, channel}, {post->nodeID, channel}};
            const Connection toOutput{{post->nodeID, channel}, {outputNode->nodeID, channel}};
            if (!graph->isConnected(toPost))
                graph->addConnection(toPost);
            if (!graph->isConnected(toOutput))
                graph->addConnection(toOutput);
            // Applies the stored state again, which lifts the bypass an earlier exclusive call may
            // have put on this track, unless its record says it is muted or silenced by a solo.
            SetTrackPlayState(index, records[static_cast<size_t>(index)].state);
        }
    }
    // Reached also when `index` is at or past the track count: nothing was wired then, but the
    // existing tracks are still cut off.
    if (exclusive)
    {
        for (int j = 0; j < count; ++j)
        {
            if (j == index || j >= static_cast<int>(postNodes.size()))
                continue;
            for (int channel = 0; channel < 2; ++channel)
            {
                const Connection toOutput{{postNodes[static_cast<size_t>(j)]->nodeID, channel},
                                          {outputNode->nodeID, channel}};
                if (graph->isConnected(toOutput))
                    graph->removeConnection(toOutput);
            }
            // Only the node is bypassed; the record keeps its state and the link from track to
            // post stage stays, so a later ConnectTrack for this track can restore it.
            SetBypass(trackNodes[static_cast<size_t>(j)], true);
        }
    }
    return true;
}

void AudioController::SetTrackPlayState(int index, int state)
{
    if (index < 0 || index >= static_cast<int>(records.size()))
        return;
    // Stored before the node is looked at, so ConnectTrack can apply it later.
    records[static_cast<size_t>(index)].state = state;
    if (index >= static_cast<int>(trackNodes.size()))
        return;
    const auto& node = trackNodes[static_cast<size_t>(index)];
    if (state == TrackRecord::Normal || state == TrackRecord::Solo)
        SetBypass(node, false);
    else if (state == TrackRecord::Muted || state == TrackRecord::SilencedBySolo)
        SetBypass(node, true);
}

// An empty Singer holder and an empty state block make the full version create a new Singer with
// an invalid tree as its state.
bool AudioController::AddTrackToGraph(int index, const TrackRecord& record)
{
    std::unique_ptr<Singer> none;
    return AddTrackToGraph(index, record, none, {});
}

// The lists are touched only after both nodes exist, so a refusal leaves them equal in length and
// lined up.
bool AudioController::AddTrackToGraph(int index, const TrackRecord& record, std::unique_ptr<Singer>& singer,
                                      const juce::MemoryBlock& state)
{
    // An index equal to the track count is allowed and appends.
    if (index < 0 || index > static_cast<int>(trackNodes.size()) || graph == nullptr)
        return false;
    std::unique_ptr<juce::AudioProcessor> processor;
    if (record.type == TrackRecord::SongTrack)
    {
        const juce::ValueTree tree =
            state.isEmpty() ? juce::ValueTree() : readBinaryTree(state.getData(), state.getSize());
        // These callbacks capture the controller itself, which must outlive the processors; the
        // destructor ensures that by resetting the graph in its body.
        auto before = [this](HVSingerWrapper& s) { BeforeSharedScoreChange(s); };
        auto after = [this](HVSingerWrapper& s) { AfterSharedScoreChange(s); };
        std::unique_ptr<SingerProcessor> song;
        // An adopted Singer is moved into the processor, leaving the caller's pointer empty. A new
        // one is given the controller's undo manager and its tempo, time-signature and key tracks,
        // which is how new song tracks come to share them.
        if (singer)
            song = std::make_unique<SingerProcessor>(catalog, downloads, sentry, commandManager, this,
                                                     std::move(singer), tree, before, after, engineFactory);
        else
            song = std::make_unique<SingerProcessor>(catalog, downloads, sentry, commandManager, this, &undoManager,
                                                     &tempoTrack, &timeSignatureTrack, &keyTrack, tree, before, after,
                                                     engineFactory);
        // Several tracks cannot all synthesise within one device block: each plays from samples its
        // Singer renders ahead.
        song->SetRenderAhead(kRenderAheadSeconds);
        processor = std::move(song);
    }
    else if (record.type == TrackRecord::AudioTrack)
    {
        processor = std::make_unique<AudioTrackProcessor>(eventServices);
    }
    else
    {
        // Type 1 is never a track.
        return false;
    }
    auto trackNode = graph->addNode(std::move(processor));
    if (trackNode == nullptr)
        return false;
    auto post = std::make_unique<TrackPostProcessor>();
    auto& volume = post->GetVolumeParameter();
    // The record holds plain values, while setValueNotifyingHost expects 0 to 1, so volume and pan
    // go through their parameter's own range.
    volume.setValueNotifyingHost(volume.convertTo0to1(static_cast<float>(record.volume)));
    auto& pan = post->GetPanParameter();
    pan.setValueNotifyingHost(pan.convertTo0to1(static_cast<float>(record.pan)));
    auto postNode = graph->addNode(std::move(post));
    if (postNode == nullptr)
    {
        // Without its post stage the track node would stay in the graph with no list entry
        // pointing to it.
        graph->removeNode(trackNode->nodeID);
        return false;
    }
    trackNodes.insert(trackNodes.begin() + index, trackNode);
    postNodes.insert(postNodes.begin() + index, postNode);
    records.insert(records.begin() + index, record);
    return true;
}

juce::String AudioController::MakeDefaultTrackName(int type)
{
    // The number is used first and then raised, so successive song tracks become Singer1, Singer2
    // and so on, and audio tracks count separately.
    if (type == TrackRecord::SongTrack)
        return "Singer" + juce::String(nameCounters[0]++);
    if (type == TrackRecord::AudioTrack)
        return "Audio" + juce::String(nameCounters[2]++);
    return {};
}

void AudioController::PrepareToPlay(int newBlockSize, double sampleRate)
{
    // Kept for PrepareGraph, which is given a play head but no block size.
    blockSize.store(newBlockSize);
    playHead.setSampleRate(sampleRate);
    graph->setPlayConfigDetails(0, 2, sampleRate, newBlockSize);
    graph->prepareToPlay(sampleRate, newBlockSize);
    // A freeze under way, or one rendered at another rate, cannot play at this one.
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
    {
        auto* processor = GetSingerProcessor(i);
        Singer* singer = processor != nullptr ? processor->GetSinger() : nullptr;
        if (singer == nullptr)
            continue;
        const int freeze = singer->GetRenderState();
        // State 1 is a freeze under way and is always released; state 2 is a finished one, kept
        // only at the same rate. A track frozen at 44100 Hz loses its freeze when the device
        // starts at 48000 Hz.
        if (freeze == 1 || (freeze == 2 && singer->GetFreezeSampleRate() != sampleRate))
            ReleaseFreezeOf(*singer);
    }
    // PrepareGraph may have left another play head on the graph, so the controller's own is put
    // back. The lock keeps the swap from falling inside a block.
    const juce::ScopedLock sl(lock);
    graph->setPlayHead(&playHead);
}

void AudioController::PrepareGraph(HostAudioPlayHead& head)
{
    {
        const juce::ScopedLock sl(lock);
        graph->setPlayHead(&head);
    }
    const double rate = head.getSampleRate();
    // The rate comes from the given head, but the block size is the one last stored by
    // PrepareToPlay, or 512 before the first device start.
    graph->setPlayConfigDetails(0, 2, rate, blockSize.load());
    graph->prepareToPlay(rate, blockSize.load());
}

void AudioController::GetNextAudioBlock(const juce::AudioSourceChannelInfo& info, bool deviceBlock)
{
    // Counted, so that a message-thread operation that holds the lock too long shows.
    if (!lock.tryEnter())
    {
        audioLockWaits.fetch_add(1, std::memory_order_relaxed);
        lock.enter();
    }
    // The lock was entered by hand above, so this guard gives it back on every way out, including
    // the early returns below.
    struct Release
    {
        juce::CriticalSection& held;
        ~Release() { held.exit(); }
    } const release{lock};
    {
        // Held for the whole render, so that a suspend waits for the block in flight: the track
        // actions change the graph only while it is suspended, never while it renders.
        const juce::ScopedLock callback(graph->getCallbackLock());
        // An export may have made the graph non-real-time since the device's source looked: the export
        // renders the graph itself then, so this block stays as the caller cleared it and the
        // transport stays.
        if (deviceBlock && graph->isNonRealtime())
            return;
        // A suspended graph skips the rendering and leaves the buffer as the caller passed it, but
        // the transport below still advances.
        if (!graph->isSuspended())
        {
            if (info.buffer == nullptr)
                return;
            info.clearActiveBufferRegion();
            // Refers to the block's region: no copy, no allocation.
            juce::AudioBuffer<float> region(info.buffer->getArrayOfWritePointers(), info.buffer->getNumChannels(),
                                            info.startSample, info.numSamples);
            // Drops whatever MIDI the graph left there in the previous block; clearing keeps the
            // reserved storage.
            noMidi.clear();
            graph->processBlock(region, noMidi);
        }
    }
    // Advancing comes after rendering, so the processors see the position at which their block
    // starts. It still happens under the controller lock, so a seek cannot slip in between the
    // advance and the stored position and then be overridden by it.
    if (const auto position = playHead.AdvanceBlock(Samples{info.numSamples}))
    {
        latestPosition.store(position->value);
        positionPending.store(true);
    }
}

// Null for an index out of range or a track of another type. The pointer belongs to the graph node
// and must not be kept once the track is removed.
AudioTrackProcessor* AudioController::GetAudioTrackProcessor(int index) const
{
    if (index < 0 || index >= static_cast<int>(records.size()) || index >= static_cast<int>(trackNodes.size()) ||
        records[static_cast<size_t>(index)].type != TrackRecord::AudioTrack)
        return nullptr;
    return dynamic_cast<AudioTrackProcessor*>(trackNodes[static_cast<size_t>(index)]->getProcessor());
}

// Null for anything but a song track, which lets callers loop over all indices and skip the rest.
SingerProcessor* AudioController::GetSingerProcessor(int index) const
{
    if (index < 0 || index >= static_cast<int>(records.size()) || index >= static_cast<int>(trackNodes.size()) ||
        records[static_cast<size_t>(index)].type != TrackRecord::SongTrack)
        return nullptr;
    return dynamic_cast<SingerProcessor*>(trackNodes[static_cast<size_t>(index)]->getProcessor());
}

void AudioController::ReleaseFreezeOf(Singer& singer)
{
    singer.ReleaseFreeze();
    if (owner != nullptr)
        owner->ControllerCommand(ControllerOwner::kTrackUnfrozen);
}

void AudioController::BeforeSharedScoreChange(HVSingerWrapper& caller)
{
    BeforeSharedScoreChange(&caller);
}

// With a null caller, every song track that has a Singer is suspended and saved.
// AfterSharedScoreChange must follow with the same caller and an unchanged track list, because
// snapshots are matched to tracks by order alone.
void AudioController::BeforeSharedScoreChange(const HVSingerWrapper* caller)
{
    pendingSnapshots.clear();
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
    {
        auto* processor = GetSingerProcessor(i);
        if (processor == nullptr || processor->GetSinger() == caller)
            continue;
        processor->suspendProcessing(true);
        juce::ReferenceCountedObjectPtr<BufferForParameterSaveAction> snapshot;
        if (Singer* singer = processor->GetSinger())
        {
            snapshot = new BufferForParameterSaveAction(*singer, 0, 0);
            // Performed on the Singer's undo manager, which takes over the action, so the save
            // becomes part of the history along with the score change.
            singer->GetUndoManager()->perform(new ParameterSaveActionBeforeScoreChange(*singer, snapshot));
        }
        // Pushed even when null: one entry per suspended processor keeps the later matching in
        // step.
        pendingSnapshots.push_back(snapshot);
    }
}

void AudioController::AfterSharedScoreChange(HVSingerWrapper& caller)
{
    AfterSharedScoreChange(&caller);
}

// Must skip exactly the tracks the first half skipped. With song tracks 0, 2 and 3, an audio track
// 1 and track 2 as the caller, the snapshots are those of 0 and 3; this loop gives the last to 3,
// passes over 2 and 1, and gives the remaining one to 0.
void AudioController::AfterSharedScoreChange(const HVSingerWrapper* caller)
{
    // Back to front: each track meets the snapshot made for it.
    for (int i = static_cast<int>(records.size()) - 1; i >= 0 && !pendingSnapshots.empty(); --i)
    {
        auto* processor = GetSingerProcessor(i);
        if (processor == nullptr || processor->GetSinger() == caller)
            continue;
        auto snapshot = pendingSnapshots.back();
        if (Singer* singer = processor->GetSinger(); singer != nullptr && snapshot != nullptr)
            singer->GetUndoManager()->perform(new ParameterSaveActionAfterScoreChange(*singer, snapshot));
        // Resumed only after its timing and curves are handled, so the track does not render in
        // the state between the two halves.
        processor->suspendProcessing(false);
        pendingSnapshots.pop_back();
    }
}

void AudioController::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &undoManager || records.empty())
        return;
    // Nothing to undo and nothing to redo means an empty history, not an edit, so freezes are
    // kept.
    if (!undoManager.canUndo() && !undoManager.canRedo())
        return;
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
    {
        auto* processor = GetSingerProcessor(i);
        Singer* singer = processor != nullptr ? processor->GetSinger() : nullptr;
        if (singer == nullptr)
            continue;
        const int freeze = singer->GetRenderState();
        // A freeze under way is dropped at any change in the history, whichever track it
        // concerned; a finished one only if its own Singer changed since.
        if (freeze == 1 || (freeze == 2 && singer->IsChangedSinceFreeze()))
            ReleaseFreezeOf(*singer);
    }
}

// Goes by the stored states, not by what is bypassed in the graph; indices come out in ascending
// order, and the array is empty when no track is soloed.
juce::Array<int> AudioController::GetSoloTracks() const
{
    juce::Array<int> solo;
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (records[static_cast<size_t>(i)].state == TrackRecord::Solo)
            solo.add(i);
    return solo;
}
