#include "engine/lyric/VowelInfo.h"

#include "engine/foundation/StringTokenizer.h"

#include <algorithm>

namespace hvsinger2
{

void VowelInfo::Clear()
{
    vowels_.clear();
    vowelChars_.clear();
    stretchRule_.Clear();
}

bool VowelInfo::Load(const Configuration& configuration)
{
    Clear();
    StringTokenizer(configuration.GetValue("VOWELS"), ", \t", true, &vowels_);
    StringTokenizer(configuration.GetValue("VOWEL_CHARS"), ", \t", true, &vowelChars_);
    return stretchRule_.Load(configuration.GetValue("VOWEL_STRETCH_RULES"));
}

bool VowelInfo::IsVowel(const std::string& phoneme) const
{
    return std::find(vowels_.begin(), vowels_.end(), phoneme) != vowels_.end();
}

bool VowelInfo::IsVowelChar(const char* bytes, size_t length) const
{
    const std::string character(bytes, length);
    return std::find(vowelChars_.begin(), vowelChars_.end(), character) != vowelChars_.end();
}

bool VowelInfo::Stretch(std::vector<std::string>& phonemes, std::vector<std::string>& newPhonemes) const
{
    newPhonemes.clear();
    const size_t n = phonemes.size();
    if (n == 0)
    {
        newPhonemes.push_back("xx");
        return false;
    }
    size_t vowel = n;
    for (size_t i = n; i-- > 0;)
    {
        if (IsVowel(phonemes[i]))
        {
            vowel = i;
            break;
        }
    }
    if (vowel < n)
    {
        newPhonemes.assign(phonemes.begin() + static_cast<std::ptrdiff_t>(vowel), phonemes.end());
        phonemes.resize(vowel + 1);
        const StretchRule::Result& rule = stretchRule_.Find(phonemes.back());
        if (!rule.first.empty() || !rule.second.empty())
        {
            phonemes.back() = rule.first;
            newPhonemes.front() = rule.second;
        }
        return true;
    }
    if (n == 1)
    {
        newPhonemes.push_back(phonemes[0]);
        return true;
    }
    newPhonemes.push_back(phonemes.back());
    phonemes.pop_back();
    return true;
}

} // namespace hvsinger2
