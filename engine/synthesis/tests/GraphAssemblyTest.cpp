#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/HmmVoiceFixture.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/testing/VoiceFileWriter.h"
#include "engine/voicemodel/HmmVoiceSet.h"
#include "engine/voicemodel/ModelName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::SyntheticVoice;
using test::SyntheticVoiceOptions;
using Settings = std::vector<std::pair<std::string, std::string>>;

constexpr uint64_t kPeriod = SyntheticVoice::kFramePeriod;

// A synthetic voice and a synthesizer over it.
struct Graph
{
    explicit Graph(const SyntheticVoiceOptions& options = {}, const HmmVoiceSetManager* hmmVoices = nullptr)
        : voice(test::OnnxTestModelFolder(), options),
          synthesizer(voice.GetVoice(), hmmVoices, voice.GetNeuralVocoder(), voice.GetAnalyzer())
    {
    }

    int Build(const Settings& settings = {})
    {
        return synthesizer.BuildGraph(voice.MakeConfiguration(settings)).GetCode();
    }

    // Every sample from the current position to the end, read a frame at a time.
    std::vector<double> ReadAll()
    {
        std::vector<double> samples;
        GeneratedParameters<double> row(1, kPeriod);
        while (synthesizer.Read(1, row) == 1)
            samples.insert(samples.end(), row.GetVector(0), row.GetVector(0) + kPeriod);
        return samples;
    }

    // The phrase opened and read to the end, which is the last decided state end.
    std::vector<double> SingPhrase()
    {
        EXPECT_TRUE(synthesizer.Open(test::SyntheticPhrase()));
        std::vector<double> samples = ReadAll();
        std::vector<uint64_t> ends;
        EXPECT_TRUE(synthesizer.GetTimingGenerator()->GetTimingParameters(ends));
        EXPECT_EQ(ends.size(), test::SyntheticPhrase().GetSize() * SyntheticVoice::kStates);
        EXPECT_EQ(samples.size(), ends.empty() ? 0 : ends.back() * kPeriod);
        return samples;
    }

    uint64_t Runs(uint32_t kind) const { return voice.GetRunCount(kind); }

    SyntheticVoice voice;
    DnnSynthesizer synthesizer;
};

TEST(GraphAssembly, VoicesAndSettingsTheGraphCannotBeBuiltWithAreRefusedWithTheirStatus)
{
    struct Case
    {
        const char* what;
        SyntheticVoiceOptions options;
        Settings settings;
        int status;
    };
    const std::vector<Case> cases = {
        {"version 1.1", {{{"MINOR_VERSION", "1"}}}, {}, 0},
        {"version 1.2", {{{"MINOR_VERSION", "2"}}}, {}, 5},
        {"version 2.0", {{{"MAJOR_VERSION", "2"}, {"MINOR_VERSION", "0"}}}, {}, 5},
        {"no duration model and no HMM voices", {.durationModel = false}, {}, 5},
        {"languages without the common context model", {.languages = {"ja_JP"}, .commonContext = false}, {}, 5},
        {"two languages and the common context model", {.languages = {"ja_JP", "en_US"}}, {}, 0},
        {"neural vocoder", {.neuralVocoderType = 1}, {}, 0},
        {"excitation pre-network", {.neuralVocoderType = 2}, {}, 0},
        {"given excitation", {}, {{"SYNTHESIZER_USE_GIVEN_EXCITATION", "1"}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Graph graph(c.options);
        EXPECT_EQ(graph.Build(c.settings), c.status);
        // A refused build leaves nothing to open.
        if (c.status != 0)
        {
            EXPECT_EQ(graph.synthesizer.GetHead(), nullptr);
        }
    }
}

TEST(GraphAssembly, TheVoicesFilterBasedExcitationStaysWhateverTheRequestAsks)
{
    struct Case
    {
        const char* voice;
        const char* request;
        int type;
    };
    for (const Case& c :
         {Case{"mixed", "simple", 0}, Case{"mixed", "fast_mixed", 2}, Case{"mlsa_filter_based", "simple", 3}})
    {
        SCOPED_TRACE(std::string(c.voice) + " " + c.request);
        Graph graph(SyntheticVoiceOptions{.settings = {{"EXCITATION_TYPE", c.voice}}});
        ASSERT_EQ(graph.Build({{"SYNTHESIZER_EXCITATION_TYPE", c.request}}), 0);
        EXPECT_EQ(graph.synthesizer.GetExcitationType(), c.type);
    }
}

TEST(GraphAssembly, TheAlternativeGraphGivesLabelVectorsButNoSamples)
{
    Graph graph;
    ASSERT_EQ(graph.synthesizer.BuildAlternativeGraph(graph.voice.MakeConfiguration()).GetCode(), 0);
    ASSERT_TRUE(graph.synthesizer.Open(test::SyntheticPhrase()));
    // The state and phoneme context columns behind the frame context: one row per state.
    GeneratedParameters<double> rows(1, 5);
    EXPECT_EQ(graph.synthesizer.Read(1, rows), 1u);
    double samples[kPeriod];
    EXPECT_EQ(test::MessageOf<SynthesizerException>([&] { graph.synthesizer.Read(0, 0, kPeriod, samples); }),
              "DnnSynthesizer::Read() Not opened.");
}

TEST(GraphAssembly, AModelHasOneEngine)
{
    Graph graph;
    DnnSynthesizer::EngineManager& engines = graph.synthesizer.GetEngineManager();
    ASSERT_EQ(engines.Build(graph.voice.GetVoice()).GetCode(), 0);
    EXPECT_NE(engines.Find(kDnnModelCnn2, 0), nullptr);
    EXPECT_EQ(engines.AddEngine(graph.voice.GetVoice(), kDnnModelCnn2, 0).GetCode(), 5);
    // A voice without languages has no context models.
    EXPECT_EQ(engines.AddEngine(graph.voice.GetVoice(), kDnnModelCommonContext, 0).GetCode(), 5);
    EXPECT_EQ(engines.Find(kDnnModelCommonContext, 0), nullptr);
}

TEST(GraphAssembly, TheExcitationIsPrefetchedForItsTimeInFrames)
{
    Graph graph;
    ASSERT_EQ(graph.Build({{"SYNTHESIZER_NUM_THREADS", "1"}, {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "0.5"}}), 0);
    ParameterPrefetcher<double>* prefetcher = graph.synthesizer.GetPrefetcher();
    ASSERT_NE(prefetcher, nullptr);
    EXPECT_EQ(prefetcher->GetPrefetchLength(), 100u);
    EXPECT_EQ(prefetcher->GetVectorLength(), kPeriod);
}

// Tracks do not each start a pool: every synthesizer with workers queues on one, which has the
// workers they asked for together (as far as the processors go) and goes when the last of them does.
TEST(GraphAssembly, SynthesizersWithWorkersShareOnePoolAndSingAlike)
{
    std::vector<double> alone;
    {
        Graph graph;
        ASSERT_EQ(graph.Build(), 0);
        alone = graph.SingPhrase();
    }
    Graph first;
    Graph second;
    ASSERT_EQ(first.Build({{"SYNTHESIZER_NUM_THREADS", "2"}, {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "0.5"}}), 0);
    ASSERT_EQ(second.Build({{"SYNTHESIZER_NUM_THREADS", "1"}, {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "0.5"}}), 0);
    EXPECT_EQ(&first.synthesizer.GetTaskManager(), &second.synthesizer.GetTaskManager());
    EXPECT_EQ(first.synthesizer.GetTaskManager().GetWorkerCount(),
              std::min<uint64_t>(3, TaskManager::GetMaxWorkerCount()));
    std::vector<double> fromFirst;
    std::thread other([&] { fromFirst = first.SingPhrase(); });
    const std::vector<double> fromSecond = second.SingPhrase();
    other.join();
    EXPECT_EQ(fromFirst, alone);
    EXPECT_EQ(fromSecond, alone);

    // A synthesizer without workers keeps its own pool, which has none.
    Graph without;
    ASSERT_EQ(without.Build(), 0);
    EXPECT_NE(&without.synthesizer.GetTaskManager(), &first.synthesizer.GetTaskManager());
    EXPECT_EQ(without.synthesizer.GetTaskManager().GetWorkerCount(), 0u);
}

// Opening (as setting a score does) leaves the workers idle until the first look, read or seek: the
// editor's changes that follow an open (timing, curves, global values) each stop the workers, and
// would each wait for a model window begun meanwhile. The first look then starts them on the named
// curve caches from the first frame, so that the first read of a phrase finds its pitch made or
// being made instead of making it all on the reading thread.
TEST(GraphAssembly, TheFirstLookAfterOpeningFillsTheCachesInTheBackground)
{
    Graph graph;
    ASSERT_EQ(graph.Build({{"SYNTHESIZER_NUM_THREADS", "2"}}), 0);
    ASSERT_TRUE(graph.synthesizer.Open(test::SyntheticPhrase()));
    TaskManager& pool = graph.synthesizer.GetTaskManager();
    EXPECT_EQ(pool.GetTaskCount(), 0u);
    EXPECT_EQ(graph.Runs(kDnnModelCnn1), 0u);
    // What an audio reader's readiness check does first.
    ASSERT_TRUE(graph.synthesizer.SeekToLook(0, false));
    // A hang guard: the whole phrase takes milliseconds.
    for (int i = 0; i < 20000 && graph.Runs(kDnnModelCnn1) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The pitch, vibrato and volume curves come from CNN1.
    EXPECT_GT(graph.Runs(kDnnModelCnn1), 0u);
    // And the fill ends a little after the phrase, also for the caches over the global values,
    // whose sources never end.
    for (int i = 0; i < 20000 && pool.GetTaskCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(pool.GetTaskCount(), 0u);

    // Without workers nothing runs until a read asks.
    Graph alone;
    ASSERT_EQ(alone.Build(), 0);
    ASSERT_TRUE(alone.synthesizer.Open(test::SyntheticPhrase()));
    EXPECT_EQ(alone.Runs(kDnnModelCnn1), 0u);
}

TEST(GraphAssembly, AWholePhraseIsReadToItsLastDecidedFrameAndAgainAlikeAfterASeek)
{
    Graph graph;
    ASSERT_EQ(graph.Build({{"SYNTHESIZER_EXCITATION_TYPE", "fast_mixed"}}), 0);
    const std::vector<double> first = graph.SingPhrase();
    double energy = 0.0;
    for (double sample : first)
        energy += sample * sample;
    EXPECT_GT(energy, 0.0);

    ASSERT_EQ(graph.synthesizer.Seek(0, FROM_BEGIN), 0);
    EXPECT_EQ(graph.ReadAll(), first);

    // Workers that fill the caches and prefetch ahead change nothing of what is read.
    Graph threaded;
    ASSERT_EQ(threaded.Build({{"SYNTHESIZER_EXCITATION_TYPE", "fast_mixed"},
                              {"SYNTHESIZER_NUM_THREADS", "2"},
                              {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "0.1"},
                              {"SYNTHESIZER_VOCODER_PREFETCHING_TIME", "0.1"}}),
              0);
    EXPECT_EQ(threaded.SingPhrase(), first);
}

TEST(GraphAssembly, AGivenExcitationIsFilteredFrameByFrameThroughAStableFilter)
{
    Graph graph;
    ASSERT_EQ(graph.Build({{"SYNTHESIZER_USE_GIVEN_EXCITATION", "1"},
                           {"SYNTHESIZER_NUM_THREADS", "1"},
                           {"SYNTHESIZER_EXCITATION_PREFETCHING_TIME", "0.1"}}),
              0);
    EXPECT_TRUE(graph.synthesizer.UsesGivenExcitation());
    ASSERT_TRUE(graph.synthesizer.Open(test::SyntheticPhrase()));
    // A pulse every 200 samples through the first 100 frames, a frame at a time.
    std::vector<double> frame(kPeriod);
    double energy = 0.0;
    for (uint64_t f = 0; f < 100; ++f)
    {
        for (uint64_t i = 0; i < kPeriod; ++i)
            frame[i] = (f * kPeriod + i) % 200 == 0 ? 1000.0 : 0.0;
        ASSERT_EQ(graph.synthesizer.Read(f, 0, kPeriod, frame.data()), kPeriod) << f;
        for (double sample : frame)
        {
            ASSERT_TRUE(std::isfinite(sample));
            energy += sample * sample;
        }
    }
    EXPECT_GT(energy, 0.0);
}

TEST(GraphAssembly, TheNeuralVocoderAndThePreNetworkSingThePhraseToItsEnd)
{
    for (uint8_t type : {1, 2})
    {
        SCOPED_TRACE(static_cast<int>(type));
        Graph graph({.neuralVocoderType = type});
        ASSERT_EQ(graph.Build({{"SYNTHESIZER_EXCITATION_TYPE", "fast_mixed"}}), 0);
        const std::vector<double> samples = graph.SingPhrase();
        EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](double sample) { return sample != 0.0; }));
    }
}

TEST(GraphAssembly, WithoutADurationModelTheHmmVoicesTimeThePhrase)
{
    HmmVoiceSetManager hmmVoices;
    ConverterFromStringToInputStream image(test::HmmVoiceSetImage({test::SmallVoice().Build()}));
    ASSERT_TRUE(hmmVoices.AddLanguage(0, &test::SingingAnalyzer(), {{1.0}}, image));
    Graph graph({.durationModel = false}, &hmmVoices);
    ASSERT_EQ(graph.Build({{"SYNTHESIZER_EXCITATION_TYPE", "fast_mixed"}}), 0);
    EXPECT_FALSE(graph.SingPhrase().empty());
    EXPECT_EQ(graph.Runs(kDnnModelDurnn), 0u);
}

TEST(GraphAssembly, EditsRunOnlyTheModelsBehindWhatTheyChange)
{
    Graph graph;
    ASSERT_EQ(graph.Build({{"SYNTHESIZER_EXCITATION_TYPE", "fast_mixed"}}), 0);
    ASSERT_TRUE(graph.synthesizer.Open(test::SyntheticPhrase()));
    const std::vector<double> original = graph.ReadAll();
    const uint32_t kinds[] = {kDnnModelFfnn, kDnnModelCnn1, kDnnModelCnn2, kDnnModelDurnn};
    for (uint32_t kind : kinds)
        EXPECT_GT(graph.Runs(kind), 0u) << kind;
    const auto counts = [&graph, &kinds]
    {
        std::vector<uint64_t> runs;
        for (uint32_t kind : kinds)
            runs.push_back(graph.Runs(kind));
        return runs;
    };
    const auto reread = [&graph]
    {
        EXPECT_EQ(graph.synthesizer.Seek(0, FROM_BEGIN), 0);
        return graph.ReadAll();
    };

    std::vector<uint64_t> before = counts();
    ASSERT_TRUE(graph.synthesizer.SetGlobalParameter(6, 50.0));
    reread();
    EXPECT_EQ(counts(), before);

    before = counts();
    ASSERT_TRUE(graph.synthesizer.SetVocoderParameter(5, 0.1));
    EXPECT_NE(reread(), original);
    EXPECT_EQ(counts(), before);

    before = counts();
    graph.synthesizer.SetSpeed(2.0);
    reread();
    EXPECT_EQ(graph.Runs(kDnnModelDurnn), before[3]);
    EXPECT_GT(graph.Runs(kDnnModelCnn1), before[1]);
}

// The pitch of a stretch of samples by normalised autocorrelation, refined between lags. The pulses
// are first widened by a moving average, so that a period between two whole lags still lines them up.
double PitchOf(const std::vector<double>& raw, uint64_t begin, uint64_t length)
{
    constexpr uint64_t kWidth = 24;
    std::vector<double> samples(raw.size(), 0.0);
    for (uint64_t i = kWidth; i < raw.size(); ++i)
        samples[i] = samples[i - 1] + (raw[i] - raw[i - kWidth]) / static_cast<double>(kWidth);
    const double rate = static_cast<double>(SyntheticVoice::kSamplingFrequency);
    const auto correlation = [&](uint64_t lag)
    {
        double product = 0.0;
        double first = 0.0;
        double second = 0.0;
        for (uint64_t i = begin; i < begin + length; ++i)
        {
            product += samples[i] * samples[i + lag];
            first += samples[i] * samples[i];
            second += samples[i + lag] * samples[i + lag];
        }
        return product / std::sqrt(first * second + 1e-300);
    };
    const auto shortest = static_cast<uint64_t>(rate / 1000.0);
    const auto longest = static_cast<uint64_t>(rate / 60.0);
    std::vector<double> r(longest + 2, 0.0);
    for (uint64_t lag = shortest - 1; lag <= longest + 1; ++lag)
        r[lag] = correlation(lag);
    // Multiples of the period correlate about as well as the period: the shortest lag that comes
    // close to the best one is the period.
    double highest = 0.0;
    for (uint64_t lag = shortest; lag <= longest; ++lag)
        highest = std::max(highest, r[lag]);
    uint64_t best = shortest;
    while (best < longest && !(r[best] >= 0.9 * highest && r[best] >= r[best - 1] && r[best] >= r[best + 1]))
        ++best;
    const double curvature = r[best - 1] - 2.0 * r[best] + r[best + 1];
    const double offset = curvature == 0.0 ? 0.0 : 0.5 * (r[best - 1] - r[best + 1]) / curvature;
    return rate / (static_cast<double>(best) + offset);
}

TEST(GraphAssembly, TheClassicVocoderSingsTheScoresNotes)
{
    Graph graph;
    ASSERT_EQ(graph.Build(), 0);
    ASSERT_TRUE(graph.synthesizer.Open(test::SyntheticPhrase()));
    const std::vector<double> samples = graph.ReadAll();
    const double rate = static_cast<double>(SyntheticVoice::kSamplingFrequency);
    for (const test::SyntheticNote& note : test::SyntheticPhraseNotes())
    {
        // 60 ms in the middle of the note, away from its onset and the next one.
        const double middle = 0.5 * (note.begin + note.end);
        const auto begin = static_cast<uint64_t>((middle - 0.03) * rate);
        const auto length = static_cast<uint64_t>(0.06 * rate);
        ASSERT_LT(begin + length + rate / 60.0 + 2, samples.size());
        const double expected = 440.0 * std::pow(2.0, (note.number - 57) / 12.0);
        const double cents = 1200.0 * std::log2(PitchOf(samples, begin, length) / expected);
        EXPECT_LT(std::abs(cents), 10.0) << "note " << note.number << " at " << middle << " s";
    }
}

} // namespace
} // namespace hvsinger2
