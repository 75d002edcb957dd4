/*
 * Checks that the converter turns the frames of a state time line into rows of PDF values, asking
 * the selector for the record of each frame's phoneme and state. The records come from a table in
 * memory and the timing is fixed, so the expected rows can be read straight off the table. Widths,
 * the end of data and the error messages are covered too.
 */
#include "engine/synthesis/ConverterFromPdfToParameter.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::MessageOf;
using test::Rows;
using test::TestLabels;
using Frames = std::vector<std::vector<double>>;

// Records keyed by "phoneme/state"; every query is logged.
class TablePdfSelector : public IPdfSelector
{
public:
    // Null for an unknown key is how a test gives a state without a PDF. The query is logged
    // before the lookup, so misses show up as well.
    const float* GetPdfIndex(const PdfInfo& query) const override
    {
        const std::string key = std::string(query.context.Get(0)) + "/" + std::to_string(query.stateIndex);
        queries.push_back(key);
        const auto found = records.find(key);
        return found == records.end() ? nullptr : found->second.data();
    }

    std::map<std::string, std::vector<float>> records;
    mutable std::vector<std::string> queries;
};

TEST(ConverterFromPdfToParameter, DeliversMeansThenVariancesPerFrameState)
{
    TablePdfSelector model;
    model.records["a/0"] = {1, 2, 3, 4, 5, 10, 20, 30, 40, 50};
    model.records["a/1"] = {6, 7, 8, 9, 0.5f, 60, 70, 80, 90, 100};
    model.records["b/0"] = {-1, -2, -3, -4, -5, 1, 1, 1, 1, 1};
    // Two states of one frame each per phoneme: the PDF time line.
    FixedTiming timing({{1, 1}, {1, 1}});
    TestLabels labels({"a", "b"});
    ConverterFromPdfToParameter converter(&model, &timing, 5, false);
    EXPECT_EQ(converter.GetParameterDimension(), 10u);
    ASSERT_TRUE(converter.Open(labels));
    // Room for four rows, as many as the timing has frames, so the short read is due to the
    // missing record and not to the count.
    GeneratedParameters<double> out(4, 10);
    // b has no PDF for state 1: the read ends there.
    EXPECT_EQ(Rows(out, converter.Read(4, out)), (Frames{{1, 2, 3, 4, 5, 10, 20, 30, 40, 50},
                                                         {6, 7, 8, 9, 0.5, 60, 70, 80, 90, 100},
                                                         {-1, -2, -3, -4, -5, 1, 1, 1, 1, 1}}));
    EXPECT_EQ(model.queries, (std::vector<std::string>{"a/0", "a/1", "b/0", "b/1"}));
    // The frame that found no PDF does not count: the position stays on it.
    EXPECT_EQ(converter.GetPosition(), 3);

    // Past the timing nothing comes.
    converter.Seek(4, FROM_BEGIN);
    EXPECT_EQ(converter.Read(1, out), 0u);
}

TEST(ConverterFromPdfToParameter, WidthsOfScalarAndMultiSpaceStreams)
{
    TablePdfSelector model;
    // One record serves both converters: the weighted one reads 2 x 1 + 1 = 3 values. They are
    // exact in binary, so floats and doubles compare equal.
    model.records["a/0"] = {2.5f, 0.25f, 0.75f};
    FixedTiming timing(std::vector<std::vector<uint32_t>>{{1}});
    TestLabels labels({"a"});
    ConverterFromPdfToParameter scalar(&model, &timing, 1, false);
    ConverterFromPdfToParameter weighted(&model, &timing, 1, true);
    ASSERT_TRUE(scalar.Open(labels));
    ASSERT_TRUE(weighted.Open(labels));
    GeneratedParameters<double> two(1, 2);
    GeneratedParameters<double> three(1, 3);
    EXPECT_EQ(Rows(two, scalar.Read(1, two)), (Frames{{2.5, 0.25}}));
    EXPECT_EQ(Rows(three, weighted.Read(1, three)), (Frames{{2.5, 0.25, 0.75}}));
    // The row width has to match exactly; a wider buffer is refused too.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { scalar.Read(1, three); }),
              "ConverterFromPdfToParameter::Read() Dimension of parameter is wrong.");
    // Dimension 0 gets through construction and Open, and is refused by Read.
    ConverterFromPdfToParameter empty(&model, &timing, 0, false);
    ASSERT_TRUE(empty.Open(labels));
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { empty.Read(1, two); }),
              "ConverterFromPdfToParameter::Read() Parameter dimension is zero.");

    // After Close each of the three calls throws its own message, compared letter by letter.
    scalar.Close();
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { scalar.Read(1, two); }),
              "Failed to read. Converter from PDF to parameteres is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { scalar.Seek(0, FROM_BEGIN); }),
              "Failed to seek. Converter from PDF to parameters is not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { scalar.GetPosition(); }),
              "Failed to get offset. Convereter from PDF to parameters is not opened.");
}

} // namespace
} // namespace hvsinger2
