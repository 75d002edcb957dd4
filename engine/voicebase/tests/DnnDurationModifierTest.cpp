/*
 * Tests duration rules written as "[range][kind][operation]:pattern,value,...". Parse turns such a
 * line into rules whose patterns live in a shared LabelPatternPool, and Modify applies them to a
 * vector that holds the means first and the variances behind them. The fixture's Apply runs both
 * steps on a vector of ones, and Ones builds the expected outcome. The last test stores a modifier
 * as bytes and reads it back, whole and damaged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/testing/TestStreams.h"
#include "engine/voicebase/DnnDurationModifier.h"

namespace hvsinger2
{
namespace
{

// Labels "left^phoneme-right+next" stand in for the singing format.
class DurationRules : public ::testing::Test
{
protected:
    // EXPECT is used here because gtest's ASSERT macros return without a value and do not compile
    // in a function that returns one.
    AnalyzedContext Context(const std::string& label) const
    {
        AnalyzedContext context;
        EXPECT_TRUE(format.Analyze(label, context)) << label;
        return context;
    }

    // Applies `line` (5 states: means 0-4, variances 5-9) to ten ones followed by a guard element
    // that lies outside the vector handed over.
    std::vector<double> Apply(const std::string& line, const std::string& label)
    {
        DnnDurationModifier modifier(&pool);
        EXPECT_TRUE(modifier.Parse(line, 0, 5)) << line;
        std::vector<double> values(11, 1.0);
        EXPECT_TRUE(modifier.Modify(Context(label), 0, 0, values.data(), 10));
        EXPECT_EQ(values[10], 1.0) << "wrote past the vector: " << line;
        values.pop_back();
        return values;
    }

    // The pool is given the address of `format`, so `format` must be declared first: members are
    // built in this order and destroyed in reverse.
    LabelAnalyzer format{"*^*-*+*"};
    LabelPatternPool pool{&format};
};

// Ten ones with the listed positions replaced: {{2, 1.5}} is 1.5 at index 2 and 1.0 elsewhere.
std::vector<double> Ones(std::initializer_list<std::pair<size_t, double>> changes)
{
    std::vector<double> values(10, 1.0);
    for (const auto& [index, value] : changes)
        values[index] = value;
    return values;
}

TEST_F(DurationRules, RangesBlocksAndOperations)
{
    const std::string a = "x^a-y+z";
    const std::string other = "x^o-y+z";
    EXPECT_EQ(Apply("[0-4][MEAN][MULTIPLY]:*^a-*,1.2", a), Ones({{0, 1.2}, {1, 1.2}, {2, 1.2}, {3, 1.2}, {4, 1.2}}));
    EXPECT_EQ(Apply("[0-4][MEAN][MULTIPLY]:*^a-*,1.2", other), Ones({}));
    // VARIANCE moves the range by the number of states, so 0-4 becomes 5-9.
    EXPECT_EQ(Apply("[0-4][VARIANCE][MULTIPLY]:*^a-*,1.2", a),
              Ones({{5, 1.2}, {6, 1.2}, {7, 1.2}, {8, 1.2}, {9, 1.2}}));
    EXPECT_EQ(Apply("[2][MEAN][ADD]:*,0.5", other), Ones({{2, 1.5}}));
    // A kind other than the known words is treated as MEAN: 1 + -1 gives 0.0 at indexes 1 and 2.
    EXPECT_EQ(Apply("[1-2][OTHER][ADD]:*,-1", a), Ones({{1, 0.0}, {2, 0.0}}));
    // CEIL is an upper limit. Both patterns match phoneme a and the result is 0.5, so the later
    // pair does not replace the earlier; for phoneme o just the second matches and gives 0.75.
    EXPECT_EQ(Apply("[0-4][MEAN][CEIL]:*^a-*,0.5,*,0.75", a), Ones({{0, 0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}}));
    EXPECT_EQ(Apply("[0-4][MEAN][CEIL]:*^a-*,0.5,*,0.75", other),
              Ones({{0, 0.75}, {1, 0.75}, {2, 0.75}, {3, 0.75}, {4, 0.75}}));
    // A limit of 3 lies above the value 1.0 and leaves it alone.
    EXPECT_EQ(Apply("[0-1][MEAN][CEIL]:*,3", a), Ones({}));
    // An unknown operation still parses, but changes no value.
    EXPECT_EQ(Apply("[0-4][MEAN][DIVIDE]:*,2", a), Ones({}));
    // The empty item between the two commas is skipped, so 3 is paired with the pattern.
    EXPECT_EQ(Apply("[0][MEAN][MULTIPLY]:*^a-*,,3", a), Ones({{0, 3.0}}));
}

TEST_F(DurationRules, OpenAndOversizedRangesStayInsideTheVector)
{
    // An open range ends at the last state, 4; for VARIANCE both ends move by 5, giving 8-9.
    EXPECT_EQ(Apply("[3-][MEAN][ADD]:*,1", "x^a-y+z"), Ones({{3, 2.0}, {4, 2.0}}));
    EXPECT_EQ(Apply("[3-][VARIANCE][ADD]:*,1", "x^a-y+z"), Ones({{8, 2.0}, {9, 2.0}}));
    // The range is cut at the vector's size, 10, and not at the end of the means, so indexes 8 and
    // 9 change.
    EXPECT_EQ(Apply("[8-40][MEAN][ADD]:*,1", "x^a-y+z"), Ones({{8, 2.0}, {9, 2.0}}));
    EXPECT_EQ(Apply("[12-20][MEAN][ADD]:*,1", "x^a-y+z"), Ones({}));

    // One mean and one variance.
    DnnDurationModifier phoneme(&pool);
    // With one state the variance sits at index 1. The third element lies outside the size of 2
    // passed to Modify and must stay 1.0.
    ASSERT_TRUE(phoneme.Parse("[0-][VARIANCE][MULTIPLY]:*,2", 0, 1));
    std::vector<double> pair{1.0, 1.0, 1.0};
    ASSERT_TRUE(phoneme.Modify(Context("x^a-y+z"), 0, 0, pair.data(), 2));
    EXPECT_EQ(pair, (std::vector<double>{1.0, 2.0, 1.0}));
}

TEST_F(DurationRules, RulesThatDoNothingOrDoNotParse)
{
    DnnDurationModifier modifier(&pool);
    // Adding 0 or multiplying by 1 has no effect, so Parse succeeds but keeps no rule.
    ASSERT_TRUE(modifier.Parse("[2][MEAN][ADD]:*,0", 0, 5));
    EXPECT_TRUE(modifier.GetRules().empty());
    ASSERT_TRUE(modifier.Parse("[2][MEAN][MULTIPLY]:*,1,*^a-*,1.0", 0, 5));
    EXPECT_TRUE(modifier.GetRules().empty());

    // In turn: no value, no operation, a range of three parts, no colon, no opening bracket, and a
    // pattern with "^" twice, which the label format does not have.
    for (const char* line : {"[0-4][MEAN][MULTIPLY]:*", "[0-4][MEAN]:*,2", "[1-2-3][MEAN][ADD]:*,1",
                             "[0-4][MEAN][ADD]*,1", "0-4][MEAN][ADD]:*,1", "[0][MEAN][ADD]:*^a-*^b,1"})
    {
        EXPECT_FALSE(modifier.Parse(line, 0, 5)) << line;
        EXPECT_TRUE(modifier.GetRules().empty()) << line;
    }
    // An empty pattern throws instead of returning false, so a caller of Parse has to expect both
    // outcomes.
    EXPECT_THROW(modifier.Parse("[0][MEAN][ADD]:,1", 0, 5), std::invalid_argument);
}

TEST(DurationRanges, ParseRange)
{
    struct Case
    {
        const char* text;
        bool ok;
        uint32_t first;
        uint32_t last;
    };
    const Case cases[] = {{"3", true, 3, 3},   {"-3", true, 0, 3},     {"3-", true, 3, 4},
                          {"1-2", true, 1, 2}, {"1-2-3", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases)
    {
        uint32_t first = 0;
        uint32_t last = 0;
        // 4 is the highest index, which "3-" takes as its end.
        EXPECT_EQ(DnnDurationModifier::ParseRange(c.text, 4, first, last), c.ok) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
    }
}

TEST_F(DurationRules, ImageRoundTripAndBrokenImages)
{
    DnnDurationModifier modifier(&pool);
    ASSERT_TRUE(modifier.Parse("[1-3][VARIANCE][CEIL]:*^a-*,0.25,*,7", 0, 5));
    test::StringOutputStream image;
    image << modifier;
    const std::string& bytes = image.bytes;
    // A count of 4 bytes, two rules of 12 bytes and 9 closing bytes: 37 in all.
    ASSERT_EQ(bytes.size(), 4u + 2 * 12 + 9);

    DnnDurationModifier read(&pool);
    ConverterFromStringToInputStream input(bytes);
    input >> read;
    EXPECT_EQ(read.GetRules(), modifier.GetRules());
    // The image holds the range already moved to the variances: 1-3 plus 5 states is 6-8.
    EXPECT_EQ(read.GetFirstIndex(), 6u);
    EXPECT_EQ(read.GetLastIndex(), 8u);
    EXPECT_EQ(read.GetOperation(), DnnDurationModifier::kCeiling);

    // The cuts fall inside the count, inside the first rule (bytes 4 to 15) and one byte before
    // the end.
    for (size_t cut : {size_t{2}, size_t{10}, bytes.size() - 1})
    {
        ConverterFromStringToInputStream shortInput(bytes.substr(0, cut));
        EXPECT_THROW(read.FromStream(shortInput), StreamException) << cut;
    }

    // A forged count fails at the end of the stream without reserving for it.
    std::string forged = bytes;
    forged[0] = forged[1] = forged[2] = forged[3] = '\xff';
    ConverterFromStringToInputStream forgedInput(forged);
    EXPECT_THROW(read.FromStream(forgedInput), StreamException);

    // A rule naming a pattern the pool does not hold cannot be applied.
    std::string foreign = bytes;
    // Byte 4 is the first after the count and belongs to the first rule's pattern number. Reading
    // accepts the changed number; it is Modify that returns false.
    foreign[4] = '\x40';
    ConverterFromStringToInputStream foreignInput(foreign);
    read.FromStream(foreignInput);
    AnalyzedContext context;
    format.Analyze("x^a-y+z", context);
    std::vector<double> values(10, 1.0);
    EXPECT_FALSE(read.Modify(context, 0, 0, values.data(), values.size()));
}

} // namespace
} // namespace hvsinger2
