#pragma once
// A stretch of score counted four ways at once: notes, seconds, 1/24-tick points and ticks. Positions
// of notes in their measure, phrase and dynamics groups, and note lengths, are all of this kind.

#include <cstdint>

namespace hvsinger2
{

class ScoreLabelPosition
{
public:
    ScoreLabelPosition() = default;
    // One note of `ticks` at `tempo` quarter notes per minute.
    ScoreLabelPosition(int64_t ticks, double tempo);
    virtual ~ScoreLabelPosition() = default;

    void Add(int64_t ticks, double tempo);

    ScoreLabelPosition& operator+=(const ScoreLabelPosition& other);
    ScoreLabelPosition& operator-=(const ScoreLabelPosition& other);
    friend ScoreLabelPosition operator+(ScoreLabelPosition left, const ScoreLabelPosition& right)
    {
        return left += right;
    }
    friend ScoreLabelPosition operator-(ScoreLabelPosition left, const ScoreLabelPosition& right)
    {
        return left -= right;
    }

    int64_t GetCount() const { return count_; }
    void SetCount(int64_t count) { count_ = count; }
    double GetTime() const { return time_; }
    // In 96th notes.
    int64_t GetPoint() const { return point_ / 960; }
    int64_t GetTicks() const { return ticks_; }

private:
    int64_t count_ = 0;
    double time_ = 0.0;
    int64_t point_ = 0;
    int64_t ticks_ = 0;
};

} // namespace hvsinger2
