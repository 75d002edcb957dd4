#pragma once
// Samples at the device rate, kept apart from `Seconds` (document/MusicalTime.h) so that a position in
// one unit cannot be handed over as the other. Conversions round to the nearest sample, so that
// samples -> seconds -> samples is exact; a time that is not finite converts to nothing, and every
// value is kept within +-2^62 samples so that no sum of two of them can overflow.

#include "document/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

struct Samples
{
    std::int64_t value = 0;
    auto operator<=>(const Samples&) const = default;
};

inline constexpr double kSampleLimit = 4611686018427387904.0; // 2^62

// A sample count brought into +-2^62; NaN as nothing.
inline std::optional<Samples> ClampToSamples(double samples)
{
    if (std::isnan(samples))
        return std::nullopt;
    return Samples{static_cast<std::int64_t>(std::llround(std::clamp(samples, -kSampleLimit, kSampleLimit)))};
}

// Nothing for a time that is not finite or a rate that is not above 0.
inline std::optional<Samples> SecondsToSamples(Seconds time, double sampleRate)
{
    if (!std::isfinite(time.value) || !(sampleRate > 0.0))
        return std::nullopt;
    return ClampToSamples(time.value * sampleRate);
}

inline Seconds SamplesToSeconds(Samples samples, double sampleRate)
{
    return Seconds{static_cast<double>(samples.value) / sampleRate};
}

// a + b, saturated at +-2^62.
inline Samples AddSamples(Samples a, Samples b)
{
    constexpr auto limit = static_cast<std::int64_t>(kSampleLimit);
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.value, b.value, &sum))
        sum = a.value < 0 ? -limit : limit;
    return Samples{std::clamp(sum, -limit, limit)};
}
