#pragma once
// The timing of a voice without a duration network: the state and phoneme durations (and, with
// realigned timing, the note gaps and core scores) come from the duration models of its HMM voices,
// a PDF per phoneme, mixed over the voices of a language by the style ratios and chosen by the
// label's language.

#include "engine/score/LabelAnalyzer.h"
#include "engine/stages/IInterpolationRatio.h"
#include "engine/stages/InterpolationRatio.h"
#include "engine/synthesis/TimingGenerator.h"
#include "engine/voicemodel/HmmVoiceSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class HmmModel;
class HmmVoice;

class HmmTimingGenerator : public TimingGenerator
{
public:
    // The duration models of each HMM voice.
    enum class ModelKind
    {
        kStateDuration,
        kPhonemeDuration,
        kRealignmentCore,
        kRealignmentShift,
    };

    // None is owned; all outlive the generator. The ratio gives each phoneme's style mix. The HMM
    // voices read labels through their own label format, so the analyzer is not needed.
    HmmTimingGenerator(const HmmVoiceSetManager& voices, const LabelAnalyzer& analyzer, IInterpolationRatio* ratio);
    ~HmmTimingGenerator() override;

    // 0; 5 without voices, states or state durations, or with more states than a timing record
    // holds (255); 6 when the maximum variance or the maximum
    // duration rate is refused.
    StatusCode Construct(const SynthesisConfiguration& configuration) override;
    void Clear() override;
    // The timing caches.
    void ReleaseCache() override { ReleaseTimingCaches(); }

    // False without a timing tuner (timing not realigned, or the voices lack gap models).
    bool SetGapTable(const std::vector<std::string>& texts);
    bool SetReproducibility(double reproducibility);
    // False without a duration decider, or for a list that is not one ratio per style.
    bool SetSpeedRatios(const std::vector<double>& ratios);

    // The stage of one kind of model over the phoneme time line, for every language and voice;
    // null when a language has none of that kind or its voices do not fit the style ratio.
    IRandomAccessParameter<double>* BuildModelStage(ModelKind kind, const SynthesisConfiguration& configuration);

private:
    void ReleaseTimingCaches() override;
    IRandomAccessParameter<double>* BuildLanguageStage(const HmmVoiceSetManager::LanguageModule& module, ModelKind kind,
                                                       const SynthesisConfiguration& configuration);
    IRandomAccessParameter<double>* BuildVoiceStage(const HmmVoice& voice, ModelKind kind,
                                                    const SynthesisConfiguration& configuration);

    const HmmVoiceSetManager& voices_;
    IInterpolationRatio* ratio_;
    std::vector<std::unique_ptr<InterpolationRatioConverter>> ratioConverters_;
    std::vector<IParameterCacheReleaser*> timingReleasers_;
};

} // namespace hvsinger2
