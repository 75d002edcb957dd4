#include "engine/score/LabelPatternList.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/ImageBytes.h"
#include "engine/testing/PhonemeLabel.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using test::ImageOf;
using test::MessageOf;
using test::PhonemeLabel;
using test::Raw;

TEST(LabelPatternList, MatchesWhenAnyPatternMatches)
{
    LabelAnalyzer analyzer(kSingingLabelFormat);
    LabelPatternPool pool(&analyzer);
    LabelPatternList list(&pool);
    EXPECT_FALSE(list.Match(PhonemeLabel("a")));

    EXPECT_TRUE(list.Add("*-a+*"));
    EXPECT_TRUE(list.Add("*-i+*"));
    EXPECT_TRUE(list.Add("*-a+*")); // the pool's existing index
    EXPECT_FALSE(list.Add("not a label"));
    EXPECT_EQ(list.GetIndices(), (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_TRUE(list.Match(PhonemeLabel("a")));
    EXPECT_TRUE(list.Match(PhonemeLabel("i")));
    EXPECT_FALSE(list.Match(PhonemeLabel("u")));

    EXPECT_EQ(ImageOf(list), Raw<uint32_t>({3, 0, 1, 0}));
    LabelPatternList copy(&pool);
    ConverterFromStringToInputStream image(ImageOf(list));
    copy.FromStream(image);
    EXPECT_EQ(copy.GetIndices(), list.GetIndices());

    // An index the pool lacks is refused where it would be followed.
    LabelPatternPool empty(&analyzer);
    LabelPatternList stranger(&empty);
    ConverterFromStringToInputStream again(ImageOf(list));
    stranger.FromStream(again);
    EXPECT_FALSE(stranger.FitsPool());
    EXPECT_EQ(MessageOf<std::overflow_error>([&] { (void)stranger.Match(PhonemeLabel("a")); }),
              "LabelPatternList::Match() Invalid pattern index.");
}

} // namespace
} // namespace hvsinger2
