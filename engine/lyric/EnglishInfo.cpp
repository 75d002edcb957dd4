/*
 * Classifies and weighs English phonemes and letters, handles the syllable marks, and hands
 * phonemes to an adder. Initialize selects the mode that the other methods depend on: in Japanese
 * mode marks are neither written nor reported. Phonemes pass through the conversion rules when
 * there are some.
 */
#include "engine/lyric/EnglishInfo.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"

namespace hvsinger2
{

namespace
{

// Removes every `mark` from `text`; returns how many there were.
size_t RemoveAll(std::string& text, char mark)
{
    size_t count = 0;
    // The search resumes at the same index because erasing moves the next character there, so "**"
    // loses both marks.
    for (size_t found = text.find(mark); found != std::string::npos; found = text.find(mark, found))
    {
        text.erase(found, 1);
        ++count;
    }
    return count;
}

} // namespace

bool EnglishInfo::Initialize(const Configuration& configuration, bool japaneseMode)
{
    vowelInfo_.Clear();
    toJapanese_.Clear();
    japaneseMode_ = false;
    language_ = kLanguageEnglish;
    if (!vowelInfo_.Load(configuration))
        return false;
    if (!japaneseMode)
        return true;
    language_ = kLanguageJapanese;
    japaneseMode_ = true;
    const std::string rules = configuration.GetValue("PHONEME_CONVERSION_RULES_TO_JAPANESE");
    // Empty rules are accepted; AddPhonemes then hands phonemes on unconverted.
    return rules.empty() || toJapanese_.Load(rules);
}

std::string EnglishInfo::MakeMarkString(uint64_t flags) const
{
    std::string marks;
    if (japaneseMode_)
        return marks;
    if (flags & kStarMark)
        marks += '*';
    if (flags & kTildeMark)
        marks += '~';
    return marks;
}

uint64_t EnglishInfo::ExtractMarks(std::string& phoneme) const
{
    // Both marks are stripped in either mode, so they never stay in the phoneme name, even where
    // the result is 0.
    const size_t tildes = RemoveAll(phoneme, '~');
    const size_t stars = RemoveAll(phoneme, '*');
    if (japaneseMode_)
        return 0;
    return (tildes != 0 ? kTildeMark : 0) | (stars != 0 ? kStarMark : 0);
}

// The caller's flags are left as they are: flags 7 gives newFlags 4, as only the two mark bits are
// dropped.
bool EnglishInfo::StretchSyllable(std::vector<std::string>& phonemes, uint64_t& flags,
                                  std::vector<std::string>& newPhonemes, uint64_t& newFlags) const
{
    // The marks stay on the first note.
    newFlags = flags & ~(kStarMark | kTildeMark);
    return vowelInfo_.Stretch(phonemes, newPhonemes);
}

double EnglishInfo::GetWeight(const std::string& text) const
{
    double weight = 0.0;
    // The weight goes byte by byte: "sea" weighs 1 + 2 + 2 = 5 if the settings list e and a as
    // vowels.
    for (const char& byte : text)
        weight += vowelInfo_.IsVowelChar(&byte, 1) ? 2.0 : 1.0;
    return weight;
}

void EnglishInfo::AddPhonemes(const std::string& phoneme, uint8_t flags, IPhonemeAdder& adder) const
{
    const bool vowel = vowelInfo_.IsVowel(phoneme);
    const std::string kind = vowel ? "v" : "c";
    if (toJapanese_.GetSize() == 0)
    {
        adder.AddPhoneme(kind, phoneme, flags);
        return;
    }
    std::vector<std::string> pieces;
    // The pieces all keep the kind of the English phoneme. For a vowel converted to "a,i" in
    // Japanese mode, "a" goes out with the given flags and "i" with 0x80 added; the bit stays set
    // for later pieces.
    StringTokenizer(toJapanese_.Convert(phoneme), ",", true, &pieces);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Later Japanese vowels made from one English vowel are marked as its continuation.
        if (i == 1 && japaneseMode_ && vowel)
            flags |= 0x80;
        Trim(pieces[i]);
        adder.AddPhoneme(kind, pieces[i], flags);
    }
}

} // namespace hvsinger2
