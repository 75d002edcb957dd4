#pragma once
// The time-to-pixel rules that the ruler, the grid, the lanes and their blocks share: t = x / scale +
// offset, and the ruler's tick step by zoom. Message thread.

#include <algorithm>
#include <cmath>

namespace trackview
{

// Far times (a loop point hours away at high zoom, a value read from a file) must not overflow the
// int conversion: the pixel is computed in double and kept within +-2^30, which lies off any screen.
inline int clampedPixel(double x)
{
    constexpr double limit = 1073741824.0;
    if (std::isnan(x))
        return -static_cast<int>(limit);
    return static_cast<int>(std::clamp(x, -limit, limit));
}

inline int timeToX(double seconds, double offset, double scale)
{
    return clampedPixel((seconds - offset) * scale);
}

inline double xToTime(double x, double offset, double scale)
{
    return x / scale + offset;
}

// Seconds between the ruler's labelled ticks at `scale` pixels per second.
inline double rulerStep(double scale)
{
    if (scale < 2.0)
        return 60.0;
    if (scale < 5.0)
        return 30.0;
    if (scale < 15.0)
        return 10.0;
    if (scale < 50.0)
        return 5.0;
    if (scale < 200.0)
        return 1.0;
    if (scale < 500.0)
        return 0.5;
    return 0.1;
}

// Calls `tick` with the time of every ruler tick from the one at or before `start` while below `end`.
// Ticks are counted rather than summed, so far offsets neither drift nor loop forever; `maxTicks`
// bounds the count (each tick is at least 50 pixels apart on the ruler, so the width serves).
template <class Tick>
void forEachRulerTick(double start, double end, double step, int maxTicks, Tick&& tick)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    const double first = std::floor(start / step);
    for (int k = 0; k <= maxTicks; ++k)
    {
        const double t = (first + k) * step;
        if (!(t < end))
            break;
        tick(t);
    }
}

} // namespace trackview
