#include "engine/analysis/ScorePhonemeLabeler.h"

#include "engine/score/LyricNotation.h"

#include <stdexcept>

namespace hvsinger2
{

void ScorePhonemeLabeler::SetLabel(IScorePhonemeLabel& label, int32_t flagMode) const
{
    label.SetKind(info_.GetKind());
    label.SetPhoneme(info_.GetPhoneme());
    uint8_t flags = info_.GetFlags();
    switch (flagMode)
    {
    case 0:
        break;
    case 1:
        flags &= static_cast<uint8_t>(~0x10u);
        break;
    case 2:
        flags |= 0x10u;
        break;
    default:
        throw std::invalid_argument("ScorePhonemeLabeler::SetLabel() Overwrite enable flag is invalid");
    }
    label.SetFlags(ToHexByte(flags));
    if (count_ < index_)
        throw std::runtime_error("ScorePhonemeLabeler::SetLabel() num_in_syllable_ < idx_in_syllable_");
    label.SetPositionInSyllable(index_, count_);
    label.SetDistanceFromPrevVowel(fromPrevVowel_);
    label.SetDistanceToNextVowel(toNextVowel_);
}

} // namespace hvsinger2
