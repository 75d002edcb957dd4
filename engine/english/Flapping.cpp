/*
 * Turns "t" and "d" into their flapped forms "tt" and "dd" where the neighbouring sounds call for
 * it, and carries sung phonemes back into the text. ApplyFlapping() works from the text alone: it
 * classifies the phoneme on either side, across syllables and connectable words, and looks the
 * pair up in a table. ReflectLinkingOff() and ReflectFlapping() compare the words with the phoneme
 * lists of a word boundary result, pairing them by order. All three change the text in place.
 */
#include "engine/english/Flapping.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace hvsinger2
{
namespace
{

using Phoneme = StructuredText::Phoneme;
using Syllable = StructuredText::Syllable;
using Word = StructuredText::Word;

// Points into the text and owns nothing; both pointers are null when that side has no phoneme. The
// syllable is kept because stress is stored there, not on the phoneme.
struct Neighbour
{
    const Phoneme* phoneme = nullptr;
    const Syllable* syllable = nullptr;
};

// The values are row indices of kFlapTable, so their order must follow the table.
enum class Left
{
    None,
    StressedVowel,
    OtherVowel,
    RColoured,
    N,
    Other
};

// Column indices of kFlapTable. Stressed vowels have two columns because they allow a flap only
// across a word boundary: the "t" of "at all" may flap, that of "hotel" may not.
enum class Right
{
    None,
    StressedVowelNextWord,
    StressedVowelSameWord,
    OtherVowel,
    L,
    Other
};

// Rows: Left; columns: Right. 1 flaps.
constexpr double kFlapTable[6][6] = {
    {0, 0, 0, 0, 0, 0}, // none
    {0, 1, 0, 1, 1, 0}, // stressed vowel
    {0, 1, 0, 1, 1, 0}, // other vowel
    {0, 1, 0, 1, 1, 0}, // r-coloured
    {0, 1, 0, 0, 1, 0}, // "n"
    {0, 0, 0, 0, 0, 0}, // other
};

// Tests the bit of value 2 in a decimal number: "2" and "3" count as stressed, "1" does not. A
// missing or non-numeric attribute leaves the flags at 0.
bool HasPrimaryStress(const Syllable& syllable)
{
    const std::string* value = syllable.FindAttribute("_stress_accent");
    uint64_t flags = 0;
    if (value != nullptr)
        std::from_chars(value->data(), value->data() + value->size(), flags);
    return (flags & 2) != 0;
}

// An empty syllable yields no neighbour, and the search does not go on to the one before it, so no
// flap results.
Neighbour LastOf(const Syllable& syllable)
{
    if (syllable.phonemes.empty())
        return {};
    return {&syllable.phonemes.back(), &syllable};
}

Neighbour FirstOf(const Syllable& syllable)
{
    if (syllable.phonemes.empty())
        return {};
    return {&syllable.phonemes.front(), &syllable};
}

Left ClassifyLeft(const Neighbour& n)
{
    if (n.phoneme == nullptr)
        return Left::None;
    const std::string& symbol = n.phoneme->symbol;
    // "axr" and "er" are vowels too, but are kept out here so that they join the consonant "r" in
    // the test below.
    if (n.phoneme->kind == "v" && symbol != "axr" && symbol != "er")
        return HasPrimaryStress(*n.syllable) ? Left::StressedVowel : Left::OtherVowel;
    if (symbol == "axr" || symbol == "er" || symbol == "r")
        return Left::RColoured;
    if (symbol == "n")
        return Left::N;
    return Left::Other;
}

// `wordFinal` says that the "t" or "d" ends its word, so a vowel found here belongs to the next
// word. It matters for stressed vowels only.
Right ClassifyRight(const Neighbour& n, bool wordFinal)
{
    if (n.phoneme == nullptr)
        return Right::None;
    if (n.phoneme->kind == "v")
    {
        if (!HasPrimaryStress(*n.syllable))
            return Right::OtherVowel;
        return wordFinal ? Right::StressedVowelNextWord : Right::StressedVowelSameWord;
    }
    if (n.phoneme->symbol == "l")
        return Right::L;
    return Right::Other;
}

// The sung lists go, in order, to the words that take part in the alignment.
template <typename Visit>
void ForEachAlignedWord(const WordBoundaryEstimator::Result& result, StructuredText& text, const char* error,
                        Visit visit)
{
    size_t k = 0;
    for (size_t i = 0; i < text.GetWordCount(); ++i)
    {
        Word& word = *text.GetWord(i);
        if (!TakesPartInAlignment(word))
            continue;
        // Raised when there are fewer lists than words taking part. The words before this one have
        // already been visited and keep their changes.
        if (k >= result.GetCount())
            throw std::logic_error(error);
        visit(word, result.GetPhonemeList(k));
        ++k;
    }
}

} // namespace

// The order of the arguments matters: "t" and "tt" match, "tt" and "t" do not.
bool IsFlappedPair(const std::string& plain, const std::string& flapped)
{
    return (plain == "t" && flapped == "tt") || (plain == "d" && flapped == "dd");
}

// In "water" with stress on the first syllable, "t" has a stressed vowel on its left and an
// unstressed "er" on its right: row 1, column 3 holds 1, so it becomes "tt". Changing symbols
// during the walk does not affect later decisions, since "tt" and "dd" class as Other just like
// "t" and "d".
void ApplyFlapping(StructuredText& text)
{
    for (size_t w = 0; w < text.GetWordCount(); ++w)
    {
        Word& word = *text.GetWord(w);
        if (word.isMark)
            continue;
        // Null when there is no connectable word on that side; a "t" or "d" at that edge then has
        // no neighbour and stays plain.
        const Word* previousWord = text.GetPreviousConnectableWord(w);
        const Word* nextWord = text.GetNextConnectableWord(w);
        // A pronunciation given from outside is kept; its phonemes still serve as neighbours.
        const bool keepsOwnPhonemes = word.FindAttribute("pronunciation") != nullptr;
        auto& syllables = word.syllables;
        for (size_t s = 0; s < syllables.size(); ++s)
        {
            auto& phonemes = syllables[s].phonemes;
            for (size_t p = 0; p < phonemes.size(); ++p)
            {
                Phoneme& phoneme = phonemes[p];
                if (phoneme.symbol != "t" && phoneme.symbol != "d")
                    continue;

                Neighbour left;
                if (p > 0)
                    left = {&phonemes[p - 1], &syllables[s]};
                else if (s > 0)
                    left = LastOf(syllables[s - 1]);
                else if (previousWord != nullptr && !previousWord->syllables.empty())
                    left = LastOf(previousWord->syllables.back());

                Neighbour right;
                const bool wordFinal = p + 1 == phonemes.size() && s + 1 == syllables.size();
                if (p + 1 < phonemes.size())
                    right = {&phonemes[p + 1], &syllables[s]};
                else if (s + 1 < syllables.size())
                    right = FirstOf(syllables[s + 1]);
                else if (nextWord != nullptr && !nextWord->syllables.empty())
                    right = FirstOf(nextWord->syllables.front());

                if (keepsOwnPhonemes)
                    continue;
                const auto row = static_cast<size_t>(ClassifyLeft(left));
                const auto column = static_cast<size_t>(ClassifyRight(right, wordFinal));
                if (kFlapTable[row][column] >= 0.5)
                    phoneme.symbol = phoneme.symbol == "t" ? "tt" : "dd";
            }
        }
    }
}

// Forbids joining a word to the next when its sung list is at least as long as the analysed one
// and ends in the same phoneme. A final "t" sung as "tt" counts as the same, but not the reverse.
void ReflectLinkingOff(const WordBoundaryEstimator::Result& result, StructuredText& text)
{
    ForEachAlignedWord(result, text, "ReflectLinkingOff() Numbers of words are different.",
                       [](Word& word, const std::vector<std::string>& sung)
                       {
                           std::vector<std::string> analysed;
                           word.GetPhonemeSymbols(analysed);
                           // Also guarantees that both lists have a last element for the
                           // comparison below.
                           if (analysed.empty() || sung.size() < analysed.size())
                               return;
                           if (sung.back() != analysed.back() && !IsFlappedPair(analysed.back(), sung.back()))
                               return;
                           // A value set earlier is kept, whatever it is.
                           if (word.GetAttribute("_connectable_to_next").empty())
                               word.SetAttribute("_connectable_to_next", "off");
                       });
}

// Takes over flaps, and flaps undone, from the sung lists; other differences are ignored. With "w
// ao t er" analysed and "w aa tt er" sung, only "t" changes and "ao" stays.
void ReflectFlapping(const WordBoundaryEstimator::Result& result, StructuredText& text)
{
    ForEachAlignedWord(result, text, "ReflectFlapping() Numbers of words are different.",
                       [](Word& word, const std::vector<std::string>& sung)
                       {
                           std::vector<std::string> symbols;
                           word.GetPhonemeSymbols(symbols);
                           // Phonemes are compared position by position, which means nothing when
                           // the counts differ, so such a word is left alone.
                           if (symbols.size() != sung.size())
                               return;
                           for (size_t i = 0; i < symbols.size(); ++i)
                               if (IsFlappedPair(symbols[i], sung[i]) || IsFlappedPair(sung[i], symbols[i]))
                                   symbols[i] = sung[i];
                           if (word.FindAttribute("pronunciation") != nullptr)
                               return;
                           size_t next = 0;
                           for (auto& syllable : word.syllables)
                               for (auto& phoneme : syllable.phonemes)
                               {
                                   // The symbols were collected from this same word, so running
                                   // out of them means its syllables hold more phonemes than
                                   // GetPhonemeSymbols() returned.
                                   if (next >= symbols.size())
                                       throw std::logic_error(
                                           "ReflectFlapping() Failed to reflect phoneme list to word.");
                                   phoneme.symbol = symbols[next++];
                               }
                       });
}

} // namespace hvsinger2
