#include "document/AuditionSinger.h"

#include "document/DocumentSettings.h"
#include "document/HVSingerWrapper.h"
#include "document/LyricRules.h"

#include <algorithm>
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
    const std::int64_t generation = generation_.load() + 1;
    generation_.store(generation);
    playingGeneration_ = -1;
    {
        // Held only to hand the request over; the worker never holds it while it works.
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = true;
        pendingKey_ = key;
        pendingVelocity_ = velocity;
        pendingRate_ = rate;
        pendingGeneration_ = generation;
    }
    wake_.notify_one();
}

void AuditionSinger::Stop()
{
    generation_.store(generation_.load() + 1);
    playingGeneration_ = -1;
}

bool AuditionSinger::Render(int count, std::vector<double>& out)
{
    out.clear();
    const std::int64_t generation = generation_.load();
    if (playingGeneration_ != generation)
    {
        if (readyGeneration_.load(std::memory_order_acquire) != generation)
            return true;
        playingGeneration_ = generation;
        start_ = preparedStart_;
        end_ = preparedEnd_;
        rate_ = preparedRate_;
    }
    if (start_ >= end_ || count <= 0)
        return true;
    SingerEngine::Window window;
    window.begin = static_cast<double>(start_) / rate_;
    window.end = static_cast<double>(std::min(start_ + count, end_)) / rate_;
    window.noPrefetch = true;
    const bool ok = engine_->Synthesize(window, out) == 0;
    if (out.size() > static_cast<std::size_t>(count))
        out.resize(static_cast<std::size_t>(count));
    start_ += static_cast<std::int64_t>(out.size());
    if (!ok)
        end_ = start_;
    return ok;
}

void AuditionSinger::Run()
{
    const bool loaded = Load();
    loaded_.store(loaded);
    for (;;)
    {
        int key = 0;
        float velocity = 0.0f;
        double rate = 0.0;
        std::int64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_; });
            if (quit_)
                return;
            pending_ = false;
            key = pendingKey_;
            velocity = pendingVelocity_;
            rate = pendingRate_;
            generation = pendingGeneration_;
        }
        if (loaded && generation == generation_.load())
            Prepare(key, velocity, rate, generation);
    }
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

void AuditionSinger::Prepare(int key, float velocity, double rate, std::int64_t generation)
{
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
    readyGeneration_.store(generation, std::memory_order_release);
}
