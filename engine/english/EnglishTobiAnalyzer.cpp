#include "engine/english/EnglishTobiAnalyzer.h"

#include "engine/english/StructuredText.h"

#include <stdexcept>

namespace hvsinger2
{
namespace
{

// The marks that directly follow word `index`, up to the next ordinary word, read as one value.
std::string PunctuationAfter(const StructuredText& text, size_t index)
{
    std::string marks;
    for (size_t j = index + 1; j < text.GetWordCount(); ++j)
    {
        const StructuredText::Word& word = *text.GetWord(j);
        if (!word.isMark)
            break;
        marks += word.text;
    }
    static const std::pair<char, const char*> kValues[] = {
        {'?', "question"}, {'!', "exclamation"}, {'.', "period"}, {',', "comma"}, {';', "semi-colon"}};
    for (const auto& [character, value] : kValues)
        if (marks.find(character) != std::string::npos)
            return value;
    return "none";
}

} // namespace

bool EnglishTobiAnalyzer::Load(const std::string& path)
{
    classifier_.Unload();
    return classifier_.LoadFile(path);
}

bool EnglishTobiAnalyzer::LoadFromStream(IInputStream& input)
{
    classifier_.Unload();
    return classifier_.LoadFromStream(input);
}

CrfClassifier::TokenSequence EnglishTobiAnalyzer::BuildFeatures(const StructuredText& text)
{
    const size_t wordCount = text.GetWordCount();
    const size_t phraseCount = text.dataManager.GetAcousticPhrases().size();
    // Ordinary words per acoustic phrase, counted by the phrase ends.
    std::vector<size_t> phraseWords(phraseCount, 0);
    for (size_t i = 0, d = 0; i < wordCount && d < phraseCount; ++i)
    {
        const StructuredText::Word& word = *text.GetWord(i);
        if (!word.isMark)
            ++phraseWords[d];
        if (word.IsEndOfAcousticPhrase())
            ++d;
    }

    CrfClassifier::TokenSequence rows(phraseCount, CrfClassifier::Token(kColumnCount, "-"));
    size_t d = 0;
    size_t c = 0;
    for (size_t i = 0; i < wordCount && d < rows.size(); ++i)
    {
        const StructuredText::Word& word = *text.GetWord(i);
        const size_t e = phraseWords[d];
        auto& row = rows[d];
        if (!word.isMark)
        {
            if (c >= e)
                throw std::logic_error("GetPositionFromLeft() index or number is wrong.");
            const std::string punctuation = PunctuationAfter(text, i);
            const std::string& detailedPos = word.GetAttribute("_detailed_pos");
            const std::string& pos = word.GetAttribute("pos");
            const std::string& wordClass = word.GetAttribute("_word_class");
            const size_t r = e - c - 1;
            if (c < 5)
            {
                row[c] = punctuation;
                row[10 + c] = detailedPos;
                row[20 + c] = pos;
                row[30 + c] = wordClass;
            }
            if (r < 5)
            {
                row[9 - r] = punctuation;
                row[19 - r] = detailedPos;
                row[29 - r] = pos;
                row[39 - r] = wordClass;
            }
            ++c;
        }
        if (word.IsEndOfAcousticPhrase())
        {
            row[40] = std::to_string(e);
            ++d;
            c = 0;
        }
    }
    return rows;
}

bool EnglishTobiAnalyzer::Analyze(StructuredText& text)
{
    const CrfClassifier::TokenSequence rows = BuildFeatures(text);
    std::vector<std::string> labels;
    if (!classifier_.estimate(rows, labels) || labels.size() != rows.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        StructuredText::Phrase& phrase = *text.dataManager.GetAcousticPhrase(i);
        if (phrase.GetAttribute("_tobi").empty())
        {
            phrase.SetAttribute("_tobi", labels[i]);
            phrase.SetAttribute("_lang_dependent_attr1", labels[i]);
        }
    }
    return true;
}

} // namespace hvsinger2
