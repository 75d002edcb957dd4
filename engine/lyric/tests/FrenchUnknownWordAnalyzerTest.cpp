#include "engine/lyric/FrenchUnknownWordAnalyzer.h"

#include "engine/english/StructuredText.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/lyric/StringConverter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

// Reads 1 to 18 letters "a" into one syllable of as many phonemes "a"; "<l>" adds a phoneme "z".
std::string CountingTransducer()
{
    std::string text;
    for (int state = 0; state < 18; ++state)
        text += std::to_string(state) + " " + std::to_string(state + 1) + " a " + (state == 0 ? "a" : ",a") + "\n";
    for (int state = 1; state <= 18; ++state)
        text += std::to_string(state) + " 19 < <eps>\n";
    text += "19 20 l <eps>\n20 21 > ,z\n";
    for (int state = 1; state <= 18; ++state)
        text += std::to_string(state) + "\n";
    return text + "21\n";
}

class FrenchUnknownWordAnalyzerTest : public ::testing::Test
{
protected:
    void Load(const std::string& transducer)
    {
        ConverterFromStringToInputStream input(transducer);
        ASSERT_TRUE(analyzer_.LoadText(input));
    }

    StructuredText::Word& NewWord()
    {
        text_.InsertWord(text_.GetWordCount(), "w", false, false);
        return *text_.GetWord(text_.GetWordCount() - 1);
    }

    // Phonemes per syllable of the word.
    static std::vector<size_t> Sizes(const StructuredText::Word& word)
    {
        std::vector<size_t> sizes;
        for (const auto& syllable : word.syllables)
            sizes.push_back(syllable.phonemes.size());
        return sizes;
    }

    bool AnalyzeUnknownPart(const std::string& spelling, bool liaison, StructuredText::Word& word)
    {
        return analyzer_.AnalyzeUnknownPart(spelling, lower_, liaison, word);
    }

    FrenchUnknownWordAnalyzer analyzer_;
    StringConverter lower_;
    StructuredText text_;
};

TEST_F(FrenchUnknownWordAnalyzerTest, DecodesSyllablesAndPhonemesWithTheTransducerKind)
{
    Load("0 1 c k\n1 2 h <eps>\n2 3 a ,a|\n3 4 t t,@\n4\n");
    ASSERT_TRUE(lower_.Load("A:a;C:c;H:h;T:t"));
    StructuredText::Word& word = NewWord();
    ASSERT_TRUE(analyzer_.Analyze("CHAT", lower_, false, word));
    ASSERT_EQ(Sizes(word), (std::vector<size_t>{2, 2}));
    EXPECT_EQ(word.syllables[0].phonemes[0].symbol, "k");
    EXPECT_EQ(word.syllables[1].phonemes[1].symbol, "@");
    EXPECT_EQ(word.syllables[1].phonemes[1].kind, "xx");
}

TEST_F(FrenchUnknownWordAnalyzerTest, LongSpellingsAreCutIntoPiecesWithLiaisonOnAllButTheLast)
{
    Load(CountingTransducer());
    struct Case
    {
        size_t letters;
        bool liaison;
        std::vector<size_t> sizes; // pieces other than the last carry the "z" of "<l>"
    };
    const std::vector<Case> cases = {
        {18, false, {18}},
        {22, false, {12, 11}},
        {43, false, {15, 15, 15}},
        {63, false, {16, 16, 16, 18}},
        {63, true, {16, 16, 16, 19}},
    };
    for (const Case& c : cases)
    {
        StructuredText::Word& word = NewWord();
        EXPECT_TRUE(AnalyzeUnknownPart(std::string(c.letters, 'a'), c.liaison, word)) << c.letters;
        EXPECT_EQ(Sizes(word), c.sizes) << c.letters;
    }
}

TEST_F(FrenchUnknownWordAnalyzerTest, AnUnknownByteFailsDownToASingleCharacter)
{
    Load(CountingTransducer());
    StructuredText::Word& word = NewWord();
    EXPECT_FALSE(analyzer_.Analyze("aaqaa", lower_, false, word));
    EXPECT_TRUE(word.syllables.empty());
    // aaqaa -> aa + qaa; aa decodes, qaa -> q + aa, and q alone still fails.
    EXPECT_FALSE(AnalyzeUnknownPart("aaqaa", false, word));
    EXPECT_EQ(Sizes(word), (std::vector<size_t>{3}));
}

TEST_F(FrenchUnknownWordAnalyzerTest, PiecesAreSearchedWithTheWiderBand)
{
    // 150 paths on "a"; only the worst one under the low-score policy reads "b".
    std::string transducer;
    for (int state = 1; state <= 150; ++state)
        transducer += "0 " + std::to_string(state) + " a " + (state == 150 ? "a" : "<eps>") + " " +
                      std::to_string(state - 1) + "\n";
    transducer += "150 151 b ,b\n151\n";
    Load(transducer);
    StructuredText::Word& word = NewWord();
    EXPECT_FALSE(analyzer_.Analyze("ab", lower_, false, word));
    ASSERT_TRUE(AnalyzeUnknownPart("ab", false, word));
    EXPECT_EQ(Sizes(word), (std::vector<size_t>{2}));
}

TEST_F(FrenchUnknownWordAnalyzerTest, AnEmptyPhonemeInTheOutputFailsAndAddsNothing)
{
    Load("0 1 a a|b,,c\n1\n");
    StructuredText::Word& word = NewWord();
    EXPECT_FALSE(analyzer_.Analyze("a", lower_, false, word));
    EXPECT_TRUE(word.syllables.empty());
}

TEST_F(FrenchUnknownWordAnalyzerTest, ClearEmptiesTheNetworkButKeepsTheSymbols)
{
    Load(CountingTransducer());
    analyzer_.Clear();
    EXPECT_NE(analyzer_.GetSymbols().GetId("a"), 0u);
    StructuredText::Word& word = NewWord();
    EXPECT_FALSE(analyzer_.Analyze("a", lower_, false, word));
    EXPECT_FALSE(AnalyzeUnknownPart("aa", false, word));
}

TEST_F(FrenchUnknownWordAnalyzerTest, ImageRoundTripDecodesTheSame)
{
    Load(CountingTransducer());
    MemoryStream image;
    analyzer_.ToStream(image);
    image.Rewind();
    FrenchUnknownWordAnalyzer copy;
    copy.FromStream(image);
    StructuredText::Word& word = NewWord();
    ASSERT_TRUE(copy.Analyze("aaa", lower_, true, word));
    EXPECT_EQ(Sizes(word), (std::vector<size_t>{4}));
}

TEST(FrenchUtf8IndexTest, CountsAndStepsOverCharacters)
{
    const std::string text = "a\xC3\xA9t"; // a, e-acute, t
    EXPECT_EQ(CountUtf8Chars(text), 3u);
    EXPECT_EQ(CountUtf8Chars("a\xC3"), 2u);
    EXPECT_EQ(GetUtf8ByteIdx(text, 2, 0), 3u);
    EXPECT_EQ(GetUtf8ByteIdx(text, 1, 1), 3u);
    EXPECT_THROW(GetUtf8ByteIdx(text, 4, 0), std::out_of_range);
    EXPECT_THROW(GetUtf8ByteIdx("a\xC3", 2, 0), std::runtime_error);
}

} // namespace
} // namespace hvsinger2
