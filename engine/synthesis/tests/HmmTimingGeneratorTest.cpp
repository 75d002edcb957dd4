/*
 * Builds small HMM voices in memory, constructs a timing generator over them and checks the state
 * end frames it decides. VoiceImage produces the bytes of one voice, AddLanguage registers them in
 * the voice set manager that the fixture shares with the generator, and Ends reads the result
 * back. The generator has to go through Construct and then Open before it gives timings, and the
 * tests cover both the full path and calls made too early. Ends are cumulative frame numbers with
 * three entries per phoneme, so phoneme p owns entries 3p to 3p + 2.
 */
#include "engine/synthesis/HmmTimingGenerator.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/hmm/HmmParameterInterpolator.h"
#include "engine/signal/LanguageSelector.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/synthesis/ParameterModifier.h"
#include "engine/synthesis/TimingCoreFinder.h"
#include "engine/synthesis/TimingManager.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/HmmVoiceFixture.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/VoiceFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace hvsinger2
{
namespace
{

using test::MessageOf;
using Codes = std::vector<std::vector<double>>;

// Marks a state end that the caller leaves to the generator in a list of user timings.
constexpr uint64_t kUnfixed = ITimingDecider::kUnfixed;

// The small test voice ("a": state means 10, 11, 12 doubled by its rule; "o": 4, 5, 6; phoneme mean
// 20), optionally with realignment models: gap 3 for every phoneme, core score 1 for "a".
std::string VoiceImage(bool realignment = false, const std::function<void(test::HmmVoiceFile&)>& change = {})
{
    test::HmmVoiceFile voice = test::SmallVoice();
    if (realignment)
    {
        // The shift tree is a single leaf, so each label gets the same entry, whose first value 3
        // is the gap.
        voice.Put("REALIGNMENT_S_TREE", {"{*}[2]\n   \"rs_1\"\n"});
        voice.Put("REALIGNMENT_S_PDF", {test::PdfTable({{{3.0f, 1.0f}}})});
        // The core tree asks whether the current phoneme is "a": a no leads to rc_1 with score 0,
        // a yes to rc_2 with score 1. "k" and "sil" therefore score 0, which makes "a" the core of
        // a note.
        voice.Put("REALIGNMENT_C_TREE", {"QS \"C-a\" {*-a+*}\n{*}[2] { 0 \"C-a\" \"rc_1\" \"rc_2\" }\n"});
        voice.Put("REALIGNMENT_C_PDF", {test::PdfTable({{{0.0f, 1.0f}, {1.0f, 1.0f}}})});
    }
    // The change runs last, so it can drop or replace what was put in above. Calling an empty
    // std::function throws, hence the test.
    if (change)
        change(voice);
    return voice.Build();
}

// Holds what the generators are built from. Members are destroyed in reverse order, so the
// analyzer, whose address is handed to the voice set manager, outlives that manager.
class HmmTimingGeneratorTest : public ::testing::Test
{
protected:
    // The default mapping suits one voice in one style. A failing ASSERT_TRUE in here leaves only
    // this helper, and the calling test runs on.
    void AddLanguage(int32_t language, const std::vector<std::string>& voices, const Codes& codes = {{1.0}})
    {
        ConverterFromStringToInputStream input(test::HmmVoiceSetImage(voices));
        ASSERT_TRUE(voices_.AddLanguage(language, &analyzer_, codes, input));
    }

    // State end frames of the labels.
    std::vector<uint64_t> Ends(HmmTimingGenerator& generator)
    {
        std::vector<uint64_t> ends;
        EXPECT_TRUE(generator.GetTimingParameters(ends));
        return ends;
    }

    // Ends are exclusive, so a phoneme starts where the last state of the one before it ends:
    // phoneme 1 runs from ends[2] to ends[5]. The list must reach at least entry 3 x phoneme + 2.
    static uint64_t PhonemeLength(const std::vector<uint64_t>& ends, uint64_t phoneme)
    {
        const uint64_t start = phoneme == 0 ? 0 : ends[phoneme * 3 - 1];
        return ends[phoneme * 3 + 2] - start;
    }

    LabelAnalyzer analyzer_{kSingingLabelFormat};
    HmmVoiceSetManager voices_;
    GlobalInterpolationRatio ratio_;
    SynthesisConfiguration configuration_;
    // Two phonemes of three states each, hence the six ends expected below.
    AnalyzedLabel labels_ = test::SingingLabels({{"a"}, {"o"}});
};

TEST_F(HmmTimingGeneratorTest, ConstructionStatuses)
{
    // No voices at all, then a language without voices.
    HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
    EXPECT_EQ(generator.Construct(configuration_).GetCode(), 5);
    AddLanguage(1, {});
    EXPECT_EQ(generator.Construct(configuration_).GetCode(), 5);

    // An empty change or configure leaves the plain voice or the default configuration as it is.
    // In these cases 5 reports voices that cannot be used and 6 a refused configuration value.
    const struct
    {
        const char* what;
        std::function<void(test::HmmVoiceFile&)> change;
        std::function<void(SynthesisConfiguration&)> configure;
        uint8_t status;
    } cases[] = {
        {"plain", {}, {}, 0},
        {"no state durations",
         [](test::HmmVoiceFile& v)
         {
             v.Drop("DURATION_PDF");
             v.Drop("DURATION_TREE");
         },
         {},
         5},
        {"no phoneme durations",
         [](test::HmmVoiceFile& v)
         {
             v.Drop("PDURATION_PDF");
             v.Drop("PDURATION_TREE");
         },
         {},
         0},
        {"more states than a timing record holds",
         [](test::HmmVoiceFile& v)
         {
             // std::replace compares whole elements, so it takes effect only on an entry that is
             // exactly "NUM_STATES:3".
             std::replace(v.global.begin(), v.global.end(), std::string("NUM_STATES:3"), std::string("NUM_STATES:256"));
             v.Drop("DURATION_PDF");
             // The durations are rewritten to match the new state count, at two values per state:
             // 2 x 256 = 512 per row.
             v.Put("DURATION_PDF",
                   {test::PdfTable({std::vector<std::vector<float>>(3, std::vector<float>(512, 1.0f))})});
         },
         {},
         5},
        {"maximum variance refused", {}, [](SynthesisConfiguration& c) { c.maxDurationVariance = -1.0; }, 6},
        {"maximum duration rate refused", {}, [](SynthesisConfiguration& c) { c.maxDurationRate = -1.0; }, 6},
        {"realigned without realignment models", {}, [](SynthesisConfiguration& c) { c.realignTiming = true; }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own voices and configuration, so a change made for one cannot reach
        // the next.
        HmmVoiceSetManager voices;
        ConverterFromStringToInputStream input(test::HmmVoiceSetImage({VoiceImage(false, c.change)}));
        ASSERT_TRUE(voices.AddLanguage(0, &analyzer_, {{1.0}}, input));
        SynthesisConfiguration configuration;
        if (c.configure)
            c.configure(configuration);
        HmmTimingGenerator built(voices, analyzer_, &ratio_);
        EXPECT_EQ(built.Construct(configuration).GetCode(), c.status);
        if (c.status == 0)
        {
            EXPECT_EQ(built.GetStatesPerPhoneme(), 3u);
            // The expectation hangs on the text of the case name, so renaming that case means
            // changing it here too. Missing phoneme durations do not stop construction; the
            // decider then works without that source.
            EXPECT_EQ(built.GetDurationDecider()->HasPhonemeSource(), std::string(c.what) != "no phoneme durations");
            // Without realignment models there is no tuner and no core finder.
            EXPECT_EQ(built.GetTimingTuner(), nullptr);
            // This also holds for the case that asks for realigned timing: the flag alone, without
            // the models, still leaves the timing manager on top.
            EXPECT_NE(dynamic_cast<TimingManager*>(built.GetTopGenerator()), nullptr);
        }
    }
}

TEST_F(HmmTimingGeneratorTest, NothingAnswersBeforeConstruction)
{
    // The voice is a usable one, so the refusals below come from the missing Construct and not
    // from the voices.
    AddLanguage(0, {VoiceImage()});
    HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
    generator.Close();
    generator.UnsetTimingParameters();
    // Before construction there are two kinds of answer: these setters return false, while the
    // calls in the table throw with their own name in the message. Close and UnsetTimingParameters
    // above simply return.
    EXPECT_FALSE(generator.SetTimingParameters({1, 2, 3}));
    EXPECT_FALSE(generator.IsTimingParametersChanged({1, 2, 3}));
    EXPECT_FALSE(generator.SetGapTable({"*:1"}));
    EXPECT_FALSE(generator.SetSpeedRatios({1.0}));
    const std::pair<std::function<void()>, const char*> calls[] = {
        {[&] { generator.Open(labels_); }, "HmmTimingGenerator::Open() Not constructed."},
        {[&] { generator.GetTimingInfo(0); }, "HmmTimingGenerator::GetTimingInfo() Not constructed."},
        {[&] { generator.GetPdfDuration(0, 0); }, "HmmTimingGenerator::GetPdfDuration() Not constructed."},
        {[&] { generator.GetSpeed(); }, "HmmTimingGenerator::GetSpeed() Not constructed."},
        {[&] { generator.SetSpeed(2.0); }, "HmmTimingGenerator::SetSpeed() Not constructed."},
        {[&] { generator.GetTimingTune(); }, "HmmTimingGenerator::GetTimingTune() Not constructed."},
        {[&]
         {
             std::vector<uint64_t> out;
             generator.GetTimingParameters(out);
         },
         "HmmTimingGenerator::GetTimingParameters() Not constructed."},
    };
    for (const auto& [call, message] : calls)
        EXPECT_EQ(MessageOf<SynthesizerException>(call), message);

    // Constructed but not opened.
    ASSERT_TRUE(generator.Construct(configuration_).IsSuccess());
    std::vector<uint64_t> out;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.GetTimingParameters(out); }),
              "HmmTimingGenerator::GetTimingParameters() Not opened.");
    // Timing tune needs realigned timing.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.SetTimingTune(0.5); }),
              "HmmTimingGenerator::SetTimingTune() Not constructed.");
}

TEST_F(HmmTimingGeneratorTest, DecidesEveryStateFromTheVoicesDurations)
{
    AddLanguage(0, {VoiceImage()});
    HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
    ASSERT_TRUE(generator.Construct(configuration_).IsSuccess());
    ASSERT_TRUE(generator.Open(labels_));

    const std::vector<uint64_t> ends = Ends(generator);
    ASSERT_EQ(ends.size(), 6u);
    // Equal neighbours also count as sorted, so this check alone would let a state of zero frames
    // through.
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
    // The rule that doubles the state means of "a" makes it the longer phoneme.
    EXPECT_GT(PhonemeLength(ends, 0), PhonemeLength(ends, 1));

    // The per-frame timing agrees with the state ends.
    uint64_t frame = 0;
    // On entry to each round, frame is the end of the previous state, so ends[position] - frame is
    // the length of this one. The inner loop leaves it at ends[position] for the next round.
    for (uint64_t position = 0; position < ends.size(); ++position)
    {
        // Position 4, for example, is state 1 of phoneme 1.
        const uint64_t phoneme = position / 3;
        const uint64_t state = position % 3;
        EXPECT_EQ(generator.GetPdfDuration(phoneme, state), ends[position] - frame);
        for (; frame < ends[position]; ++frame)
        {
            const TimingInfo* info = generator.GetTimingInfo(frame);
            ASSERT_TRUE(info->IsDescribed()) << frame;
            EXPECT_EQ(info->phonemeIndex, phoneme);
            EXPECT_EQ(info->stateIndex, state);
        }
    }
    // The last end is exclusive: it is the first frame that belongs to no state.
    EXPECT_FALSE(generator.GetTimingInfo(ends.back())->IsDescribed());

    // The decider stays where it was.
    generator.GetTimingDecider()->Seek(1, FROM_BEGIN);
    Ends(generator);
    EXPECT_EQ(generator.GetTimingDecider()->GetPosition(), 1);

    // Without modification "a" is shorter.
    configuration_.parameterModification = false;
    // This generator uses the state means 10, 11, 12 for "a" where the first one used 20, 22, 24;
    // ends still holds the first one's result for the comparison.
    HmmTimingGenerator plain(voices_, analyzer_, &ratio_);
    ASSERT_TRUE(plain.Construct(configuration_).IsSuccess());
    ASSERT_TRUE(plain.Open(labels_));
    EXPECT_LT(PhonemeLength(Ends(plain), 0), PhonemeLength(ends, 0));

    // No labels: nothing to decide.
    AnalyzedLabel none;
    ASSERT_TRUE(generator.Open(none));
    // The 7 shows that success with no labels leaves the output vector alone instead of clearing
    // it, so a caller that reuses a vector would still see its old contents.
    std::vector<uint64_t> untouched = {7};
    EXPECT_TRUE(generator.GetTimingParameters(untouched));
    EXPECT_EQ(untouched, (std::vector<uint64_t>{7}));
}

TEST_F(HmmTimingGeneratorTest, SpeedAndUserTimingsDecideAnew)
{
    AddLanguage(0, {VoiceImage()});
    HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
    ASSERT_TRUE(generator.Construct(configuration_).IsSuccess());
    ASSERT_TRUE(generator.Open(labels_));
    const std::vector<uint64_t> natural = Ends(generator);

    // The owner releases the timing caches before a speed change.
    generator.SetSpeed(2.0);
    EXPECT_EQ(generator.GetSpeed(), 2.0);
    generator.ReleaseCache();
    const std::vector<uint64_t> fast = Ends(generator);
    // Ends are whole frames, so half the length is met only roughly: a natural end of 60 would
    // allow 27 to 33.
    EXPECT_NEAR(static_cast<double>(fast.back()), natural.back() / 2.0, 3.0);
    generator.SetSpeed(1000.0);
    // A speed that is too high is cut to 100 instead of being refused.
    EXPECT_EQ(generator.GetSpeed(), 100.0);
    // Back to normal speed, because the checks below compare with the natural ends.
    generator.SetSpeed(1.0);
    generator.ReleaseCache();

    // The user fixes the end of "a"; its states are fitted to it.
    std::vector<uint64_t> timings = {kUnfixed, kUnfixed, natural[2] + 30};
    // The list covers only the first three of six states; the rest stay with the generator.
    // Changed means different from the timings now set, so the same list answers true before it is
    // set and false after.
    EXPECT_TRUE(generator.IsTimingParametersChanged(timings));
    EXPECT_TRUE(generator.SetTimingParameters(timings));
    EXPECT_FALSE(generator.IsTimingParametersChanged(timings));
    std::vector<uint64_t> fixed = Ends(generator);
    EXPECT_EQ(fixed[2], natural[2] + 30);
    // "o" keeps its natural length and only moves 30 frames later.
    EXPECT_EQ(fixed.back() - fixed[2], natural.back() - natural[2]);

    // An empty list unsets them.
    EXPECT_TRUE(generator.SetTimingParameters({}));
    EXPECT_EQ(Ends(generator), natural);
    // An end at frame 5 is far from the natural one, so timings that survived the unset would show
    // in the ends.
    timings = {kUnfixed, kUnfixed, 5};
    generator.SetTimingParameters(timings);
    generator.UnsetTimingParameters();
    EXPECT_EQ(Ends(generator), natural);

    // User timings belong to the labels open when they are set.
    generator.SetTimingParameters(timings);
    // Even opening the same labels again drops the user timings.
    ASSERT_TRUE(generator.Open(labels_));
    EXPECT_EQ(Ends(generator), natural);
}

TEST_F(HmmTimingGeneratorTest, VoicesAreMixedWithinALanguageAndChosenByLanguage)
{
    ASSERT_TRUE(ratio_.SetRatios({0.5, 0.5}));
    // Two voices spread over two styles: one language mixes them.
    AddLanguage(1, {VoiceImage(), VoiceImage()}, {{1, 0}, {0, 1}});
    {
        // The scope ends this generator before the second language is added to the voices it was
        // built over.
        HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
        ASSERT_TRUE(generator.Construct(configuration_).IsSuccess());
        // The state durations are modified per voice, below the mix.
        EXPECT_NE(dynamic_cast<HmmParameterInterpolator*>(
                      generator.BuildModelStage(HmmTimingGenerator::ModelKind::kStateDuration, configuration_)),
                  nullptr);
        EXPECT_NE(dynamic_cast<HmmParameterInterpolator*>(
                      generator.BuildModelStage(HmmTimingGenerator::ModelKind::kPhonemeDuration, configuration_)),
                  nullptr);
        ASSERT_TRUE(generator.Open(labels_));
        EXPECT_EQ(Ends(generator).size(), 6u);
    }

    // A second language (one voice) puts a language selector over every model stage.
    AddLanguage(2, {VoiceImage(true)});
    {
        // Language 2 has one mapping row against two style ratios, which is accepted; more rows
        // than ratios are refused, as the next test shows.
        HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
        ASSERT_TRUE(generator.Construct(configuration_).IsSuccess());
        for (const auto kind :
             {HmmTimingGenerator::ModelKind::kStateDuration, HmmTimingGenerator::ModelKind::kPhonemeDuration})
            EXPECT_NE(dynamic_cast<LanguageSelector*>(generator.BuildModelStage(kind, configuration_)), nullptr);
        // The first language has no realignment models, so neither kind is built.
        EXPECT_EQ(generator.BuildModelStage(HmmTimingGenerator::ModelKind::kRealignmentShift, configuration_), nullptr);
        // The third value is the language, matching the numbers given to AddLanguage, so the
        // selector has to switch between the two phonemes.
        AnalyzedLabel mixed = test::SingingLabels({{"a", nullptr, 1}, {"o", nullptr, 2}});
        ASSERT_TRUE(generator.Open(mixed));
        EXPECT_EQ(Ends(generator).size(), 6u);
    }
}

TEST_F(HmmTimingGeneratorTest, VoicesThatDoNotFitTheStylesAreRefused)
{
    const struct
    {
        const char* what;
        std::vector<double> styles;
        Codes codes;
    } cases[] = {
        {"more mapping rows than styles", {1.0}, {{1, 0}, {0, 1}}},
        {"a mapping the converter refuses", {0.5, 0.5}, {{1, 0}, {1}}},
        {"no mapping, more voices than styles", {1.0}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HmmVoiceSetManager voices;
        ConverterFromStringToInputStream input(test::HmmVoiceSetImage({VoiceImage(), VoiceImage()}));
        // Adding the language succeeds even with these mappings. They are judged in Construct,
        // where the style ratios are at hand.
        ASSERT_TRUE(voices.AddLanguage(0, &analyzer_, c.codes, input));
        GlobalInterpolationRatio ratio;
        ASSERT_TRUE(ratio.SetRatios(c.styles));
        HmmTimingGenerator generator(voices, analyzer_, &ratio);
        EXPECT_EQ(generator.Construct(configuration_).GetCode(), 5);
    }
}

TEST_F(HmmTimingGeneratorTest, RealignedTimingTunesGapsAndFindsCores)
{
    AddLanguage(0, {VoiceImage(true)});
    // Both halves are needed for a tuner: the realignment models in the voice and this flag.
    configuration_.realignTiming = true;
    HmmTimingGenerator generator(voices_, analyzer_, &ratio_);
    ASSERT_TRUE(generator.Construct(configuration_).IsSuccess());
    ASSERT_NE(generator.GetTimingTuner(), nullptr);
    EXPECT_NE(dynamic_cast<TimingCoreFinder*>(generator.GetTopGenerator()), nullptr);

    // An entry is a label pattern, a colon and a gap. This one has no colon and is refused, while
    // the next gives 4 to phonemes matching "a".
    EXPECT_FALSE(generator.SetGapTable({"no gap"}));
    EXPECT_TRUE(generator.SetGapTable({"*-a+*:4"}));
    EXPECT_TRUE(generator.SetReproducibility(0.5));
    EXPECT_FALSE(generator.SetReproducibility(2.0));
    EXPECT_TRUE(generator.SetTimingTune(0.5));
    EXPECT_FALSE(generator.SetTimingTune(1.5));
    // The refused 1.5 has left the earlier value in place.
    EXPECT_EQ(generator.GetTimingTune(), 0.5);
    EXPECT_TRUE(generator.SetSpeedRatios({1.0}));
    EXPECT_FALSE(generator.SetSpeedRatios({1.0, 2.0}));

    // A rest, then a note of "k" and "a" from frame 40 to 100: the core "a" takes the note's start,
    // moved by its tuned gap 4 + (3 - 4) x 0.5 x (1 - 0.5), and "k" comes before it.
    AnalyzedLabel sung =
        test::SingingLabels({{"sil", nullptr, 0, 0, 40}, {"k", "C4", 0, 40, -1}, {"a", "C4", 0, -1, 100}});
    // A time of -1 leaves that boundary open, so the border between "k" and "a" is for the
    // generator to decide.
    ASSERT_TRUE(generator.Open(sung));
    const std::vector<uint64_t> ends = Ends(generator);
    ASSERT_EQ(ends.size(), 9u);
    // The rest gives up its last frames to make room for "k" before the note.
    EXPECT_LT(ends[2], 40u);
    // The gap comes to 4 - 0.25 = 3.75, so "a" starts at 43.75, which becomes frame 44. That is
    // also where "k" ends.
    EXPECT_EQ(ends[5], 44u);
    EXPECT_EQ(ends.back(), 100u);
}

} // namespace
} // namespace hvsinger2
