#pragma once
// Distinct types for the units of musical time, so that a function that takes clocks cannot be
// handed seconds or a measure by mistake: `Clock` (960 per quarter note, a signed 32-bit count),
// `Seconds` from the song start, `MeasurePosition` (fractional, measure 0 starts at clock 0) and
// `MeasureNumber` (whole measures). Plain values; `.value` is the number itself.

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

struct Clock
{
    std::int32_t value = 0;
    auto operator<=>(const Clock&) const = default;
};

struct Seconds
{
    double value = 0.0;
    auto operator<=>(const Seconds&) const = default;
};

struct MeasurePosition
{
    double value = 0.0;
    auto operator<=>(const MeasurePosition&) const = default;
};

struct MeasureNumber
{
    std::int32_t value = 0;
    auto operator<=>(const MeasureNumber&) const = default;
};

// Clock arithmetic is done in 64 bits and brought back into the 32-bit range here.
constexpr std::int32_t ClampToClockRange(std::int64_t clocks)
{
    if (clocks > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (clocks < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(clocks);
}

// A double converted to int without undefined behaviour: clamped to the 32-bit range, NaN as 0.
inline std::int32_t ClampToClockRange(double clocks)
{
    if (std::isnan(clocks))
        return 0;
    if (clocks >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (clocks <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(clocks);
}
