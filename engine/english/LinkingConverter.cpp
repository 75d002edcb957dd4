#include "engine/english/LinkingConverter.h"

#include "engine/foundation/Configuration.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

#include <cctype>

namespace hvsinger2
{
namespace
{

std::vector<std::string> Split(const std::string& text, const char* delimiters)
{
    std::vector<std::string> parts;
    StringTokenizer(text, delimiters, false, &parts);
    return parts;
}

std::string Trimmed(std::string text)
{
    Trim(text);
    return text;
}

// "<null>" in any case stands for "remove the phoneme".
std::string ReplacementSymbol(std::string text)
{
    Trim(text);
    if (!text.empty() && text[0] == '<')
    {
        std::string lower = text;
        ToLower(lower);
        if (lower == "<null>")
            text.clear();
    }
    return text;
}

// Renames the phoneme, or removes it: the phoneme alone when its syllable keeps others, the whole
// syllable when the word keeps others; a one-phoneme word is left as it is.
void ChangeEdgePhoneme(StructuredText::Word& word, bool last, const std::string& replacement)
{
    auto& syllables = word.syllables;
    const size_t syllableIndex = last ? syllables.size() - 1 : 0;
    auto& phonemes = syllables[syllableIndex].phonemes;
    const size_t phonemeIndex = last ? phonemes.size() - 1 : 0;
    if (!replacement.empty())
    {
        phonemes[phonemeIndex].symbol = replacement;
        return;
    }
    if (phonemes.size() >= 2)
        syllables[syllableIndex].RemovePhoneme(phonemeIndex);
    else if (syllables.size() >= 2)
        word.RemoveSyllable(syllableIndex);
}

} // namespace

bool PhonemeConverter::Parse(const std::string& text)
{
    table_.clear();
    for (const std::string& item : Split(text, ";"))
    {
        const auto sides = Split(item, ":");
        if (sides.size() != 2)
            return false;
        const auto from = Split(sides[0], ",");
        const auto to = Split(sides[1], ",");
        if (from.size() != 2 || to.size() != 2)
            return false;
        Key key(ReplacementSymbol(from[0]), ReplacementSymbol(from[1]));
        if (key.first.empty() || key.second.empty())
            return false;
        if (!table_.emplace(std::move(key), Value(ReplacementSymbol(to[0]), ReplacementSymbol(to[1]))).second)
            return false;
    }
    return true;
}

const PhonemeConverter::Value* PhonemeConverter::Find(const std::string& last, const std::string& first) const
{
    const auto it = table_.find(Key(last, first));
    return it == table_.end() ? nullptr : &it->second;
}

bool ConversionRule::Convert(StructuredText::Word& first, bool firstMayChange, StructuredText::Word& second,
                             bool secondMayChange) const
{
    const StructuredText::Phoneme* last = first.GetLastPhoneme();
    const StructuredText::Phoneme* initial = second.GetFirstPhoneme();
    if (last == nullptr || initial == nullptr)
        return false;
    const PhonemeConverter::Value* value = converter_.Find(last->symbol, initial->symbol);
    if (value == nullptr)
        return false;
    // Copies: the edits below may destroy the phonemes the table was searched with.
    const std::string firstReplacement = value->first;
    const std::string secondReplacement = value->second;
    if (firstMayChange)
        ChangeEdgePhoneme(first, true, firstReplacement);
    if (secondMayChange)
        ChangeEdgePhoneme(second, false, secondReplacement);
    return true;
}

bool LinkingConverter::Load(const Configuration& configuration, IStringIdMapper& vocabulary)
{
    rules_.clear();
    for (const std::string& item : Split(configuration.GetValue("LINKING_RULES"), ";"))
    {
        const auto parts = Split(item, ":");
        if (parts.size() != 2)
            return false;
        const auto words = Split(parts[0], ",");
        if (words.size() != 2)
            return false;
        const std::string firstWord = Trimmed(words[0]);
        const std::string secondWord = Trimmed(words[1]);
        if (firstWord.empty() || secondWord.empty())
            return false;
        const uint64_t firstId = firstWord == "*" ? 0 : vocabulary.Add(firstWord);
        const uint64_t secondId = secondWord == "*" ? 0 : vocabulary.Add(secondWord);

        // The table key is taken as written: a blank after the colon names another key.
        const std::string table = configuration.GetValue(parts[1]);
        if (table.empty())
            return false;
        auto rule = std::make_unique<ConversionRule>(firstId, secondId);
        if (!rule->GetConverter().Parse(table))
            return false;
        rules_.push_back(std::move(rule));
    }
    return true;
}

bool LinkingConverter::Convert(StructuredText& text) const
{
    const size_t count = text.GetWordCount();
    if (count < 2)
        return true;
    for (size_t i = 0; i + 1 < count; ++i)
    {
        StructuredText::Word& word = *text.GetWord(i);
        if (word.isMark)
            continue;
        StructuredText::Word* partner = text.GetNextConnectableWord(i);
        if (partner == nullptr)
            continue;
        const bool wordMayChange = word.FindAttribute("pronunciation") == nullptr;
        const bool partnerMayChange = partner->FindAttribute("pronunciation") == nullptr;
        const uint64_t wordId = word.subwords.empty() ? word.wordId : word.subwords.back().wordId;
        const uint64_t partnerId = partner->subwords.empty() ? partner->wordId : partner->subwords.front().wordId;
        for (const auto& rule : rules_)
        {
            if (rule->Matches(wordId, partnerId) && rule->Convert(word, wordMayChange, *partner, partnerMayChange))
                break;
        }
    }
    return true;
}

} // namespace hvsinger2
