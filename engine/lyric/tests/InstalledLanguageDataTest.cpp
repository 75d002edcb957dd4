// The installed English and French dictionaries: letter to sound on the held-out words, and linking,
// flapping and liaison in real sentences.

#include "engine/english/EnglishTextAnalyzer.h"
#include "engine/english/StructuredText.h"
#include "engine/lyric/FrenchTextAnalyzer.h"
#include "engine/lyric/StringConverter.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

const std::string kInstalled = test::InstalledDictionaryFolder();

struct HeldOutWord
{
    std::string spelling;
    std::vector<std::string> phonemes;
};

// "word p1 p2 ..." per line, as the generator writes the words it kept out of training.
std::vector<HeldOutWord> ReadHeldOut(const std::string& path)
{
    std::vector<HeldOutWord> words;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        HeldOutWord word;
        fields >> word.spelling;
        for (std::string phoneme; fields >> phoneme;)
            word.phonemes.push_back(phoneme);
        if (!word.spelling.empty())
            words.push_back(std::move(word));
    }
    return words;
}

size_t EditDistance(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> Symbols(const StructuredText::Word& word, bool dropStress)
{
    std::vector<std::string> symbols;
    for (const auto& syllable : word.syllables)
        for (const auto& phoneme : syllable.phonemes)
        {
            std::string symbol = phoneme.symbol;
            if (dropStress)
                symbol.erase(std::remove_if(symbol.begin(), symbol.end(), [](char c) { return c >= '0' && c <= '9'; }),
                             symbol.end());
            symbols.push_back(symbol);
        }
    return symbols;
}

struct Score
{
    size_t words = 0;
    size_t wordsRight = 0;
    size_t phonemes = 0;
    size_t phonemeErrors = 0;

    void Add(const std::vector<std::string>& reference, const std::vector<std::string>& guess)
    {
        ++words;
        wordsRight += reference == guess ? 1 : 0;
        phonemes += reference.size();
        phonemeErrors += EditDistance(reference, guess);
    }
    double WordRate() const { return words == 0 ? 0.0 : static_cast<double>(wordsRight) / words; }
    double PhonemeRate() const { return phonemes == 0 ? 0.0 : 1.0 - static_cast<double>(phonemeErrors) / phonemes; }
    void Print(const char* language) const
    {
        std::printf("%s held-out words: %zu, words right %.1f %%, phonemes right %.1f %%\n", language, words,
                    100.0 * WordRate(), 100.0 * PhonemeRate());
    }
};

// Each word's phonemes, words separated by "|", marks left out.
std::string Sung(const StructuredText& text)
{
    std::string out;
    for (uint64_t i = 0; i < text.GetWordCount(); ++i)
    {
        const StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark)
            continue;
        std::string phonemes;
        for (const std::string& symbol : Symbols(word, false))
            phonemes += (phonemes.empty() ? "" : " ") + symbol;
        out += (out.empty() ? "" : "|") + phonemes;
    }
    return out;
}

template <typename Analyzer>
std::string Analyze(Analyzer& analyzer, const std::string& sentence)
{
    StructuredText text;
    text.InsertWord(0, sentence, false, false);
    text.boundaryMark = "/";
    EXPECT_TRUE(analyzer.Analyze(text, nullptr)) << sentence;
    return Sung(text);
}

TEST(InstalledEnglishData, LetterToSoundOnHeldOutWords)
{
    EnglishTextAnalyzer analyzer;
    ASSERT_TRUE(analyzer.Load(kInstalled, std::string(), true));
    const std::vector<HeldOutWord> words = ReadHeldOut(kInstalled + "/en_US/heldout.txt");
    ASSERT_GT(words.size(), 5000u);
    Score score;
    for (const HeldOutWord& heldOut : words)
    {
        StructuredText text;
        text.InsertWord(0, heldOut.spelling, false, false);
        ASSERT_TRUE(analyzer.GetUnknownWordAnalyzer().AnalyzeWord(heldOut.spelling, *text.GetWord(0)))
            << heldOut.spelling;
        score.Add(heldOut.phonemes, Symbols(*text.GetWord(0), true));
    }
    score.Print("English");
    // Each syllable's trees see only that syllable's letters, not the stress the rest of the word
    // gives it, which caps what they can learn well below a dictionary's accuracy.
    EXPECT_GE(score.WordRate(), 0.40);
    EXPECT_GE(score.PhonemeRate(), 0.83);
}

TEST(InstalledEnglishData, LinkingAndFlappingInSentences)
{
    EnglishTextAnalyzer analyzer;
    ASSERT_TRUE(analyzer.Load(kInstalled, std::string(), true));
    const struct
    {
        const char* sentence;
        const char* sung;
    } cases[] = {
        {"want to go", "w aa n|t ax|g ow"}, // the first of two t's is dropped
        {"get it", "g eh tt|ih t"},         // a flap between vowels across words
        {"water", "w ao tt axr"},           // and inside a word
        {"winter", "w ih n t axr"},         // not after n before an unstressed vowel
        {"don't you", "d ow n|ch uw"},      // t + y becomes ch
        {"need you", "n iy|jh uw"},         // d + y becomes jh
        {"have to", "hh ae f|t ax"},        // v becomes f before to
        {"the apple", "dh iy|ae p ax l"},   // the before a vowel
        {"I love you", "ay|l ah v|y uw"},   {"21 cats", "t w eh n t iy|w ah n|k ae t s"}, // numbers are read out
    };
    for (const auto& c : cases)
        EXPECT_EQ(Analyze(analyzer, c.sentence), c.sung) << c.sentence;
}

TEST(InstalledFrenchData, LetterToSoundOnHeldOutWords)
{
    FrenchTextAnalyzer analyzer;
    ASSERT_TRUE(analyzer.Load(kInstalled, std::string(), true));
    StringConverter lower;
    ASSERT_TRUE(lower.Load(analyzer.GetConfiguration().GetValue("LOWER_RULES")));
    const std::vector<HeldOutWord> words = ReadHeldOut(kInstalled + "/fr_FR/heldout.txt");
    ASSERT_GT(words.size(), 20000u);
    // Every tenth word: still thousands of words, in a tenth of the time.
    Score score;
    for (size_t i = 0; i < words.size(); i += 10)
    {
        const HeldOutWord& heldOut = words[i];
        StructuredText text;
        text.InsertWord(0, heldOut.spelling, false, false);
        analyzer.GetUnknownWordAnalyzer().Analyze(heldOut.spelling, lower, false, *text.GetWord(0));
        score.Add(heldOut.phonemes, Symbols(*text.GetWord(0), false));
    }
    score.Print("French");
    EXPECT_GE(score.WordRate(), 0.70);
    EXPECT_GE(score.PhonemeRate(), 0.93);
}

TEST(InstalledFrenchData, LiaisonInSentences)
{
    FrenchTextAnalyzer analyzer;
    ASSERT_TRUE(analyzer.Load(kInstalled, std::string(), true));
    const struct
    {
        const char* sentence;
        const char* sung;
    } cases[] = {
        {"les amis", "l e z|a m i"},                                                    // a liaison before a vowel
        {"les chats", "l e|S a"},                                                       // none before a consonant
        {"les, amis", "l e|a m i"},                                                     // nor across punctuation
        {"nous avons", "n u z|a v o~"}, {"un ami", "9~ n|a m i"}, {"l'homme", "l O m"}, // elision
    };
    for (const auto& c : cases)
        EXPECT_EQ(Analyze(analyzer, c.sentence), c.sung) << c.sentence;
}

} // namespace
} // namespace hvsinger2
