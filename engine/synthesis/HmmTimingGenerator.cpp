/*
 * Builds the chain of stages that turns HMM duration models into timing. Construct asks
 * BuildModelStage for one stage per kind of model; the request goes down through languages and
 * voices, and the results are joined on the way back up, voices by the style ratios and languages
 * by a selector. The duration decider and the timing decision are set on those stages, and top_ is
 * the end of the chain. Stages point at each other, the voices and the ratio without owning them,
 * so Clear takes the chain down as a whole before Construct builds a new one.
 */
#include "engine/synthesis/HmmTimingGenerator.h"

#include "engine/hmm/HmmParameterInterpolator.h"
#include "engine/hmm/HmmVoice.h"
#include "engine/signal/LanguageSelector.h"
#include "engine/synthesis/ConverterFromPdfToParameter.h"
#include "engine/synthesis/ParameterModifier.h"
#include "engine/synthesis/TimingCoreFinder.h"

#include <limits>

namespace hvsinger2
{

HmmTimingGenerator::HmmTimingGenerator(const HmmVoiceSetManager& voices, const LabelAnalyzer&,
                                       IInterpolationRatio* ratio)
    : TimingGenerator("HmmTimingGenerator"), voices_(voices), ratio_(ratio)
{
}

// Clear has to be called here: once the base destructor runs, this override can no longer be
// reached and the converters and releasers held by this class are gone.
HmmTimingGenerator::~HmmTimingGenerator()
{
    Clear();
}

void HmmTimingGenerator::ReleaseTimingCaches()
{
    for (IParameterCacheReleaser* releaser : timingReleasers_)
        releaser->ReleaseCache();
}

void HmmTimingGenerator::Clear()
{
    // These are borrowed pointers into the chain, so they are dropped before the stages are;
    // otherwise ReleaseTimingCaches could reach a destroyed one.
    timingReleasers_.clear();
    ForgetChain();
    ratioConverters_.clear();
    DestroyStages();
    states_ = 0;
}

bool HmmTimingGenerator::SetGapTable(const std::vector<std::string>& texts)
{
    return tuner_ != nullptr && tuner_->SetGapTable(texts);
}

bool HmmTimingGenerator::SetReproducibility(double reproducibility)
{
    return tuner_ != nullptr && tuner_->SetReproducibility(reproducibility);
}

// Ratios given before the chain is built are refused, not kept for later, so this belongs after
// Construct.
bool HmmTimingGenerator::SetSpeedRatios(const std::vector<double>& ratios)
{
    return durationDecider_ != nullptr && durationDecider_->SetSpeedRatios(ratios);
}

StatusCode HmmTimingGenerator::Construct(const SynthesisConfiguration& configuration)
{
    // This test comes before Clear, so a manager without voices leaves an earlier chain standing.
    const HmmVoiceSetManager::LanguageModule* first = voices_.GetModule(0);
    if (first == nullptr || first->GetVoiceSet().GetVoiceCount() == 0)
        return StatusCode(StatusCode::kArgumentError);
    Clear();
    // Set after Clear, which zeroes it. The first voice of the first language speaks for all, so
    // the voices are expected to share one state count; 255 is accepted, 256 refused.
    states_ = first->GetVoiceSet().GetVoice(0).GetStatesPerPhoneme();
    // Timing records hold the state index and count in 8 bits.
    if (states_ == 0 || states_ > std::numeric_limits<uint8_t>::max())
        return StatusCode(StatusCode::kArgumentError);

    IRandomAccessParameter<double>* states = BuildModelStage(ModelKind::kStateDuration, configuration);
    if (states == nullptr)
        return StatusCode(StatusCode::kArgumentError);
    // Unlike the state durations, a null here does not end the build at once: it is passed on, and
    // BuildDurationDecider's answer settles it.
    IRandomAccessParameter<double>* phonemes = BuildModelStage(ModelKind::kPhonemeDuration, configuration);
    if (!BuildDurationDecider(configuration, ratio_, states, phonemes))
        return StatusCode(StatusCode::kLogicError);

    if (configuration.realignTiming)
    {
        // Voices without gap models still build; they get no tuner.
        if (IRandomAccessParameter<double>* gaps = BuildModelStage(ModelKind::kRealignmentShift, configuration))
            tuner_ = Own(std::make_unique<TimingTuner>(gaps, &timeline_, 0));
    }
    if (!BuildTimingDecision(configuration, tuner_, timingReleasers_))
        return StatusCode(StatusCode::kLogicError);
    if (configuration.realignTiming)
    {
        // The finder wraps top_ and takes its place, so this must follow BuildTimingDecision.
        // Without core scores the chain keeps its earlier end.
        if (IRandomAccessParameter<double>* scores = BuildModelStage(ModelKind::kRealignmentCore, configuration))
            top_ = Own(std::make_unique<TimingCoreFinder>(top_, scores));
    }
    return top_ != nullptr ? StatusCode() : StatusCode(StatusCode::kLogicError);
}

// A kind counts as present only if every language has it: one language without it makes the whole
// result null. A single language is returned bare, with no selector in between.
IRandomAccessParameter<double>* HmmTimingGenerator::BuildModelStage(ModelKind kind,
                                                                    const SynthesisConfiguration& configuration)
{
    std::vector<std::pair<int32_t, IRandomAccessParameter<double>*>> languages;
    for (uint64_t m = 0; m < voices_.GetModuleCount(); ++m)
    {
        const HmmVoiceSetManager::LanguageModule* module = voices_.GetModule(m);
        IRandomAccessParameter<double>* stage = BuildLanguageStage(*module, kind, configuration);
        if (stage == nullptr)
            return nullptr;
        languages.emplace_back(module->GetLanguage(), stage);
    }
    if (languages.empty())
        return nullptr;
    if (languages.size() == 1)
        return languages.front().second;

    auto* selector = Own(std::make_unique<LanguageSelector>(&timeline_));
    for (const auto& [language, stage] : languages)
    {
        if (!selector->AddStage(language, stage))
            return nullptr;
    }
    return selector;
}

IRandomAccessParameter<double>* HmmTimingGenerator::BuildLanguageStage(const HmmVoiceSetManager::LanguageModule& module,
                                                                       ModelKind kind,
                                                                       const SynthesisConfiguration& configuration)
{
    const HmmVoiceSet& set = module.GetVoiceSet();
    std::vector<IRandomAccessParameter<double>*> stages;
    for (uint64_t v = 0; v < set.GetVoiceCount(); ++v)
    {
        // A voice that lacks this kind is left out, so the count of stages can be smaller than the
        // count of voices.
        if (IRandomAccessParameter<double>* stage = BuildVoiceStage(set.GetVoice(v), kind, configuration))
            stages.push_back(stage);
    }
    if (stages.empty())
        return nullptr;
    // A lone stage needs no mixing, so the style ratio is not compared with it.
    if (stages.size() == 1)
        return stages.front();

    // The language's duration codes spread each style over its voices.
    IInterpolationRatio* ratio = ratio_;
    const std::vector<std::vector<double>>& mapping = module.GetDurationCodes();
    if (!mapping.empty())
    {
        auto converter = std::make_unique<InterpolationRatioConverter>(ratio_);
        if (!converter->SetRows(mapping))
            return nullptr;
        // The plain pointer is taken before the move, which empties converter. ratioConverters_
        // then keeps the object alive for the interpolator.
        ratio = converter.get();
        ratioConverters_.push_back(std::move(converter));
    }
    // The ratio must have one entry per style row, or one per stage when there are no codes. Two
    // styles over three voices pass with two rows; without codes, 3 against 2 gives null.
    const uint64_t entries = mapping.empty() ? stages.size() : mapping.size();
    if (entries != ratio_->GetNumberOfRatios())
        return nullptr;

    auto* interpolator = Own(std::make_unique<HmmParameterInterpolator>(
        ratio, &timeline_, configuration.unbiasedInterpolationRatioForTiming));
    for (IRandomAccessParameter<double>* stage : stages)
        interpolator->PushBackGenerator(stage);
    return interpolator;
}

// The realignment kinds set no rules, so their stage is never wrapped in a modifier. An empty
// model gives null, which the caller takes as a voice to leave out.
IRandomAccessParameter<double>* HmmTimingGenerator::BuildVoiceStage(const HmmVoice& voice, ModelKind kind,
                                                                    const SynthesisConfiguration& configuration)
{
    const HmmModel* model = nullptr;
    const HmmVoiceModifiers* rules = nullptr;
    switch (kind)
    {
    case ModelKind::kStateDuration:
        model = &voice.GetStateDurationModel();
        rules = &voice.GetStateDurationRules();
        break;
    case ModelKind::kPhonemeDuration:
        model = &voice.GetPhonemeDurationModel();
        rules = &voice.GetPhonemeDurationRules();
        break;
    case ModelKind::kRealignmentCore:
        model = &voice.GetRealignmentCoreModel();
        break;
    case ModelKind::kRealignmentShift:
        model = &voice.GetRealignmentShiftModel();
        break;
    }
    if (model->IsEmpty())
        return nullptr;
    IRandomAccessParameter<double>* stage =
        Own(std::make_unique<ConverterFromPdfToParameter>(model, &timeline_, model->GetVectorLength(), model->IsMsd()));
    // Rules are pushed in the voice's order and stay owned by the voice, which therefore has to
    // outlive this stage.
    if (configuration.parameterModification && rules != nullptr && !rules->empty())
    {
        auto* modifier = Own(std::make_unique<ParameterModifier>(stage, &timeline_));
        for (const auto& rule : *rules)
            modifier->PUshModifier(rule.get());
        stage = modifier;
    }
    return stage;
}

} // namespace hvsinger2
