/*
 * Decodes each lyric as UTF-8, counts its code points per script and collects runs of Latin
 * letters into words that are checked against two word lists. The script with the highest count
 * decides the language, and the word hits matter only when Latin wins, where they choose between
 * French and English. All counts are local to one call, so calls share no changing state.
 */
#include "engine/lyric/LyricLanguageGuess.h"

#include "engine/score/ScoreElements.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace hvsinger2
{
namespace
{

// The values index the letter counters and kScriptCount gives their size, so a new script belongs
// before it.
enum Script : size_t
{
    kKana,
    kHangul,
    kHan,
    kLatin,
    kScriptCount
};

// The next code point of `text` from `at` (moved past it); malformed bytes count as one byte each.
uint32_t NextCodePoint(const std::string& text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
    {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits, and each further byte adds six. E3 81 82 starts as
    // 3, becomes 0xC1, then 0x3042, a kana.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
        {
            // Moves past the lead alone, so that the byte that broke the sequence is read again as
            // a possible lead.
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}

int ScriptOf(uint32_t code)
{
    if ((code >= 0x3041 && code <= 0x30FF) || (code >= 0x31F0 && code <= 0x31FF) || (code >= 0xFF66 && code <= 0xFF9F))
        return kKana;
    if ((code >= 0xAC00 && code <= 0xD7A3) || (code >= 0x1100 && code <= 0x11FF) || (code >= 0x3130 && code <= 0x318F))
        return kHangul;
    if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) || (code >= 0xF900 && code <= 0xFAFF))
        return kHan;
    // 0xD7 and 0xF7 are the multiplication and division signs, which lie among the accented
    // letters.
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
        (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7))
        return kLatin;
    // Digits, blanks, punctuation and the 0xFFFD of malformed bytes belong to no script: they are
    // not counted, but they do end a Latin word.
    return -1;
}

// Letters that French spelling uses and English words do not.
bool FrenchLetter(uint32_t code)
{
    switch (code)
    {
    case 0xE0:
    case 0xE2:
    case 0xE7:
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB:
    case 0xEE:
    case 0xEF:
    case 0xF4:
    case 0xF9:
    case 0xFB:
    case 0x153:
    case 0xC0:
    case 0xC2:
    case 0xC7:
    case 0xC8:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCE:
    case 0xCF:
    case 0xD4:
    case 0xD9:
    case 0xDB:
    case 0x152:
        return true;
    default:
        return false;
    }
}

// Frequent words of each language that are not words of the other.
constexpr std::array<std::string_view, 52> kFrenchWords = {
    "le",   "la",  "les",   "du",   "des",  "une",  "et",   "est",  "je",   "tu",   "il",   "elle", "nous",
    "vous", "ils", "elles", "ne",   "pas",  "que",  "qui",  "mon",  "ma",   "mes",  "ton",  "ta",   "tes",
    "son",  "sa",  "ses",   "au",   "aux",  "dans", "sur",  "pour", "avec", "sont", "suis", "ce",   "cette",
    "mais", "ou",  "tout",  "tous", "sous", "par",  "plus", "bien", "oui",  "moi",  "toi",  "lui",  "leur"};
// Entries of both lists must be lower case, since words are lowered before the search.
constexpr std::array<std::string_view, 52> kEnglishWords = {
    "the", "and",   "of",  "to",   "is",   "it",   "you",  "my",    "me",     "we",   "he",    "she",  "they",
    "be",  "are",   "was", "for",  "with", "that", "this", "not",   "love",   "your", "all",   "so",   "but",
    "no",  "do",    "at",  "by",   "our",  "in",   "i",    "what",  "when",   "will", "can",   "have", "from",
    "day", "night", "one", "star", "how",  "up",   "down", "round", "little", "like", "there", "here", "where"};

// Changes ASCII letters only; the bytes of accented letters pass through, which is why
// FrenchLetter lists both cases.
std::string Lower(std::string_view word)
{
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

} // namespace

uint32_t GuessLyricLanguage(const std::vector<std::string>& words)
{
    std::array<size_t, kScriptCount> letters{};
    size_t frenchHits = 0;
    size_t englishHits = 0;
    for (const std::string& text : words)
    {
        // A lyric may hold several words ("dormez vous"); apostrophes split "l'amour" too.
        std::string word;
        bool frenchSpelling = false;
        const auto finishWord = [&]
        {
            if (word.empty())
                return;
            const std::string lower = Lower(word);
            // A word scores once at most: a French letter or list entry wins before the English
            // list is tried, and a word in neither list scores nothing.
            if (frenchSpelling || std::find(kFrenchWords.begin(), kFrenchWords.end(), lower) != kFrenchWords.end())
                ++frenchHits;
            else if (std::find(kEnglishWords.begin(), kEnglishWords.end(), lower) != kEnglishWords.end())
                ++englishHits;
            word.clear();
            frenchSpelling = false;
        };
        for (size_t at = 0; at < text.size();)
        {
            const size_t start = at;
            const uint32_t code = NextCodePoint(text, at);
            const int script = ScriptOf(code);
            if (script >= 0)
                ++letters[static_cast<size_t>(script)];
            if (script == kLatin)
            {
                word.append(text, start, at - start);
                frenchSpelling = frenchSpelling || FrenchLetter(code);
            }
            else
                finishWord();
        }
        // The last word has no separator after it; without this call it would be lost.
        finishWord();
    }
    // Kanji belong to Japanese wherever kana stand beside them.
    const size_t japanese = letters[kKana] > 0 ? letters[kKana] + letters[kHan] : 0;
    const size_t mandarin = letters[kKana] > 0 ? 0 : letters[kHan];
    const size_t most = std::max({japanese, letters[kHangul], mandarin, letters[kLatin]});
    // Must come before the comparisons below, because with all counts at zero the Japanese one
    // would match.
    if (most == 0)
        return kLanguageNone;
    // Ties go to the earlier test: 2 kana, 3 kanji and 5 Latin letters give 5 against 5, hence
    // Japanese.
    if (japanese == most)
        return kLanguageJapanese;
    if (letters[kHangul] == most)
        return kLanguageKorean;
    if (mandarin == most)
        return kLanguageMandarin;
    // Two French hits against one English hit stay English, as 2 is not above 2; a third French
    // hit tips it.
    return frenchHits >= 2 && frenchHits > 2 * englishHits ? kLanguageFrench : kLanguageEnglish;
}

} // namespace hvsinger2
