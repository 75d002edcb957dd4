/*
 * Fills the syllables of each ordinary word and can then match them against a sung phoneme
 * sequence. Analyze goes through the text from its end, because a word's liaison form depends on
 * the first phoneme of the word after it. AnalyzeWord tries a given pronunciation, then the whole
 * word in the dictionaries, then the word's tokens one by one. The dictionary and given forms meet
 * in AddPronunciation, which labels phonemes by the vowel list, so Initialize has to run first.
 */
#include "engine/lyric/FrenchPronunciationAnalyzer.h"

#include "engine/foundation/Configuration.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/lyric/FrenchUnknownWordAnalyzer.h"
#include "engine/lyric/StringConverter.h"

#include <algorithm>
#include <charconv>

namespace hvsinger2
{

namespace
{

const char* const kPronunciationAttribute = "pronunciation";
const char* const kLiaisonAttribute = "LIAISON";
// Bit 0 of this number tells that a syllable continues the word begun by an earlier one.
const char* const kContinuingAttribute = "_continuing_from_prev";
const char* const kLangDependentAttribute = "_lang_dependent_flag";
// A token made only of these characters has no sound of its own and is not sent to the
// unknown-word analyzer.
const char* const kTokenJoiners = "-'.:_";

// Cuts at every single ","; each item trimmed. False when there is no item at all.
bool ReadList(const Configuration& configuration, const std::string& key, std::vector<std::string>& target)
{
    StringTokenizer items(configuration.GetValue(key), ",", false);
    for (std::string item : items.GetTokens())
    {
        Trim(item);
        target.push_back(std::move(item));
    }
    return !items.GetTokens().empty();
}

uint64_t ReadUnsigned(const std::string& text)
{
    // Empty, non-numeric or overflowing text leaves the value at 0, so such an attribute counts as
    // no flags.
    uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string TrimmedCopy(std::string text)
{
    Trim(text);
    return text;
}

} // namespace

// The dictionaries and the unknown-word analyzer are held by reference and have to outlive this
// object.
FrenchPronunciationAnalyzer::FrenchPronunciationAnalyzer(const WordDictionary& systemDictionary,
                                                         const WordDictionary& userDictionary,
                                                         const FrenchUnknownWordAnalyzer& unknownWordAnalyzer)
    : systemDictionary_(systemDictionary), userDictionary_(userDictionary), unknownWordAnalyzer_(unknownWordAnalyzer)
{
}

bool FrenchPronunciationAnalyzer::Initialize(const Configuration& configuration)
{
    // Entries are appended to the lists, and those read before a failure stay, so Clear has to
    // come before another load.
    if (!ReadList(configuration, "VOWELS", vowels_))
        return false;
    if (!ReadList(configuration, "SEMIVOWELS", semivowels_))
        return false;
    StringTokenizer items(configuration.GetValue("ELISIONS"), ",", false);
    if (items.GetTokens().empty())
        return false;
    for (const std::string& item : items.GetTokens())
    {
        // Exactly one colon is required: "qu:k" becomes the pair "qu" and "k".
        if (std::count(item.begin(), item.end(), ':') != 1)
            return false;
        const size_t colon = item.find(':');
        elisions_.emplace_back(TrimmedCopy(item.substr(0, colon)), TrimmedCopy(item.substr(colon + 1)));
    }
    return true;
}

void FrenchPronunciationAnalyzer::Clear()
{
    vowels_.clear();
    semivowels_.clear();
    elisions_.clear();
}

bool FrenchPronunciationAnalyzer::IsVowel(const std::string& phoneme) const
{
    return std::find(vowels_.begin(), vowels_.end(), phoneme) != vowels_.end();
}

bool FrenchPronunciationAnalyzer::IsSemivowel(const std::string& phoneme) const
{
    return std::find(semivowels_.begin(), semivowels_.end(), phoneme) != semivowels_.end();
}

bool FrenchPronunciationAnalyzer::Analyze(StructuredText& text, const StringConverter& converter) const
{
    const size_t count = text.GetWordCount();
    // Index of the first ordinary word, the one word whose opening capital does not forbid
    // liaison.
    size_t first = 0;
    while (first < count && text.GetWord(first)->isMark)
        ++first;

    // Backwards, so that each word knows whether the next one lets it take its liaison form.
    bool nextAllowsLiaison = false;
    for (size_t i = count; i-- > 0;)
    {
        StructuredText::Word& word = *text.GetWord(i);
        word.syllables.clear();
        // The end of an acoustic phrase blocks liaison whatever sound follows.
        bool liaison = word.IsEndOfAcousticPhrase() ? false : nextAllowsLiaison;
        if (word.isMark)
        {
            // Blanks do not block liaison; punctuation does.
            nextAllowsLiaison = TrimmedCopy(word.text).empty() ? liaison : false;
            continue;
        }
        if (liaison)
        {
            // Capitals inside a word forbid liaison; the text's first word may start with one.
            std::string checked = word.text;
            // As the first word, "Les" is checked as "es" and may keep its liaison. Further on it
            // is checked whole, and its capital forbids liaison. The erased length is that of a
            // whole UTF-8 character, so an accented capital goes completely.
            if (i == first && !checked.empty())
                checked.erase(
                    0, std::min<size_t>(charRange_.GetCharSize(static_cast<uint8_t>(checked[0])), checked.size()));
            if (converter.Convert(checked) != checked)
                liaison = false;
        }
        AnalyzeWord(word, converter, liaison);
        // If "amis" gets a first phoneme listed in VOWELS, "les" before it is looked up in its
        // liaison form. A word left without phonemes allows no liaison.
        const StructuredText::Phoneme* phoneme = word.GetFirstPhoneme();
        nextAllowsLiaison = phoneme != nullptr && (IsVowel(phoneme->symbol) || IsSemivowel(phoneme->symbol));
    }

    // Copied only after all words are analysed, when the continuation flags have their final
    // values.
    for (size_t i = 0; i < count; ++i)
        for (StructuredText::Syllable& syllable : text.GetWord(i)->syllables)
            syllable.SetAttribute(kLangDependentAttribute, syllable.GetAttribute(kContinuingAttribute));
    return true;
}

bool FrenchPronunciationAnalyzer::AnalyzeWord(StructuredText::Word& word, const StringConverter& converter,
                                              bool liaison) const
{
    const std::string given = word.GetAttribute(kPronunciationAttribute);
    // A given pronunciation that does not parse adds nothing, and the word goes on to the
    // dictionaries.
    if (!given.empty() && AddPronunciation(given, word))
        return true;

    if (!LookUp(word.wordId, liaison, word))
    {
        std::string pendingElision;
        // Index that the next added syllable will have, which is where the elided consonant
        // belongs.
        size_t elisionSyllable = 0;
        const auto& tokens = word.subwords;
        for (size_t k = 0; k < tokens.size(); ++k)
        {
            const std::string& token = tokens[k].text;
            // With the elision "l:l", the tokens "l", "'" and "ami" work like this: "l" is held
            // back with index 0, the apostrophe normally adds no syllable, and "ami" adds its own.
            // The consonant is then put in front of syllable 0, so "a", "mi" becomes "l a", "mi".
            if (k + 1 < tokens.size() && tokens[k + 1].text == "'")
            {
                const auto entry = std::find_if(elisions_.begin(), elisions_.end(),
                                                [&](const auto& elision) { return elision.first == token; });
                if (entry != elisions_.end())
                {
                    // The elided article is voiced as one consonant on the next token's first syllable.
                    pendingElision = entry->second;
                    elisionSyllable = word.syllables.size();
                    continue;
                }
            }
            // Only the last token touches the next word, so only it can take the liaison form.
            const bool tokenLiaison = k + 1 == tokens.size() ? liaison : false;
            if (!LookUp(tokens[k].wordId, tokenLiaison, word) &&
                token.find_first_not_of(kTokenJoiners) != std::string::npos)
                AnalyzeUnknownPart(token, converter, tokenLiaison, word);
            // The consonant waits until some token has really added a syllable, as there is
            // nothing to attach it to before that.
            if (!pendingElision.empty() && word.syllables.size() > elisionSyllable)
            {
                auto& phonemes = word.syllables[elisionSyllable].phonemes;
                phonemes.insert(phonemes.begin(), StructuredText::Phoneme(pendingElision, "c"));
                pendingElision.clear();
            }
        }
    }

    for (size_t j = 0; j < word.syllables.size(); ++j)
    {
        StructuredText::Syllable& syllable = word.syllables[j];
        // Only bit 0 changes and the other bits are kept: "3" on the first syllable becomes "2",
        // and "2" on a later one becomes "3".
        uint64_t flags = ReadUnsigned(syllable.GetAttribute(kContinuingAttribute));
        flags = j == 0 ? (flags & ~uint64_t{1}) : (flags | 1);
        syllable.SetAttribute(kContinuingAttribute, std::to_string(flags));
    }
    return true;
}

bool FrenchPronunciationAnalyzer::LookUp(uint64_t wordId, bool liaison, StructuredText::Word& word) const
{
    // Id 0 stands for no dictionary entry.
    if (wordId == 0)
        return false;
    // The user dictionary has to offer a form that fits or one without a LIAISON value; otherwise
    // the system dictionary is asked, which may fall back on its first candidate.
    if (SelectCandidate(userDictionary_.GetCandidates(wordId), liaison, word, false))
        return true;
    return SelectCandidate(systemDictionary_.GetCandidates(wordId), liaison, word, true);
}

bool FrenchPronunciationAnalyzer::SelectCandidate(const WordDictionary::CandidateList& candidates, bool liaison,
                                                  StructuredText::Word& word, bool allowFirst) const
{
    const uint64_t count = candidates.GetCount();
    if (count == 0)
        return false;
    const uint64_t none = count;
    uint64_t chosen = none;
    uint64_t withoutAttribute = none;
    // A candidate whose LIAISON value agrees with the request ends the search; until then the last
    // one without a value is remembered. For one candidate marked true and a second without a
    // value, a liaison request picks index 0 and a plain request index 1.
    for (uint64_t j = 0; j < count && chosen == none; ++j)
    {
        const std::string value = candidates.GetCandidate(j).GetAttribute(kLiaisonAttribute);
        if (value.empty())
            withoutAttribute = j;
        else if (liaison ? IsTrueWord(value) : IsFalseWord(value))
            chosen = j;
    }
    // With only a true-marked candidate and no liaison wanted, the result is index 0 if allowFirst
    // is set, and otherwise none.
    if (chosen == none)
        chosen = withoutAttribute != none ? withoutAttribute : (allowFirst ? 0 : none);
    if (chosen == none)
        return false;
    // A pronunciation that does not parse counts as no match, so LookUp can still move on from the
    // user dictionary to the system one.
    return AddPronunciation(candidates.GetCandidate(chosen).GetPronunciation(), word);
}

bool FrenchPronunciationAnalyzer::AddPronunciation(const std::string& pronunciation, StructuredText::Word& word) const
{
    // Parsed whole first: a text that fails half-way must not leave syllables behind for the
    // dictionary or the transducer to add to.
    std::vector<std::vector<std::string>> syllables;
    if (!SplitPronunciationText(pronunciation, syllables))
        return false;
    for (const auto& phonemes : syllables)
    {
        StructuredText::Syllable syllable;
        for (const std::string& name : phonemes)
            syllable.AddPhoneme(StructuredText::Phoneme(name, IsVowel(name) ? "v" : "c"));
        word.syllables.push_back(std::move(syllable));
    }
    // A pronunciation already stored on the word is not overwritten.
    if (word.FindAttribute(kPronunciationAttribute) == nullptr)
        word.SetAttribute(kPronunciationAttribute, pronunciation);
    return true;
}

bool FrenchPronunciationAnalyzer::AnalyzeUnknownPart(const std::string& spelling, const StringConverter& converter,
                                                     bool liaison, StructuredText::Word& word) const
{
    return unknownWordAnalyzer_.AnalyzeUnknownPart(spelling, converter, liaison, word);
}

bool FrenchPronunciationAnalyzer::AlignPhonemes(const std::vector<std::string>& phonemes, StructuredText& text) const
{
    // The silences around the sequence are left out, the closing one only if there is an opening
    // one. For "sil a pau b sil", matching runs from index 1 up to, but not including, index 4.
    size_t next = 0;
    size_t end = phonemes.size();
    if (!phonemes.empty() && phonemes.front() == "sil")
    {
        next = 1;
        if (end > 1 && phonemes.back() == "sil")
            --end;
    }

    const size_t count = text.GetWordCount();
    bool havePrevious = false;
    size_t previous = 0;
    auto& manager = text.dataManager;
    for (size_t i = 0; i < count; ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark)
            continue;
        // Without a pause at this point, the word before does not end a phrase.
        if (havePrevious && (next >= end || phonemes[next] != "pau"))
            manager.SetEndOfPhrase(previous, false, manager.GetAcousticPhrases());
        bool firstPhoneme = true;
        for (const StructuredText::Syllable& syllable : word.syllables)
            for (const StructuredText::Phoneme& phoneme : syllable.phonemes)
            {
                if (next >= end)
                    return false;
                // A pause is consumed wherever it stands, but only one ahead of a word's first
                // phoneme marks the previous word as a phrase end.
                if (phonemes[next] == "pau")
                {
                    ++next;
                    if (firstPhoneme && havePrevious)
                        manager.SetEndOfPhrase(previous, true, manager.GetAcousticPhrases());
                }
                if (next >= end)
                    return false;
                // A text phoneme that differs from the sung one is passed over without consuming
                // anything. For the text "p @ t i" and the sung "p t i", "@" is passed over and
                // the rest matches.
                if (phonemes[next] == phoneme.symbol)
                    ++next;
                firstPhoneme = false;
            }
        havePrevious = true;
        previous = i;
    }
    // Sung phonemes left over mean that the text does not account for the sequence. Phrase ends
    // set on the way stay set even when the result is false.
    return next == end;
}

} // namespace hvsinger2
