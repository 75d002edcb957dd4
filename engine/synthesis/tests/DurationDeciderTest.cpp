#include "engine/synthesis/DurationDecider.h"
#include "engine/analysis/AnalyzedLabel.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/stages/InterpolationRatio.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using Rows = std::vector<std::vector<double>>;
using Frames = std::vector<uint64_t>;

constexpr uint64_t kFree = IDurationDecider::kFreeLength;

using Utterance = test::PhonemeUtterance;

struct Decision
{
    Utterance utterance;
    FrameSource states;
    std::unique_ptr<FrameSource> phonemes;
    GlobalInterpolationRatio ratio;
    DurationDecider decider;

    Decision(const std::vector<std::string>& labels, Rows stateRows, uint64_t n, bool allowSkipping = false,
             Rows phonemeRows = {})
        : utterance(labels), states(std::move(stateRows)),
          phonemes(phonemeRows.empty() ? nullptr : std::make_unique<FrameSource>(std::move(phonemeRows))),
          decider(&states, &ratio, n, allowSkipping, phonemes.get())
    {
        EXPECT_TRUE(decider.Open(utterance.Labels()));
    }

    Frames Decide(uint64_t first, uint64_t count, uint64_t total)
    {
        Frames out;
        EXPECT_TRUE(decider.DecideDuration(first, count, total, out));
        return out;
    }
};

TEST(DurationDecider, AFreeLengthIsTheSumOfTheClampedMeansRounded)
{
    Decision d({"a"}, {{2.4, 3.3, 0.05, 1, 1, 1}}, 3);
    // 2.4 + 3.3 + 1.0 (the mean of 0.1 below the minimum of 1) + 0.5 = 7.2: 7 frames.
    const Frames frames = d.Decide(0, 3, kFree);
    EXPECT_EQ(frames, (Frames{3, 3, 1}));
    EXPECT_EQ(std::accumulate(frames.begin(), frames.end(), uint64_t{0}), 7u);
}

TEST(DurationDecider, SettlesRoundingWhereItCostsLeastAndTiesGoToTheEarlierState)
{
    Decision d({"a"}, {{1, 1, 1, 1, 1, 1}}, 3);
    EXPECT_EQ(d.Decide(0, 3, 4), (Frames{2, 1, 1}));
    EXPECT_EQ(d.Decide(0, 3, 2), (Frames{1, 1, 1})) << "no state can go below its minimum";
    // Beyond the maxima states grow anyway, by cost.
    Decision shortened({"sil", "a"}, {{3, 3, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, 3);
    shortened.decider.EnableShortenedSilence(shortened.utterance.CurrentPhoneme());
    EXPECT_EQ(shortened.Decide(0, 3, kFree), (Frames{0, 0, 1}));
    EXPECT_EQ(shortened.Decide(0, 3, 2), (Frames{1, 0, 1}));
}

TEST(DurationDecider, ShortenedSilenceLimitsTheLeadingAndTrailingSilence)
{
    Decision d({"sil", "a", "sil"}, {{30, 30, 30, 9, 9, 9}, {2, 2, 2, 1, 1, 1}, {30, 30, 30, 9, 9, 9}}, 3);
    d.decider.EnableShortenedSilence(d.utterance.CurrentPhoneme());
    EXPECT_EQ(d.Decide(0, 9, kFree), (Frames{0, 0, 1, 2, 2, 2, 5, 5, 5}));
    Decision plain({"sil", "a"}, {{3, 3, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, 3);
    EXPECT_EQ(plain.Decide(0, 3, kFree), (Frames{3, 3, 3}));
}

TEST(DurationDecider, SkippingLetsAllButTheLongestStateReachZero)
{
    Decision skipping({"a"}, {{1, 5, 1, 1, 1, 1}}, 3, true);
    EXPECT_EQ(skipping.Decide(0, 3, 1), (Frames{0, 1, 0}));
    Decision keeping({"a"}, {{1, 5, 1, 1, 1, 1}}, 3, false);
    EXPECT_EQ(keeping.Decide(0, 3, 1), (Frames{1, 1, 1}));
}

TEST(DurationDecider, SpeedDividesTheFusedPhonemeTarget)
{
    Decision d({"a"}, {{4, 4, 1, 1}}, 2, false, {{8, 2}});
    EXPECT_EQ(d.Decide(0, 2, kFree), (Frames{4, 4}));
    d.decider.SetSpeed(2.0);
    EXPECT_EQ(d.Decide(0, 2, kFree), (Frames{2, 2}));
    d.decider.SetSpeed(1000.0);
    EXPECT_EQ(d.decider.GetSpeed(), 100.0);
    EXPECT_FALSE(d.decider.SetMaxVariance(0.0));
    EXPECT_TRUE(d.decider.SetMaxVariance(0.5));
}

TEST(DurationDecider, OneStateDistributionLengthensThroughTheMostVariableLaterState)
{
    Decision spread({"a"}, {{2, 2, 2, 1, 3, 2}}, 3, false, {{20, 1}});
    EXPECT_EQ(spread.Decide(0, 3, kFree), (Frames{5, 6, 6}));
    Decision one({"a"}, {{2, 2, 2, 1, 3, 2}}, 3, false, {{20, 1}});
    one.decider.SetExtensionType(2);
    EXPECT_EQ(one.Decide(0, 3, kFree), (Frames{2, 12, 2}));
}

TEST(DurationDecider, WithoutVarianceEveryStateStartsAtItsMinimumAndNothingIsNaN)
{
    Decision d({"a"}, {{2, 2, 2, 0, 0, 0}}, 3);
    EXPECT_EQ(d.Decide(0, 3, 6), (Frames{4, 1, 1}));
    EXPECT_EQ(d.Decide(0, 3, kFree), (Frames{4, 1, 1}));
}

TEST(DurationDecider, ReturnsOnlyTheRequestedStatesOfWholePhonemes)
{
    Decision d({"a", "b"}, {{2, 2, 1, 1}, {3, 3, 1, 1}}, 2);
    EXPECT_EQ(d.Decide(1, 2, kFree), (Frames{2, 3}));
    Frames untouched{7};
    EXPECT_TRUE(d.decider.DecideDuration(4, 0, 5, untouched));
    EXPECT_EQ(untouched, Frames{7});
}

TEST(DurationDecider, RefusesMisuseAndReportsSourcesThatEndEarly)
{
    Decision d({"a", "b"}, {{2, 2, 1, 1}}, 2);
    Frames out{7};
    EXPECT_FALSE(d.decider.DecideDuration(2, 2, kFree, out));
    EXPECT_EQ(out, Frames{7});
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { d.decider.DecideDuration(5, 0, kFree, out); }),
              "DurationDecider::DecideDuration() Out of range.");
    d.decider.Close();
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { d.decider.DecideDuration(0, 1, kFree, out); }),
              "DurationDecider::DecideDuration() Failed to read. Timing decider is not opened.");

    FrameSource refusing(1, 2);
    refusing.SetOpenResult(false);
    GlobalInterpolationRatio ratio;
    DurationDecider closed(&refusing, &ratio, 1, false, nullptr);
    EXPECT_FALSE(closed.Open(d.utterance.Labels()));
}

TEST(DurationDecider, SpeedRatiosFollowTheStyleMix)
{
    Decision d({"a"}, {{4, 4, 1, 1}}, 2, false, {{8, 2}});
    EXPECT_FALSE(d.decider.SetSpeedRatios({2.0, 1.0}));
    d.ratio.SetRatios({0.5, 0.5});
    EXPECT_TRUE(d.decider.SetSpeedRatios({3.0, 1.0}));
    EXPECT_EQ(d.Decide(0, 2, kFree), (Frames{2, 2}));
    EXPECT_TRUE(d.decider.SetSpeedRatios({}));
    EXPECT_EQ(d.Decide(0, 2, kFree), (Frames{4, 4}));
}

} // namespace
} // namespace hvsinger2
