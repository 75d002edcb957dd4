#pragma once
// The acoustic-model half of a neural voice: about seventy voice settings read into typed, checked
// values (defaults, bounds, per-style lists and codes), the DNN manager that runs the voice's models
// and the check that the models' sizes agree with the settings. After a successful load it is a
// read-only record that any number of synthesizers and their workers read at once.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Configuration.h"
#include "engine/foundation/Stream.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/score/StatusCode.h"
#include "engine/voicebase/DnnDurationModifier.h"
#include "engine/voicemodel/IDnnManager.h"

namespace hvsinger2
{

// Bounds equal to this are no bound.
constexpr double kNoBound = -1e10;

// Frames by which each window of the convolutional models overlaps its neighbours: the blocks the
// graph reads are the window minus this, so a voice whose CNN windows are not longer is refused.
constexpr uint64_t kCnnCrossfadeFrames = 200;

// The key's value read as a double: `defaultValue` when it is absent or empty (unchanged, even
// outside the bounds), else raised to `lower` or, failing that, lowered to `upper`.
double GetClampedDouble(const Configuration& settings, const std::string& key, double defaultValue, double lower,
                        double upper);

// The typed voice settings with their defaults, read directly by the synthesizer. Per-style lists
// have one entry per style once a load has succeeded.
struct DnnVoiceSettings
{
    static constexpr uint32_t kExcitationMixed = 1;
    static constexpr uint32_t kExcitationMlsaFilterBased = 3;

    static constexpr uint32_t kDurationExtensionAllStateDistWithBug = 0;
    static constexpr uint32_t kDurationExtensionAllStateDist = 1;
    static constexpr uint32_t kDurationExtensionOneStateDist = 2;

    // Parameter compression of the volume; in use when shift is not 0 or rate not 1.
    class Compressor
    {
    public:
        virtual ~Compressor() = default;
        void Load(const Configuration& settings);
        void Clear() { *this = Compressor(); }
        bool IsEnabled() const { return shift_ != 0.0 || rate_ != 1.0; }
        double GetThreshold() const { return threshold_; }
        double GetShift() const { return shift_; }
        double GetRate() const { return rate_; }

    private:
        double threshold_ = 0.0;
        double shift_ = 0.0;
        double rate_ = 1.0;
    };

    // Suppression of the first harmonic; in use when the factor is not 1.
    class FirstHarmonicSuppression
    {
    public:
        virtual ~FirstHarmonicSuppression() = default;
        void Load(const Configuration& settings);
        void Clear() { *this = FirstHarmonicSuppression(); }
        bool IsEnabled() const { return factor_ != 1.0; }
        double GetFactor() const { return factor_; }
        // Decibels.
        double GetThreshold() const { return threshold_; }
        double GetMargin() const { return margin_; }

    private:
        double factor_ = 1.0;
        double threshold_ = 25.0;
        double margin_ = 15.0;
    };

    uint64_t majorVersion = 0;
    uint64_t minorVersion = 0;
    // Hertz; 0 means no voice is loaded.
    uint64_t samplingFrequency = 48000;
    // Samples per frame.
    uint64_t framePeriod = 240;
    uint64_t numStates = 5;
    std::vector<uint32_t> languages;
    uint64_t gamma = 0;
    std::vector<double> alpha;
    std::vector<double> minAlpha;
    std::vector<double> maxAlpha;
    double tune = 0.0;
    double minTune = -1.0;
    double maxTune = 1.0;
    double pitchReproducibility = 1.0;
    double maxPitchReproducibility = 1.0;
    double timingReproducibility = 1.0;
    // 0 keeps the filter's own order.
    uint64_t padeOrder = 0;
    // Never 0 once loaded: the CNN stages run in blocks of this many frames.
    uint64_t cnnMinFrames = 1;
    uint64_t bapShiftBeginIndex = 2;
    uint64_t bapShiftEndIndex = 11;
    double voicedExcitationNoiseWeight = 1.0;
    double voicedExcitationPitchWeight = 1.0;
    double unvoicedExcitationNoiseWeight = 1.0;
    // State durations (means of all states, then their variances) and phoneme durations (one mean,
    // one variance), applied in order.
    std::vector<std::unique_ptr<DnnDurationModifier>> durationModifiers;
    std::vector<std::unique_ptr<DnnDurationModifier>> phonemeDurationModifiers;
    std::vector<std::string> realignmentCorePhonemes;
    // Each a label pattern, ":" and a number.
    std::vector<std::string> basicTimingGaps;
    std::vector<double> defaultInterpolationRatio;
    std::vector<double> speakerCode;
    // One code per style (the emotion codes).
    std::vector<std::vector<double>> styleCodes;
    std::vector<std::vector<double>> timbreCodes;
    std::vector<double> durationSpeakerCode;
    std::vector<std::vector<double>> durationStyleCodes;
    // Parallel to `languages`.
    std::vector<std::vector<std::vector<double>>> hmmDurationCodes;
    uint64_t lf0ContextDimensions = 0;
    uint64_t timbreContextDimensions = 0;
    uint64_t emotionContextDimensions = 0;
    uint64_t speakerContextDimensions = 0;
    uint64_t frameContextDimensions = 0;
    uint64_t stateContextDimensions = 0;
    uint64_t phonemeContextDimensions = 0;
    std::vector<std::string> acousticFeatures;
    std::vector<uint64_t> acousticFeatureDimensions;
    std::vector<double> speedRatio;
    std::vector<double> volume;
    std::vector<double> lf0Shift;
    std::vector<double> vuvShift;
    std::vector<std::vector<double>> huskyShift;
    std::vector<std::vector<double>> mgcMultiply;
    std::vector<std::vector<double>> mgcShift;
    uint32_t excitationType = kExcitationMixed;
    std::vector<double> bapThreshold;
    std::vector<double> bapSigmoidGain;
    // 0: no voicing filter.
    uint64_t lf0VuvMajorityFilterSize = 0;
    uint64_t vibVuvMajorityFilterSize = 0;
    bool noiseGateOnC0 = false;
    double noiseGateC0Threshold = 3.0;
    FirstHarmonicSuppression firstHarmonicSuppression;
    Compressor compressor;
    // 0 no time shift, 1 one frame ahead.
    uint64_t mlsaTimeInterpolationType = 0;
    std::string skippingPatterns;
    // "INPUT_EDITABLE_PARAMETER_TYPE" "edited".
    bool inputParametersAreEdited = false;
    // A load without the key sets kDurationExtensionAllStateDistWithBug, which voices are trained on.
    uint32_t durationExtensionType = kDurationExtensionAllStateDist;
};

class DnnVoice : public DnnVoiceSettings
{
public:
    // The voice's label format; it must outlive the voice.
    explicit DnnVoice(const LabelAnalyzer* analyzer);
    virtual ~DnnVoice();
    DnnVoice(const DnnVoice&) = delete;
    DnnVoice& operator=(const DnnVoice&) = delete;

    // Reads the voice settings (a configuration image) and the acoustic-model section from
    // `input`. 0; 2 for content the rules refuse; a DNN manager's own status when its load fails.
    // Stream and memory exceptions pass through; a failed load may leave earlier settings in place.
    StatusCode Load(IInputStream& input, const std::vector<std::string>& libraryFolders);
    // Releases the models and restores every default.
    void Clear();

    // The columns [first, last) of a named acoustic feature in the concatenated feature vector;
    // (0, 0) for a name that is not listed.
    std::pair<uint64_t, uint64_t> GetFeatureRange(const std::string& name) const;
    const std::vector<std::vector<double>>& GetStyleCodes() const { return styleCodes; }
    // The number of styles; at least 1 once a load has succeeded.
    uint64_t GetInterpolationTargetCount() const { return styleCodes.size(); }
    // The language's HMM duration codes, or the style codes for a language that has none.
    const std::vector<std::vector<double>>& GetHmmDurationCodes(uint32_t language) const;
    // Whether the styles' alpha range [smallest minimum, largest maximum] holds [minimum, maximum],
    // to within 1e-9 (a vocoder's 0.6000000000000001 fits a voice's 0.6).
    bool EnclosesAlphaRange(double minimum, double maximum) const;

    const LabelAnalyzer* GetLabelAnalyzer() const { return analyzer_; }
    LabelPatternPool& GetLabelPatternPool() { return patternPool_; }
    const LabelPatternPool& GetLabelPatternPool() const { return patternPool_; }
    // Null before a successful load.
    IDnnManager* GetDnnManager() const { return dnnManager_.get(); }

private:
    StatusCode ReadSettings(const Configuration& settings);
    StatusCode LoadDnnManager(const Configuration& settings, IInputStream& input,
                              const std::vector<std::string>& libraryFolders);
    bool ModelSizesAgree() const;
    void ResetSettings();

    const LabelAnalyzer* analyzer_;
    LabelPatternPool patternPool_;
    std::unique_ptr<IDnnManager> dnnManager_;
};

} // namespace hvsinger2
