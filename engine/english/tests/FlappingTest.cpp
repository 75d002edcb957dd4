#include "engine/english/Flapping.h"

#include "engine/english/tests/TextBuilder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hvsinger2
{
namespace
{

using test::AddMark;
using test::AddWord;
using test::PhonemesOf;
using test::Split;

std::string FlapOne(const std::string& pronunciation)
{
    StructuredText text;
    AddWord(text, "w", pronunciation);
    ApplyFlapping(text);
    return PhonemesOf(*text.GetWord(0));
}

TEST(FlappingTest, FlapsByTheNeighboursInsideAWord)
{
    struct Case
    {
        const char* pronunciation;
        const char* expected;
    };
    const Case cases[] = {
        {"w,ao1|t,er0", "w ao | tt er"},    // stressed vowel, then unstressed r-vowel
        {"ah0|t,ae1,k", "ah | t ae k"},     // before a stressed vowel of the same word
        {"w,ih1,n|t,er0", "w ih n | t er"}, // after n, before an unstressed vowel
        {"b,ae1|t,l", "b ae | tt l"},       // vowel, then l
        {"w,ih1,n,t,l", "w ih n tt l"},     // n, then l
        {"f,er1|d,ah0", "f er | dd ah"},    // r-coloured, then a vowel
        {"t,ah0", "t ah"},                  // nothing before
        {"s,t,ah0", "s t ah"},              // a plain consonant before
        {"ae1,t", "ae t"},                  // nothing after
        {"ae1,t,s", "ae t s"},              // a consonant after
        {"ae1|t,d,ah0", "ae | t d ah"},     // a consonant after
        {"ah0|d,ah0", "ah | dd ah"},
        {"m,ih1,d||ah0", "m ih d | | ah"}, // an empty syllable gives no neighbour
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlapOne(c.pronunciation), c.expected) << c.pronunciation;
}

TEST(FlappingTest, FlapsAcrossConnectableWords)
{
    StructuredText text;
    AddWord(text, "get", "g,eh1,t");
    AddWord(text, "it", "ih1,t");
    AddWord(text, "out", "aw1,t");
    AddMark(text, ",");
    AddWord(text, "at", "ae1,t");
    AddWord(text, "all", "ao1,l");
    AddWord(text, "get", "g,eh1,t");
    AddWord(text, "up", "ah1,p");
    text.GetWord(6)->SetEndOfAcousticPhrase(true);
    ApplyFlapping(text);
    EXPECT_EQ(PhonemesOf(*text.GetWord(0)), "g eh tt");
    EXPECT_EQ(PhonemesOf(*text.GetWord(1)), "ih tt");
    EXPECT_EQ(PhonemesOf(*text.GetWord(2)), "aw t"); // a comma follows
    EXPECT_EQ(PhonemesOf(*text.GetWord(4)), "ae tt");
    EXPECT_EQ(PhonemesOf(*text.GetWord(6)), "g eh t"); // its phrase ends here
}

TEST(FlappingTest, GivenPronunciationsKeepTheirPhonemesButStillServeAsNeighbours)
{
    StructuredText text;
    AddWord(text, "get", "g,eh1,t").SetAttribute("pronunciation", "");
    AddWord(text, "it", "ih1,t");
    AddWord(text, "up", "ah1,p");
    text.GetWord(1)->SetAttribute("_connectable_to_next", "off");
    ApplyFlapping(text);
    EXPECT_EQ(PhonemesOf(*text.GetWord(0)), "g eh t");
    EXPECT_EQ(PhonemesOf(*text.GetWord(1)), "ih t"); // not connectable to "up"
}

TEST(FlappingTest, FlappedPairs)
{
    EXPECT_TRUE(IsFlappedPair("t", "tt"));
    EXPECT_TRUE(IsFlappedPair("d", "dd"));
    EXPECT_FALSE(IsFlappedPair("tt", "t"));
    EXPECT_FALSE(IsFlappedPair("t", "dd"));
    EXPECT_FALSE(IsFlappedPair("t", "t"));
}

WordBoundaryEstimator::Result Lists(const std::vector<std::string>& lists)
{
    WordBoundaryEstimator::Result result;
    for (const auto& list : lists)
        result.AddPhonemeList(Split(list), false);
    return result;
}

TEST(ReflectionTest, LinkingGoesOffWhereTheSingerKeptTheFinalSound)
{
    StructuredText text;
    AddWord(text, "get", "g,eh1,t");   // kept
    AddWord(text, "it", "ih1,t");      // flapped by the singer: still kept
    AddWord(text, "out", "aw1,t");     // moved on to the next word
    AddWord(text, "now", "n,aw1");     // shorter list
    AddWord(text, "then", "dh,eh1,n"); // already has a value
    AddWord(text, "hmm");              // no syllables: takes no list
    AddWord(text, "so", "s,ow1");
    AddMark(text, ".");
    text.GetWord(4)->SetAttribute("_connectable_to_next", "on");
    ReflectLinkingOff(Lists({"g eh t", "ih tt", "aw", "n", "dh eh n", "s ow"}), text);
    EXPECT_EQ(text.GetWord(0)->GetAttribute("_connectable_to_next"), "off");
    EXPECT_EQ(text.GetWord(1)->GetAttribute("_connectable_to_next"), "off");
    EXPECT_EQ(text.GetWord(2)->FindAttribute("_connectable_to_next"), nullptr);
    EXPECT_EQ(text.GetWord(3)->FindAttribute("_connectable_to_next"), nullptr);
    EXPECT_EQ(text.GetWord(4)->GetAttribute("_connectable_to_next"), "on");
    EXPECT_EQ(text.GetWord(5)->FindAttribute("_connectable_to_next"), nullptr);
    EXPECT_EQ(text.GetWord(6)->GetAttribute("_connectable_to_next"), "off");

    EXPECT_THROW(ReflectLinkingOff(Lists({"g eh t"}), text), std::logic_error);
}

TEST(ReflectionTest, TheSingersFlapChoiceWins)
{
    StructuredText text;
    AddWord(text, "water", "w,ao1|t,er0");   // sung flapped
    AddWord(text, "butter", "b,ah1|tt,er0"); // analysed flapped, sung plain
    AddWord(text, "hmm");                    // no syllables: takes no list
    AddWord(text, "get", "g,eh1,t");         // sung longer: skipped
    AddWord(text, "bed", "b,eh1,d").SetAttribute("pronunciation", "b,eh1,d");
    AddWord(text, "kid", "k,ih1,d"); // the list after a skipped word still lines up
    ReflectFlapping(Lists({"w ao tt er", "b ah t er", "g eh t ah", "b eh dd", "k ih dd"}), text);
    EXPECT_EQ(PhonemesOf(*text.GetWord(0)), "w ao | tt er");
    EXPECT_EQ(PhonemesOf(*text.GetWord(1)), "b ah | t er");
    EXPECT_EQ(PhonemesOf(*text.GetWord(3)), "g eh t");
    EXPECT_EQ(PhonemesOf(*text.GetWord(4)), "b eh d");
    EXPECT_EQ(PhonemesOf(*text.GetWord(5)), "k ih dd");
    EXPECT_EQ(text.GetWord(0)->syllables[1].phonemes[0].kind, "c");

    EXPECT_THROW(ReflectFlapping(Lists({"w ao t er"}), text), std::logic_error);
}

} // namespace
} // namespace hvsinger2
