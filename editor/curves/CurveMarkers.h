#pragma once
// The cells and marker values of every curve array: a cell covers 10 clocks, and three values stand for
// no value. They are compared exactly, never with a tolerance.

namespace CurveMarkers
{
// No user edit in the cell: the engine's own value applies.
inline constexpr double unedited = -2e10;
// The user switched the value off (the pitch panel's Shift erase).
inline constexpr double off = -1e10;
// A panel cache cell not fetched from the engine yet (the smallest positive normal double).
inline constexpr double notLoaded = 2.2250738585072014e-308;

inline constexpr int clocksPerCell = 10;

// Any value other than the three markers.
inline constexpr bool isReal(double value)
{
    return value != unedited && value != off && value != notLoaded;
}
} // namespace CurveMarkers
