#include "engine/synthesis/DnnRealignmentScore.h"
#include "engine/synthesis/TimingAligner.h"
#include "engine/synthesis/TimingCoreFinder.h"
#include "engine/synthesis/TimingTuner.h"

#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::SingingLabels;
using test::SungLabel;

constexpr uint64_t kUnfixed = ITimingDecider::kUnfixed;

// Frames of (value, 0) per phoneme.
FrameSource PerPhoneme(const std::vector<double>& values)
{
    std::vector<std::vector<double>> frames;
    for (const double value : values)
        frames.push_back({value, 0.0});
    return FrameSource(frames);
}

// Keeps the labels it is opened over.
class OpenedLabels : public ITimingGenerator
{
public:
    bool Open(const ILabel& labels) override
    {
        labels_ = dynamic_cast<const ILabelWithTime*>(&labels);
        return result;
    }
    void Close() override { labels_ = nullptr; }
    const TimingInfo* GetTimingInfo(uint64_t) override { return GetEmptyTimingInfo(); }
    uint64_t GetPdfDuration(uint64_t, uint64_t) override { return 7; }
    const ILabelWithTime* labels_ = nullptr;
    bool result = true;
};

TEST(TimingCoreFinder, EachNoteIsAnchoredAtItsCorePhoneme)
{
    // Notes: a | k s a (consonants before the vowel) | o n (vowel first) | t e (equal scores) |
    // k s (no vowel at all).
    const AnalyzedLabel labels = SingingLabels({{"a", nullptr, 0, 0.0, 100},
                                                {"k", nullptr, 0, 100},
                                                {"s"},
                                                {"a", nullptr, 0, -1, 200},
                                                {"o", nullptr, 0, 200},
                                                {"n", nullptr, 0, -1, 300},
                                                {"t", nullptr, 0, 300},
                                                {"e", nullptr, 0, -1, 400},
                                                {"k", nullptr, 0, 400},
                                                {"s", nullptr, 0, -1, 500}});
    FrameSource scores = PerPhoneme({1, 0, 0, 1, 1, 0, 0.5, 0.5, 0, 0});
    OpenedLabels inner;
    TimingCoreFinder finder(&inner, &scores);
    ASSERT_TRUE(finder.Open(labels));
    ASSERT_NE(inner.labels_, nullptr);
    std::vector<double> ends;
    for (uint64_t i = 0; i < labels.GetSize(); ++i)
        ends.push_back(inner.labels_->GetEndTime(i));
    EXPECT_EQ(ends, (std::vector<double>{-1, -1, 100, 200, -1, 300, -1, 400, -1, 500}));
    // The vowel after the consonants starts where the note before ended; the consonants have no time.
    EXPECT_EQ(inner.labels_->GetBeginTime(3), 100);
    EXPECT_EQ(inner.labels_->GetBeginTime(1), -1);
    EXPECT_EQ(inner.labels_->GetBeginTime(2), -1);
    // The first note's core starts at 0, which is no anchor.
    EXPECT_EQ(inner.labels_->GetBeginTime(0), 0.0);
    EXPECT_EQ(finder.GetPdfDuration(0, 0), 7u);

    // Scores that cannot be read, or an inner generator that refuses, fail the opening.
    FrameSource shortScores = PerPhoneme({1, 0});
    TimingCoreFinder shortFinder(&inner, &shortScores);
    EXPECT_FALSE(shortFinder.Open(labels));
    EXPECT_EQ(shortFinder.GetModifiedLabels(), nullptr);
    inner.result = false;
    EXPECT_FALSE(finder.Open(labels));
    EXPECT_EQ(finder.GetModifiedLabels(), nullptr);
}

// Ends of the state positions the aligner fixes, over the whole sequence.
std::vector<uint64_t> Ends(TimingAligner& aligner, uint64_t states)
{
    std::vector<uint64_t> out;
    EXPECT_TRUE(aligner.DecideTiming(0, states, out));
    return out;
}

TEST(TimingAligner, WithoutShiftSegmentsEndAtTheNextAnchors)
{
    // Segments: phonemes 0-1 from 0, phoneme 2 from 10 (too short for its 2 frames), 3-4 from 11 to 30.
    const AnalyzedLabel labels = SingingLabels(
        {{"a", nullptr, 0, 0.0}, {"i"}, {"u", nullptr, 0, 10}, {"e", nullptr, 0, 11}, {"o", nullptr, 0, -1, 30}});
    TimingAligner aligner(2, 2, nullptr);
    ASSERT_TRUE(aligner.Open(labels));
    ASSERT_EQ(aligner.GetSegments().size(), 3u);
    EXPECT_EQ(Ends(aligner, 10), (std::vector<uint64_t>{kUnfixed, kUnfixed, kUnfixed, 10, kUnfixed, 11, kUnfixed,
                                                        kUnfixed, kUnfixed, 30}));
    // Only the ends that lie in the window asked for, at their place in it.
    std::vector<uint64_t> window;
    ASSERT_TRUE(aligner.DecideTiming(4, 4, window));
    EXPECT_EQ(window, (std::vector<uint64_t>{kUnfixed, 11, kUnfixed, kUnfixed}));

    // A single segment keeps its anchor end even when its states need more frames.
    const AnalyzedLabel single = SingingLabels({{"a", nullptr, 0, 0.0}, {"i"}, {"u", nullptr, 0, -1, 2}});
    ASSERT_TRUE(aligner.Open(single));
    EXPECT_EQ(Ends(aligner, 6), (std::vector<uint64_t>{kUnfixed, kUnfixed, kUnfixed, kUnfixed, kUnfixed, 2}));
}

TEST(TimingAligner, ShiftedStartsKeepMinimumsAndRates)
{
    // Segments: 0-1 anchored over [0, 10], 2 at 10 (gap +20), 3 at 25 (gap -30).
    const AnalyzedLabel labels = SingingLabels(
        {{"a", nullptr, 0, 0.0}, {"i", nullptr, 0, -1, 10}, {"u", nullptr, 0, 10, 25}, {"e", nullptr, 0, 25, 40}});
    FrameSource gaps = PerPhoneme({0, 0, 20, -30});
    TimingAligner aligner(1, 1, &gaps);
    ASSERT_TRUE(aligner.Open(labels));
    // Phoneme 3's start is pushed past phoneme 2's one frame; its negative gap first stops at 0.
    EXPECT_EQ(aligner.ApplyDifference(3, 25), 0.0);
    EXPECT_EQ(Ends(aligner, 4), (std::vector<uint64_t>{kUnfixed, 30, 31, 40}));

    // Rate 2: the first segment may stretch to twice its 10 anchored frames.
    EXPECT_FALSE(aligner.SetMaxDurationRate(-1));
    ASSERT_TRUE(aligner.SetMaxDurationRate(2.0));
    aligner.ReleaseCache();
    EXPECT_EQ(Ends(aligner, 4), (std::vector<uint64_t>{kUnfixed, 20, 21, 40}));
}

TEST(TimingAligner, Failures)
{
    const AnalyzedLabel labels = SingingLabels({{"a", nullptr, 0, 0.0}, {"i", nullptr, 0, 10}, {"u", nullptr, 0, 20}});
    FrameSource gaps = PerPhoneme({0, 0});
    TimingAligner aligner(1, 1, &gaps);
    std::vector<uint64_t> out;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { aligner.DecideTiming(0, 3, out); }),
              "TiomingAligner::Read() Timing realigner is not opened.");
    ASSERT_TRUE(aligner.Open(labels));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { aligner.DecideTiming(0, 3, out); }),
              "TimingAligner::ApplyDifference() Failed to read realignment model parameters.");
    gaps.SetSeekLimit(1);
    aligner.ReleaseCache();
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { aligner.DecideTiming(0, 3, out); }),
              "TimingAligner::ApplyDifference() Failed to seek realignment model parameters.");
}

class TimingTunerTest : public ::testing::Test
{
protected:
    // Gaps of 10 frames for phonemes a, i, u; basic gaps 4 for "a", 1 for the rest.
    std::vector<double> Tuned(double reproducibility, double tune)
    {
        FrameSource gaps = PerPhoneme({10, 10, 10});
        TimingTuner tuner(&gaps, &timing_, 0);
        EXPECT_TRUE(tuner.SetGapTable({"*-a+*:4", "*:1"}));
        EXPECT_TRUE(tuner.SetReproducibility(reproducibility));
        EXPECT_TRUE(tuner.SetTimingTune(tune));
        EXPECT_TRUE(tuner.Open(labels_));
        GeneratedParameters<double> out(3, 2);
        EXPECT_EQ(tuner.Read(3, out), 3u);
        return {out.GetVector(0)[0], out.GetVector(1)[0], out.GetVector(2)[0]};
    }

    FixedTiming timing_{{{1}, {1}, {1}}};
    AnalyzedLabel labels_ = SingingLabels({{"a"}, {"i"}, {"u"}});
};

TEST_F(TimingTunerTest, GapsMoveTowardTheirBasicGaps)
{
    const struct
    {
        double reproducibility;
        double tune;
        std::vector<double> gaps;
    } cases[] = {
        {1.0, 0.0, {10, 10, 10}},                             // untouched
        {0.0, 0.0, {4, 1, 1}},                                // the basic gaps
        {1.0, 1.0, {4, 1, 1}},     {1.0, -1.0, {16, 19, 19}}, // as far again on the other side: 2x - g
        {0.5, 0.0, {7, 5.5, 5.5}}, {0.5, 0.5, {5.5, 3.25, 3.25}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tuned(c.reproducibility, c.tune), c.gaps) << c.reproducibility << " " << c.tune;
}

TEST_F(TimingTunerTest, RefusedSettingsAndFailures)
{
    FrameSource gaps = PerPhoneme({10, 10, 10});
    TimingTuner tuner(&gaps, &timing_, 0);
    for (const double x : {-0.1, 1.1, std::nan("")})
        EXPECT_FALSE(tuner.SetReproducibility(x)) << x;
    for (const double x : {-1.1, 1.1, std::nan("")})
        EXPECT_FALSE(tuner.SetTimingTune(x)) << x;
    EXPECT_EQ(tuner.GetTimingTune(), 0.0);
    EXPECT_FALSE(tuner.SetGapTable({"*:1", "*-a+*"}));
    EXPECT_FALSE(tuner.SetGapTable({"*-a+*:1:2"}));
    // An entry without its pattern.
    EXPECT_FALSE(tuner.SetGapTable({":2"}));

    // A pattern that does not fit the label format fails when a read needs it.
    ASSERT_TRUE(tuner.SetGapTable({"nofit:3"}));
    ASSERT_TRUE(tuner.SetTimingTune(0.5));
    ASSERT_TRUE(tuner.Open(labels_));
    GeneratedParameters<double> out(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { tuner.Read(1, out); }),
              "TimingTuner::Read() Failed to get label pattern.");
    TimingTuner wide(&gaps, &timing_, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { wide.Read(1, out); }),
              "TimingTuner::Read() Dimension of parameters is wrong.");
}

TEST(DnnRealignmentScore, CorePhonemesScoreOne)
{
    FixedTiming timing({{1}, {1}, {1}});
    DnnRealignmentScore score(&timing, &test::SingingAnalyzer());
    ASSERT_TRUE(score.SetCorePhonemes({"*-a+*", "*-o+*"}));
    GeneratedParameters<double> out(4, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { score.Read(1, out); }), "DnnRealignmentScore::Read() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { score.Seek(0, FROM_BEGIN); }),
              "DnnRealignmentScore::Seek() Not opened.");
    const AnalyzedLabel labels = SingingLabels({{"a"}, {"k"}, {"o"}});
    ASSERT_TRUE(score.Open(labels));
    // The read stops where the timing does.
    EXPECT_EQ(score.Read(4, out), 3u);
    EXPECT_EQ(test::Rows(out, 3), (std::vector<std::vector<double>>{{1, 0}, {0, 0}, {1, 0}}));
    GeneratedParameters<double> wide(1, 3);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { score.Read(1, wide); }),
              "DnnRealignmentScore::Read() Dimension of parameter is wrong.");

    // A refused pattern leaves no core pattern at all.
    EXPECT_FALSE(score.SetCorePhonemes({"*-a+*", "nofit"}));
    EXPECT_FALSE(score.SetCorePhonemes({"*-a+*", ""}));
    ASSERT_TRUE(score.Open(labels));
    EXPECT_EQ(score.Read(3, out), 3u);
    EXPECT_EQ(out.GetVector(0)[0], 0.0);
}

} // namespace
} // namespace hvsinger2
