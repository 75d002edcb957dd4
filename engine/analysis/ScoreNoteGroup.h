#pragma once
// A phrase, crescendo or diminuendo of the label maker: the notes it holds, counted as a position,
// and the syllables lyric conversion gave them.

#include "engine/analysis/ScoreLabelPosition.h"

#include <cstdint>

namespace hvsinger2
{

class ScoreNoteGroup
{
public:
    virtual ~ScoreNoteGroup() = default;

    void AddPosition(const ScoreLabelPosition& position) { position_ += position; }
    void AddSyllables(uint64_t count) { syllables_ += count; }
    const ScoreLabelPosition& GetPosition() const { return position_; }
    uint64_t GetSyllableCount() const { return syllables_; }

private:
    ScoreLabelPosition position_;
    uint64_t syllables_ = 0;
};

} // namespace hvsinger2
