#pragma once
// The SYNTHESIZER_ settings of one synthesizer, read once from a settings text into a checked record
// before the synthesizer and its graph are built; never changed afterwards. A singer's
// initialisation writes the engine's default table first (SetDefaultSynthesizerSettings).

#include <cstdint>
#include <limits>
#include <string>

#include "engine/foundation/Configuration.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelContextExtractor.h"

namespace hvsinger2
{

// Writes the engine's default SYNTHESIZER_ values into `settings`, replacing what is there.
void SetDefaultSynthesizerSettings(Configuration& settings);

class SynthesisConfiguration
{
public:
    static constexpr int32_t kRandomGaussian = 0;
    static constexpr int32_t kRandomMSequence = 1;

    static constexpr int32_t kExcitationSimple = 0;
    static constexpr int32_t kExcitationMixed = 1;
    static constexpr int32_t kExcitationFastMixed = 2;

    static constexpr int32_t kMlpgFixed = 0;
    static constexpr int32_t kMlpgPhrase = 1;
    static constexpr int32_t kMlpgSuccessive = 2;

    // Every field holds the value used when its key is absent.
    SynthesisConfiguration() = default;
    virtual ~SynthesisConfiguration() = default;

    // Resets every field, then reads the keys in order and stops at the first value that is not
    // allowed: false. A missing or empty key is never an error. `analyzer` is the voice's label
    // format, which the two delimiter pairs must find a field in.
    bool Read(const Configuration& settings, const LabelAnalyzer& analyzer);
    void Reset() { *this = SynthesisConfiguration(); }

    // Worker threads of the synthesizer's task pool; prefetching needs at least one.
    uint64_t numThreads = 0;
    bool forcedPhonemeParameters = false;
    bool forcedFrameParameters = false;
    // Seconds.
    double parameterPrefetchingTime = 0.0;
    double excitationPrefetchingTime = 0.0;
    double vocoderPrefetchingTime = 0.0;
    bool allowSkippingState = false;
    bool shortenedSilence = false;
    bool realignTiming = false;
    double maxDurationRate = 0.0;
    // -1e10: not given.
    double maxDurationVariance = -1e10;
    bool parameterModification = true;
    bool pitchAdaptation = false;
    int32_t randomAlgorithm = kRandomGaussian;
    int32_t excitationType = kExcitationMixed;
    bool parameterLimitation = false;
    bool medianFilterForPdfVuv = false;
    bool slurSmoothing = false;
    bool equalization = false;
    uint64_t fadeOutFrames = 0;
    // The output is read one whole frame per read, aligned to blocks, without rate change.
    bool realtimeSpeedControl = false;
    bool unbiasedInterpolationRatioForTiming = false;
    bool useMaxMsdWeightAmongVoices = false;
    bool longPhonemeSmoothing = false;
    uint64_t longPhonemeSmoothingFrames = 20;
    std::string longPhonemeSmoothingPatterns;
    int32_t mlpgType = kMlpgFixed;
    uint64_t mlpgBlockSizeForNotMsdStream = 600;
    uint64_t mlpgBlockSizeForMsdStream = 1200;
    uint64_t mlpgCrossfadeLengthForNotMsdStream = 100;
    uint64_t mlpgCrossfadeLengthForMsdStream = 400;
    std::string mlpgPatternsToDivide;
    std::string mlpgPatternsNotToDivide;
    std::string mlpgPatternsToDivideLongPhrase;
    double mlpgMinPackageLength = std::numeric_limits<double>::max();
    uint64_t mlpgSideBufferSize = 3;
    std::string vibratoPatternsToDivide;
    std::string vibratoPatternsNotToDivide;
    std::string generationSkippingPatterns;
    uint64_t spectrumChangerNumSteps = 0;
    bool spectrumChangerLogScaleStepFlag = true;
    double spectrumChangerAveragingRate = 1.0;
    // Without a delimiter pair the extractors are not valid.
    LabelContextExtractor currentPhonemeField;
    LabelContextExtractor toneField;
    bool useGivenExcitation = false;
};

} // namespace hvsinger2
