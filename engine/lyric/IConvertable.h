#pragma once
// One lyric unit of a score (a note, a note with the notes tied on from it, or a run of rests): the
// thing whose lyric is converted and which receives the syllables of phonemes.

#include "engine/foundation/CharRange.h"
#include "engine/score/LyricNotation.h"
#include "engine/score/ScoreElements.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class IConvertable
{
public:
    virtual ~IConvertable() = default;
    virtual bool IsRest() const = 0;
    // True once a result has been set.
    virtual bool IsConverted() const = 0;
    // Takes the bracketed phoneme groups out of the lyric and keeps them; does nothing and answers
    // true when groups are already kept; false for a "[" without "]".
    virtual bool ParsePhonemeNotation(const ICharRange* range) = 0;
    virtual std::string GetLyric() const = 0;
    // 0 until a language was given or set by a result.
    virtual uint32_t GetLanguage() const = 0;
    virtual ScoreSyllabic GetSyllabic() const = 0;
    virtual bool HasBreathMark() const = 0;
    // One list per bracket group, in the order written.
    virtual const PhonemeGroups& GetSpecifiedPhonemes() const = 0;
    // Appends one syllable; a language other than 0 becomes the unit's language.
    virtual void SetResult(const std::vector<ScorePhonemeInfo>& phonemes, uint32_t language,
                           const std::string& text) = 0;
};

} // namespace hvsinger2
