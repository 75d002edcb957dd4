#pragma once
// The sung audition of a song track: one key sung as a one-note song by the track's own voice, through
// an engine of the audition's own. A worker initialises that engine's singer on the voice the track's
// engine loaded (shared, never loaded a second time), loads an analyser for the track's language and
// prepares and synthesises each excerpt (score, analysis, timing, samples) into a buffer it publishes
// as soon as the rest, at the pace so far, will be made well before a reader reaches it (so a reader
// never meets a gap); the pulling thread only copies from there and stays silent until one is ready. The audition holds
// the voice for as long as it lives, so a voice change of the track cannot pull the voice from under it.
//
// Threads: construction, destruction and Wake on the message thread; Start, Stop, Read and Render on
// the thread that pulls the audio (one thread), which only touches atomics and copies: it never
// locks, waits, allocates or calls the engine. The worker does everything else; it looks for requests
// every millisecond for a second after a wake or a request, and otherwise sleeps with no time-out
// until Wake, or until a request that the pulling thread posts while it sleeps (a host's MIDI on the
// audio thread), which then wakes it once through an atomic.

#include "document/SingerEngine.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HVSingerWrapper;

class AuditionSinger
{
public:
    struct Setup
    {
        // The track's loaded voice.
        std::shared_ptr<SingerEngine::SharedVoice> voice;
        std::string analyzerMode;
        std::string dictionaryFolder;
        // 0 Japanese, 1 English, 2 Chinese, 3 Korean, 4 French (the wrapper's analyser language).
        int language = 0;
        // Timing entries per phoneme of the voice: the note sounds from entry S to entry n - S - 1.
        int statesPerPhoneme = 0;
        // Sung instead of the solfege syllable when not empty.
        std::string initialLyric;
    };
    using EngineFactory = std::function<std::unique_ptr<SingerEngine>()>;

    // Message thread. Starts the worker, which takes the voice and loads the analyser.
    explicit AuditionSinger(Setup setup, EngineFactory factory = CreateSingerEngine);
    // Message thread. Waits for the worker's current step, then finalises the engine.
    ~AuditionSinger();
    AuditionSinger(const AuditionSinger&) = delete;
    AuditionSinger& operator=(const AuditionSinger&) = delete;

    // Message thread: the setup of the wrapper's loaded voice; false when it has none ready.
    static bool DescribeTrack(const HVSingerWrapper& wrapper, const std::string& initialLyric, Setup& out);

    // How many times faster than real time a reader may read an excerpt published early.
    static constexpr double kReaderSpeedMargin = 8.0;
    // How long the worker looks for requests every millisecond after a wake or a request.
    static constexpr int kBusyMilliseconds = 1000;

    // Pulling thread. A new excerpt for `key` with the key signature in `velocity`; the previous one
    // stops at once. Posts the request to the worker through a lock-free queue.
    void Start(int key, float velocity, double rate);
    // Pulling thread. Silences the excerpt; one still being prepared is dropped.
    void Stop();
    // Pulling thread. Copies up to `count` samples (16-bit scale) of the excerpt to `out`; returns how
    // many (0 while none is ready or after its end).
    int Read(double* out, int count);
    // Pulling thread, for tests: Read into `out`, resized to what came; while the excerpt is still
    // being made and everything published was read, waits for more. Always true.
    bool Render(int count, std::vector<double>& out);
    // Message thread: a key is on its way, so the worker looks for its request at once.
    void Wake();
    // Any thread: the worker has taken the voice and loaded the analyser (false on a failure).
    bool IsLoaded() const { return loaded_.load(); }
    // Any thread, for tests: the worker sleeps until a wake or a request; how often it has woken.
    bool IsAsleep() const { return asleep_.load(); }
    std::uint64_t GetWakeCount() const { return wakes_.load(); }

private:
    struct Request
    {
        std::int64_t generation = 0;
        int key = 0;
        float velocity = 0.0f;
        double rate = 0.0;
    };
    static constexpr std::size_t kRequests = 16;

    void Run();
    bool Load();
    // Worker: the newest request posted, if any.
    bool TakeRequest(Request& out);
    // Worker, under mutex_: sleeps until Wake, a request or the end.
    void Sleep(std::unique_lock<std::mutex>& lock);
    void Prepare(const Request& request);
    void Synthesise(std::int64_t generation);

    Setup setup_;
    EngineFactory factory_;
    std::unique_ptr<SingerEngine> engine_;

    // The worker's sleep: quit_ and woken_ under mutex_, which the pulling thread never takes.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool woken_ = false;
    // The worker's sleep with no time-out: a pulling thread that finds asleep_ set takes it and moves
    // wakeWord_ on, which ends the sleep (no lock on that side).
    std::atomic<bool> asleep_{false};
    std::atomic<std::uint32_t> wakeWord_{0};
    std::atomic<std::uint64_t> wakes_{0};

    // Requests, pulling thread -> worker: a single-producer, single-consumer ring of positions.
    std::array<Request, kRequests> requests_{};
    std::atomic<std::size_t> requestsWritten_{0};
    std::atomic<std::size_t> requestsRead_{0};

    // Written by the pulling thread; the worker drops an excerpt whose generation is no longer it.
    std::atomic<std::int64_t> generation_{0};
    // The excerpt: the worker fills `excerpt_` while `publishedGeneration_` names another generation
    // than the pulling thread's, then publishes its length and generation (release); the pulling thread
    // reads only a published excerpt of its own generation.
    std::vector<double> excerpt_;
    std::atomic<std::int64_t> publishedLength_{0};
    std::atomic<std::int64_t> publishedGeneration_{-1};
    // The published excerpt is complete (its length is final).
    std::atomic<bool> publishedWhole_{false};
    std::atomic<bool> loaded_{false};

    // Pulling thread only.
    std::int64_t playingGeneration_ = -1;
    std::int64_t readPosition_ = 0;

    // Worker only: the excerpt being made.
    std::int64_t preparedStart_ = 0, preparedEnd_ = 0;
    double preparedRate_ = 0.0;
    double engineRate_ = 0.0;
    std::thread worker_;
};
