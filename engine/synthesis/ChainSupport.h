#pragma once
// What the builders of the synthesizer's graph share: their statuses, the release levels they
// enter their caches in, and the voice's feature columns.

#include "engine/score/StatusCode.h"
#include "engine/voicemodel/DnnVoice.h"

#include <cstdint>
#include <string>

namespace hvsinger2::chain
{

constexpr StatusCode kBuilt{StatusCode::kSuccess};
constexpr StatusCode kRefusedRatios{StatusCode::kFailure};
// A feature or setting missing or malformed.
constexpr StatusCode kMalformed{StatusCode::kStreamError};
// A model missing or refused, or a split feature of the wrong width.
constexpr StatusCode kRefused{StatusCode::kArgumentError};
// A name already taken.
constexpr StatusCode kTaken{StatusCode::kLogicError};

// Release levels: what the FFNN output, the duration model, the timing, the CNN outputs, the global
// parameters, the user's curves and the output side depend on.
constexpr int kFfnnLevel = 0;
constexpr int kDurationModelLevel = 1;
constexpr int kTimingLevel = 2;
constexpr int kModelLevel = 3;
constexpr int kGlobalLevel = 4;
constexpr int kCurveLevel = 5;
constexpr int kOutputLevel = 6;

// Columns [first, last) of a feature in the voice's feature vector.
struct Range
{
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t Width() const { return last - first; }
    bool Empty() const { return last == first; }
};

inline Range FeatureRange(const DnnVoice& voice, const std::string& name)
{
    const auto [first, last] = voice.GetFeatureRange(name);
    return {first, last};
}

// BAP, or BAP1 when the voice splits its aperiodicity.
inline Range BandAperiodicityRange(const DnnVoice& voice)
{
    const Range bap = FeatureRange(voice, "BAP");
    return bap.Empty() ? FeatureRange(voice, "BAP1") : bap;
}

// Whole frames in `seconds` at the voice's rate.
inline uint64_t FramesIn(const DnnVoice& voice, double seconds)
{
    if (voice.framePeriod == 0)
        return 0;
    return static_cast<uint64_t>(static_cast<double>(voice.samplingFrequency) * seconds /
                                 static_cast<double>(voice.framePeriod));
}

} // namespace hvsinger2::chain
