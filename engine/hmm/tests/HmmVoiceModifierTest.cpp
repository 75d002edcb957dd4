#include "engine/hmm/HmmVoiceModifier.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/HmmVoiceFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace hvsinger2
{
namespace
{

using test::PhonemeLabel;

class HmmVoiceModifierTest : public ::testing::Test
{
protected:
    // The record of dimension 3 (three means, three variances) after the rule set has been applied
    // to a label of `phoneme` at (state, frame); empty when the rule text does not load.
    std::vector<double> Apply(const std::string& rule, const std::string& phoneme, uint32_t state = 0,
                              uint32_t frame = 0)
    {
        HmmVoiceModifier modifier(&pool_);
        if (!modifier.Load(rule, 0, 3))
            return {};
        std::vector<double> record = {1, 2, 3, 4, 5, 6};
        EXPECT_TRUE(modifier.Modify(PhonemeLabel(phoneme), state, frame, record.data(), record.size()));
        return record;
    }

    LabelAnalyzer analyzer_{kSingingLabelFormat};
    LabelPatternPool pool_{&analyzer_};
};

using Record = std::vector<double>;

TEST_F(HmmVoiceModifierTest, RulesChangeTheirRangeOfTheRecord)
{
    const struct
    {
        const char* rule;
        const char* phoneme;
        uint32_t state;
        uint32_t frame;
        Record expected;
    } cases[] = {
        {"[2-][-][0-][MEAN][MULTIPLY]:*-a+*,2", "a", 4, 9, {2, 4, 6, 4, 5, 6}},
        {"[2-][-][0-][VARIANCE][MULTIPLY]:*-a+*,2", "a", 0, 0, {1, 2, 3, 8, 10, 12}},
        {"[2-][-][0-][MEAN][MULTIPLY]:*-a+*,2", "i", 0, 0, {1, 2, 3, 4, 5, 6}}, // no pattern matches
        {"[2][-][1][MEAN][ADD]:*,0.5", "a", 0, 0, {1, 2.5, 3, 4, 5, 6}},        // state 2 is state index 0
        {"[2][-][1][MEAN][ADD]:*,0.5", "a", 1, 0, {1, 2, 3, 4, 5, 6}},
        {"[3-4][2-3][0-1][VARIANCE][CEIL]:*,4.5", "a", 1, 3, {1, 2, 3, 4, 4.5, 6}},
        {"[3-4][2-3][0-1][VARIANCE][CEIL]:*,4.5", "a", 1, 4, {1, 2, 3, 4, 5, 6}},  // frame outside
        {"[3-4][2-3][0-1][VARIANCE][CEIL]:*,4.5", "a", 3, 3, {1, 2, 3, 4, 5, 6}},  // state outside
        {"[2-][-][-1][MEAN][ADD]:*-a+*,10,*,20", "a", 0, 0, {11, 12, 3, 4, 5, 6}}, // first match only
        {"[2-][-][-1][MEAN][ADD]:*-a+*,10,*,20", "o", 0, 0, {21, 22, 3, 4, 5, 6}},
        {"[2-][-][0-][MEAN][DIVIDE]:*,2", "a", 0, 0, {1, 2, 3, 4, 5, 6}}, // unknown operation
        {"[2-][-][0-][OTHER][ADD]:*,1", "a", 0, 0, {2, 3, 4, 4, 5, 6}},   // other block: means
        {"[2-][-][0-][MEAN][ADD]:*,,1", "a", 0, 0, {2, 3, 4, 4, 5, 6}},   // doubled comma
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c.rule, c.phoneme, c.state, c.frame), c.expected) << c.rule << " " << c.phoneme;
}

TEST_F(HmmVoiceModifierTest, NothingOutsideTheGivenRecordIsTouched)
{
    HmmVoiceModifier modifier(&pool_);
    ASSERT_TRUE(modifier.Load("[2-][-][0-][VARIANCE][ADD]:*,1", 0, 3));
    std::vector<double> record = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(modifier.Modify(PhonemeLabel("a"), 0, 0, record.data(), 5));
    EXPECT_EQ(record, (std::vector<double>{1, 2, 3, 5, 6, 6, 7}));
}

TEST_F(HmmVoiceModifierTest, NeutralPairsAreDroppedAtLoad)
{
    HmmVoiceModifier modifier(&pool_);
    ASSERT_TRUE(modifier.Load("[2-][-][0-][MEAN][ADD]:*-a+*,0,*,1", 0, 3));
    EXPECT_EQ(modifier.GetRules().size(), 1u);
    ASSERT_TRUE(modifier.Load("[2-][-][0-][MEAN][MULTIPLY]:*-a+*,1,*,1.0", 0, 3));
    EXPECT_TRUE(modifier.GetRules().empty());
    ASSERT_TRUE(modifier.Load("[2-][-][0-][MEAN][CEIL]:*-a+*,0,*,1", 0, 3));
    EXPECT_EQ(modifier.GetRules().size(), 2u);
    // Open ends: every state and frame, and the last position of the block.
    EXPECT_EQ(modifier.GetFirstState(), 0u);
    EXPECT_EQ(modifier.GetLastState(), std::numeric_limits<uint32_t>::max() - 2);
    EXPECT_EQ(modifier.GetLastFrame(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(modifier.GetLastElement(), 2u);
    ASSERT_TRUE(modifier.Load("[2-][-][0-][VARIANCE][CEIL]:*,1", 0, 3));
    EXPECT_EQ(modifier.GetFirstElement(), 3u);
    EXPECT_EQ(modifier.GetLastElement(), 5u);
}

TEST_F(HmmVoiceModifierTest, TextsThatDoNotLoad)
{
    for (const char* rule : {
             "[2-][-][0-][MEAN]:*,2",              // five fields
             "[2-][-][0-][MEAN][MULTIPLY]:*",      // odd pattern/value list
             "[2-][-][0-][MEAN][MULTIPLY]:abc,2",  // pattern that does not fit the label format
             "[1-1-1][-][0-][MEAN][MULTIPLY]:*,2", // three range parts
             "[1][-][0-][MEAN][MULTIPLY]:*,2",     // state 1 lies below the first state
             "[1-3][-][0-][MEAN][MULTIPLY]:*,2",
             "[2-][-][6][MEAN][MULTIPLY]:*,2", // the record has 6 positions
             "[2-][-][1-3][VARIANCE][MULTIPLY]:*,2",
             "[2-][-][4294967295][VARIANCE][MULTIPLY]:*,2", // would wrap into the record
         })
        EXPECT_TRUE(Apply(rule, "a").empty()) << rule;
    // A rule for positions a record without dimensions does not have.
    HmmVoiceModifier modifier(&pool_);
    EXPECT_FALSE(modifier.Load("[2-][-][0-][MEAN][MULTIPLY]:*,2", 0, 0));
    // A range that is empty touches nothing, wherever it lies.
    EXPECT_TRUE(modifier.Load("[2-][-][9-8][MEAN][MULTIPLY]:*,2", 0, 3));
}

TEST_F(HmmVoiceModifierTest, ImagesRoundTrip)
{
    HmmVoiceModifier modifier(&pool_);
    ASSERT_TRUE(modifier.Load("[3-4][2-3][0-1][VARIANCE][CEIL]:*-a+*,4.5,*,7", 0, 3));
    MemoryStream image;
    modifier.ToStream(image);
    const std::string bytes(image.GetData(), image.GetData() + image.GetSize());
    image.Rewind();
    HmmVoiceModifier copy(&pool_);
    copy.FromStream(image);
    EXPECT_EQ(copy.GetRules(), modifier.GetRules());
    EXPECT_EQ(copy.GetFirstState(), 1u);
    EXPECT_EQ(copy.GetLastFrame(), 3u);
    EXPECT_EQ(copy.GetOperation(), 'c');

    // A pattern the pool lacks, or an unknown operation, is refused.
    LabelPatternPool empty(&analyzer_);
    HmmVoiceModifier stranger(&empty);
    ConverterFromStringToInputStream input(bytes);
    EXPECT_THROW(stranger.FromStream(input), StreamException);
    std::string badOperation = bytes;
    badOperation.back() = 'x';
    ConverterFromStringToInputStream second(badOperation);
    EXPECT_THROW(copy.FromStream(second), StreamException);
    EXPECT_TRUE(copy.GetRules().empty());
}

} // namespace
} // namespace hvsinger2
