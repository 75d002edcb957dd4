#include "engine/english/WordBoundaryEstimator.h"

#include "engine/english/tests/TextBuilder.h"
#include "engine/foundation/Configuration.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hvsinger2
{
namespace
{

using test::AcousticPhrasesOf;
using test::AddMark;
using test::AddWord;
using test::Split;
using Phonemes = std::vector<std::string>;

// "[x y]+ [z]": each list, "+" after a list followed by a pause.
std::string Describe(const WordBoundaryEstimator::Result& result)
{
    std::string out;
    for (size_t i = 0; i < result.GetCount(); ++i)
    {
        std::string list;
        for (const auto& p : result.GetPhonemeList(i))
            list += (list.empty() ? "" : " ") + p;
        out += (out.empty() ? "[" : " [") + list + "]" + (result.HasPauseAfter(i) ? "+" : "");
    }
    return out;
}

TEST(WordBoundaryEstimatorTest, BuildsTheTransducerText)
{
    StructuredText text;
    AddWord(text, "xy", "x0,y");
    AddMark(text, ",");
    AddWord(text, "z", "z");
    WordBoundaryEstimator estimator;
    const std::string network = estimator.BuildNetworkText(text, Split("x y pau z"));
    std::istringstream lines(network);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    const std::vector<std::string> fromStart = {"0\t0\tx\tx\t1", "0\t0\ty\ty\t1",         "0\t0\tz\tz\t1",
                                                "0\t1\tx\tx\t0", "0\t1\t<eps>\t<eps>\t1", "0\t1\ty\ty\t1",
                                                "0\t1\tz\tz\t1"};
    ASSERT_GE(all.size(), fromStart.size());
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 7), fromStart);
    EXPECT_EQ(all[7], "1\t1\tx\tx\t0.9999");
    EXPECT_EQ(all[9], "1\t1\tz\tz\t0.9999");
    EXPECT_EQ(all[10], "1\t2\ty\ty\t0");
    EXPECT_EQ(all[11], "1\t2\t<eps>\t<eps>\t1.0001");
    EXPECT_EQ(all[14], "2\t3\t<eps>\t<wb>\t0");
    EXPECT_EQ(all[15], "2\t3\tpau\t<wb_pau>\t0");
    EXPECT_EQ(all.back(), "5");
    EXPECT_EQ(all.size(), 7u + 7u + 2u + 7u + 2u + 1u);
}

struct EstimateCase
{
    const char* sung;
    bool succeeds;
    const char* lists;
};

// Words [x y] and [z], or "hello world" as hh ah l ow | w er l d.
TEST(WordBoundaryEstimatorTest, AlignsSungPhonemesWithTheWords)
{
    const EstimateCase twoWords[] = {
        {"x y pau z", true, "[x y]+ [z]"},
        {"sil x y z sil", true, "[x y] [z]"},
        {"x q y z", true, "[x q y] [z]"},   // insertion
        {"x z", true, "[x] [z]"},           // deletion
        {"x w z", true, "[x w] [z]"},       // substitution
        {"x sil y z", true, "[x y] [z]"},   // silence inside is ignored
        {"pau x y z", true, "[]+ [x y z]"}, // a leading pause takes the first word end
        {"x y z pau", true, "[x y] [z]+"},
        {"x y pau z pau pau", false, ""}, // more pauses than word ends
        {"sil sil", false, ""},
        {"", false, ""},
    };
    for (const EstimateCase& c : twoWords)
    {
        StructuredText text;
        AddWord(text, "xy", "x0,y");
        AddWord(text, "z", "z");
        AddMark(text, ".");
        WordBoundaryEstimator estimator;
        WordBoundaryEstimator::Result result;
        EXPECT_EQ(estimator.Estimate(text, Split(c.sung), result), c.succeeds) << c.sung;
        EXPECT_EQ(Describe(result), c.lists) << c.sung;
    }
}

TEST(WordBoundaryEstimatorTest, FailsWhereNoWordEndCanTakeThePause)
{
    StructuredText one;
    AddWord(one, "z", "z");
    WordBoundaryEstimator estimator;
    WordBoundaryEstimator::Result result;
    EXPECT_FALSE(estimator.Estimate(one, Split("pau z"), result));
    EXPECT_FALSE(estimator.Estimate(one, Split("z pau pau"), result));
    EXPECT_EQ(result.GetCount(), 0u);

    StructuredText none;
    AddMark(none, ".");
    EXPECT_FALSE(estimator.Estimate(none, Split("x"), result));
}

TEST(WordBoundaryEstimatorTest, LoadTakesOnlyNonEmptyPhonemeNames)
{
    Configuration configuration;
    configuration.Set("SILENCE_PHONEME", "");
    configuration.Set("PAUSE_PHONEME", "sp");
    WordBoundaryEstimator estimator;
    EXPECT_TRUE(estimator.Load(configuration));
    EXPECT_EQ(estimator.GetSilencePhoneme(), "sil");
    EXPECT_EQ(estimator.GetPausePhoneme(), "sp");

    StructuredText text;
    AddWord(text, "xy", "x0,y");
    AddWord(text, "z", "z");
    WordBoundaryEstimator::Result result;
    ASSERT_TRUE(estimator.Estimate(text, Split("x y sp z"), result));
    EXPECT_EQ(Describe(result), "[x y]+ [z]");
}

TEST(WordBoundaryEstimatorTest, PausesEndPhrasesAndMoveOverTrailingMarks)
{
    // Hello , world . with a pause after Hello, then also one at the very end.
    for (const bool finalPause : {false, true})
    {
        StructuredText text;
        AddWord(text, "Hello", "hh,ah0|l,ow1");
        AddMark(text, ",");
        AddWord(text, "world", "w,er1,l,d");
        AddMark(text, ".");
        WordBoundaryEstimator estimator;
        WordBoundaryEstimator::Result result;
        const std::string sung = std::string("sil hh ah l ow pau w er l d") + (finalPause ? " pau" : "") + " sil";
        ASSERT_TRUE(estimator.Estimate(text, Split(sung), result));
        ASSERT_TRUE(result.CheckWordCount(text));
        ASSERT_TRUE(result.ApplyPauses(text));
        EXPECT_EQ(AcousticPhrasesOf(text), "Hello , / world .");
    }
}

TEST(WordBoundaryEstimatorTest, CountChecksSkipWordsWithoutSyllables)
{
    // "hmm" is an ordinary word that got no syllables: it takes no list, and the lists of the
    // words after it stay with them.
    StructuredText text;
    AddWord(text, "get", "g,eh1,t");
    AddWord(text, "hmm");
    AddWord(text, "it", "ih1,t");
    AddMark(text, ".");
    WordBoundaryEstimator estimator;
    WordBoundaryEstimator::Result result;
    ASSERT_TRUE(estimator.Estimate(text, Split("g eh t pau ih t"), result));
    EXPECT_EQ(Describe(result), "[g eh t]+ [ih t]");
    EXPECT_TRUE(result.CheckWordCount(text));
    ASSERT_TRUE(result.ApplyPauses(text));
    EXPECT_EQ(AcousticPhrasesOf(text), "get hmm / it .");

    // A word with syllables but no phonemes takes part and gets no list: the counts differ.
    StructuredText empty;
    AddWord(empty, "get", "g,eh1,t");
    AddWord(empty, "uh", "|");
    ASSERT_TRUE(estimator.Estimate(empty, Split("g eh t"), result = WordBoundaryEstimator::Result()));
    EXPECT_FALSE(result.CheckWordCount(empty));
}

TEST(WordBoundaryEstimatorTest, ApplyPausesFailsWhenListsRunOut)
{
    StructuredText text;
    AddWord(text, "a", "ah0");
    AddWord(text, "b", "b");
    WordBoundaryEstimator::Result result;
    result.AddPhonemeList({"ah"}, true);
    EXPECT_FALSE(result.ApplyPauses(text));
    EXPECT_TRUE(text.GetWord(0)->IsEndOfAcousticPhrase());
    EXPECT_THROW(result.GetPhonemeList(1), std::out_of_range);
    EXPECT_THROW(result.HasPauseAfter(1), std::out_of_range);
}

TEST(AttributeWritersTest, TidyJoinsPhrasesOfMarksToTheirNeighbours)
{
    struct Case
    {
        std::vector<const char*> words; // "-" after a word ends its acoustic phrase; marks start with '#'
        const char* expected;
    };
    const Case cases[] = {
        {{"#\"", "-", "a", "b", "-"}, "\" a b"},
        {{"a", "-", "#,", "-", "b", "-"}, "a , / b"},
        {{"a", "b", "-", "#,", "-", "c", "#.", "-"}, "a b , / c ."},
        {{"#,", "-", "#.", "-"}, ", ."},
    };
    for (const Case& c : cases)
    {
        StructuredText text;
        std::vector<size_t> ends;
        for (const char* word : c.words)
        {
            const std::string w = word;
            if (w == "-")
                ends.push_back(text.GetWordCount() - 1);
            else if (w[0] == '#')
                AddMark(text, w.substr(1));
            else
                AddWord(text, w, "ah0");
        }
        for (const size_t end : ends)
            text.GetWord(end)->SetEndOfAcousticPhrase(true);
        TidyAcousticPhraseEnds(text);
        EXPECT_EQ(AcousticPhrasesOf(text), c.expected);
    }
}

TEST(AttributeWritersTest, PhonemeAttributeAndDefaults)
{
    StructuredText text;
    AddWord(text, "cat", "k,ae1|t");
    AddWord(text, "gap", "k||t");
    AddWord(text, "empty", "").SetAttribute("phoneme", "old");
    AddWord(text, "hollow", "|");
    AddMark(text, ".").SetAttribute("pronunciation", "kept");
    SetPhonemeAttributes(text);
    EXPECT_EQ(text.GetWord(0)->GetAttribute("phoneme"), "k,ae|t");
    EXPECT_EQ(text.GetWord(1)->GetAttribute("phoneme"), "k||t");
    EXPECT_EQ(text.GetWord(2)->FindAttribute("phoneme"), nullptr);
    EXPECT_EQ(text.GetWord(3)->GetAttribute("phoneme"), "|");
    SetDefaultAttributes(text);
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        EXPECT_NE(text.GetWord(i)->FindAttribute("phoneme"), nullptr);
        EXPECT_NE(text.GetWord(i)->FindAttribute("pronunciation"), nullptr);
    }
    EXPECT_EQ(text.GetWord(2)->GetAttribute("phoneme"), "");
    EXPECT_EQ(text.GetWord(4)->GetAttribute("pronunciation"), "kept");
}

} // namespace
} // namespace hvsinger2
