#pragma once
// The real-time core of a song track's audio node, which the standalone program's processor and the
// plug-in processors share: the block loop (bypass, denormals, the engine's 16-bit scale, clamping,
// samples that are not finite silenced and counted, mono copied to the second channel), the transport
// check with its numbered commands, the render-ahead ring, the piano-key audition while stopped and
// the real-time counters. Its owner is the AudioProcessor: it hands in its callback lock (held by the
// host around each block) and the broadcaster its editors listen to.
//
// The audio thread never waits here: the transport record's lock is held for one copy, the Singer's
// samples come from its ring (or, non-real-time, from a waiting read), the audition only copies, and
// everything that needs the message thread (re-sending parameters at a start, reporting samples that
// were not finite, releasing the keys at a start, retiring an old ring or audition) is left in
// atomics that the core's message-thread timer picks up. The timer ticks while the transport plays or
// an audition waits to be retired, and sleeps while the track is stopped and idle: the first playing
// block wakes it again (see WakeableTimer).

#include "document/HVSingerWrapper.h"
#include "document/TransportPositionStatus.h"
#include "document/WakeableTimer.h"
#include "songtrack/AuditionVoiceSwitch.h"
#include "songtrack/PianoKeysAudioSource.h"
#include "songtrack/ProcessorCommandIDBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SongTrackCore
{
public:
    // Command ids.
    static constexpr int kPositionChanged = 1;
    static constexpr int kStateApplied = 3;
    static constexpr int kTransportChanged = 5;
    static constexpr int kSynthesisFailed = 12;
    static constexpr int kVoiceNotLoaded = 13;
    // The ring a real-time node always reads from, unless its owner asks for more.
    static constexpr double kDefaultRenderAheadSeconds = 2.0;
    // The engine's samples are 16-bit scale.
    static constexpr double kSampleScale = 1.0 / 32768.0;
    // The service timer's interval while it ticks.
    static constexpr int kServiceIntervalMs = 20;

    using Breadcrumbs = std::function<void(int level, const juce::String& text)>;

    // What the audio thread counted, for the owner's reports and the tests (any thread).
    struct Counters
    {
        std::atomic<std::uint64_t> blocks{0};
        std::atomic<std::uint64_t> nonFiniteBlocks{0};
        std::atomic<std::uint64_t> nonFiniteRuns{0};
        std::atomic<std::uint64_t> synthesisFailures{0};
        std::atomic<std::uint64_t> auditionBlocks{0};
    };

    // Message thread. `commands` raises the numbered commands; `callbackLock` is the lock the host
    // holds around each block; `breadcrumbs` (may be empty) hears what went wrong, on the message
    // thread.
    SongTrackCore(ProcessorCommandIDBroadcaster& commands, const juce::CriticalSection& callbackLock,
                  Breadcrumbs breadcrumbs = {});
    // Message thread, with no block in flight.
    ~SongTrackCore();
    SongTrackCore(const SongTrackCore&) = delete;
    SongTrackCore& operator=(const SongTrackCore&) = delete;

    // Message thread: the Singer the blocks read (the owner keeps it), with the audition on its voice
    // through engines from `auditionEngines` and the lyric from `initialLyric`. Takes the Singer's
    // onSuspend and onResume hooks.
    void Attach(HVSingerWrapper& singer, AuditionSinger::EngineFactory auditionEngines,
                AuditionVoiceSwitch::LyricSource initialLyric);
    // Message thread: lets go of the Singer (its ring stops; the blocks are silent from here on).
    // `workerHooks`: also clear the hooks the Singer's worker calls (only once it has stopped).
    void Detach(bool workerHooks);
    // Message thread: the block size and rate; reserves the sample buffer and the Singer's excitation
    // buffer, prepares the audition and builds the ring.
    void Prepare(double sampleRate, int blockSize);
    // Message thread.
    void Release();
    // Any thread (the host's): non-real-time processing reads synchronously and has no ring.
    void SetNonRealtime(bool isNonRealtime);
    // Message thread: real-time blocks copy from `seconds` of samples that the Singer renders ahead
    // of the play position (at least kDefaultRenderAheadSeconds / 4). Takes effect at once when the
    // rate is known, else at the next Prepare.
    void SetRenderAhead(double seconds);
    // Message thread: takes `head`'s position into the transport record as the next block would (for
    // a graph without a device); holds the callback lock for the copy.
    void SyncTransport(juce::AudioPlayHead& head);

    // Audio thread: one block at the host's `sampleRate` (`bypassed`: silence, the transport still
    // followed). Nothing happens without a rate.
    void Process(juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* head, bool bypassed, double sampleRate);

    // Any thread.
    TransportPositionStatus& GetPlayStatus() { return playStatus; }
    juce::MidiKeyboardState& GetKeyboardState() { return keyboardState; }
    PianoKeysAudioSource& GetAudition() { return audition; }
    const Counters& GetCounters() const { return counters; }
    bool IsNonRealtime() const { return nonRealtime.load(); }
    double GetRenderAheadSeconds() const { return renderAheadSeconds.load(); }
    // Message thread: stops every key of the audition (a voice failed or is about to change).
    void ReleaseKeys();
    // Message thread: the timer's work now (re-sending the parameters after a start, reports, the
    // keys released at a start, retired auditions, a kick for the ring after a move).
    void Service();
    // Any thread: the service timer sleeps (the track is stopped and idle), for tests.
    bool IsServiceAsleep() const { return service.IsAsleep(); }

private:
    // Message thread: the timer's tick, Service; whether the timer has more to look for (the transport
    // plays, an audition waits to be freed).
    bool ServiceTick();
    bool ExpectsWork();
    // Audio thread (or the message thread under the callback lock, through SyncTransport).
    void CheckTransport(juce::AudioPlayHead* head);
    void RenderSong(juce::AudioBuffer<float>& buffer, std::int64_t position, double rate);
    // Replaces the Singer's ring as the settings ask: built outside the callback lock, installed
    // under it by one pointer exchange, the old one destroyed on the message thread.
    void ApplyRenderAhead();
    static void Retire(std::unique_ptr<SampleRingRenderer> ring);

    ProcessorCommandIDBroadcaster& commands;
    const juce::CriticalSection& callbackLock;
    Breadcrumbs breadcrumbs;
    HVSingerWrapper* singer = nullptr; // read by the audio thread under the callback lock
    TransportPositionStatus playStatus;
    // The transport check's record of the last time it saw: audio thread, or under the callback lock.
    double lastSeenTime = 0.0;
    bool wasPlaying = false; // audio thread
    juce::MidiKeyboardState keyboardState;
    PianoKeysAudioSource audition{keyboardState};
    std::unique_ptr<AuditionVoiceSwitch> auditionSwitch;
    Counters counters;

    // The sample buffer, reserved in Prepare; the audio thread never grows it.
    std::vector<double> samples;
    std::atomic<int> pieceLength{0};
    std::atomic<bool> nonRealtime{false};
    std::atomic<double> renderAheadSeconds{kDefaultRenderAheadSeconds};
    std::atomic<double> preparedRate{0.0};
    // Set by the Singer's worker while it renders into a file; shared with the worker's hooks, which
    // may outlive the core.
    std::shared_ptr<std::atomic<bool>> renderSuspended = std::make_shared<std::atomic<bool>>(false);
    // Audio thread -> message thread.
    std::atomic<bool> resendRequested{false};
    std::atomic<bool> playStarted{false};
    std::atomic<bool> positionMoved{false};
    // The host's transport as the last block saw it, for the timer (which so never takes the record's lock).
    std::atomic<bool> transportRunning{false};
    bool inNonFiniteRun = false; // audio thread only
    std::uint64_t reportedNonFiniteRuns = 0;
    // Last: it ticks into everything above.
    WakeableTimer service;
};
