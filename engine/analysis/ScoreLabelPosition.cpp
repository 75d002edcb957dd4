/*
 * Keeps four running totals of score length side by side, so mixed tempos sum correctly and
 * positions add or subtract field by field.
 */
#include "engine/analysis/ScoreLabelPosition.h"

namespace hvsinger2
{

namespace
{

double Seconds(int64_t ticks, double tempo)
{
    // 960 ticks make a quarter note: 480 ticks at tempo 120 last 0.25 s.
    return static_cast<double>(ticks) * 60.0 / (tempo * 960.0);
}

} // namespace

ScoreLabelPosition::ScoreLabelPosition(int64_t ticks, double tempo)
    : count_(1), time_(Seconds(ticks, tempo)), point_(ticks * 24), ticks_(ticks)
{
}

void ScoreLabelPosition::Add(int64_t ticks, double tempo)
{
    count_ += 1;
    ticks_ += ticks;
    // Kept undivided until read, so short notes lose nothing: two of 30 ticks give 1440 / 960 = 1.
    point_ += ticks * 24;
    time_ += Seconds(ticks, tempo);
}

ScoreLabelPosition& ScoreLabelPosition::operator+=(const ScoreLabelPosition& other)
{
    count_ += other.count_;
    time_ += other.time_;
    point_ += other.point_;
    ticks_ += other.ticks_;
    return *this;
}

ScoreLabelPosition& ScoreLabelPosition::operator-=(const ScoreLabelPosition& other)
{
    count_ -= other.count_;
    time_ -= other.time_;
    point_ -= other.point_;
    ticks_ -= other.ticks_;
    return *this;
}

} // namespace hvsinger2
