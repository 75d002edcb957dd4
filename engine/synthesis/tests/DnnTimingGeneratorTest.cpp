#include "engine/synthesis/DnnTimingGenerator.h"

#include "engine/foundation/MemoryStream.h"
#include "engine/stages/InterpolationRatio.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/TimingCoreFinder.h"
#include "engine/synthesis/TimingManager.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/voicemodel/ModelName.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace hvsinger2
{
namespace
{

using test::MessageOf;
using test::SyntheticVoice;
using Settings = std::vector<std::pair<std::string, std::string>>;

constexpr uint64_t kUnfixed = ITimingDecider::kUnfixed;

// The synthetic voice's DURNN gives every state of a consonant 4 frames (phoneme 12) and of a vowel
// 14 (phoneme 42), each state variance 1 and phoneme variance 4; "k" and "a" last 12 and 42 frames.
class DnnTimingGeneratorTest : public ::testing::Test
{
protected:
    std::unique_ptr<DnnTimingGenerator> Build(const Settings& voiceSettings = {}, const Settings& synthesis = {},
                                              uint8_t expected = 0)
    {
        test::SyntheticVoiceOptions options;
        options.settings = voiceSettings;
        voice_ = std::make_unique<SyntheticVoice>(test::OnnxTestModelFolder(), options);
        auto generator = std::make_unique<DnnTimingGenerator>(voice_->GetVoice(), voice_->GetAnalyzer(), &ratio_);
        EXPECT_EQ(generator->Construct(voice_->MakeConfiguration(synthesis)).GetCode(), expected);
        return generator;
    }

    static std::vector<uint64_t> Ends(DnnTimingGenerator& generator)
    {
        std::vector<uint64_t> ends;
        EXPECT_TRUE(generator.GetTimingParameters(ends));
        return ends;
    }

    uint64_t DurnnRuns() const { return voice_->GetRunCount(kDnnModelDurnn); }

    std::unique_ptr<SyntheticVoice> voice_;
    GlobalInterpolationRatio ratio_;
    AnalyzedLabel labels_ = test::SingingLabels({{"k", "C4"}, {"a", "C4"}});
};

TEST_F(DnnTimingGeneratorTest, ConstructionStatuses)
{
    LabelAnalyzer analyzer(kSingingLabelFormat);
    SynthesisConfiguration configuration;
    {
        // A voice without states, then one without models.
        DnnVoice empty(&analyzer);
        empty.numStates = 0;
        DnnTimingGenerator generator(empty, analyzer, &ratio_);
        EXPECT_EQ(generator.Construct(configuration).GetCode(), 5);
        empty.numStates = 3;
        EXPECT_EQ(generator.Construct(configuration).GetCode(), 5);
    }
    {
        test::SyntheticVoiceOptions options;
        options.durationModel = false;
        SyntheticVoice voice(test::OnnxTestModelFolder(), options);
        DnnTimingGenerator generator(voice.GetVoice(), voice.GetAnalyzer(), &ratio_);
        EXPECT_EQ(generator.Construct(configuration).GetCode(), 5);
    }

    const struct
    {
        const char* what;
        Settings voice;
        Settings synthesis;
        uint8_t status;
    } cases[] = {
        {"plain", {}, {}, 0},
        // The network has no input for a duration speaker code.
        {"inputs the network lacks", {{"DUR_SPEAKER_CODE", "1"}}, {}, 5},
        {"maximum variance refused", {}, {{"SYNTHESIZER_MAX_DURATION_VARIANCE", "-1"}}, 6},
        {"maximum duration rate refused", {}, {{"SYNTHESIZER_MAX_DURATION_RATE", "-1"}}, 6},
        {"core phoneme refused", {{"RAL_CORE_PHONEMES", "no pattern"}}, {{"SYNTHESIZER_REALIGN_TIMING", "1"}}, 2},
        {"core phoneme without realignment", {{"RAL_CORE_PHONEMES", "no pattern"}}, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(c.voice, c.synthesis, c.status);
    }
}

TEST_F(DnnTimingGeneratorTest, NothingAnswersBeforeConstruction)
{
    LabelAnalyzer analyzer(kSingingLabelFormat);
    DnnVoice empty(&analyzer);
    DnnTimingGenerator generator(empty, analyzer, &ratio_);
    generator.Close();
    generator.ReleaseCache();
    EXPECT_FALSE(generator.SetExtensionType(1));
    EXPECT_FALSE(generator.SetTimingParameters({1}));
    const std::pair<std::function<void()>, const char*> calls[] = {
        {[&] { generator.Open(labels_); }, "DnnTimingGenerator::Open() Not constructed."},
        {[&] { generator.GetTimingInfo(0); }, "DnnTimingGenerator::GetTimingInfo() Not constructed."},
        {[&] { generator.GetPdfDuration(0, 0); }, "DnnTimingGenerator::GetPdfDuration() Not constructed."},
        {[&] { generator.GetSpeed(); }, "DnnTimingGenerator::GetSpeed() Not constructed."},
        {[&] { generator.SetTimingTune(0.0); }, "DnnTimingGenerator::SetTimingTune() Not constructed."},
        {[&] { generator.GetTimingTune(); }, "DnnTimingGenerator::GetTimingTune() Not constructed."},
        {[&]
         {
             std::vector<uint64_t> out;
             generator.GetTimingParameters(out);
         },
         "DnnTimingGenerator::GetTimingParameters() Not constructed."},
    };
    for (const auto& [call, message] : calls)
        EXPECT_EQ(MessageOf<SynthesizerException>(call), message);
}

TEST_F(DnnTimingGeneratorTest, RunsTheNetworkOncePerPhonemeAndDecidesFromItsOutputs)
{
    // Worker threads ask the timing too when the synthesizer has any.
    EXPECT_NE(dynamic_cast<ExclusiveTimingManager*>(Build({}, {{"SYNTHESIZER_NUM_THREADS", "1"}})->GetTopGenerator()),
              nullptr);
    auto generator = Build();
    EXPECT_NE(dynamic_cast<TimingManager*>(generator->GetTopGenerator()), nullptr);
    ASSERT_TRUE(generator->Open(labels_));
    EXPECT_EQ(Ends(*generator), (std::vector<uint64_t>{4, 8, 12, 26, 40, 54}));
    EXPECT_EQ(DurnnRuns(), 2u);
    const TimingInfo* info = generator->GetTimingInfo(20);
    EXPECT_EQ(info->phonemeIndex, 1);
    EXPECT_EQ(info->stateIndex, 0);
    EXPECT_EQ(generator->GetPdfDuration(1, 2), 14u);

    // Speed re-decides from the kept outputs once the timing caches are released.
    generator->SetSpeed(2.0);
    EXPECT_EQ(generator->GetSpeed(), 2.0);
    generator->GetTimingCacheReleaser()->ReleaseCache();
    EXPECT_EQ(Ends(*generator), (std::vector<uint64_t>{2, 4, 6, 13, 20, 27}));
    EXPECT_EQ(DurnnRuns(), 2u);
    generator->SetSpeed(1.0);

    // User timings too; the network's outputs are forgotten only with the model caches.
    EXPECT_TRUE(generator->SetTimingParameters({kUnfixed, kUnfixed, 24}));
    EXPECT_EQ(Ends(*generator), (std::vector<uint64_t>{8, 16, 24, 38, 52, 66}));
    EXPECT_TRUE(generator->SetTimingParameters({}));
    EXPECT_EQ(Ends(*generator), (std::vector<uint64_t>{4, 8, 12, 26, 40, 54}));
    EXPECT_EQ(DurnnRuns(), 2u);
    generator->GetModelCacheReleaser()->ReleaseCache();
    generator->GetTimingCacheReleaser()->ReleaseCache();
    Ends(*generator);
    EXPECT_EQ(DurnnRuns(), 4u);

    // Closing forgets everything; the next labels run the network again.
    generator->Close();
    ASSERT_TRUE(generator->Open(labels_));
    Ends(*generator);
    EXPECT_EQ(DurnnRuns(), 6u);

    // Anchored labels (times in frames) keep their ends.
    AnalyzedLabel anchored = test::SingingLabels({{"k", "C4", 0, 0, -1}, {"a", "C4", 0, -1, 100}});
    ASSERT_TRUE(generator->Open(anchored));
    EXPECT_EQ(Ends(*generator).back(), 100u);
}

TEST_F(DnnTimingGeneratorTest, WorkerThreadsAskTheTimingAtOnce)
{
    // With worker threads the first questions run the network and decide the timing concurrently.
    auto generator = Build({}, {{"SYNTHESIZER_NUM_THREADS", "2"}});
    AnalyzedLabel phrase = test::SingingLabels({{"k", "C4"}, {"a", "C4"}, {"k", "C4"}, {"a", "C4"}});
    ASSERT_TRUE(generator->Open(phrase));
    std::vector<std::vector<uint64_t>> phonemes(4);
    std::vector<std::thread> workers;
    for (size_t w = 0; w < phonemes.size(); ++w)
    {
        workers.emplace_back(
            [&, w]
            {
                for (uint64_t frame = 0; frame < 108; ++frame)
                    phonemes[w].push_back(generator->GetTimingInfo((frame + 27 * w) % 108)->phonemeIndex);
            });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (size_t w = 0; w < phonemes.size(); ++w)
    {
        for (uint64_t frame = 0; frame < 108; ++frame)
        {
            const uint64_t f = (frame + 27 * w) % 108;
            EXPECT_EQ(phonemes[w][frame], f < 12 ? 0u : f < 54 ? 1u : f < 66 ? 2u : 3u) << f;
        }
    }
    EXPECT_EQ(DurnnRuns(), 4u);
}

TEST_F(DnnTimingGeneratorTest, DurationRulesAndExtensionTypes)
{
    // Doubling the state means of "a": its states (28 each, variance 1) and its length (42,
    // variance 4) meet at 66 frames.
    auto generator = Build({{"DUR_MODIFICATION", "[0-2][MEAN][MULTIPLY]:*-a+*,2"}});
    ASSERT_TRUE(generator->Open(labels_));
    EXPECT_EQ(Ends(*generator), (std::vector<uint64_t>{4, 8, 12, 34, 56, 78}));
    for (const int type : {0, 1, 2})
    {
        EXPECT_TRUE(generator->SetExtensionType(type)) << type;
        EXPECT_EQ(generator->GetDurationDecider()->GetExtensionType(), type);
    }

    // Without parameter modification the rules are not applied.
    generator =
        Build({{"DUR_MODIFICATION", "[0-2][MEAN][MULTIPLY]:*-a+*,2"}}, {{"SYNTHESIZER_PARAMETER_MODIFICATION", "0"}});
    ASSERT_TRUE(generator->Open(labels_));
    EXPECT_EQ(Ends(*generator), (std::vector<uint64_t>{4, 8, 12, 26, 40, 54}));
}

// A voice whose duration network reads only the mixed style code (2 values) and the speaker code:
// every state lasts 4 + 10 x style value 0 + 2 x speaker code frames, its phoneme three times that.
TEST_F(DnnTimingGeneratorTest, TheNetworkReadsTheMixedStyleAndSpeakerCodes)
{
    const struct
    {
        const char* speakerCode;
        std::vector<double> styles;
        std::vector<uint64_t> ends;
    } cases[] = {
        {"1", {1, 0}, {16, 32, 48}},
        {"1", {0, 1}, {6, 12, 18}},
        {"1", {0.5, 0.5}, {11, 22, 33}},
        {"0", {1, 0}, {14, 28, 42}},
    };
    LabelAnalyzer analyzer(kSingingLabelFormat);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speakerCode);
        Configuration settings;
        const std::pair<const char*, const char*> values[] = {
            {"RUNTIME_TYPE", "onnxruntime"},     {"NUM_STATES", "3"},
            {"DUR_EMOTION_CODE", "1,0;0,1"},     {"DUR_SPEAKER_CODE", c.speakerCode},
            {"DURNN_NUM_INPUT_DIMENSIONS", "3"}, {"DURNN_NUM_OUTPUT_DIMENSIONS", "8"},
            {"DURNN_SEGMENT_LENGTH", "1"},
        };
        for (const auto& [key, value] : values)
            settings.Set(key, value);
        MemoryStream stream;
        stream << settings;
        // No questions, no context, FFNN, CNN1 or CNN2 networks; the duration network.
        stream << uint64_t{0};
        for (int set = 0; set < 3; ++set)
            test::WriteOnnxModelSet(stream, test::OneThreadSettings(), {});
        test::WriteOnnxModelSet(
            stream, test::OneThreadSettings(),
            {"linear_1_3_8_0b4_0i0w10_0i2w2_1b4_1i0w10_1i2w2_2b4_2i0w10_2i2w2_3b1_4b1_5b1_6b12_6i0w30_6i2w6_7b4"});
        stream.Rewind();
        DnnVoice voice(&analyzer);
        ASSERT_TRUE(voice.Load(stream, {}).IsSuccess());

        GlobalInterpolationRatio styles;
        ASSERT_TRUE(styles.SetRatios(c.styles));
        DnnTimingGenerator generator(voice, analyzer, &styles);
        ASSERT_TRUE(generator.Construct(SynthesisConfiguration()).IsSuccess());
        AnalyzedLabel one = test::SingingLabels({{"a", "C4"}});
        ASSERT_TRUE(generator.Open(one));
        EXPECT_EQ(Ends(generator), c.ends);
    }
}

TEST_F(DnnTimingGeneratorTest, RealignedTiming)
{
    auto generator = Build({{"RAL_CORE_PHONEMES", "*-a+*"}}, {{"SYNTHESIZER_REALIGN_TIMING", "1"}});
    EXPECT_NE(dynamic_cast<TimingCoreFinder*>(generator->GetTopGenerator()), nullptr);
    ASSERT_NE(generator->GetTimingTuner(), nullptr);
    EXPECT_TRUE(generator->SetTimingTune(0.5));
    EXPECT_FALSE(generator->SetTimingTune(2.0));
    EXPECT_EQ(generator->GetTimingTune(), 0.5);
    // The last two outputs are the note gap here: no phoneme statistics to lengthen through.
    EXPECT_FALSE(generator->GetDurationDecider()->HasPhonemeSource());
    EXPECT_FALSE(generator->SetExtensionType(2));
    EXPECT_TRUE(generator->SetExtensionType(1));

    AnalyzedLabel sung =
        test::SingingLabels({{"sil", nullptr, 0, 0, 100}, {"k", "C4", 0, 100, -1}, {"a", "C4", 0, -1, 200}});
    ASSERT_TRUE(generator->Open(sung));
    const std::vector<uint64_t> ends = Ends(*generator);
    ASSERT_EQ(ends.size(), 9u);
    EXPECT_EQ(ends.back(), 200u);
    // The core "a" takes the note's start, moved by its gap of 42 frames tuned halfway to the basic
    // gap 0.
    EXPECT_EQ(ends[5], 100u + 21u);

    // A basic gap without ":" leaves the voice without a tuner.
    generator = Build({{"BASIC_TIMING_GAPS", "*-a+*"}}, {{"SYNTHESIZER_REALIGN_TIMING", "1"}});
    EXPECT_EQ(generator->GetTimingTuner(), nullptr);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator->GetTimingTune(); }),
              "DnnTimingGenerator::GetTimingTune() Not constructed.");
}

} // namespace
} // namespace hvsinger2
