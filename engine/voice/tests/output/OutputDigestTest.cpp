// The samples a score, a voice and settings give must not change when the synthesis machinery
// around them does (caches, prefetching, threads, the order of work): these digests were taken from
// the output before any of that was reworked, and every later change has to reproduce them bit for
// bit (the default voice's digest is renewed whenever the voice itself changes; the large synthetic
// voice's never is). The mixed excitation's and the MLSA filter's shorter ways sum in another order,
// so the digests pin a reference run (their reference arithmetic) and every other run must match that run's
// samples to within 1e-9 of the sample (or of 1 where the sample is smaller). The example song is sung by the default
// voice at 48 kHz through the public classes; the large synthetic voice (networks the size of a real voice's) sings the
// benchmark phrase straight from its synthesizer, one frame of samples per read.

#include "engine/dsp/MlsaDigitalFilter.h"
#include "engine/foundation/Sha256.h"
#include "engine/signal/MixedExcitation.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/testing/DataFolders.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/ScalePhrase.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voice/NeuralVoice.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"
#include "engine/voicebase/SynthesisConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

constexpr uint64_t kExampleSongSamples = 1536000;
// The networks' runtime picks its kernels by the processor's widest vectors, and their sums round
// differently: one digest for processors with AVX-512, one for those without.
const char* ExampleSongDigest()
{
    return __builtin_cpu_supports("avx512f") ? "fa1cbc3a1788f478f8b9cfcfc99b6a20259514bacfcf45e2508b8bb4a4153f4c"
                                             : "052aaccf35b59cc4b59b5e67d40a3d9e4e56a4af74e6f64a0257ec350aa3c2c1";
}
constexpr uint64_t kLargeVoicePhraseFrames = 2480;
constexpr const char* kLargeVoicePhraseDigest = "5be00d42b82efdedd903d351b0f248d0fad617a14455033c5c2a03cf5b35348b";

std::string DigestOf(const std::vector<double>& samples)
{
    Sha256 sha;
    sha.Update(samples.data(), samples.size() * sizeof(double));
    return Sha256::ToHex(sha.Finish());
}

// The excitation's reference arithmetic while it lives.
struct ReferenceArithmetic
{
    ReferenceArithmetic()
    {
        MixedExcitation::UseReferenceArithmetic(true);
        MlsaDigitalFilter::UseReferenceArithmetic(true);
    }
    ~ReferenceArithmetic()
    {
        MixedExcitation::UseReferenceArithmetic(false);
        MlsaDigitalFilter::UseReferenceArithmetic(false);
    }
    ReferenceArithmetic(const ReferenceArithmetic&) = delete;
    ReferenceArithmetic& operator=(const ReferenceArithmetic&) = delete;
};

void ExpectWithinRounding(const std::vector<double>& samples, const std::vector<double>& reference)
{
    ASSERT_EQ(samples.size(), reference.size());
    double worst = 0.0;
    size_t at = 0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double error = std::fabs(samples[i] - reference[i]) / std::max(1.0, std::fabs(reference[i]));
        if (error > worst)
        {
            worst = error;
            at = i;
        }
    }
    EXPECT_LE(worst, 1e-9) << "sample " << at << ": " << samples[at] << " against " << reference[at];
    ::testing::Test::RecordProperty("worst_relative_error", ::testing::PrintToString(worst));
}

class DefaultVoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(analyzer_.Load("j", test::InstalledDictionaryFolder(), ""), 0);
        ASSERT_EQ(voice_.Load(VOXTREL_DEFAULT_VOICE, {}), 0);
    }

    HVAnalyzer analyzer_;
    HVNeuralVoice voice_;
};

class ExampleSong : public DefaultVoice
{
protected:
    void SetUp() override
    {
        DefaultVoice::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(score_.ReadMusicXml(VOXTREL_EXAMPLE_SONG), 0);
        ASSERT_EQ(analyzer_.Analyze(score_, analyzed_), 0);
        ASSERT_EQ(singer_.Initialize(voice_, false), 0);
        ASSERT_EQ(singer_.SetSamplingFrequency(48000), 0);
        ASSERT_EQ(singer_.SetScore(analyzed_), 0);
    }

    HVScore score_;
    HVAnalyzedScore analyzed_;
    HVSinger singer_;
};

// Without prefetching the run makes every frame on its own thread; it still sings every sample.
class ExampleSongRun : public ExampleSong, public ::testing::WithParamInterface<bool>
{
};

std::vector<double> Sing(HVSinger& singer, bool noPrefetch)
{
    std::vector<double> samples;
    HVSynthCondition condition;
    condition.SetWaveformBuffer(&samples);
    if (noPrefetch)
        condition.SetNoPrefetch();
    EXPECT_EQ(singer.Synthesize(condition, false), 0);
    return samples;
}

TEST_P(ExampleSongRun, DefaultVoiceSingsTheRecordedSamples)
{
    std::vector<double> reference;
    {
        const ReferenceArithmetic arithmetic;
        reference = Sing(singer_, GetParam());
    }
    EXPECT_EQ(reference.size(), kExampleSongSamples);
    EXPECT_EQ(DigestOf(reference), ExampleSongDigest())
        << (__builtin_cpu_supports("avx512f") ? "with" : "without") << " AVX-512";
    ExpectWithinRounding(Sing(singer_, GetParam()), reference);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPrefetching, ExampleSongRun, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NoPrefetch" : "Prefetch"; });

// The default voice does not sing its rests' middle states: they are exact silence, they lie in the
// rests (the lead-in and the end here) and not in the singing, and the waveform reaches them and
// leaves them already quiet, so the release before a rest is kept and nothing clicks.
TEST_F(ExampleSong, DefaultVoiceSkipsTheMiddleOfItsRestsWithoutAStep)
{
    const std::vector<double> samples = Sing(singer_, false);
    ASSERT_EQ(samples.size(), kExampleSongSamples);
    constexpr size_t kLongRun = 4800; // 100 ms
    constexpr size_t kEdge = 480;     // 10 ms
    double peak = 0.0;
    for (const double sample : samples)
        peak = std::max(peak, std::fabs(sample));
    const double quiet = peak * 1e-3;   // -60 dB
    const double singing = peak * 1e-2; // -40 dB
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < samples.size();)
    {
        size_t j = i;
        while (j < samples.size() && samples[j] == 0.0)
            ++j;
        if (j - i >= kLongRun)
            runs.emplace_back(i, j);
        i = j + 1;
    }
    ASSERT_GE(runs.size(), 2u);
    const auto loud = [&](double level) { return std::fabs(level) > singing; };
    const auto firstSung = static_cast<size_t>(std::find_if(samples.begin(), samples.end(), loud) - samples.begin());
    const auto lastSung = samples.size() - 1 -
                          static_cast<size_t>(std::find_if(samples.rbegin(), samples.rend(), loud) - samples.rbegin());
    ASSERT_LT(firstSung, lastSung);
    EXPECT_LE(runs.front().second, firstSung);
    EXPECT_GE(runs.back().first, lastSung);
    for (const auto& [begin, end] : runs)
    {
        EXPECT_TRUE(end <= firstSung || begin >= lastSung) << "silence at " << begin << " inside the singing";
        double edge = 0.0;
        for (size_t k = begin - std::min(begin, kEdge); k < begin; ++k)
            edge = std::max(edge, std::fabs(samples[k]));
        for (size_t k = end; k < std::min(samples.size(), end + kEdge); ++k)
            edge = std::max(edge, std::fabs(samples[k]));
        EXPECT_LT(edge, quiet) << "around the silence at " << begin << " to " << end << " (peak " << peak << ")";
    }
}

// [begin, begin + count) in samples at `rate`, through one condition that is reset for every read.
std::vector<double> ReadWindow(HVSinger& singer, HVSynthCondition& condition, uint64_t begin, uint64_t count,
                               uint64_t rate = 48000)
{
    std::vector<double> samples;
    condition.Reset();
    condition.SetBeginTime(static_cast<double>(begin) / static_cast<double>(rate));
    condition.SetEndTime(static_cast<double>(begin + count) / static_cast<double>(rate));
    condition.SetWaveformBuffer(&samples);
    EXPECT_EQ(singer.Synthesize(condition, false), 0);
    EXPECT_EQ(samples.size(), count) << "at " << begin;
    return samples;
}

// A window sings the same samples whatever was read before it: in sequence from the start, after a
// jump forward into a note, after a jump back, and after the non-waiting read checked it first; at
// the voice's own rate and through the resampler.
class WindowAtRate : public ExampleSong, public ::testing::WithParamInterface<uint64_t>
{
};

TEST_P(WindowAtRate, AWindowGivesTheSameSamplesWhateverWasReadBefore)
{
    const uint64_t rate = GetParam();
    // Positions at 48 kHz, scaled to the rate.
    const auto at = [rate](uint64_t sample48) { return sample48 * rate / 48000; };
    constexpr uint64_t kBlock = 512;
    const uint64_t end = 6 * rate;
    ASSERT_EQ(singer_.SetSamplingFrequency(rate), 0);
    HVSinger sequential;
    ASSERT_EQ(sequential.Initialize(voice_, false), 0);
    ASSERT_EQ(sequential.SetSamplingFrequency(rate), 0);
    ASSERT_EQ(sequential.SetScore(analyzed_), 0);
    HVSynthCondition condition;
    std::vector<double> inSequence;
    for (uint64_t begin = 0; begin < end; begin += kBlock)
    {
        const std::vector<double> block = ReadWindow(sequential, condition, begin, kBlock, rate);
        inSequence.insert(inSequence.end(), block.begin(), block.end());
    }
    const auto expected = [&](uint64_t begin)
    {
        return std::vector<double>(inSequence.begin() + static_cast<std::ptrdiff_t>(begin),
                                   inSequence.begin() + static_cast<std::ptrdiff_t>(begin + kBlock));
    };

    // Jumps on a fresh singer: forward, forward into a later note, back, two blocks in a row, a few
    // samples on, and back again.
    for (const uint64_t begin :
         {at(2048), at(150000), at(24000), at(200000), at(200000) + kBlock, at(200000) + 2 * kBlock + 7, at(90000)})
    {
        const std::vector<double> block = ReadWindow(singer_, condition, begin, kBlock, rate);
        ASSERT_EQ(block, expected(begin)) << "window at " << begin;
    }
    // The non-waiting read polled until ready, then the next block in sequence.
    const uint64_t ready0 = at(120000);
    for (const uint64_t begin : {ready0, ready0 + kBlock, ready0 + 2 * kBlock})
    {
        std::vector<double> block;
        bool ready = false;
        for (int attempt = 0; attempt < 20000 && !ready; ++attempt)
        {
            condition.Reset();
            condition.SetBeginTime(static_cast<double>(begin) / static_cast<double>(rate));
            condition.SetEndTime(static_cast<double>(begin + kBlock) / static_cast<double>(rate));
            condition.SetWaveformBuffer(&block);
            ASSERT_EQ(singer_.SynthesizeIfReady(condition, ready), 0);
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ready) << "at " << begin;
        ASSERT_EQ(block, expected(begin)) << "ready window at " << begin;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, WindowAtRate, ::testing::Values(uint64_t{48000}, uint64_t{44100}),
                         [](const auto& info) { return std::to_string(info.param); });

// The non-waiting read from the start, block after block, each polled until ready: the samples of
// waiting reads in sequence (its readiness check must not leave the next block sung as after a jump).
TEST_F(ExampleSong, ReadyReadsInSequenceSingAsWaitingReads)
{
    constexpr uint64_t kBlock = 512;
    constexpr uint64_t kEnd = 3 * 48000;
    HVSinger waiting;
    ASSERT_EQ(waiting.Initialize(voice_, false), 0);
    ASSERT_EQ(waiting.SetSamplingFrequency(48000), 0);
    ASSERT_EQ(waiting.SetScore(analyzed_), 0);
    HVSynthCondition condition;
    for (uint64_t at = 0; at < kEnd; at += kBlock)
    {
        const std::vector<double> expected = ReadWindow(waiting, condition, at, kBlock);
        std::vector<double> block;
        bool ready = false;
        for (int attempt = 0; attempt < 20000 && !ready; ++attempt)
        {
            condition.Reset();
            condition.SetBeginTime(static_cast<double>(at) / 48000.0);
            condition.SetEndTime(static_cast<double>(at + kBlock) / 48000.0);
            condition.SetWaveformBuffer(&block);
            ASSERT_EQ(singer_.SynthesizeIfReady(condition, ready), 0);
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ready) << "at " << at;
        ASSERT_EQ(block, expected) << "at " << at;
    }
}

// One note of the long phrase below, in clocks (960 a beat, 120 beats a minute).
struct PhraseNote
{
    uint64_t duration;
    std::string lyric;
    uint64_t pitch;
    uint64_t slur;
};

// A 20 s phrase after a second's rest: steps and leaps, long notes the voice sings with vibrato,
// and a slurred "ー" every seventh note.
std::vector<PhraseNote> LongPhrase()
{
    static const char* const kLyrics[] = {"さ", "く", "ら", "の", "は", "な", "か", "ぜ", "に", "ゆ", "め", "を"};
    static const uint64_t kDurations[] = {480, 480, 960, 1920, 480, 720, 240, 1440};
    static const int kSteps[] = {0, 2, 4, 7, 5, 4, 2, 9, 7, 12, 11, 7, 4};
    std::vector<PhraseNote> notes;
    uint64_t clocks = 0;
    for (size_t i = 0; clocks < 40 * 960; ++i)
    {
        const bool slurredOn = i % 7 == 6;
        notes.push_back({kDurations[i % 8], slurredOn ? "ー" : kLyrics[i % 12],
                         static_cast<uint64_t>(60 + kSteps[i % 13]),
                         slurredOn ? IHVScore::kSpanStop : (i % 7 == 5 ? IHVScore::kSpanStart : IHVScore::kSpanNone)});
        clocks += notes.back().duration;
    }
    return notes;
}

void Analyze(HVAnalyzer& analyzer, const std::vector<PhraseNote>& notes, HVAnalyzedScore& analyzed)
{
    HVScore score;
    ASSERT_EQ(score.AddBeatMark(4, 4), 0);
    ASSERT_EQ(score.AddTempoMark(120.0), 0);
    ASSERT_EQ(score.AddRest(1920), 0);
    for (const PhraseNote& note : notes)
        ASSERT_EQ(score.AddNote(note.duration, note.lyric, note.pitch, false, false, IHVScore::kSpanNone, note.slur,
                                IHVScore::kSyllabicSingle, false, 1),
                  0);
    ASSERT_EQ(score.AddRest(1920), 0);
    ASSERT_EQ(analyzer.Analyze(score, analyzed), 0);
}

// After a new score the synthesizer keeps the vocoder's states from before what the edit changed:
// whatever stage lets the edit reach further back (pitch smoothing, vibrato, filters, the
// networks' windows) would have a jump sing on from a stale state. Windows after a jump past the
// edit and back to just before it sing what a fresh singer of the edited score sings.
TEST_F(DefaultVoice, AnEditedScoreSingsAsAFreshSingerOfIt)
{
    constexpr uint64_t kRate = 48000;
    constexpr uint64_t kWindow = 2048;
    const std::vector<PhraseNote> phrase = LongPhrase();
    // The first plain note from 11 s on (10 s into the phrase), and its onset in samples.
    size_t k = 0;
    uint64_t onset = 1920;
    while (onset < 11 * 1920 || phrase[k].slur != IHVScore::kSpanNone)
        onset += phrase[k++].duration;
    ASSERT_GT(phrase[k - 1].duration, 240u);
    const uint64_t onsetSample = onset * kRate / 1920;

    struct Edit
    {
        const char* what;
        std::function<void(std::vector<PhraseNote>&)> apply;
    };
    const Edit edits[] = {
        {"a semitone up", [k](std::vector<PhraseNote>& notes) { notes[k].pitch += 1; }},
        {"another lyric",
         [k](std::vector<PhraseNote>& notes) { notes[k].lyric = notes[k].lyric == "す" ? "と" : "す"; }},
        {"a beat longer", [k](std::vector<PhraseNote>& notes) { notes[k].duration += 960; }},
        {"begins an eighth earlier",
         [k](std::vector<PhraseNote>& notes)
         {
             notes[k - 1].duration -= 240;
             notes[k].duration += 240;
         }},
    };

    const auto ready = [this](HVSinger& singer, const HVAnalyzedScore& score)
    {
        ASSERT_EQ(singer.Initialize(voice_, false), 0);
        ASSERT_EQ(singer.SetSamplingFrequency(kRate), 0);
        ASSERT_EQ(singer.SetScore(score), 0);
    };
    HVAnalyzedScore original;
    ASSERT_NO_FATAL_FAILURE(Analyze(analyzer_, phrase, original));
    HVSinger singer;
    ASSERT_NO_FATAL_FAILURE(ready(singer, original));
    HVSynthCondition condition;
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.what);
        ASSERT_EQ(singer.SetScore(original), 0);
        // In sequence to the end, so that the vocoder keeps its states all along the phrase.
        condition.Reset();
        std::vector<double> whole;
        condition.SetWaveformBuffer(&whole);
        ASSERT_EQ(singer.Synthesize(condition, false), 0);
        ASSERT_GT(whole.size(), onsetSample + 4 * kRate);

        std::vector<PhraseNote> notes = phrase;
        edit.apply(notes);
        HVAnalyzedScore edited;
        ASSERT_NO_FATAL_FAILURE(Analyze(analyzer_, notes, edited));
        ASSERT_EQ(singer.SetScore(edited), 0);
        HVSinger fresh;
        ASSERT_NO_FATAL_FAILURE(ready(fresh, edited));
        for (const uint64_t begin : {onsetSample + 3 * kRate, onsetSample - 3 * kRate / 2})
        {
            const std::vector<double> expected = ReadWindow(fresh, condition, begin, kWindow);
            ASSERT_EQ(ReadWindow(singer, condition, begin, kWindow), expected) << "window at " << begin;
        }
    }
}

// The kept vocoder states stop short of an edit's first changed frame by the reach of the stages
// before them: the vibrato's fade-out (51 frames of 5 ms at its slowest rate) after the pull
// towards the note (20), and a frame to spare; a voicing majority before them adds the frames it
// reads ahead, a fade-out after the vocoder its length. A vocoder network, whose state is not kept,
// leaves a second.
TEST_F(DefaultVoice, TheKeptStatesStopShortOfAnEditByTheReachOfTheStagesBeforeThem)
{
    using Settings = std::vector<std::pair<std::string, std::string>>;
    const auto synthetic = [](const test::SyntheticVoiceOptions& options, const Settings& settings)
    {
        test::SyntheticVoice voice(test::OnnxTestModelFolder(), options);
        DnnSynthesizer synthesizer(voice.GetVoice(), nullptr, voice.GetNeuralVocoder(), voice.GetAnalyzer());
        EXPECT_TRUE(synthesizer.BuildGraph(voice.MakeConfiguration(settings)).IsSuccess());
        return synthesizer.CheckpointMargin();
    };
    const auto defaultVoice = [this]
    {
        Configuration settings;
        SetDefaultSynthesizerSettings(settings);
        const std::unique_ptr<ISynthesizer> synthesizer = voice_.GetVoice().CreateSynthesizer(settings);
        const auto* dnn = dynamic_cast<const DnnSynthesizer*>(synthesizer.get());
        EXPECT_NE(dnn, nullptr);
        return dnn == nullptr ? 0 : dnn->CheckpointMargin();
    };
    test::SyntheticVoiceOptions large;
    large.large = true;
    test::SyntheticVoiceOptions filtered;
    filtered.settings = {{"LF0_VUV_MAJORITY_FILTER_SIZE", "9"}};
    test::SyntheticVoiceOptions network;
    network.neuralVocoderType = 1;
    struct Case
    {
        const char* graph;
        std::function<uint64_t()> margin;
        uint64_t frames;
    };
    const Case cases[] = {
        {"the default voice", defaultVoice, 72},
        {"the synthetic voice", [&] { return synthetic({}, {}); }, 72},
        {"the large synthetic voice", [&] { return synthetic(large, {}); }, 72},
        {"a voicing majority over 9 frames", [&] { return synthetic(filtered, {}); }, 76},
        {"a fade-out of 300 frames",
         [&] {
             return synthetic({}, {{"SYNTHESIZER_FADE_OUT_FRAMES", "300"}});
         },
         372},
        {"a vocoder network", [&] { return synthetic(network, {}); }, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.margin(), c.frames) << c.graph;
}

// Without workers every frame is made on the reading thread; with them caches and the prefetchers
// fill ahead of it. Both must give the same samples.
class LargeVoicePhrase : public ::testing::TestWithParam<bool>
{
};

std::vector<double> SingLargePhrase(bool workers)
{
    test::SyntheticVoiceOptions options;
    options.large = true;
    test::SyntheticVoice voice(test::OnnxTestModelFolder(), options);
    std::vector<std::pair<std::string, std::string>> settings;
    if (workers)
        settings = {{"SYNTHESIZER_NUM_THREADS", "3"},
                    {"SYNTHESIZER_PARAMETER_PREFETCHING_TIME", "1.0"},
                    {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "1.0"},
                    {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "1.0"}};
    DnnSynthesizer synthesizer(voice.GetVoice(), nullptr, voice.GetNeuralVocoder(), voice.GetAnalyzer());
    EXPECT_TRUE(synthesizer.BuildGraph(voice.MakeConfiguration(settings)).IsSuccess());
    EXPECT_TRUE(synthesizer.Open(test::ScalePhrase()));
    const uint64_t period = test::SyntheticVoice::kFramePeriod;
    GeneratedParameters<double> row(1, period);
    std::vector<double> samples;
    while (synthesizer.Read(1, row) == 1)
        samples.insert(samples.end(), row.GetVector(0), row.GetVector(0) + period);
    return samples;
}

// The large voice's phrase through the reference arithmetic, without workers: the recorded samples.
const std::vector<double>& LargePhraseReference()
{
    static const std::vector<double> reference = []
    {
        const ReferenceArithmetic arithmetic;
        return SingLargePhrase(false);
    }();
    return reference;
}

TEST(LargeVoicePhraseReference, ReferenceArithmeticGivesTheRecordedSamples)
{
    EXPECT_EQ(LargePhraseReference().size(), kLargeVoicePhraseFrames * test::SyntheticVoice::kFramePeriod);
    EXPECT_EQ(DigestOf(LargePhraseReference()), kLargeVoicePhraseDigest);
}

TEST_P(LargeVoicePhrase, SynthesizerGivesTheRecordedSamples)
{
    ExpectWithinRounding(SingLargePhrase(GetParam()), LargePhraseReference());
}

// The read that never waits: on a cold start the first rows are not ready, and what it delivers
// in the end is the same phrase.
TEST(LargeVoicePhraseNotWaiting, DeliversTheRecordedSamplesAndSaysWhenRowsAreNotReady)
{
    test::SyntheticVoiceOptions options;
    options.large = true;
    test::SyntheticVoice voice(test::OnnxTestModelFolder(), options);
    DnnSynthesizer synthesizer(voice.GetVoice(), nullptr, voice.GetNeuralVocoder(), voice.GetAnalyzer());
    ASSERT_TRUE(synthesizer
                    .BuildGraph(voice.MakeConfiguration({{"SYNTHESIZER_NUM_THREADS", "3"},
                                                         {"SYNTHESIZER_PARAMETER_PREFETCHING_TIME", "1.0"},
                                                         {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "1.0"},
                                                         {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "1.0"}}))
                    .IsSuccess());
    ASSERT_TRUE(synthesizer.Open(test::ScalePhrase()));
    const uint64_t period = test::SyntheticVoice::kFramePeriod;
    GeneratedParameters<double> rows(4, period);
    std::vector<double> samples;
    uint64_t frames = 0;
    uint64_t notReady = 0;
    // A hang guard far beyond the phrase's cost: polls of 1 ms without a row.
    uint64_t idlePolls = 0;
    Availability availability = Availability::kDelivered;
    while (idlePolls < 120000)
    {
        const uint64_t got = synthesizer.ReadAvailable(4, rows, availability);
        for (uint64_t i = 0; i < got; ++i)
            samples.insert(samples.end(), rows.GetVector(i), rows.GetVector(i) + period);
        frames += got;
        if (availability == Availability::kEnded)
            break;
        if (availability == Availability::kNotReady)
        {
            ++notReady;
            ++idlePolls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        else
        {
            idlePolls = 0;
        }
    }
    EXPECT_EQ(availability, Availability::kEnded);
    EXPECT_GE(notReady, 1u);
    EXPECT_EQ(frames, kLargeVoicePhraseFrames);
    ExpectWithinRounding(samples, LargePhraseReference());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWorkers, LargeVoicePhrase, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Workers" : "NoWorkers"; });

} // namespace
} // namespace hvsinger2
