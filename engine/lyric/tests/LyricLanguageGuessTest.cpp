// Lyrics without a language are read in the language their script and words point to.

#include "engine/lyric/LyricLanguageGuess.h"
#include "engine/score/ScoreElements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

struct Guess
{
    const char* what;
    std::vector<std::string> words;
    uint32_t language;
};

TEST(LyricLanguageGuess, ReadsTheScriptAndTheWords)
{
    const Guess guesses[] = {
        {"kana", {"さ", "く", "ら", "や", "よ", "い"}, kLanguageJapanese},
        {"kanji beside kana", {"桜", "の", "花", "見", "渡", "す"}, kLanguageJapanese},
        {"katakana", {"ド", "レ", "ミ"}, kLanguageJapanese},
        {"hangul", {"반짝", "반짝", "작은", "별"}, kLanguageKorean},
        {"hanzi only", {"好", "一", "朵", "美", "丽", "的", "茉", "莉", "花"}, kLanguageMandarin},
        {"English",
         {"Twinkle", "twinkle", "little", "star", "how", "I", "wonder", "what", "you", "are"},
         kLanguageEnglish},
        {"French", {"Frère", "Jacques", "dormez", "vous", "Sonnez", "les", "matines"}, kLanguageFrench},
        {"French words in one lyric", {"au clair de la lune", "mon ami Pierrot"}, kLanguageFrench},
        {"one French-looking word among English", {"café", "in", "the", "morning"}, kLanguageEnglish},
        {"Latin words of neither list", {"Lorem", "ipsum"}, kLanguageEnglish},
        {"more kana than Latin", {"love", "さくらさくら"}, kLanguageJapanese},
        {"more Latin than kana", {"my", "little", "star", "ね"}, kLanguageEnglish},
        {"hangul beside hanzi, more hangul", {"學校", "종이", "땡땡땡"}, kLanguageKorean},
        {"digits and signs only", {"1", "2", "-", "…"}, kLanguageNone},
        {"nothing", {}, kLanguageNone},
        {"malformed bytes", {std::string("\xff\xfe\x80", 3)}, kLanguageNone},
    };
    for (const Guess& guess : guesses)
        EXPECT_EQ(GuessLyricLanguage(guess.words), guess.language) << guess.what;
}

} // namespace
} // namespace hvsinger2
