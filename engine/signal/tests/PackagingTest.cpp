/*
 * Checks two stages that combine or overwrite frames: one that joins per-language sources into a
 * single stream, and one that writes a constant code into chosen columns. Fake sources with known
 * values are placed behind a stage, the stage is opened, and the frames it returns are compared
 * with values worked out by hand. The positions of the sources are checked as well, because reads
 * that follow rely on them staying in step with the stage.
 */
#include "engine/signal/ConstCodeGenerator.h"
#include "engine/signal/LanguageSelector.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/SingingLabels.h"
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
using test::ReadFirstColumn;
using test::Rows;
using Table = std::vector<std::vector<double>>;

// Column 0 holds base plus the frame index, so a value read back names both its source and its
// frame: 108 is frame 8 of Ramp(100, 10).
Table Ramp(double base, uint64_t count)
{
    Table rows;
    for (uint64_t f = 0; f < count; ++f)
        rows.push_back({base + static_cast<double>(f)});
    return rows;
}

TEST(LanguageSelector, ReadsEachRunFromTheStageOfItsLanguage)
{
    // Languages 0, 1, 2, 0, 3 resolve to 1, 1, 2, 2, 3; language 2 has no stage and uses the one of
    // the smallest number, 1.
    const AnalyzedLabel labels =
        test::SingingLabels({{"sil", nullptr, 0}, {"a", "C4", 1}, {"b", "C4", 2}, {"c", "C4", 0}, {"d", "C4", 3}});
    FixedTiming timing({{2}, {2}, {2}, {2}, {2}});
    FrameSource first(Ramp(0, 10)), third(Ramp(100, 10));
    LanguageSelector selector(&timing);
    // Before Open the selector stands at 0 and delivers no frames.
    EXPECT_EQ(selector.GetPosition(), 0);
    EXPECT_TRUE(ReadFirstColumn(selector, 3).empty());
    EXPECT_FALSE(selector.AddStage(1, nullptr));
    ASSERT_TRUE(selector.AddStage(3, &third));
    ASSERT_TRUE(selector.AddStage(1, &first));
    // A number that already has a stage keeps it; the second one is refused.
    EXPECT_FALSE(selector.AddStage(1, &third));
    ASSERT_TRUE(selector.Open(labels));
    EXPECT_EQ((std::vector<int32_t>{selector.GetLanguageOf(0), selector.GetLanguageOf(1), selector.GetLanguageOf(2),
                                    selector.GetLanguageOf(3), selector.GetLanguageOf(4)}),
              (std::vector<int32_t>{1, 1, 2, 2, 3}));
    EXPECT_EQ(MessageOf<std::logic_error>([&] { selector.GetLanguageOf(5); }),
              "phoneme_index is out of range in language selector.");

    // Frames 0 to 7 belong to the first four phonemes and come from the stage of language 1.
    // Frames 8 and 9 come from language 3 at the same frame index, hence 108 and not 100. The
    // request for 12 ends at the 10 timed frames.
    EXPECT_EQ(ReadFirstColumn(selector, 12), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 108, 109}));
    EXPECT_EQ(first.GetPosition(), 10);
    EXPECT_EQ(third.GetPosition(), 10);

    // A relative seek counts from the current position.
    EXPECT_EQ(selector.Seek(-3, FROM_CURRENT), 7);
    // Frame 7 lies in a run of the other stage, yet this one is moved too, so that frame 8 can
    // follow without another seek.
    EXPECT_EQ(third.GetPosition(), 7);
    EXPECT_EQ(ReadFirstColumn(selector, 2), (std::vector<double>{7, 108}));
    third.SetSeekLimit(2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { selector.Seek(5, FROM_BEGIN); }),
              "LanguageSelector::Seek() Failed to seek.");
}

TEST(LanguageSelector, AShortReadOfALanguagesStageEndsTheRead)
{
    const AnalyzedLabel labels = test::SingingLabels({{"a", "C4", 1}, {"b", "C4", 2}});
    FixedTiming timing({{3}, {3}});
    FrameSource first(Ramp(0, 10)), second(Ramp(100, 4));
    LanguageSelector selector(&timing);
    ASSERT_TRUE(selector.AddStage(1, &first));
    ASSERT_TRUE(selector.AddStage(2, &second));
    ASSERT_TRUE(selector.Open(labels));
    EXPECT_EQ(ReadFirstColumn(selector, 6), (std::vector<double>{0, 1, 2, 103}));
    // Four frames were delivered, so the first stage stands at 4 although it supplied just three
    // of them.
    EXPECT_EQ(first.GetPosition(), 4);

    second.SetOpenResult(false);
    EXPECT_FALSE(selector.Open(labels));
}

TEST(ConstCodeGenerator, WritesItsCodeIntoEveryFrame)
{
    // Three columns are announced but two code values given, which the constructor refuses.
    EXPECT_EQ(MessageOf<std::logic_error>(
                  [] {
                      ConstCodeGenerator(nullptr, 0, 3, {1.0, 2.0});
                  }),
              "Constructor failed. Digit of code is different from dimension.");

    const test::TestLabels labels = test::TestLabels::OfSize(1);
    FrameSource inner(5, 4);
    ConstCodeGenerator code(&inner, 1, 2, {0.5, 0.25});
    ASSERT_TRUE(code.Open(labels));
    ASSERT_EQ(code.Seek(3, FROM_BEGIN), 3);
    GeneratedParameters<double> out(4, 4);
    ASSERT_EQ(code.Read(4, out), 2u);
    // The inner source holds 100 x frame + column. Columns 1 and 2 are overwritten, while 0 and 3
    // keep the inner values.
    EXPECT_EQ(Rows(out, 2), (Table{{300, 0.5, 0.25, 303}, {400, 0.5, 0.25, 403}}));
    EXPECT_EQ(code.GetPosition(), 5);
    inner.SetSeekLimit(1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { code.Seek(2, FROM_BEGIN); }), "Failed to seek. Unknown error");

    // Without an inner stage the code never ends.
    ConstCodeGenerator alone(nullptr, 0, 1, {7.0});
    ASSERT_TRUE(alone.Open(labels));
    EXPECT_EQ(ReadFirstColumn(alone, 3), (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(alone.Seek(-1, FROM_CURRENT), 2);
    GeneratedParameters<double> narrow(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { alone.Read(1, narrow); }),
              "ConstCodeGenerator::Read() Dimension of parameters is wrong.");
}

} // namespace
} // namespace hvsinger2
