#include "document/AuditionSinger.h"
#include "document/RealtimeProbe.h"

#include "document/DocumentSettings.h"
#include "document/HVSingerWrapper.h"
#include "document/LyricRules.h"

#include <algorithm>
#include <chrono>
#include <cmath>

AuditionSinger::AuditionSinger(Setup setup, EngineFactory factory)
    : setup_(std::move(setup)), factory_(std::move(factory))
{
    worker_ = std::thread([this] { Run(); });
}

AuditionSinger::~AuditionSinger()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    realtime_probe::Note(realtime_probe::Event::Notify);
    wakeWord_.fetch_add(1);
    wakeWord_.notify_all();
    wake_.notify_all();
    worker_.join();
    if (engine_)
        engine_->Finalize();
}

bool AuditionSinger::DescribeTrack(const HVSingerWrapper& wrapper, const std::string& initialLyric, Setup& out)
{
    if (!wrapper.IsReady())
        return false;
    out.voice = wrapper.GetSharedVoice();
    if (!out.voice)
        return false;
    out.language = wrapper.GetAnalyzerLanguage();
    out.analyzerMode = HVSingerWrapper::AnalyzerMode(out.language);
    out.dictionaryFolder = DocumentSettings::get()->getDictionaryFolder().getFullPathName().toStdString();
    out.initialLyric = initialLyric;
    out.statesPerPhoneme = wrapper.GetStatesPerPhoneme();
    return true;
}

void AuditionSinger::Start(int key, float velocity, double rate)
{
    const std::int64_t generation = generation_.load(std::memory_order_relaxed) + 1;
    generation_.store(generation, std::memory_order_release);
    playingGeneration_ = generation;
    readPosition_ = 0;
    const std::size_t written = requestsWritten_.load(std::memory_order_relaxed);
    // A full queue means a worker far behind: this key stays silent (the worker sings only the newest
    // request, and only while its generation is the current one).
    if (written - requestsRead_.load(std::memory_order_acquire) >= kRequests)
        return;
    requests_[written % kRequests] = Request{generation, key, velocity, rate};
    // Published before the worker's sleep is looked at, which the worker sets before it looks for
    // requests: one of the two sees the other.
    requestsWritten_.store(written + 1, std::memory_order_seq_cst);
    // A key nobody woke the worker for (a host's MIDI): one wake, only when it sleeps.
    if (asleep_.load() && asleep_.exchange(false))
    {
        realtime_probe::Note(realtime_probe::Event::Notify);
        wakeWord_.fetch_add(1);
        wakeWord_.notify_one();
    }
}

void AuditionSinger::Stop()
{
    generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    playingGeneration_ = -1;
}

int AuditionSinger::Read(double* out, int count)
{
    if (playingGeneration_ < 0 || count <= 0 ||
        publishedGeneration_.load(std::memory_order_acquire) != playingGeneration_)
        return 0;
    const std::int64_t length = publishedLength_.load(std::memory_order_acquire);
    const auto n = static_cast<int>(std::clamp<std::int64_t>(length - readPosition_, 0, count));
    std::copy_n(excerpt_.data() + readPosition_, n, out);
    readPosition_ += n;
    return n;
}

bool AuditionSinger::Render(int count, std::vector<double>& out)
{
    out.resize(static_cast<std::size_t>(std::max(count, 0)));
    int n = Read(out.data(), count);
    // A test reads far faster than a device: it waits for the rest of an excerpt still being made.
    while (n == 0 && count > 0 && playingGeneration_ >= 0 &&
           publishedGeneration_.load(std::memory_order_acquire) == playingGeneration_ && !publishedWhole_.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = Read(out.data(), count);
    }
    out.resize(static_cast<std::size_t>(n));
    return true;
}

void AuditionSinger::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    realtime_probe::Note(realtime_probe::Event::Notify);
    wakeWord_.fetch_add(1);
    wakeWord_.notify_all();
    wake_.notify_one();
}

bool AuditionSinger::TakeRequest(Request& out)
{
    const std::size_t written = requestsWritten_.load(std::memory_order_acquire);
    std::size_t read = requestsRead_.load(std::memory_order_relaxed);
    if (read == written)
        return false;
    out = requests_[(written - 1) % kRequests];
    requestsRead_.store(written, std::memory_order_release);
    return true;
}

void AuditionSinger::Run()
{
    const bool loaded = Load();
    loaded_.store(loaded);
    using Clock = std::chrono::steady_clock;
    // Until then the worker looks for requests every millisecond.
    auto busyUntil = Clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    for (;;)
    {
        Request request;
        if (TakeRequest(request))
        {
            busyUntil = Clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
            if (loaded && request.generation == generation_.load(std::memory_order_acquire))
                Prepare(request);
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (quit_)
            return;
        if (woken_)
        {
            woken_ = false;
            busyUntil = Clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
        }
        if (Clock::now() < busyUntil)
            wake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return quit_ || woken_; });
        else
            Sleep(lock);
        ++wakes_;
        if (quit_)
            return;
    }
}

void AuditionSinger::Sleep(std::unique_lock<std::mutex>& lock)
{
    asleep_.store(true);
    const std::uint32_t word = wakeWord_.load();
    // Anything that came before the word was read is seen here; anything after it moves the word on.
    if (!quit_ && !woken_ && requestsWritten_.load() == requestsRead_.load(std::memory_order_relaxed))
    {
        lock.unlock();
        wakeWord_.wait(word);
        lock.lock();
    }
    asleep_.store(false);
}

bool AuditionSinger::Load()
{
    engine_ = factory_();
    if (!engine_ || engine_->UseSharedVoice(setup_.voice) != 0)
        return false;
    if (engine_->Initialize(false) != 0)
        return false;
    return engine_->LoadAnalyzer(setup_.analyzerMode, setup_.dictionaryFolder) == 0;
}

void AuditionSinger::Prepare(const Request& request)
{
    const int key = request.key;
    const float velocity = request.velocity;
    const double rate = request.rate;
    if (rate <= 0.0)
        return;
    if (rate != engineRate_)
    {
        if (engine_->SetSamplingFrequency(static_cast<std::uint64_t>(rate)) != 0)
            return;
        engineRate_ = rate;
    }
    std::string lyric = setup_.initialLyric;
    if (lyric.empty())
    {
        bool minor = false;
        int fifths = 0;
        DecodeKeyParameter(velocity, minor, fifths);
        const int offset = GetSolfegeKeyOffset(minor ? 1 : 0, fifths);
        lyric = GetSolfegeLyric(key + offset, !minor, setup_.language);
    }
    // 0.8 s of rest, the note for 0.8 s, 0.8 s of rest at 150 bpm.
    hvsinger2::HVScore score;
    score.AddTempoMark(150.0);
    score.AddBeatMark(2, 4);
    score.AddRest(1920);
    score.AddNote(1920, lyric, static_cast<std::uint64_t>(std::max(0, key - 12)), false, false, 0, 0, 0, false, 0);
    score.AddRest(1920);
    SingerEngine::Analysis analysis;
    if (engine_->Analyze(score, analysis) != 0 || engine_->SetScore(analysis) != 0)
        return;
    engine_->SetGlobalParameter(0, 0.25);
    std::vector<double> timing;
    if (engine_->GetParameter(1, timing, -1e10, -1e10, true) != 0)
        return;
    preparedRate_ = rate;
    preparedStart_ = 0;
    preparedEnd_ = 0;
    // The states of the leading and trailing silence are skipped.
    const auto states = static_cast<std::size_t>(std::max(0, setup_.statesPerPhoneme));
    if (states > 0 && timing.size() > 2 * states)
    {
        preparedStart_ = static_cast<std::int64_t>(rate * timing[states]);
        preparedEnd_ = static_cast<std::int64_t>(rate * timing[timing.size() - states - 1]);
    }
    Synthesise(request.generation);
}

void AuditionSinger::Synthesise(std::int64_t generation)
{
    // The pulling thread reads no other generation than its own, which is not this one's until it is
    // published, and then only below the published length: the rest of the buffer is the worker's.
    const std::int64_t total = std::max<std::int64_t>(preparedEnd_ - preparedStart_, 0);
    excerpt_.resize(static_cast<std::size_t>(total));
    publishedWhole_.store(false);
    std::vector<double> block;
    // The engine's window per call, as the audio callback used to ask for it.
    constexpr std::int64_t kPiece = 512;
    const auto started = std::chrono::steady_clock::now();
    bool published = false;
    std::int64_t done = 0;
    while (done < total)
    {
        // A newer key or a release drops the excerpt.
        if (generation != generation_.load(std::memory_order_acquire))
            return;
        const std::int64_t begin = preparedStart_ + done;
        SingerEngine::Window window;
        window.begin = static_cast<double>(begin) / preparedRate_;
        window.end = static_cast<double>(std::min(begin + kPiece, preparedEnd_)) / preparedRate_;
        window.noPrefetch = true;
        block.clear();
        if (engine_->Synthesize(window, block) != 0)
            break;
        const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), total - done);
        if (n <= 0)
            break;
        std::copy_n(block.begin(), n, excerpt_.begin() + done);
        done += n;
        if (published)
        {
            publishedLength_.store(done, std::memory_order_release);
            continue;
        }
        // Published early once the rest, at the pace so far, is made kReaderSpeedMargin times faster
        // than what is made already plays: the key sounds sooner and the reader never catches up.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double rest = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
        if (rest * kReaderSpeedMargin <= static_cast<double>(done) / preparedRate_)
        {
            publishedLength_.store(done, std::memory_order_relaxed);
            publishedGeneration_.store(generation, std::memory_order_release);
            published = true;
        }
    }
    publishedLength_.store(done, std::memory_order_release);
    publishedWhole_.store(true);
    if (!published)
        publishedGeneration_.store(generation, std::memory_order_release);
}
