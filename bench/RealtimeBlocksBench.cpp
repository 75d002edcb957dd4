// Synthesis the way an audio callback pulls it: every track asks its singer for the next 512
// samples at 48 kHz with a synchronous run of exactly that time window, one singer per track, and
// each block's wall time is what the callback would wait. Songs: the example song (32 s) and a
// five-minute song of ten 30 s phrases (60 quarter notes at 120 a minute, then a 2 s rest); voices:
// the default voice and the large synthetic voice (networks of about 5 M weights, the size of a
// real voice's). With 8 tracks, eight singers of one voice pull at once on eight threads, sharing
// the voice's networks and one worker pool.
//
// Counters (over the tracks: the mean real-time factor, the largest block times, the sum of late
// blocks): rtf (seconds of work per second of song), p99_ms and worst_ms per block, worst_after_1st_ms
// (without the first block), worst_after_1s_ms (without the first second), late (blocks over
// 10.7 ms, the length of a block at 48 kHz). Every track's figures are also printed, one line each.
// AfterAnOpeningRest: the first 0.5 s after a 2 s or a 120 s opening rest of a one-note song, one run
// right after the score is set ("ms"). EditOneNote: one note of the five-minute song raised after a
// whole render, and the 2 s around it sung again, against the 2 s share of the whole render.
// JumpIntoAPhrase: the first block after a jump into the middle of a 30 s phrase, and the 2 s after it.
// "paced" pulls no block before its time in a real-time play, as a callback does. CallbackOverRings
// plays the tracks through the song track's ring of samples rendered ahead (SampleRingRenderer).
// Give the workers free cores: `taskset -c 2-11 build/release/bench/bench_RealtimeBlocksBench`.

#include "document/SampleRingRenderer.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace hvsinger2;

constexpr uint64_t kRate = 48000;
constexpr uint64_t kBlock = 512;
constexpr double kBlockMs = 1000.0 * kBlock / kRate;

void Require(int64_t result, const char* step)
{
    if (result != 0)
        throw std::runtime_error(std::string(step) + " returned " + std::to_string(result));
}

// Ten phrases of 60 quarter notes at 120 a minute, each followed by a measure of rest, after one
// measure of rest: 322 s. `raised` (a note's number from 0) is sung a semitone higher.
std::string FiveMinuteSong(int raised = -1)
{
    static const char* const kKana[] = {"さ", "く", "ら", "か", "き", "す", "た", "み", "よ", "わ", "も", "ぞ", "の"};
    static const char* const kSteps[] = {"C", "D", "E", "F", "G", "A", "G", "F", "E", "D"};
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
                      "<score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list><part id=\"P1\">"
                      "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats>"
                      "<beat-type>4</beat-type></time></attributes><sound tempo=\"120\"/>"
                      "<note><rest/><duration>4</duration></note></measure>";
    int measure = 1;
    int note = 0;
    for (int phrase = 0; phrase < 10; ++phrase)
    {
        for (int bar = 0; bar < 15; ++bar)
        {
            xml += "<measure number=\"" + std::to_string(++measure) + "\">";
            for (int beat = 0; beat < 4; ++beat, ++note)
                xml += std::string("<note><pitch><step>") + kSteps[note % 10] + "</step>" +
                       (note == raised ? "<alter>1</alter>" : "") +
                       "<octave>4</octave></pitch><duration>1</duration><lyric><text>" + kKana[note % 13] +
                       "</text></lyric></note>";
            xml += "</measure>";
        }
        xml += "<measure number=\"" + std::to_string(++measure) +
               "\"><note><rest/><duration>4</duration></note></measure>";
    }
    return xml + "</part></score-partwise>\n";
}

// A voice, a song analysed for it, and as many singers over that one voice as there are tracks.
class Tracks
{
public:
    Tracks(bool largeVoice, bool longSong, int count) : Tracks(largeVoice, longSong ? FiveMinuteSong() : "", count) {}

    // The song's MusicXML text, or the example song for an empty one.
    Tracks(bool largeVoice, const std::string& song, int count)
    {
        std::string voicePath = VOXTREL_DEFAULT_VOICE;
        if (largeVoice)
        {
            test::SyntheticVoiceOptions options;
            options.large = true;
            // As the singing tests set it: consonants before the note, vowels on the beat; and, as a
            // real voice does, neither the silence around the song nor the rests' middle states are sung.
            options.settings = {{"BASIC_TIMING_GAPS", "c@*:-12"},
                                {"TIMING_REPRODUCIBILITY", "0"},
                                {"SKIPPING_PATTERNS", "*-sil+*,*-pau+*[1]"}};
            voicePath =
                test::WriteSyntheticVoiceFile(folder_.File("large.voice"), test::OnnxTestModelFolder(), options);
        }
        Require(voice_.Load(voicePath, {}), "HVNeuralVoice::Load");
        std::string songPath = VOXTREL_EXAMPLE_SONG;
        if (!song.empty())
        {
            songPath = folder_.File("song.musicxml");
            std::ofstream(songPath) << song;
        }
        Analyze(songPath, score_);
        for (int t = 0; t < count; ++t)
            singers_.push_back(std::make_unique<HVSinger>());
        Restart();
    }

    // The song of a MusicXML file, analysed for the voice.
    static void Analyze(const std::string& songPath, HVAnalyzedScore& analyzed)
    {
        HVScore score;
        Require(score.ReadMusicXml(songPath), "HVScore::ReadMusicXml");
        HVAnalyzer analyzer;
        Require(analyzer.Load("j", VOXTREL_DICTIONARY_FOLDER, ""), "HVAnalyzer::Load");
        Require(analyzer.Analyze(score, analyzed), "HVAnalyzer::Analyze");
    }

    // New synthesizers: a score set after this finds every cache empty (setting the same score again
    // keeps what it made).
    void Restart()
    {
        for (auto& singer : singers_)
        {
            Require(singer->Initialize(voice_, false), "HVSinger::Initialize");
            Require(singer->SetSamplingFrequency(kRate), "HVSinger::SetSamplingFrequency");
        }
    }

    // Sets the score on new synthesizers (every cache starts empty), then pulls every track's blocks
    // at once, each on its own thread (`paced`: no block before its time in a real-time play from the
    // start); the milliseconds of each block, per track.
    std::vector<std::vector<double>> Play(bool paced = false)
    {
        Restart();
        for (auto& singer : singers_)
            Require(singer->SetScore(score_), "HVSinger::SetScore");
        std::vector<std::vector<double>> times(singers_.size());
        std::vector<std::thread> threads;
        for (size_t t = 0; t < singers_.size(); ++t)
            threads.emplace_back([this, t, &times, paced] { times[t] = PullBlocks(*singers_[t], paced); });
        for (std::thread& thread : threads)
            thread.join();
        return times;
    }

    // Sets the score on a new synthesizer, then one synchronous run of the first track over
    // [begin, end) seconds; its milliseconds.
    double SingOnce(double begin, double end)
    {
        Restart();
        Require(singers_.front()->SetScore(score_), "HVSinger::SetScore");
        return Sing(begin, end);
    }

    // Sets `score` on the first track as it stands (what it made for the score before stays where
    // the new one did not change it); the milliseconds.
    double SetScore(const HVAnalyzedScore& score)
    {
        const auto start = std::chrono::steady_clock::now();
        Require(singers_.front()->SetScore(score), "HVSinger::SetScore");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // One synchronous run of the first track over [begin, end) seconds (the whole song for a
    // negative end); its milliseconds.
    double Sing(double begin, double end)
    {
        std::vector<double> samples;
        HVSynthCondition condition;
        condition.SetBeginTime(begin);
        if (end >= 0)
            condition.SetEndTime(end);
        condition.SetWaveformBuffer(&samples);
        const auto start = std::chrono::steady_clock::now();
        Require(singers_.front()->Synthesize(condition, false), "HVSinger::Synthesize");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lastSamples_ = samples.size();
        return ms;
    }

    // On the first track as it stands: `count` blocks pulled from `seconds` on, unpaced; the
    // milliseconds of each.
    std::vector<double> PullFrom(double seconds, uint64_t count)
    {
        return PullBlocks(*singers_.front(), false, static_cast<uint64_t>(seconds * kRate) / kBlock, count);
    }

    // How many samples the last `Sing` gave.
    size_t GetLastSampleCount() const { return lastSamples_; }

    const HVAnalyzedScore& GetScore() const { return score_; }

    // Sets the score on new synthesizers, then plays every track through a ring of `capacity` samples
    // that a renderer thread per track fills ahead with synchronous runs of the reader's blocks; one
    // callback thread reads every track's block in turn at real-time pace. The milliseconds of each
    // callback, and per track the blocks that the ring did not hold in time.
    std::vector<double> PlayThroughRings(size_t capacity, std::vector<std::vector<bool>>& missed)
    {
        // The song's length, from one whole run before the timed play.
        Restart();
        Require(singers_.front()->SetScore(score_), "HVSinger::SetScore");
        Sing(0.0, -1.0);
        const auto length = static_cast<int64_t>(lastSamples_);
        Restart();
        for (auto& singer : singers_)
            Require(singer->SetScore(score_), "HVSinger::SetScore");
        std::vector<std::unique_ptr<SampleRingRenderer>> rings;
        for (auto& singer : singers_)
            rings.push_back(std::make_unique<SampleRingRenderer>(
                capacity,
                [&singer](int64_t start, int count, double rate, std::vector<double>& out)
                {
                    HVSynthCondition condition;
                    condition.SetBeginTime(static_cast<double>(start) / rate);
                    condition.SetEndTime(static_cast<double>(start + count) / rate);
                    condition.SetWaveformBuffer(&out);
                    return singer->Synthesize(condition, false) == 0;
                },
                [] { return uint64_t{0}; }, [length] { return length; }));
        missed.assign(rings.size(), {});
        std::vector<double> times;
        std::vector<double> block(kBlock);
        auto due = std::chrono::steady_clock::now();
        for (int64_t at = 0; at < length; at += kBlock)
        {
            std::this_thread::sleep_until(due);
            due += std::chrono::nanoseconds(1000000000LL * static_cast<int64_t>(kBlock) / static_cast<int64_t>(kRate));
            const int count = static_cast<int>(std::min<int64_t>(kBlock, length - at));
            const auto start = std::chrono::steady_clock::now();
            for (size_t t = 0; t < rings.size(); ++t)
                missed[t].push_back(!rings[t]->Read(at, count, kRate, block.data()));
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return times;
    }

private:
    // Blocks from block `first` on, `count` of them at most (0: to the end of the song).
    static std::vector<double> PullBlocks(HVSinger& singer, bool paced, uint64_t first = 0, uint64_t count = 0)
    {
        std::vector<double> times;
        std::vector<double> block;
        auto due = std::chrono::steady_clock::now();
        for (uint64_t b = first; count == 0 || b < first + count; ++b)
        {
            if (paced)
            {
                std::this_thread::sleep_until(due);
                due +=
                    std::chrono::nanoseconds(1000000000LL * static_cast<int64_t>(kBlock) / static_cast<int64_t>(kRate));
            }
            HVSynthCondition condition;
            condition.SetBeginTime(static_cast<double>(b * kBlock) / kRate);
            condition.SetEndTime(static_cast<double>((b + 1) * kBlock) / kRate);
            condition.SetWaveformBuffer(&block);
            const auto start = std::chrono::steady_clock::now();
            Require(singer.Synthesize(condition, false), "HVSinger::Synthesize");
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (block.size() < kBlock)
                return times;
        }
        return times;
    }

    test::TempFolder folder_{"realtime"};
    size_t lastSamples_ = 0;
    HVNeuralVoice voice_;
    HVAnalyzedScore score_;
    // Last, so that they are finalised before the voice goes.
    std::vector<std::unique_ptr<HVSinger>> singers_;
};

struct TrackFigures
{
    double rtf = 0;
    double p99 = 0;
    double worst = 0;
    double worstAfterFirst = 0;
    double worstAfterOneSecond = 0;
    uint64_t late = 0;
    // Where the worst block starts, in seconds of the song.
    double worstAt = 0;
};

TrackFigures FiguresOf(const std::vector<double>& times)
{
    TrackFigures figures;
    double total = 0;
    for (size_t b = 0; b < times.size(); ++b)
    {
        total += times[b];
        if (times[b] > figures.worst)
        {
            figures.worst = times[b];
            figures.worstAt = static_cast<double>(b) * kBlockMs / 1000.0;
        }
        if (b > 0)
            figures.worstAfterFirst = std::max(figures.worstAfterFirst, times[b]);
        if (static_cast<double>(b) * kBlockMs >= 1000.0)
            figures.worstAfterOneSecond = std::max(figures.worstAfterOneSecond, times[b]);
        if (times[b] > kBlockMs)
            ++figures.late;
    }
    figures.rtf = total / (static_cast<double>(times.size()) * kBlockMs);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    figures.p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    return figures;
}

void PullInBlocks(benchmark::State& state)
{
    const bool largeVoice = state.range(0) != 0;
    const bool longSong = state.range(1) != 0;
    const int count = static_cast<int>(state.range(2));
    const bool paced = state.range(3) != 0;
    Tracks tracks(largeVoice, longSong, count);
    std::vector<TrackFigures> figures;
    for (auto _ : state)
    {
        figures.clear();
        for (const std::vector<double>& times : tracks.Play(paced))
            figures.push_back(FiguresOf(times));
    }
    TrackFigures all;
    for (size_t t = 0; t < figures.size(); ++t)
    {
        const TrackFigures& f = figures[t];
        std::printf("  %s voice, %s%s, track %zu of %d: rtf %.3f, p99 %.2f ms, worst %.2f ms at %.2f s (after the "
                    "first block %.2f, after the first second %.2f), %llu blocks over %.1f ms\n",
                    largeVoice ? "large" : "default", longSong ? "five-minute song" : "example song",
                    paced ? " paced" : "", t + 1, count, f.rtf, f.p99, f.worst, f.worstAt, f.worstAfterFirst,
                    f.worstAfterOneSecond, static_cast<unsigned long long>(f.late), kBlockMs);
        all.rtf += f.rtf / static_cast<double>(figures.size());
        all.p99 = std::max(all.p99, f.p99);
        all.worst = std::max(all.worst, f.worst);
        all.worstAfterFirst = std::max(all.worstAfterFirst, f.worstAfterFirst);
        all.worstAfterOneSecond = std::max(all.worstAfterOneSecond, f.worstAfterOneSecond);
        all.late += f.late;
    }
    state.counters["rtf"] = all.rtf;
    state.counters["p99_ms"] = all.p99;
    state.counters["worst_ms"] = all.worst;
    state.counters["worst_after_1st_ms"] = all.worstAfterFirst;
    state.counters["worst_after_1s_ms"] = all.worstAfterOneSecond;
    state.counters["late"] = static_cast<double>(all.late);
}

BENCHMARK(PullInBlocks)
    ->ArgNames({"large", "long", "tracks", "paced"})
    ->Args({0, 0, 1, 0})
    ->Args({0, 1, 1, 0})
    ->Args({1, 0, 1, 0})
    ->Args({1, 1, 1, 0})
    ->Args({0, 0, 8, 0})
    ->Args({1, 0, 8, 0})
    ->Args({1, 1, 1, 1})
    ->Args({0, 0, 8, 1})
    ->Args({1, 0, 8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The example song on 1 or 8 tracks (or the five-minute song on one), each through a ring of 2 s
// that its own renderer thread fills ahead, read by one callback thread at real-time pace, as a
// host's callback reads its song tracks: "callback_worst_ms" and "callback_p99_ms" over the callbacks
// (every track's copy), "missed" blocks the ring did not hold in time (all tracks, without the first
// second), "missed_first_s" within it.
void CallbackOverRings(benchmark::State& state)
{
    const bool largeVoice = state.range(0) != 0;
    const bool longSong = state.range(1) != 0;
    const int count = static_cast<int>(state.range(2));
    Tracks tracks(largeVoice, longSong, count);
    std::vector<double> times;
    std::vector<std::vector<bool>> missed;
    for (auto _ : state)
        times = tracks.PlayThroughRings(2 * kRate, missed);
    const TrackFigures figures = FiguresOf(times);
    uint64_t late = 0;
    uint64_t lateFirstSecond = 0;
    const auto firstSecond = static_cast<size_t>(kRate / kBlock);
    for (size_t t = 0; t < missed.size(); ++t)
    {
        uint64_t track = 0;
        double lastMissed = 0;
        for (size_t b = 0; b < missed[t].size(); ++b)
            if (missed[t][b])
            {
                ++(b < firstSecond ? lateFirstSecond : track);
                lastMissed = static_cast<double>(b) * kBlockMs / 1000.0;
            }
        late += track;
        std::printf("  %s voice, %s through a ring, track %zu of %d: %llu blocks missed after the first second, "
                    "the last at %.2f s\n",
                    largeVoice ? "large" : "default", longSong ? "five-minute song" : "example song", t + 1, count,
                    static_cast<unsigned long long>(track), lastMissed);
    }
    state.counters["callback_worst_ms"] = figures.worst;
    state.counters["callback_p99_ms"] = figures.p99;
    state.counters["missed"] = static_cast<double>(late);
    state.counters["missed_first_s"] = static_cast<double>(lateFirstSecond);
}

BENCHMARK(CallbackOverRings)
    ->ArgNames({"large", "long", "tracks"})
    ->Args({0, 0, 1})
    ->Args({0, 0, 8})
    ->Args({1, 0, 8})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first 0.5 s of a one-note song after its opening rest, sung by one synchronous run right
// after the score is set: the rest is 2 s or 120 s, measures of 4/4 at 120 beats a minute (the
// score's tempo stops at 20, so a slower tempo cannot make one measure that long). What a long rest
// costs should not grow with its length ("ms" per run).
void AfterAnOpeningRest(benchmark::State& state)
{
    const bool largeVoice = state.range(0) != 0;
    const int restSeconds = static_cast<int>(state.range(1));
    std::string song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
                       "<score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list><part id=\"P1\">"
                       "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats>"
                       "<beat-type>4</beat-type></time></attributes><sound tempo=\"120\"/>"
                       "<note><rest/><duration>4</duration></note></measure>";
    int measure = 1;
    for (; measure < restSeconds / 2; ++measure)
        song += "<measure number=\"" + std::to_string(measure + 1) +
                "\"><note><rest/><duration>4</duration></note></measure>";
    song += "<measure number=\"" + std::to_string(measure + 1) +
            "\"><note><pitch><step>A</step><octave>4</octave></pitch><duration>4</duration><lyric><text>あ</text>"
            "</lyric></note></measure></part></score-partwise>\n";
    Tracks tracks(largeVoice, song, 1);
    double total = 0;
    for (auto _ : state)
    {
        total += tracks.SingOnce(static_cast<double>(restSeconds), static_cast<double>(restSeconds) + 0.5);
        if (tracks.GetLastSampleCount() < kRate / 2)
        {
            state.SkipWithError("the run after the rest gave less than 0.5 s");
            return;
        }
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

BENCHMARK(AfterAnOpeningRest)
    ->ArgNames({"large", "rest_s"})
    ->Args({0, 2})
    ->Args({0, 120})
    ->Args({1, 2})
    ->Args({1, 120})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A jump into the middle of a 30 s phrase of the five-minute song (at 17 s, 15 s into the first
// phrase, or at 177 s, 15 s into the sixth): the vocoder's filters and excitation sing again from the
// start of the run of sung frames that holds the jump up to it, so the first block after it does that
// work. Both voices skip the middle state of every rest, so that run starts in the rest before the
// phrase. "warm": after a whole render, every cache full;
// otherwise right after the score is set on a new synthesizer. "first_ms" is the first block after
// the jump, "worst_after_first_ms" the worst of the next 2 s, "late" the blocks over 10.7 ms there.
void JumpIntoAPhrase(benchmark::State& state)
{
    const bool largeVoice = state.range(0) != 0;
    const bool warm = state.range(1) != 0;
    const auto jump = static_cast<double>(state.range(2));
    const auto twoSeconds = static_cast<uint64_t>(2 * kRate / kBlock);
    Tracks tracks(largeVoice, FiveMinuteSong(), 1);
    double first = 0;
    double worst = 0;
    uint64_t late = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        tracks.Restart();
        tracks.SetScore(tracks.GetScore());
        if (warm)
            tracks.Sing(0.0, -1.0);
        state.ResumeTiming();
        const std::vector<double> times = tracks.PullFrom(jump, twoSeconds + 1);
        first += times.front();
        for (size_t b = 1; b < times.size(); ++b)
        {
            worst = std::max(worst, times[b]);
            late += times[b] > kBlockMs ? 1 : 0;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["first_ms"] = first / runs;
    state.counters["worst_after_first_ms"] = worst;
    state.counters["late"] = static_cast<double>(late) / runs;
}

BENCHMARK(JumpIntoAPhrase)
    ->ArgNames({"large", "warm", "at_s"})
    ->Args({0, 0, 177})
    ->Args({0, 1, 17})
    ->Args({0, 1, 177})
    ->Args({1, 0, 177})
    ->Args({1, 1, 17})
    ->Args({1, 1, 177})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One note of the five-minute song raised a semitone after a whole render (note 330, the middle of
// the sixth phrase, 177 to 177.5 s), then the 2 s around it sung: "edit_ms" (setting the score and
// the run), against "share_ms", the 2 s share of the whole render ("whole_ms"). "ratio" is the one
// over the other.
void EditOneNote(benchmark::State& state)
{
    const bool largeVoice = state.range(0) != 0;
    constexpr int kRaised = 330;
    constexpr double kSongSeconds = 322.0;
    Tracks tracks(largeVoice, FiveMinuteSong(), 1);
    test::TempFolder folder("edit");
    const std::string editedPath = folder.File("edited.musicxml");
    std::ofstream(editedPath) << FiveMinuteSong(kRaised);
    HVAnalyzedScore edited;
    Tracks::Analyze(editedPath, edited);
    double whole = 0;
    double setScore = 0;
    double edit = 0;
    for (auto _ : state)
    {
        tracks.Restart();
        tracks.SetScore(tracks.GetScore());
        whole += tracks.Sing(0.0, -1.0);
        const double set = tracks.SetScore(edited);
        setScore += set;
        edit += set + tracks.Sing(176.25, 178.25);
    }
    const double runs = static_cast<double>(state.iterations());
    const double share = whole / runs * 2.0 / kSongSeconds;
    state.counters["whole_ms"] = whole / runs;
    state.counters["share_ms"] = share;
    state.counters["set_score_ms"] = setScore / runs;
    state.counters["edit_ms"] = edit / runs;
    state.counters["ratio"] = edit / runs / share;
}

BENCHMARK(EditOneNote)
    ->ArgNames({"large"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
