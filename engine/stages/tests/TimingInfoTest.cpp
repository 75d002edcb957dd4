/*
 * Checks the storage for timing records and the generator that lays out one frame per state.
 * Records have to keep their address while the storage grows, because pointers to them are handed
 * out, and shrinking clears their timing so that old values do not reappear. The generator answers
 * lookups outside its frames with an empty record instead of a null pointer.
 */
#include "engine/stages/PdfSequenceInfoGenerator.h"
#include "engine/stages/StaticAddressVector.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace hvsinger2
{
namespace
{

using test::TestLabels;
using Fields = std::tuple<int, int, int, int, int, int, int>;

// Packs a record into a tuple, so one comparison covers all seven fields.
Fields FieldsOf(const TimingInfo& t)
{
    return {t.phonemeIndex,  t.stateIndex,  t.frameInPhoneme,  t.frameInState,
            t.phonemeLength, t.stateLength, t.statesPerPhoneme};
}

TEST(StaticAddressVector, GrowsInDoublingBlocksAndNeverMovesARecord)
{
    StaticAddressVector<TimingInfo> pool;
    pool.Resize(1);
    EXPECT_EQ(pool.GetAllocated(), 16u);
    TimingInfo* first = &pool[0];
    first->phonemeLength = 3;
    first->stateLength = 1;
    first->statesPerPhoneme = 5;
    pool.Resize(16);
    pool.Resize(17);
    EXPECT_EQ(pool.GetAllocated(), 32u);
    pool.Resize(100);
    // Doubling 32 gives 64, which is too few, so the allocation takes the requested 100.
    EXPECT_EQ(pool.GetAllocated(), 100u);
    EXPECT_EQ(&pool[0], first);
    EXPECT_TRUE(first->IsDescribed());

    pool[50].phonemeLength = 2;
    pool[50].stateLength = 2;
    pool.Resize(0);
    // `first` can still be read because the allocation stays at 100. The timing is cleared, but
    // statesPerPhoneme keeps its 5.
    EXPECT_EQ(FieldsOf(*first), Fields(0, 0, 0, 0, 0, 0, 5));
    // Growing again within the allocation exposes only records without timing.
    pool.Resize(60);
    EXPECT_FALSE(pool[50].IsDescribed());
    EXPECT_EQ(pool.GetAllocated(), 100u);
}

TEST(PdfSequenceInfoGenerator, GivesEveryStateOneFrame)
{
    PdfSequenceInfoGenerator one(1);
    TestLabels three = TestLabels::OfSize(3);
    ASSERT_TRUE(one.Open(three));
    EXPECT_EQ(FieldsOf(*one.GetTimingInfo(0)), Fields(0, 0, 0, 0, 1, 1, 1));
    EXPECT_EQ(FieldsOf(*one.GetTimingInfo(2)), Fields(2, 0, 0, 0, 1, 1, 1));
    EXPECT_EQ(one.GetTimingInfo(3), ITimingInfoGetter::GetEmptyTimingInfo());
    // The duration is 1 whatever the indices, even far outside the labels.
    EXPECT_EQ(one.GetPdfDuration(99, 99), 1u);

    PdfSequenceInfoGenerator five(5);
    TestLabels two = TestLabels::OfSize(2);
    ASSERT_TRUE(five.Open(two));
    // Frame 7 at five states per phoneme: 7 / 5 gives phoneme 1, and the remainder 2 is both the
    // state and the frame within the phoneme.
    EXPECT_EQ(FieldsOf(*five.GetTimingInfo(7)), Fields(1, 2, 2, 0, 5, 1, 5));
    five.Close();
    EXPECT_FALSE(five.GetTimingInfo(0)->IsDescribed());

    TestLabels none;
    // Empty labels open successfully with no frames, whereas zero states per phoneme makes Open
    // fail.
    EXPECT_TRUE(five.Open(none));
    EXPECT_EQ(five.GetFrameCount(), 0u);
    PdfSequenceInfoGenerator zero(0);
    EXPECT_FALSE(zero.Open(two));
}

} // namespace
} // namespace hvsinger2
