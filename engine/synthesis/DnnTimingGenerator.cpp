/*
 * Builds the chain of stages that turns a voice's duration network into phoneme timing. Construct
 * wires labels and duration codes into the network, keeps its output in one full cache, and splits
 * each cached row between the duration decider and, with realigned timing, the gap tuner. The
 * stages point at each other and at engine_, so Clear takes them down in a set order and Construct
 * begins with it. Two release lists keep network output apart from decided timing, so a caller can
 * drop the second and still reuse the first.
 */
#include "engine/synthesis/DnnTimingGenerator.h"

#include "engine/signal/CodeGenerator.h"
#include "engine/signal/ConstCodeGenerator.h"
#include "engine/signal/Crossfader.h"
#include "engine/signal/DnnLabelConverter.h"
#include "engine/signal/DnnParameterConverter.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterSlicer.h"
#include "engine/synthesis/DnnRealignmentScore.h"
#include "engine/synthesis/ParameterModifier.h"
#include "engine/synthesis/TimingCoreFinder.h"
#include "engine/synthesis/TimingDrivenStages.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/IDnnManager.h"
#include "engine/voicemodel/ModelName.h"

#include <algorithm>
#include <cstdint>

namespace hvsinger2
{

// modelCache_ and timingCache_ are bound to the two lists by reference, so releasers that
// Construct adds later are reached without rebinding.
DnnTimingGenerator::DnnTimingGenerator(const DnnVoice& voice, const LabelAnalyzer& analyzer, IInterpolationRatio* ratio)
    : TimingGenerator("DnnTimingGenerator"), voice_(voice), analyzer_(analyzer), ratio_(ratio)
{
}

// Inside a destructor the call resolves to this class's Clear, and the teardown runs while engine_
// and the cache lists still exist.
DnnTimingGenerator::~DnnTimingGenerator()
{
    Clear();
}

void DnnTimingGenerator::ReleaseCache()
{
    modelCache_.ReleaseCache();
    timingCache_.ReleaseCache();
}

void DnnTimingGenerator::HoldModelCache(bool held)
{
    if (durationModelCache_ != nullptr)
        durationModelCache_->HoldFrames(held);
}

void DnnTimingGenerator::ReleaseModelRows(const std::vector<bool>& unchanged)
{
    if (durationModelCache_ == nullptr || engine_.GetModel() == nullptr)
        return;
    // A segment length of 0 would keep the loop below at its first block forever, hence at least
    // 1.
    const uint64_t block = std::max<uint64_t>(engine_.GetModel()->GetSegmentLength(), 1);
    // With blocks of 4 and 10 phonemes of which only number 5 changed, the blocks start at 0, 4
    // and 8, and just the second is released, with ReleaseRows(4, 8).
    for (uint64_t first = 0; first < unchanged.size(); first += block)
    {
        const uint64_t end = std::min<uint64_t>(first + block, unchanged.size());
        if (!std::all_of(unchanged.begin() + static_cast<std::ptrdiff_t>(first),
                         unchanged.begin() + static_cast<std::ptrdiff_t>(end), [](bool kept) { return kept; }))
            durationModelCache_->ReleaseRows(first, first + block);
    }
    // Rows from the flag count onwards have no flag to keep them, so they go as well; an empty
    // vector releases from row 0.
    durationModelCache_->ReleaseRows(unchanged.size(), UINT64_MAX);
}

void DnnTimingGenerator::Clear()
{
    // The caches are reached through the two lists, so this has to come before the lists are
    // emptied.
    ReleaseCache();
    modelReleasers_.clear();
    timingReleasers_.clear();
    ForgetChain();
    engine_.Clear();
    DestroyStages();
    // Last made, first destroyed.
    while (!ownedCaches_.empty())
        ownedCaches_.pop_back();
    // The pointer does not own the cache; null makes HoldModelCache and ReleaseModelRows do
    // nothing instead of touching a destroyed one.
    durationModelCache_ = nullptr;
    states_ = 0;
}

bool DnnTimingGenerator::SetExtensionType(int type)
{
    // With realigned timing the two tail values go to the tuner and the decider gets no phoneme
    // source, so this type is refused there.
    if (durationDecider_ == nullptr || (type == static_cast<int>(DnnVoiceSettings::kDurationExtensionOneStateDist) &&
                                        !durationDecider_->HasPhonemeSource()))
        return false;
    durationDecider_->SetExtensionType(type);
    return true;
}

// A row holds emotionLength values, plus the speaker code's size if there is one: the codeWidth
// that Construct joins to the context. Without styles emotionLength is 0 and the loop sets
// nothing.
IRandomAccessParameter<double>* DnnTimingGenerator::BuildCodeStage(uint64_t emotionLength)
{
    auto* position = Own(std::make_unique<PositionController<double>>(&timeline_));
    auto* codes = Own(std::make_unique<CodeGenerator>(ratio_, position, 0, emotionLength));
    for (size_t style = 0; style < voice_.durationStyleCodes.size(); ++style)
    {
        if (!codes->SetCode(style, voice_.durationStyleCodes[style]))
            return nullptr;
    }
    if (voice_.durationSpeakerCode.empty())
        return codes;
    return Own(std::make_unique<ConstCodeGenerator>(codes, emotionLength, voice_.durationSpeakerCode.size(),
                                                    voice_.durationSpeakerCode));
}

// A failure returns midway and leaves the stages built so far in place; the next Construct or
// Clear removes them.
StatusCode DnnTimingGenerator::Construct(const SynthesisConfiguration& configuration)
{
    Clear();
    states_ = voice_.numStates;
    if (states_ == 0)
        return StatusCode(StatusCode::kArgumentError);

    IDnnManager* manager = voice_.GetDnnManager();
    const DnnModel* model = manager != nullptr ? manager->GetModel(kDnnModelDurnn, 0) : nullptr;
    const DnnLabelCompiler* compiler = manager != nullptr ? manager->GetLabelCompiler(kDnnModelDurnn, 0) : nullptr;
    if (model == nullptr || compiler == nullptr)
        return StatusCode(StatusCode::kArgumentError);
    if (const StatusCode attached = engine_.SetModel(model); !attached.IsSuccess())
        return attached;

    // One row per phoneme: the phoneme context, then the duration codes.
    const uint64_t frameContext = voice_.frameContextDimensions;
    const uint64_t stateContext = voice_.stateContextDimensions;
    const uint64_t phonemeContext = voice_.phonemeContextDimensions;
    const uint64_t contextWidth = voice_.speakerContextDimensions + voice_.emotionContextDimensions +
                                  voice_.timbreContextDimensions + voice_.lf0ContextDimensions + frameContext +
                                  stateContext + phonemeContext;
    const uint64_t emotionLength = voice_.durationStyleCodes.empty() ? 0 : voice_.durationStyleCodes.front().size();
    const uint64_t codeWidth = voice_.durationSpeakerCode.size() + emotionLength;
    const uint64_t inputs = model->GetNumInputDimensions();
    // With 5 states the network must give 12 outputs: 5 means, 5 variances and 2 values for the
    // phoneme.
    const uint64_t outputs = model->GetNumOutputDimensions();
    // Widths the wiring below cannot serve would fail every read.
    if (inputs != phonemeContext + codeWidth || outputs != 2 * states_ + 2)
        return StatusCode(StatusCode::kArgumentError);

    auto* position = Own(std::make_unique<PositionController<double>>(&timeline_));
    auto* labels = Own(std::make_unique<DnnLabelConverter>(compiler, position, &timeline_));
    if (phonemeContext != 0)
        labels->AddRange(frameContext + stateContext, frameContext + stateContext + phonemeContext);
    auto* context = Own(std::make_unique<ParameterSlicer<double>>(labels, contextWidth));
    // With 4 frame and 25 state values ahead of 300 phoneme values, the slice starts at 29 and
    // takes 300.
    context->Set(frameContext + stateContext, phonemeContext);
    IRandomAccessParameter<double>* input = context;
    if (codeWidth != 0)
    {
        IRandomAccessParameter<double>* codes = BuildCodeStage(emotionLength);
        if (codes == nullptr)
            return StatusCode(StatusCode::kArgumentError);
        auto* joined = Own(std::make_unique<ParameterConcatenator<double>>());
        // The order fixes the input columns: context first, then codes, together the input width
        // checked above.
        joined->PushBackGenerator(context, phonemeContext);
        joined->PushBackGenerator(codes, codeWidth);
        input = joined;
    }

    auto* network = Own(std::make_unique<DnnParameterConverter>(&engine_, input, 0, inputs, outputs, 1,
                                                                GetDnnModelKindName(kDnnModelDurnn)));
    auto* crossfader = Own(std::make_unique<Crossfader>(network, &timeline_, outputs, model->GetSegmentLength(), 0));
    // Releasing follows list order, so the crossfader is released before the cache it feeds.
    modelReleasers_.push_back(crossfader);
    auto cache = std::make_unique<ExclusiveFullParameterCache<double>>(crossfader, outputs, nullptr);
    // Taken before the move below; moving the unique_ptr leaves the cache itself at the same
    // address.
    durationModelCache_ = cache.get();
    modelReleasers_.push_back(durationModelCache_);
    ownedCaches_.push_back(std::move(cache));

    // The N state means and N variances; then the two values after them.
    auto* stateReader = Own(std::make_unique<ParameterCacheReader<double>>(durationModelCache_, crossfader));
    auto* stateSource = Own(std::make_unique<ParameterSlicer<double>>(stateReader, outputs));
    stateSource->Set(0, 2 * states_);
    // A second reader on the same cache, so both parts of a row come from one network run.
    auto* tailReader = Own(std::make_unique<ParameterCacheReader<double>>(durationModelCache_, nullptr));
    auto* tail = Own(std::make_unique<ParameterSlicer<double>>(tailReader, outputs));
    tail->Set(2 * states_, 2);

    IRandomAccessParameter<double>* states = stateSource;
    IRandomAccessParameter<double>* phonemes = nullptr;
    if (configuration.realignTiming)
    {
        // The gaps before the notes; a voice whose gap settings do not hold times without a tuner.
        auto tuner = std::make_unique<TimingTuner>(tail, &timeline_, 0);
        if ((voice_.basicTimingGaps.empty() || tuner->SetGapTable(voice_.basicTimingGaps)) &&
            tuner->SetReproducibility(voice_.timingReproducibility))
            tuner_ = Own(std::move(tuner));
    }
    else
    {
        // FusePhoneme reads these two values as the mean and variance of the whole phoneme's
        // length.
        phonemes = tail;
    }

    if (configuration.parameterModification)
    {
        // An empty rule list adds no stage. The voice keeps its rules and the modifier gets plain
        // pointers to them.
        const auto wrap = [this](IRandomAccessParameter<double>* source, const auto& modifiers)
        {
            if (modifiers.empty())
                return source;
            auto* modifier = Own(std::make_unique<ParameterModifier>(source, &timeline_));
            for (const auto& rule : modifiers)
                modifier->PUshModifier(rule.get());
            // The cast matches the type of the other return, since a lambda with a deduced return
            // type needs the same type in both.
            return static_cast<IRandomAccessParameter<double>*>(modifier);
        };
        states = wrap(states, voice_.durationModifiers);
        if (phonemes != nullptr)
            phonemes = wrap(phonemes, voice_.phonemeDurationModifiers);
    }

    // The order of the test matters: durationDecider_ is used only once BuildDurationDecider has
    // succeeded.
    if (!BuildDurationDecider(configuration, ratio_, states, phonemes) ||
        !durationDecider_->SetSpeedRatios(voice_.speedRatio))
        return StatusCode(StatusCode::kLogicError);
    if (!BuildTimingDecision(configuration, tuner_, timingReleasers_))
        return StatusCode(StatusCode::kLogicError);

    if (configuration.realignTiming)
    {
        auto score = std::make_unique<DnnRealignmentScore>(&timeline_, &analyzer_);
        // The local pointer still owns the score here, so a refused pattern destroys it on return.
        if (!score->SetCorePhonemes(voice_.realignmentCorePhonemes))
            return StatusCode(StatusCode::kStreamError);
        auto* scores = Own(std::move(score));
        // Wraps whatever top_ is by now, so it has to stay the last stage added.
        top_ = Own(std::make_unique<TimingCoreFinder>(top_, scores));
    }
    return StatusCode();
}

} // namespace hvsinger2
