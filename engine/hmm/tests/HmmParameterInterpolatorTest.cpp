/*
 * Checks how the interpolator mixes several generators frame by frame, with weights that are
 * either equal or looked up by phoneme. The sources yield constant frames, so each expected row
 * can be worked out by hand from the weights. The fixture's timing gives three phonemes five
 * frames in all, and the tests use its borders to make single reads cross from one set of weights
 * to another.
 */
#include "engine/hmm/HmmParameterInterpolator.h"

#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::ReadRecord;
using test::Rows;
using test::TestLabels;

// Weights by phoneme; a phoneme without a row is refused.
class PhonemeRatios : public IInterpolationRatio
{
public:
    explicit PhonemeRatios(std::map<uint64_t, std::vector<double>> rows) : rows_(std::move(rows)) {}
    // Copies the whole row, so `out` must have room for as many weights as the row holds.
    bool GetRatios(uint64_t phoneme, double* out) override
    {
        const auto it = rows_.find(phoneme);
        if (it == rows_.end())
            return false;
        std::copy(it->second.begin(), it->second.end(), out);
        return true;
    }
    // Taken from the first row: the map must not be empty, and the rows should be of equal length.
    uint64_t GetNumberOfRatios() const override { return rows_.begin()->second.size(); }

private:
    std::map<uint64_t, std::vector<double>> rows_;
};

// Frames of one constant value.
FrameSource Constant(double value, uint64_t length)
{
    // The second element is ten times the first, so a mix-up of elements would show: a value of 2
    // gives rows of 2, 20.
    return FrameSource(std::vector<std::vector<double>>(length, {value, 10 * value}));
}

class HmmParameterInterpolatorTest : public ::testing::Test
{
protected:
    // Phoneme 0: frames 0-1, phoneme 1: frames 2-3, phoneme 2: frame 4.
    FixedTiming timing_{{{2}, {2}, {1}}};
    TestLabels labels_ = TestLabels::OfSize(3);
    GeneratedParameters<double> out_{5, 2};
};

// No ratio source is given, so each of the three voices weighs one third: (1 + 2 + 6) / 3 = 3, and
// 30 for the second element.
TEST_F(HmmParameterInterpolatorTest, EqualWeightsAverageTheVoices)
{
    FrameSource a = Constant(1, 5), b = Constant(2, 5), c = Constant(6, 5);
    HmmParameterInterpolator interpolator(nullptr, &timing_, true);
    for (FrameSource* g : {&a, &b, &c})
        interpolator.PushBackGenerator(g);
    ASSERT_TRUE(interpolator.Open(labels_));
    EXPECT_EQ(interpolator.Read(5, out_), 5u);
    EXPECT_EQ(Rows(out_, 5), std::vector<std::vector<double>>(5, {3, 30}));
    EXPECT_EQ(interpolator.GetPosition(), 5);
}

TEST_F(HmmParameterInterpolatorTest, PhonemeRatiosWeighTheirFrames)
{
    FrameSource a = Constant(1, 5), b = Constant(5, 5);
    PhonemeRatios ratios({{0, {1, 0}}, {1, {0.25, 0.75}}, {2, {0, 1}}});
    HmmParameterInterpolator interpolator(&ratios, &timing_, false);
    interpolator.PushBackGenerator(&a);
    interpolator.PushBackGenerator(&b);
    ASSERT_TRUE(interpolator.Open(labels_));
    // Starting at frame 1 makes the read begin inside phoneme 0 and cross both later borders.
    // Frames 2 and 3 mix to 0.25 * 1 + 0.75 * 5 = 4; frame 1 is voice a alone and frame 4 voice b
    // alone.
    ASSERT_EQ(interpolator.Seek(1, FROM_BEGIN), 1);
    EXPECT_EQ(interpolator.Read(4, out_), 4u);
    EXPECT_EQ(Rows(out_, 4), (std::vector<std::vector<double>>{{1, 10}, {4, 40}, {4, 40}, {5, 50}}));
}

TEST_F(HmmParameterInterpolatorTest, UnusedVoicesAreNotReadButMoveAlong)
{
    FrameSource a = Constant(1, 5), b = Constant(5, 5);
    PhonemeRatios ratios({{0, {1, 0}}, {1, {1, 0}}, {2, {0, 1}}});
    HmmParameterInterpolator interpolator(&ratios, &timing_, false);
    interpolator.PushBackGenerator(&a);
    interpolator.PushBackGenerator(&b);
    ASSERT_TRUE(interpolator.Open(labels_));
    EXPECT_EQ(interpolator.Read(3, out_), 3u);
    // Voice b has weight 0 in phonemes 0 and 1, which cover these three frames, so it must not be
    // read, yet it has to stand at frame 3 for the next read.
    EXPECT_TRUE(b.TakeReads().empty());
    EXPECT_EQ(b.GetPosition(), 3);
    EXPECT_EQ(interpolator.Read(2, out_), 2u);
    // Frame 3 still gives b no weight, but frame 4 does, so b is read for both frames: a voice is
    // left out for a whole read, not for single frames.
    EXPECT_EQ(b.TakeReads(), (std::vector<ReadRecord>{{3, 2}}));
    EXPECT_EQ(Rows(out_, 2), (std::vector<std::vector<double>>{{1, 10}, {5, 50}}));
}

TEST_F(HmmParameterInterpolatorTest, AShortVoiceShortensTheRead)
{
    FrameSource a = Constant(2, 5), b = Constant(4, 3), c = Constant(6, 5);
    HmmParameterInterpolator interpolator(nullptr, &timing_, true);
    for (FrameSource* g : {&a, &b, &c})
        interpolator.PushBackGenerator(g);
    ASSERT_TRUE(interpolator.Open(labels_));
    // Voice b ends after 3 frames, which limits the whole read. Voice c, coming after b, is asked
    // for 3 frames only, and a must also end at position 3 although it had 5 to give.
    EXPECT_EQ(interpolator.Read(5, out_), 3u);
    EXPECT_EQ(c.TakeReads().back().count, 3u);
    for (FrameSource* g : {&a, &b, &c})
        EXPECT_EQ(g->GetPosition(), 3);
    EXPECT_EQ(Rows(out_, 3), std::vector<std::vector<double>>(3, {4, 40}));
    // Frames without timing end the stream.
    ASSERT_EQ(interpolator.Seek(5, FROM_BEGIN), 5);
    // The timing covers frames 0 to 4, so a read at 5 returns 0 rather than raising an error.
    EXPECT_EQ(interpolator.Read(1, out_), 0u);
}

// The steps share one interpolator and build on each other's state, so their order matters: first
// unopened and empty, then opened but empty, then with generators.
TEST_F(HmmParameterInterpolatorTest, Failures)
{
    FrameSource a = Constant(1, 5);
    // Only phoneme 0 has weights. The read of 3 frames further down is just long enough to reach
    // phoneme 1, which starts at frame 2.
    PhonemeRatios ratios({{0, std::vector<double>{1.0}}});
    HmmParameterInterpolator interpolator(&ratios, &timing_, false);
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { interpolator.PushBackGenerator(nullptr); }),
              "HmmParameterInterpolator::PushBackGenerator() Given generator pointer is nullptr.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.GetPosition(); }),
              "HmmParameterInterpolator::GetPosition(). Parameter interpolator has no generators.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Read(1, out_); }),
              "Failed to read. Parameter interpolator is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Seek(0, FROM_BEGIN); }),
              "Failed to seek. Parameter interpolator is not opened.");
    // Opening without generators succeeds; reading and seeking then fail with messages other than
    // those for an unopened interpolator.
    ASSERT_TRUE(interpolator.Open(labels_));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Read(1, out_); }),
              "Failed to read. No generators are set.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Seek(0, FROM_BEGIN); }),
              "Failed to seek. Parameter interpolator has no generators.");
    interpolator.PushBackGenerator(&a);
    ASSERT_TRUE(interpolator.Open(labels_));
    EXPECT_EQ(interpolator.Read(0, out_), 0u);
    // A generator that refuses the labels refuses them for all.
    FrameSource refusing = Constant(1, 5);
    refusing.SetOpenResult(false);
    interpolator.PushBackGenerator(&refusing);
    EXPECT_FALSE(interpolator.Open(labels_));
    refusing.SetOpenResult(true);
    ASSERT_TRUE(interpolator.Open(labels_));
    // Phoneme 1 has no ratios.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Read(3, out_); }),
              "Failed to get interpolation ratio.");

    // Generators that cannot stand on one position.
    FrameSource first = Constant(1, 5), second = Constant(1, 5);
    // The target of 3 lies past this limit while the first generator can reach it, so the two
    // report different positions.
    second.SetSeekLimit(2);
    HmmParameterInterpolator pair(nullptr, &timing_, true);
    pair.PushBackGenerator(&first);
    pair.PushBackGenerator(&second);
    ASSERT_TRUE(pair.Open(labels_));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { pair.Seek(3, FROM_BEGIN); }),
              "Failed to seek. Parameter interpolator gets different new positions from generators.");
}

} // namespace
} // namespace hvsinger2
