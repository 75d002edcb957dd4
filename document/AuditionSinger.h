#pragma once
// The sung audition of a song track: one key sung as a one-note song by the track's own voice, through
// an engine of the audition's own. A worker initialises that engine's singer on the voice the track's
// engine loaded (shared, never loaded a second time), loads an analyser for the track's language and
// prepares each excerpt (score, analysis, timing), so the pulling thread never analyses; it only
// synthesises a prepared excerpt and stays silent until one is ready. The audition holds the voice for
// as long as it lives, so a voice change of the track cannot pull the voice from under it.
//
// Threads: construction and destruction on the message thread; Start, Stop and Render on the thread
// that pulls the audio (one thread); the worker does everything else.

#include "document/SingerEngine.h"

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

    // Pulling thread. A new excerpt for `key` with the key signature in `velocity`; the previous one
    // stops at once.
    void Start(int key, float velocity, double rate);
    // Pulling thread. Silences the excerpt; one still being prepared is dropped.
    void Stop();
    // Pulling thread. Up to `count` samples (16-bit scale) of the excerpt into `out`; empty while none
    // is ready or after its end. False when the engine failed (the excerpt is then over).
    bool Render(int count, std::vector<double>& out);
    // Any thread: the worker has taken the voice and loaded the analyser (false on a failure).
    bool IsLoaded() const { return loaded_.load(); }

private:
    void Run();
    bool Load();
    void Prepare(int key, float velocity, double rate, std::int64_t generation);

    Setup setup_;
    EngineFactory factory_;
    std::unique_ptr<SingerEngine> engine_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool pending_ = false;
    int pendingKey_ = 0;
    float pendingVelocity_ = 0.0f;
    double pendingRate_ = 0.0;
    std::int64_t pendingGeneration_ = 0;

    // Written by the pulling thread; the worker drops an excerpt whose generation is no longer it.
    std::atomic<std::int64_t> generation_{0};
    // Written by the worker after start and end, read by the pulling thread.
    std::atomic<std::int64_t> readyGeneration_{-1};
    std::int64_t preparedStart_ = 0, preparedEnd_ = 0;
    double preparedRate_ = 0.0;
    std::atomic<bool> loaded_{false};

    // Pulling thread only.
    std::int64_t playingGeneration_ = -1;
    std::int64_t start_ = 0, end_ = 0;
    double rate_ = 0.0;

    double engineRate_ = 0.0; // worker only
    std::thread worker_;
};
