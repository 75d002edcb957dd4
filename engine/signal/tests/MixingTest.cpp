/*
 * Tests two stages that weight their data by interpolation ratios: CodeGenerator mixes fixed codes
 * and writes them into frames, and ParameterInterpolator mixes the frames of several generators.
 * Both are driven through Open, Read and Seek over small sources whose values make each result
 * easy to work out by hand. The tests also pin the exception messages and the positions in which
 * the inputs are left. The two stages differ where ratios run out: CodeGenerator throws, while
 * ParameterInterpolator returns fewer frames.
 */
#include "engine/signal/CodeGenerator.h"
#include "engine/signal/ParameterInterpolator.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/InterpolationRatio.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::Rows;
using Table = std::vector<std::vector<double>>;

const test::TestLabels kLabels = test::TestLabels::OfSize(1);

// Ratios for the frames of three one-state phonemes of 1 frame each: none from frame 3 on.
struct ThreeFrameRatio
{
    explicit ThreeFrameRatio(const std::vector<double>& mix) { global.SetRatios(mix); }
    GlobalInterpolationRatio global;
    FixedTiming timing{{{1}, {1}, {1}}};
    // Built from the addresses of the two members above, which must therefore be declared before
    // it. A copy of this struct would still refer to the members of the source object.
    InterpolationRatio ratio{&global, &timing};
};

TEST(CodeGenerator, WritesTheRatioWeightedMixOfTheVoicesCodes)
{
    GlobalInterpolationRatio mix;
    ASSERT_TRUE(mix.SetRatios({0.25, 0.75}));
    FrameSource inner(4, 4);
    // The code takes 2 columns starting at column 1. Columns 0 and 3 keep what inner delivers,
    // such as 100 and 103 in frame 1.
    CodeGenerator code(&mix, &inner, 1, 2);
    EXPECT_TRUE(code.SetCode(0, {1.0, 2.0}));
    EXPECT_TRUE(code.SetCode(1, {3.0}));
    // Refused because three values do not fit a code of length 2; the next call is refused because
    // the mix has ratios for voices 0 and 1 alone. Neither disturbs the codes already set, as the
    // mix below shows.
    EXPECT_FALSE(code.SetCode(1, {1.0, 2.0, 3.0}));
    EXPECT_FALSE(code.SetCode(2, {1.0}));

    GeneratedParameters<double> out(5, 4);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.Read(1, out); }),
              "Failed to read. ID generator is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.Seek(0, FROM_BEGIN); }),
              "Failed to seek. ID generator is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.GetPosition(); }),
              "Failed to get position. ID generator is not opened.");
    ASSERT_TRUE(code.Open(kLabels));
    // 0.25 x (1, 2) + 0.75 x (3, 0): the short code is padded with zeros.
    ASSERT_EQ(code.Read(5, out), 4u);
    EXPECT_EQ(Rows(out, 2), (Table{{0, 2.5, 0.5, 3}, {100, 2.5, 0.5, 103}}));
    EXPECT_EQ(code.GetPosition(), 4);
    EXPECT_EQ(code.Seek(-3, FROM_CURRENT), 1);
    EXPECT_EQ(inner.GetPosition(), 1);
    // Inner can no longer reach frame 2, and the stage reports that by throwing instead of
    // returning another position.
    inner.SetSeekLimit(0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.Seek(2, FROM_BEGIN); }), "Failed to seek. Unknown error");
}

TEST(CodeGenerator, AFrameWithoutRatiosFailsTheRead)
{
    ThreeFrameRatio mix({1.0});
    // Without an inner generator the code fills the whole frame, and no input's end can shorten a
    // read.
    CodeGenerator code(&mix.ratio, nullptr, 0, 1);
    ASSERT_TRUE(code.SetCode(0, {4.0}));
    ASSERT_TRUE(code.Open(kLabels));
    GeneratedParameters<double> out(4, 1);
    // Uses up the three frames that have ratios, so the next read starts at frame 3 and throws.
    ASSERT_EQ(code.Read(3, out), 3u);
    EXPECT_EQ(Rows(out, 3), (Table{{4}, {4}, {4}}));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.Read(1, out); }), "Failed to get interpolation ratio.");
    // The position still has no ratios, yet the message is about the width, so the width is
    // checked before the ratios are fetched.
    GeneratedParameters<double> empty(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.Read(1, empty); }),
              "CodeGenerator::Read() Dimension of parameters is wrong.");
}

TEST(ParameterInterpolator, MixesItsInputsByTheFramesRatios)
{
    // Each mixed frame is 0.25 x 1 + 0.75 x 2 = 1.75.
    ThreeFrameRatio mix({0.25, 0.75});
    ConstantParameterGenerator<double> one, two;
    one.SetConstant({1.0});
    two.SetConstant({2.0});
    ParameterInterpolator interpolator(&mix.ratio);
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { interpolator.PushBackGenerator(nullptr); }),
              "ParameterInterpolator::PushBackGenerator() Given generator pointer is nullptr.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.GetPosition(); }),
              "ParameterInterpolator::GetPosition(). Parameter interpolator has no generators.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Seek(0, FROM_BEGIN); }),
              "Failed to seek. Parameter interpolator has no generators.");
    // One generator against two ratios makes Open throw. Adding the second is enough for the same
    // object to open afterwards.
    interpolator.PushBackGenerator(&one);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { interpolator.Open(kLabels); }),
              "Failed to open. Interpolation ratio size is different from generator list size.");
    interpolator.PushBackGenerator(&two);
    ASSERT_TRUE(interpolator.Open(kLabels));

    // Frame 3 has no ratios: the read ends there with both inputs at frame 3.
    GeneratedParameters<double> out(5, 1);
    ASSERT_EQ(interpolator.Read(5, out), 3u);
    EXPECT_EQ(Rows(out, 3), (Table{{1.75}, {1.75}, {1.75}}));
    EXPECT_EQ(one.GetPosition(), 3);
    EXPECT_EQ(two.GetPosition(), 3);

    // An input that ends moves the ones read before it back.
    FrameSource shortFirst(Table(2, {1.0})), longSecond(Table(9, {2.0}));
    ParameterInterpolator ending(&mix.ratio);
    // Despite its name, longSecond is pushed first and so is read first. It can supply all 3
    // requested frames, but shortFirst ends after 2, so longSecond has to step back from 3 to 2 to
    // stay aligned.
    ending.PushBackGenerator(&longSecond);
    ending.PushBackGenerator(&shortFirst);
    ASSERT_TRUE(ending.Open(kLabels));
    EXPECT_EQ(ending.Read(3, out), 2u);
    EXPECT_EQ(longSecond.GetPosition(), 2);
    EXPECT_EQ(ending.Seek(1, FROM_BEGIN), 1);
    EXPECT_EQ(shortFirst.GetPosition(), 1);
    // Now shortFirst cannot reach frame 1 while longSecond can, so the two report different
    // positions and the seek throws.
    shortFirst.SetSeekLimit(0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ending.Seek(1, FROM_BEGIN); }),
              "Failed to seek. Parameter interpolator gets different new positions from generators.");
}

} // namespace
} // namespace hvsinger2
