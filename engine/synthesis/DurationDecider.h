#pragma once
// Decides how many frames every state lasts from the duration models' means and variances: each
// phoneme's state statistics (and, where the voice has one, the whole phoneme's) are fused, scaled
// by the user's speed and the styles' speed ratios, then fitted to the frames the caller requires
// with one common ratio of variance, and rounding is settled frame by frame where it costs least.

#include "engine/score/LabelContextExtractor.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/IInterpolationRatio.h"
#include "engine/synthesis/IDurationDecider.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace hvsinger2
{

class DurationDecider : public IDurationDecider
{
public:
    static constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

    // Per-voice speed ratios weighted by the interpolation ratios of a phoneme.
    class SpeedRatio
    {
    public:
        explicit SpeedRatio(IInterpolationRatio* ratio) : ratio_(ratio) {}
        virtual ~SpeedRatio() = default;

        // 1.0 without speed ratios. Raises SynthesizerException when the phoneme has no ratios.
        double GetRatio(uint64_t phoneme);
        // A non-empty list must have one value per voice of the interpolation ratio.
        bool SetSpeedRatios(const std::vector<double>& ratios);

    private:
        IInterpolationRatio* ratio_;
        std::vector<double> speedRatios_;
        std::vector<double> weights_;
    };

    struct StateDuration
    {
        double mean = 0.0;
        double variance = 0.0;
        uint64_t minimum = 1;
        uint64_t maximum = kUnlimited;
        uint64_t frames = 0;
    };

    // The state source has one row per phoneme: N means, then N variances. The phoneme source, when
    // given, has one row per phoneme: mean and variance of the whole phoneme. Neither is owned.
    DurationDecider(IRandomAccessParameter<double>* stateSource, IInterpolationRatio* ratio, uint64_t statesPerPhoneme,
                    bool allowSkippingStates, IRandomAccessParameter<double>* phonemeSource);

    bool Open(const ILabel& labels) override;
    void Close() override;
    // Raises SynthesizerException when not opened or when the states lie beyond the labels.
    bool DecideDuration(uint64_t first, uint64_t count, uint64_t total, std::vector<uint64_t>& out) override;

    // Limited to [0.01, 100].
    void SetSpeed(double speed);
    double GetSpeed() const { return speed_; }
    // x <= 0 is refused.
    bool SetMaxVariance(double variance);
    bool SetSpeedRatios(const std::vector<double>& ratios) { return speedRatio_.SetSpeedRatios(ratios); }
    // A leading "sil" lasts one frame, a trailing one 1 to 5 frames per state; the extractor finds the
    // current phoneme of a label.
    void EnableShortenedSilence(const LabelContextExtractor& currentPhoneme);
    // 0: the fit sums the raw means; 1: means within each state's limits; 2: as 1, and a phoneme is
    // lengthened through one state.
    void SetExtensionType(int type) { extensionType_ = type; }
    int GetExtensionType() const { return extensionType_; }
    bool HasPhonemeSource() const { return phonemeSource_ != nullptr; }

    // Fits n records to `target` frames.
    void SetSpecifiedDuration(StateDuration* records, uint64_t n, uint64_t target) const;

private:
    bool ReadStatistics(uint64_t firstPhoneme, uint64_t phonemes);
    void FusePhoneme(uint64_t phoneme, StateDuration* states, double mean, double variance);
    double FittingMean(const StateDuration& state) const;

    IRandomAccessParameter<double>* stateSource_;
    SpeedRatio speedRatio_;
    uint64_t statesPerPhoneme_;
    bool shortenedSilence_ = false;
    int extensionType_ = 0;
    LabelContextExtractor currentPhoneme_;
    bool allowSkippingStates_;
    IRandomAccessParameter<double>* phonemeSource_;
    double speed_ = 1.0;
    double maxVariance_ = -10000000000.0;
    std::vector<StateDuration> records_;
    const ILabel* labels_ = nullptr;
    GeneratedParameters<double> stateRows_;
    GeneratedParameters<double> phonemeRows_;
    mutable std::vector<double> costs_;
};

} // namespace hvsinger2
