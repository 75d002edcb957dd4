#pragma once
// One measure of the label maker: its time signature, what the notes starting in it fill (with any
// overflow carried in from the measure before) and how far the score has advanced inside it.

#include "engine/analysis/ScoreLabelPosition.h"
#include "engine/score/ScoreElements.h"

#include <cstdint>

namespace hvsinger2
{

class ScoreLabelMeasure
{
public:
    ScoreLabelMeasure(const ScoreBeat& beat, uint64_t index) : beat_(beat), index_(index) {}
    virtual ~ScoreLabelMeasure() = default;

    // The reached position's count always follows the fill's.
    void AddFill(const ScoreLabelPosition& position)
    {
        fill_ += position;
        reached_.SetCount(fill_.GetCount());
    }
    void SetReached(const ScoreLabelPosition& position)
    {
        reached_ = position;
        reached_.SetCount(fill_.GetCount());
    }

    const ScoreBeat& GetBeat() const { return beat_; }
    const ScoreLabelPosition& GetFill() const { return fill_; }
    const ScoreLabelPosition& GetReached() const { return reached_; }
    uint64_t GetIndex() const { return index_; }
    // In ticks.
    int64_t GetLength() const { return static_cast<int64_t>(beat_.GetMeasureLength()); }

private:
    ScoreBeat beat_;
    ScoreLabelPosition fill_;
    ScoreLabelPosition reached_;
    uint64_t index_;
};

} // namespace hvsinger2
