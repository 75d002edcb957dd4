#include "songtrack/SongTrackCore.h"

#include "services/diagnostics/SentryWrapper.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kLowestRate = 240.0;
constexpr double kHighestRate = 192000.0;
// The piece a block is rendered in when Prepare announced nothing.
constexpr int kDefaultPiece = 512;
// Slack for an engine that rounds a window up by a few samples.
constexpr std::size_t kReadSlack = 64;

} // namespace

SongTrackCore::SongTrackCore(ProcessorCommandIDBroadcaster& broadcaster, const juce::CriticalSection& lock,
                             Breadcrumbs crumbs)
    : commands(broadcaster), callbackLock(lock), breadcrumbs(std::move(crumbs)),
      service(kServiceIntervalMs, [this] { return ServiceTick(); })
{
    lastSeenTime = playStatus.GetSnapshot().position.getTimeInSeconds().orFallback(0.0);
    samples.reserve(kDefaultPiece + kReadSlack);
    pieceLength = kDefaultPiece;
    // A voice switch hands the audio thread an audition and takes the old one back: work for the timer.
    audition.onVoiceOffered = [this] { service.Start(); };
}

SongTrackCore::~SongTrackCore()
{
    auditionSwitch.reset();
    audition.onVoiceOffered = nullptr;
}

bool SongTrackCore::ServiceTick()
{
    Service();
    return ExpectsWork();
}

bool SongTrackCore::ExpectsWork()
{
    return transportRunning.load(std::memory_order_relaxed) || audition.hasVoicesToCollect();
}

void SongTrackCore::Attach(HVSingerWrapper& wrapper, AuditionSinger::EngineFactory auditionEngines,
                           AuditionVoiceSwitch::LyricSource initialLyric)
{
    JUCE_ASSERT_MESSAGE_THREAD
    {
        const juce::ScopedLock callback(callbackLock);
        singer = &wrapper;
    }
    // The worker calls these: they only set a flag.
    wrapper.onSuspend = [flag = renderSuspended] { *flag = true; };
    wrapper.onResume = [flag = renderSuspended] { *flag = false; };
    wrapper.SetRealtime(!nonRealtime.load());
    // Takes the voice-change hook the owner set as the one to call first.
    auditionSwitch =
        std::make_unique<AuditionVoiceSwitch>(wrapper, audition, std::move(auditionEngines), std::move(initialLyric));
    if (preparedRate.load() > 0.0)
    {
        wrapper.ReserveExcitation(samples.capacity());
        ApplyRenderAhead();
    }
}

void SongTrackCore::Detach(bool workerHooks)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (singer == nullptr)
        return;
    auditionSwitch.reset();
    std::unique_ptr<SampleRingRenderer> ring;
    HVSingerWrapper* const wrapper = singer;
    {
        const juce::ScopedLock callback(callbackLock);
        ring = wrapper->SwapRenderAhead(nullptr);
        singer = nullptr;
    }
    // The ring's thread may be inside a read of the Singer: it finishes outside the lock.
    ring.reset();
    if (workerHooks)
    {
        wrapper->onSuspend = nullptr;
        wrapper->onResume = nullptr;
    }
}

void SongTrackCore::Prepare(double sampleRate, int blockSize)
{
    JUCE_ASSERT_MESSAGE_THREAD
    audition.prepareToPlay(blockSize, sampleRate);
    const auto wanted = static_cast<std::size_t>(std::max(blockSize, 1));
    {
        // The audio thread reads the buffer under the callback lock.
        const juce::ScopedLock callback(callbackLock);
        if (samples.capacity() < wanted + kReadSlack)
            samples.reserve(wanted + kReadSlack);
        pieceLength = static_cast<int>(std::max(wanted, static_cast<std::size_t>(pieceLength.load())));
        if (singer != nullptr)
            singer->ReserveExcitation(samples.capacity());
    }
    if (sampleRate >= kLowestRate && sampleRate <= kHighestRate)
    {
        playStatus.SetSampleRate(sampleRate);
        preparedRate = sampleRate;
        ApplyRenderAhead();
    }
}

void SongTrackCore::Release()
{
    JUCE_ASSERT_MESSAGE_THREAD
    audition.releaseResources();
}

void SongTrackCore::SetNonRealtime(bool isNonRealtime)
{
    nonRealtime = isNonRealtime;
    if (auto* wrapper = singer)
        wrapper->SetRealtime(!isNonRealtime);
    // An offline render reads on its own; a ring reading ahead elsewhere would only make it seek.
    ApplyRenderAhead();
}

void SongTrackCore::SetRenderAhead(double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Always a ring for a real-time node: a callback that synthesised would miss its deadline.
    renderAheadSeconds = std::max(seconds, kDefaultRenderAheadSeconds / 4.0);
    ApplyRenderAhead();
}

void SongTrackCore::ApplyRenderAhead()
{
    HVSingerWrapper* const wrapper = singer;
    if (wrapper == nullptr)
        return;
    const double rate = preparedRate.load();
    std::unique_ptr<SampleRingRenderer> next;
    // Built here, outside the callback lock: its buffer and its thread.
    if (rate > 0.0 && !nonRealtime.load())
        next = wrapper->CreateRenderAhead(static_cast<std::size_t>(renderAheadSeconds.load() * rate));
    std::unique_ptr<SampleRingRenderer> old;
    {
        const juce::ScopedLock callback(callbackLock);
        old = wrapper->SwapRenderAhead(std::move(next));
    }
    Retire(std::move(old));
}

void SongTrackCore::Retire(std::unique_ptr<SampleRingRenderer> ring)
{
    if (!ring)
        return;
    // Stopping the ring joins its thread, which may be inside a block's synthesis: on the message
    // thread, never on the host's thread that asked for the change.
    auto* message = juce::MessageManager::getInstanceWithoutCreating();
    if (message == nullptr || message->isThisTheMessageThread())
        return;
    juce::MessageManager::callAsync([retired = std::shared_ptr<SampleRingRenderer>(std::move(ring))] {});
}

void SongTrackCore::SyncTransport(juce::AudioPlayHead& head)
{
    JUCE_ASSERT_MESSAGE_THREAD
    {
        // The host renders each node under this lock, so no block checks the transport meanwhile.
        const juce::ScopedLock callback(callbackLock);
        CheckTransport(&head);
    }
    if (singer != nullptr)
        singer->KickRenderAhead();
}

void SongTrackCore::ReleaseKeys()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Through the keyboard's listener, so that the audition hears the releases too.
    keyboardState.allNotesOff(0);
    keyboardState.reset();
}

void SongTrackCore::Service()
{
    JUCE_ASSERT_MESSAGE_THREAD
    audition.collectRetired();
    if (playStarted.exchange(false))
        ReleaseKeys();
    if (singer != nullptr)
    {
        if (positionMoved.exchange(false))
            singer->KickRenderAhead();
        if (resendRequested.exchange(false) && singer->IsReady() && !singer->SetFrameParametersToHVSinger())
            commands.broadcastProcessorCommandID(kSynthesisFailed);
    }
    const std::uint64_t runs = counters.nonFiniteRuns.load();
    if (runs != reportedNonFiniteRuns)
    {
        reportedNonFiniteRuns = runs;
        if (breadcrumbs)
            breadcrumbs(SentryWrapper::Problem, "Synthesized samples that are not finite were replaced by silence.");
    }
}

// ---- Audio thread ----

void SongTrackCore::Process(juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* head, bool bypassed,
                            double sampleRate)
{
    ++counters.blocks;
    if (bypassed)
    {
        buffer.clear();
        CheckTransport(head);
        return;
    }
    const juce::ScopedNoDenormals noDenormals;
    if (singer == nullptr)
    {
        buffer.clear();
        return;
    }
    if (!(sampleRate > 0.0))
        return;
    CheckTransport(head);
    buffer.clear();
    const auto status = playStatus.GetSnapshot();
    const bool playing = status.position.getIsPlaying();
    if (!playing)
    {
        wasPlaying = false;
        ++counters.auditionBlocks;
        audition.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, buffer.getNumSamples()));
        return;
    }
    if (!wasPlaying)
    {
        // Once per start: the audition falls silent and the message thread releases its keys.
        wasPlaying = true;
        audition.allNotesOff();
        playStarted = true;
        service.Poke();
    }
    else
    {
        audition.discardKeyEvents();
    }
    if (buffer.getNumChannels() == 0)
        return;
    if (!singer->IsReady() || !singer->HasVoiceInformation() || singer->IsVoiceHashCheckRunning() ||
        renderSuspended->load())
        return;
    const auto time = status.position.getTimeInSamples();
    if (!time || *time < 0)
        return;
    RenderSong(buffer, *time, sampleRate);
}

void SongTrackCore::RenderSong(juce::AudioBuffer<float>& buffer, std::int64_t position, double rate)
{
    const int length = buffer.getNumSamples();
    const int piece = std::max(1, std::min(pieceLength.load(), static_cast<int>(samples.capacity() - kReadSlack)));
    float* left = buffer.getWritePointer(0);
    bool nonFinite = false;
    for (int done = 0; done < length;)
    {
        const int count = std::min(piece, length - done);
        if (!singer->GetSamples(position + done, count, rate, false, samples))
        {
            ++counters.synthesisFailures;
            commands.broadcastProcessorCommandID(kSynthesisFailed);
            break;
        }
        const int n = std::min(count, static_cast<int>(samples.size()));
        for (int i = 0; i < n; ++i)
        {
            double value = samples[static_cast<std::size_t>(i)] * kSampleScale;
            if (!std::isfinite(value))
            {
                value = 0.0;
                nonFinite = true;
            }
            // Clamped in double: the same result as clamping the float, without an out-of-range cast.
            left[done + i] = static_cast<float>(std::clamp(value, -1.0, 1.0));
        }
        // The rest of the block stays zero (the buffer was cleared).
        if (n < count)
            break;
        done += count;
    }
    if (nonFinite)
    {
        ++counters.nonFiniteBlocks;
        if (!inNonFiniteRun)
        {
            inNonFiniteRun = true;
            ++counters.nonFiniteRuns;
            service.Poke();
        }
    }
    else
    {
        inNonFiniteRun = false;
    }
    // Mono to both channels of a stereo bus; any further channel stays silent.
    if (buffer.getNumChannels() > 1)
        buffer.copyFrom(1, 0, buffer, 0, 0, length);
}

void SongTrackCore::CheckTransport(juce::AudioPlayHead* head)
{
    if (singer == nullptr || head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position)
        return;
    transportRunning.store(position->getIsPlaying(), std::memory_order_relaxed);
    const auto status = playStatus.GetSnapshot();
    if (*position == status.position)
        return;
    const double seconds = position->getTimeInSeconds().orFallback(0.0);
    if (!position->getIsPlaying() && status.playingState == TransportPositionStatus::kStopped &&
        seconds == lastSeenTime && singer->IsModifiedForPlayback())
    {
        lastSeenTime = seconds;
        return;
    }
    lastSeenTime = seconds;
    if (playStatus.Update(*position))
    {
        commands.broadcastProcessorCommandID(kTransportChanged);
        if (position->getIsPlaying())
        {
            // The message thread re-sends the parameters and wakes the ring; the audio thread only
            // rewinds the read.
            singer->SetPlayCursor(0);
            resendRequested = true;
            positionMoved = true;
            service.Poke();
        }
    }
    commands.broadcastProcessorCommandID(kPositionChanged);
}
