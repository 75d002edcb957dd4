/*
 * Turns the leading letters of a spelling into one feature row and runs the initial and then the
 * final model on it, joining their tags into at most two phonemes.
 */
#include "engine/lyric/MandarinSyllableToPhoneme.h"

#include "engine/foundation/StringUtil.h"

namespace hvsinger2
{

void MandarinSyllableToPhoneme::Unload()
{
    initial_.Unload();
    final_.Unload();
}

bool MandarinSyllableToPhoneme::Load(IInputStream& initialModel, IInputStream& finalModel)
{
    Unload();
    if (initial_.LoadFromStream(initialModel) && final_.LoadFromStream(finalModel))
        return true;
    Unload();
    return false;
}

// "zhang" gives z h a n g - followed by - z h a n g; short spellings thus appear in both halves.
std::vector<std::string> MandarinSyllableToPhoneme::MakeFeatureRow(const std::string& letters)
{
    std::vector<std::string> row(12, "-");
    for (size_t i = 0; i < 6 && i < letters.size(); ++i)
        row[i] = letters.substr(i, 1);
    for (size_t i = 0; i < 6 && i < letters.size(); ++i)
        row[11 - i] = letters.substr(letters.size() - 1 - i, 1);
    return row;
}

bool MandarinSyllableToPhoneme::Estimate(const std::string& spelling, std::vector<std::string>& phonemes)
{
    phonemes.clear();
    size_t count = 0;
    // Stops at the first non-letter, so "zhang1" is estimated as "zhang".
    while (count < spelling.size() && IsAsciiLetter(spelling[count]))
        ++count;
    // Without models there is nothing to guess with (a converter whose load failed).
    if (count == 0 || !IsLoaded())
        return false;
    const CrfClassifier::TokenSequence tokens{MakeFeatureRow(spelling.substr(0, count))};
    std::vector<std::string> tags;
    for (CrfClassifier* model : {&initial_, &final_})
    {
        if (!model->estimate(tokens, tags))
        {
            phonemes.clear();
            return false;
        }
        // A "-" tag adds nothing, so a syllable without an initial yields its final alone.
        if (!tags.empty() && tags[0] != "-")
            phonemes.push_back(tags[0]);
    }
    return !phonemes.empty();
}

} // namespace hvsinger2
