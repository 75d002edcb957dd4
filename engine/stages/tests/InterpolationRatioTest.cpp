/*
 * Follows mixing ratios from their making to their use. Ratios are scaled to sum to one, then a
 * chain of ratio sources answers for a position: a global list, overrides per label on top of it,
 * overrides per frame on top of those, or a conversion through a table of rows. The stages at the
 * end ask for the ratios of each frame, mix one table row per ratio into a factor or shift, and
 * apply it to the values that are set. TableRatio stands in as a source with known ratios and a
 * known end.
 */
#include "engine/stages/InterpolationRatio.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/PdfSequenceInfoGenerator.h"
#include "engine/stages/StyleParameterStages.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hvsinger2
{
namespace
{

using test::FrameSource;
using test::MessageOf;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// Ratios from a table, one row per position; positions beyond it have none.
class TableRatio : public IInterpolationRatio
{
public:
    explicit TableRatio(Frames rows) : rows_(std::move(rows)) {}
    using IInterpolationRatio::GetRatios;
    // The caller provides room for GetNumberOfRatios() values, and nothing is written when the
    // position has no row. Declaring this overload hides the base class's others, which is why the
    // using-declaration above is needed for calls that pass a vector.
    bool GetRatios(uint64_t position, double* out) override
    {
        if (position >= rows_.size())
            return false;
        std::copy(rows_[position].begin(), rows_[position].end(), out);
        return true;
    }
    // Takes the first row's length for all, so the rows must be equally long.
    uint64_t GetNumberOfRatios() const override { return rows_.empty() ? 0 : rows_[0].size(); }

private:
    Frames rows_;
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Stops this helper on a size mismatch, before the loop could index past the end of
    // `expected`.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
}

TEST(NormalizeRatios, ScalesToOneAfterDroppingNegativeShares)
{
    struct Case
    {
        std::vector<double> given;
        std::vector<double> expected;
    };
    // {1.5, -0.5} first becomes {1.5, 0} and then {1, 0}. When nothing positive is left, as in {0,
    // 0} and {-1, -3}, there is no sum to divide by and the shares come out equal.
    for (const Case& c : {Case{{2, 2}, {0.5, 0.5}}, Case{{0, 0}, {0.5, 0.5}}, Case{{0.25, 0.75}, {0.25, 0.75}},
                          Case{{1.5, -0.5}, {1.0, 0.0}}, Case{{-1, -3}, {0.5, 0.5}}, Case{{0, 0, 4}, {0, 0, 1}}})
    {
        std::vector<double> ratios = c.given;
        NormalizeRatios(ratios);
        ExpectNear(ratios, c.expected);
    }
}

TEST(GlobalInterpolationRatio, StoresANormalisedCopyAndRefusesAnEmptyList)
{
    GlobalInterpolationRatio ratio;
    std::vector<double> out;
    ASSERT_TRUE(ratio.GetRatios(99, out));
    EXPECT_EQ(out, std::vector<double>{1.0});
    EXPECT_TRUE(ratio.SetRatios({1, 3}));
    // The refusal leaves the earlier list in place, as the next check shows: {1, 3} divided by 4.
    EXPECT_FALSE(ratio.SetRatios({}));
    EXPECT_EQ(ratio.GetRatioList(), (std::vector<double>{0.25, 0.75}));
    EXPECT_TRUE(ratio.SetRatios({3}));
    EXPECT_EQ(ratio.GetRatioList(), std::vector<double>{1.0});
}

TEST(InterpolationRatio, OverridesThePositionsRowAndNormalises)
{
    GlobalInterpolationRatio global;
    global.SetRatios({0.5, 0.5});
    PdfSequenceInfoGenerator phonemes(1);
    TestLabels labels = TestLabels::OfSize(3);
    phonemes.Open(labels);
    InterpolationRatio perLabel(&global, &phonemes);
    // The overrides are one flat list with two values per position, so the 3.0 belongs to position
    // 1, second ratio.
    perLabel.SetOverrides({kNoOverrideValue, kNoOverrideValue, kNoOverrideValue, 3.0});
    std::vector<double> out;
    ASSERT_TRUE(perLabel.GetRatios(1, out));
    // The marker keeps the global 0.5 and 3.0 replaces the other, so the row is {0.5, 3.0} and is
    // divided by its new sum, 3.5.
    ExpectNear(out, {0.5 / 3.5, 3.0 / 3.5});
    ASSERT_TRUE(perLabel.GetRatios(0, out));
    ExpectNear(out, {0.5, 0.5});
    // Three labels give positions 0 to 2. Beyond them there are no ratios, although the global
    // source answers for any position.
    EXPECT_FALSE(perLabel.GetRatios(3, out));

    // Per frame over per label: frames 0-1 are label 0, frames 2-3 label 1 (two states of one frame).
    PdfSequenceInfoGenerator frames(2);
    frames.Open(labels);
    InterpolationRatio perFrame(&perLabel, &frames);
    perFrame.SetOverrides({kNoOverrideValue, kNoOverrideValue, 1.0, kUnsetValue});
    // The list covers frames 0 and 1 only, so frame 3 takes the ratios of its label, 1, unaltered.
    ASSERT_TRUE(perFrame.GetRatios(3, out));
    ExpectNear(out, {0.5 / 3.5, 3.0 / 3.5});
    ASSERT_TRUE(perFrame.GetRatios(1, out));
    // Frame 1 starts from label 0's {0.5, 0.5}. Its first ratio becomes 1.0, and the unset marker
    // keeps the second like the no-override marker does, giving a sum of 1.5.
    ExpectNear(out, {1.0 / 1.5, 0.5 / 1.5});

    EXPECT_FALSE(perFrame.IsChanged({kNoOverrideValue, kNoOverrideValue, 1.0, kUnsetValue}));
    EXPECT_TRUE(perFrame.IsChanged({kNoOverrideValue, kNoOverrideValue, 1.0}));
    perFrame.SetOverrides({std::nan("")});
    // NaN is not equal to itself, so even the same list is reported as changed.
    EXPECT_TRUE(perFrame.IsChanged({std::nan("")}));
}

TEST(InterpolationRatioConverter, SpreadsEachSourceRatioOverItsRow)
{
    TableRatio source({{0.25, 0.75}});
    InterpolationRatioConverter converter(&source);
    EXPECT_EQ(converter.GetNumberOfRatios(), 0u);
    // Refused are no rows, rows without columns, one row for two source ratios, rows of unequal
    // length, and three rows for two ratios.
    for (const std::vector<std::vector<double>>& refused :
         {std::vector<std::vector<double>>{}, {{}, {}}, {{1, 0}}, {{1, 0}, {1}}, {{1, 0}, {0, 1}, {1, 1}}})
        EXPECT_FALSE(converter.SetRows(refused));
    ASSERT_TRUE(converter.SetRows({{2, 0}, {1, 1}}));
    std::vector<double> out;
    ASSERT_TRUE(converter.GetRatios(0, out));
    // Weighting the rows by 0.25 and 0.75 gives {1.25, 0.75}, which as shares of their sum 2 is
    // {0.625, 0.375}.
    ExpectNear(out, {0.625, 0.375});
    EXPECT_FALSE(converter.GetRatios(1, out));
}

TEST(StyleParameterMultiplier, MixesEachFramesFactorsFromItsRatios)
{
    FrameSource source(Frames{{4.0}, {4.0}, {kUnsetValue}});
    TableRatio ratios({{0, 1}, {1, 0}, {1, 0}});
    StyleParameterMultiplier<double> multiplier(&source, &ratios);
    multiplier.SetTable({{2.0}, {1.0}});
    GeneratedParameters<double> out(3, 1);
    EXPECT_EQ(multiplier.Read(3, out), 3u);
    // Frame 0 has the ratios {0, 1} and so the factor 1.0; frame 1 has {1, 0} and the factor 2.0,
    // which makes 8.0. The third frame also has the factor 2.0 but stays unset.
    EXPECT_EQ(Rows(out, 3), (Frames{{4.0}, {8.0}, {kUnsetValue}}));

    FrameSource wideSource(2, 1);
    StyleParameterMultiplier<double> wide(&wideSource, &ratios);
    wide.SetTable({{2.0, 3.0}, {1.0, 1.0}});
    GeneratedParameters<double> narrow(2, 1);
    // Frame 0 mixes to {1, 1} and is left alone; frame 1 needs two columns.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { wide.Read(2, narrow); }),
              "StyleParameterMultiplier::Read() Given index is out of range.");
    TableRatio none({});
    StyleParameterMultiplier<double> blind(&source, &none);
    blind.SetTable({{2.0}});
    // The earlier read used the source up. Without going back there would be no frame to ask
    // ratios for.
    source.Seek(0, FROM_BEGIN);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { blind.Read(1, out); }), "Cannot get interpolation ratio.");
}

TEST(StyleParameterShifter, AddsTheMixedShiftsFromTheBeginColumn)
{
    FrameSource source(Frames{{1.0, 1.0, 1.0}, {1.0, kUnsetValue, 1.0}});
    TableRatio ratios({{0.5, 0.5}, {0.5, 0.5}});
    StyleParameterShifter<double> shifter(&source, &ratios);
    // The second row is shorter, and its missing column counts as 0: both columns mix to 0.5 x 2.0
    // + 0.5 x 0 = 1.0.
    shifter.SetTable({{2.0, 2.0}, {0.0}});
    shifter.SetBeginIndex(1);
    GeneratedParameters<double> out(2, 3);
    EXPECT_EQ(shifter.Read(2, out), 2u);
    EXPECT_EQ(Rows(out, 2), (Frames{{1.0, 2.0, 2.0}, {1.0, kUnsetValue, 2.0}}));
    FrameSource narrowSource(Frames{{1.0, 1.0}});
    StyleParameterShifter<double> tooWide(&narrowSource, &ratios);
    tooWide.SetTable({{2.0, 2.0}, {0.0}});
    // Two shifts from column 1 on need three columns, and this buffer has two.
    tooWide.SetBeginIndex(1);
    GeneratedParameters<double> narrow(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { tooWide.Read(1, narrow); }),
              "StyleParameterShifter::Read() Given index is out of range.");
    TableRatio none({});
    StyleParameterShifter<double> blind(&source, &none);
    blind.SetTable({{2.0}});
    source.Seek(0, FROM_BEGIN);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { blind.Read(1, out); }),
              "StyleParameterShifter::Read() Failed to get interpolation ratio.");
}

TEST(ParameterChangerAccordingToStyle, AddsOrMultipliesTheMixedValueOverItsColumns)
{
    const Frames frames{{1.0, 2.0, kUnsetValue}};
    TableRatio ratios({{0.5, 0.5}});
    struct Case
    {
        int mode;
        std::vector<double> values;
        uint64_t begin;
        uint64_t end;
        std::vector<double> expected;
    };
    // Mode 1 adds: {1.0, 0.0} at equal ratios adds 0.5 to column 0 only, as the end column is
    // exclusive. Mode 2 multiplies, and a style without a value counts as 1: 0.5 x 4.0 + 0.5 x 1 =
    // 2.5. A sum of 0, mode 3 and an empty column range leave the frame as it is, and unset values
    // stay unset throughout.
    for (const Case& c :
         {Case{1, {0.2, -0.2}, 0, 1, {1.0, 2.0, kUnsetValue}}, Case{1, {1.0, 0.0}, 0, 1, {1.5, 2.0, kUnsetValue}},
          Case{2, {4.0}, 0, ParameterChangerAccordingToStyle<double>::kToLastColumn, {2.5, 5.0, kUnsetValue}},
          Case{3, {4.0}, 0, 3, {1.0, 2.0, kUnsetValue}}, Case{1, {1.0}, 2, 2, {1.0, 2.0, kUnsetValue}}})
    {
        FrameSource source(frames);
        ParameterChangerAccordingToStyle<double> changer(&source, &ratios);
        changer.SetStyleChange(c.mode, c.values, c.begin, c.end);
        GeneratedParameters<double> out(1, 3);
        EXPECT_EQ(changer.Read(1, out), 1u);
        EXPECT_EQ(Rows(out, 1), Frames{c.expected}) << c.mode;
    }
}

} // namespace
} // namespace hvsinger2
