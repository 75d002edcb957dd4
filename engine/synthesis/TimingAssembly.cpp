// The timing side of a synthesizer's graph: the style ratios of each label and the timing
// generator, from the voice's duration network or, without one, from its HMM voices.

#include "engine/synthesis/ChainSupport.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/synthesis/DnnTimingGenerator.h"
#include "engine/synthesis/HmmTimingGenerator.h"
#include "engine/voicemodel/HmmVoiceSet.h"
#include "engine/voicemodel/ModelName.h"

#include <algorithm>

namespace hvsinger2
{
namespace
{

using namespace chain;

constexpr auto kDurationModel = static_cast<int32_t>(kDnnModelDurnn);

} // namespace

// Sets the style weights and the label ratio first, because both kinds of generator take the ratio
// in their constructor, then builds one generator. A generator is registered and handed over only
// after its whole setup succeeds; a refused one is destroyed on return.
StatusCode DnnSynthesizer::BuildTiming(const SynthesisConfiguration& configuration)
{
    // The size is at least 1 even when the voice reports no interpolation targets, so styles[0]
    // exists. The first style starts with the full weight.
    std::vector<double> styles(std::max<uint64_t>(1, voice_.GetInterpolationTargetCount()), 0.0);
    styles[0] = 1.0;
    overrides_.SetStartingStyles(styles);
    blockAligned_ = configuration.realtimeSpeedControl;
    SetLabelRatio(std::make_unique<InterpolationRatio>(&GetStyleRatio(), &pdfSequenceInfo_));

    const IDnnManager* manager = voice_.GetDnnManager();
    // Once this model exists the choice is final: a failed setup below refuses the build and does
    // not fall back to the HMM voices.
    if (manager != nullptr && manager->GetModel(kDurationModel, 0) != nullptr)
    {
        auto generator = std::make_unique<DnnTimingGenerator>(voice_, analyzer_, GetLabelRatio());
        if (!generator->Construct(configuration).IsSuccess() ||
            !generator->SetExtensionType(static_cast<int>(voice_.durationExtensionType)))
            return kRefused;
        // The model cache and the timing cache are entered at their own levels, so a release can
        // start from either.
        RegisterReleaser(kDurationModelLevel, generator->GetModelCacheReleaser());
        RegisterReleaser(kTimingLevel, generator->GetTimingCacheReleaser());
        SetTimingGenerator(std::move(generator));
        return kBuilt;
    }

    if (hmmVoices_ == nullptr || hmmVoices_->GetModuleCount() == 0)
        return kRefused;
    auto generator = std::make_unique<HmmTimingGenerator>(*hmmVoices_, analyzer_, GetLabelRatio());
    bool built = generator->Construct(configuration).IsSuccess();
    // Each step runs only if those before it succeeded. An empty gap table or a reproducibility of
    // exactly 1.0 skips its setter and leaves the generator as constructed.
    built = built && (voice_.basicTimingGaps.empty() || generator->SetGapTable(voice_.basicTimingGaps));
    built =
        built && (voice_.timingReproducibility == 1.0 || generator->SetReproducibility(voice_.timingReproducibility));
    built = built && generator->SetSpeedRatios(voice_.speedRatio);
    if (!built)
        return kRefused;
    // The pointer must be taken before the move, after which generator.get() is null; the object
    // itself stays at the same address.
    RegisterReleaser(kTimingLevel, generator.get());
    SetTimingGenerator(std::move(generator));
    return kBuilt;
}

} // namespace hvsinger2
