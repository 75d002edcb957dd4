// The chains of the features the first convolutional model gives (volume, vibrato, pitch,
// huskiness) and the input of the second model. Each chain caches its feature before the user's
// curve (released with the global parameters, level 4) and after it (released with the curves,
// level 5), so an edit re-runs only what lies behind its overwriter and never the models.

#include "engine/signal/NoiseGate.h"
#include "engine/signal/ParameterCompressor.h"
#include "engine/signal/ParameterNegativePositiveScaleChanger.h"
#include "engine/signal/PitchTuner.h"
#include "engine/signal/TunelessController.h"
#include "engine/signal/VibratoManager.h"
#include "engine/signal/VuvMedianFilter.h"
#include "engine/stages/ExclusivePartialParameterCache.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterOverwriter.h"
#include "engine/stages/ParameterShifter.h"
#include "engine/stages/ParameterSlicer.h"
#include "engine/stages/SequenceInverseInterpolator.h"
#include "engine/stages/StyleParameterStages.h"
#include "engine/synthesis/ChainSupport.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/synthesis/SequenceInterpolator.h"

#include <algorithm>

namespace hvsinger2
{
namespace
{

using namespace chain;

using Stage = DnnSynthesizer::Stage;

// What it assumes where no voiced frame is in reach.
const std::vector<double> kDefaultLogF0{5.0};
const std::vector<double> kDefaultVibrato{20.0, 6.0};

} // namespace

uint64_t DnnSynthesizer::CacheWidth(IParameterCache<double>* cache)
{
    return cache == nullptr ? 0 : cache->GetVectorLength();
}

DnnSynthesizer::Stage* DnnSynthesizer::SliceOfModelOutput(IParameterCache<double>* cache, uint64_t width,
                                                          uint64_t begin, uint64_t length, Stage* source)
{
    return CreateSlicer(CreateCacheReader(cache, source), width, begin, length);
}

DnnSynthesizer::Stage* DnnSynthesizer::CacheAs(Stage* stage, uint64_t width, int level, const std::string& name,
                                               IParameterCache<double>** kept)
{
    ExclusiveFullParameterCache<double>* cache = CreateFullCache(stage, width, level, name);
    if (kept != nullptr)
        *kept = cache;
    // The reader opens the stages behind the cache, so opening the graph's head opens every chain.
    return CreateCacheReader(cache, stage);
}

DnnSynthesizer::Stage* DnnSynthesizer::VoicingMajority(Stage* stage, uint64_t width, uint64_t window, uint64_t& reach)
{
    if (stage == nullptr || window == 0)
        return stage;
    // The voicing flag is the last column.
    auto* filter = OwnStage(std::make_unique<VuvMedianFilter>(stage, width, width - 1));
    filter->SetThreshold(0.5);
    filter->SetWindowLength(window);
    reach = SynthesisGraph::ReachThrough({reach}, filter->GetFramesAfter());
    return filter;
}

StatusCode DnnSynthesizer::BuildVolumeChain()
{
    Range c0 = FeatureRange(voice_, "MGC");
    if (c0.Empty())
        c0 = FeatureRange(voice_, "MGC0");
    // Reach: the gate's ramps look ahead through quiet frames; the rest works frame by frame.
    const uint64_t reach = voice_.noiseGateOnC0 ? NoiseGate::kRampLength : 0;
    Stage* stage = SliceOfModelOutput(cnn1Cache, CacheWidth(cnn1Cache), c0.first, 1);
    if (stage != nullptr && voice_.compressor.IsEnabled())
    {
        auto* compressor = OwnStage(std::make_unique<ParameterCompressor>(stage));
        compressor->Set(0, voice_.compressor.GetThreshold(), voice_.compressor.GetShift(), voice_.compressor.GetRate());
        stage = compressor;
    }
    stage = CreateNoiseGate(stage, timingGenerator_.get(), kGlobalLevel);
    stage = AttachGlobalParameter(stage, "C0");
    stage = CacheAs(stage, 1, kGlobalLevel, "ORIGINAL_C0");
    stage = CreateOverwriter(stage, "C0");
    stage = CacheAs(stage, 1, kCurveLevel, "C0");
    return RegisterStage("C0", WithReach(stage, reach)) ? kBuilt : kTaken;
}

StatusCode DnnSynthesizer::BuildVibratoChain()
{
    const Range vib = FeatureRange(voice_, "VIB");
    if (vib.Empty())
        return kBuilt;
    const uint64_t w = vib.Width();
    uint64_t reach = 0;
    Stage* stage = SliceOfModelOutput(cnn1Cache, CacheWidth(cnn1Cache), vib.first, w);
    if (w == 3)
        stage = VoicingMajority(stage, 3, voice_.vibVuvMajorityFilterSize, reach);
    stage = AttachGlobalParameter(stage, "VIB");
    if (!RegisterStage("ORIGINAL_VIB_WITH_VUV", stage))
        return kTaken;
    if (w > 2)
        stage = CreateSequenceInverseInterpolator(stage, w - 1);
    stage = CacheAs(stage, 2, kGlobalLevel, "ORIGINAL_VIB");
    if (!RegisterStage("ORIGINAL_VIB", stage))
        return kTaken;
    stage = CreateOverwriter(stage, "VIB");
    stage = CacheAs(stage, 2, kCurveLevel, "VIB");
    return RegisterStage("VIB", WithReach(stage, reach)) ? kBuilt : kTaken;
}

StatusCode DnnSynthesizer::BuildPitchChain(const SynthesisConfiguration& configuration)
{
    const Range lf0 = FeatureRange(voice_, "LF0");
    if (lf0.Empty())
        return kMalformed;
    const uint64_t w = lf0.Width();
    ITimingInfoGetter* timing = timingGenerator_.get();
    uint64_t reach = 0;
    Stage* stage = SliceOfModelOutput(cnn1Cache, CacheWidth(cnn1Cache), lf0.first, w);
    if (w == 2)
        stage = VoicingMajority(stage, 2, voice_.lf0VuvMajorityFilterSize, reach);
    using StyleChanger = ParameterChangerAccordingToStyle<double>;
    stage = CreateStyleChanger(stage, GetFrameRatio(), StyleChanger::kAdd, voice_.lf0Shift, 0, 1);
    if (w > 1)
        stage = CreateStyleChanger(stage, GetFrameRatio(), StyleChanger::kAdd, voice_.vuvShift, 1, 2);

    const LabelContextExtractor& tone = configuration.toneField;
    if (tone.IsValid())
    {
        Stage* tune = CacheAs(CreateGlobalPitchTuneSource(), 1, kGlobalLevel, "ORIGINAL_PITCH_TUNE");
        if (!RegisterStage("ORIGINAL_PITCH_TUNE", tune))
            return kTaken;
        if (configuration.forcedFrameParameters)
            tune = CreateOverwriterWithLimits(tune, "PITCH_TUNE", {-1.0}, {1.0});
        tune = CacheAs(tune, 1, kCurveLevel, "PITCH_TUNE");
        if (!RegisterStage("PITCH_TUNE", tune))
            return kTaken;
        if (tune != nullptr && voice_.tune != 0.0)
        {
            // The user's [-1, 1] maps onto [MIN_TUNE, MAX_TUNE] around the voice's own tune.
            tune = CreateNegativePositiveScaleChanger(tune, voice_.tune - voice_.minTune, voice_.maxTune - voice_.tune);
            auto* shifter = OwnStage(std::make_unique<ParameterShifter<double>>(tune));
            shifter->SetChange(0, voice_.tune);
            tune = shifter;
        }
        if (stage != nullptr && tune != nullptr && timing != nullptr)
        {
            auto* controller = OwnStage(std::make_unique<TunelessController>(stage, tune, timing, tone, w, 0));
            RegisterReleaser(kCurveLevel, controller);
            stage = controller;
            reach = SynthesisGraph::ReachThrough({reach}, TunelessController::kLookAhead);
            if (voice_.pitchReproducibility != 1.0)
            {
                auto* tuner = OwnStage(std::make_unique<PitchTuner>(stage, timing, tone));
                tuner->SetRatio(voice_.pitchReproducibility);
                stage = tuner;
            }
        }
        else
        {
            stage = nullptr;
        }
    }

    stage = AttachGlobalParameter(stage, "LF0");
    if (w > 1)
    {
        stage = CacheAs(stage, w, kGlobalLevel, "ORIGINAL_LF0_WITH_VUV", &originalLf0WithVuvCache);
        stage = CreateSequenceInverseInterpolator(stage, w - 1);
    }
    stage = CacheAs(stage, 1, kGlobalLevel, "ORIGINAL_LF0");
    stage = CreateOverwriter(stage, "LF0");
    stage = CacheAs(stage, 1, kCurveLevel, "LF0");
    if (!RegisterStage("LF0", WithReach(stage, reach)))
        return kTaken;

    if (Stage* vibrato = FindStage("VIB"); vibrato != nullptr && stage != nullptr && timing != nullptr)
    {
        auto manager = std::make_unique<VibratoManager>(stage, vibrato, timing, &analyzer_,
                                                        static_cast<double>(voice_.framePeriod) /
                                                            static_cast<double>(voice_.samplingFrequency));
        if (!manager->SetDividePatterns(configuration.vibratoPatternsToDivide) ||
            !manager->SetKeepPatterns(configuration.vibratoPatternsNotToDivide))
            return kTaken;
        RegisterReleaser(kCurveLevel, manager.get());
        reach = SynthesisGraph::ReachThrough({reach, ReachOf(vibrato)}, manager->GetLookAhead());
        stage = OwnStage(std::move(manager));
    }
    stage = CacheAs(stage, 1, kCurveLevel, "LF0_WITH_VIBRATO", &lf0WithVibratoCache);
    return RegisterStage("LF0_WITH_VIBRATO", WithReach(stage, reach)) ? kBuilt : kTaken;
}

StatusCode DnnSynthesizer::BuildHuskinessChain(const SynthesisConfiguration& configuration)
{
    const Range bap = BandAperiodicityRange(voice_);
    if (bap.Empty())
        return kMalformed;
    const Range bap0 = FeatureRange(voice_, "BAP0");
    Stage* stage = nullptr;
    if (bap0.Empty())
    {
        // Huskiness is a curve of its own; the aperiodicity chain applies it to the bands.
        if (bap.Width() != 22)
            return kMalformed;
        stage = CreateGlobalHuskySource();
    }
    else
    {
        if (bap0.Width() != 1)
            return kRefused;
        stage = SliceOfModelOutput(cnn1Cache, CacheWidth(cnn1Cache), bap0.first, 1);
        stage = CreateScaleConverter(stage, -1.0, 0, 1);
        stage = CreateStyleShifter(stage, GetFrameRatio(), voice_.huskyShift, 0);
        stage = AttachGlobalParameter(stage, "HUSKY");
    }
    stage = CacheAs(stage, 1, kGlobalLevel, "ORIGINAL_HUSKY");
    if (configuration.forcedFrameParameters)
        stage = CreateOverwriterWithLimits(stage, "HUSKY", {-20.0}, {20.0});
    stage = CacheAs(stage, 1, kCurveLevel, "HUSKY");
    return RegisterStage("HUSKY", WithReach(stage, 0)) ? kBuilt : kTaken;
}

DnnSynthesizer::Stage* DnnSynthesizer::BuildSecondModelInput(Stage* head)
{
    if (!voice_.inputParametersAreEdited)
        return CreateCacheReader(cnn1Cache, head);

    const uint64_t d1 = CacheWidth(cnn1Cache);
    std::vector<Stage*> parts;
    std::vector<uint64_t> widths;
    uint64_t column = 0;
    // The frames after a frame of this input that an edit's change reaches it from.
    uint64_t reach = 0;
    for (size_t i = 0; i < voice_.acousticFeatures.size() && column < d1; ++i)
    {
        const std::string& name = voice_.acousticFeatures[i];
        const uint64_t featureWidth =
            i < voice_.acousticFeatureDimensions.size() ? voice_.acousticFeatureDimensions[i] : 0;
        const uint64_t width = std::min(featureWidth, d1 - column);
        Stage* part = nullptr;
        if (name == "LF0" || name == "VIB")
        {
            // Unvoiced frames are unset after the user's curve; the model wants values and a voicing
            // column again.
            Stage* reader = CreateCacheReader(FindFullCache(name));
            if (reader != nullptr && width > 0)
            {
                auto interpolator = std::make_unique<SequenceInterpolator<double>>(
                    reader, width - 1, name == "LF0" ? &kDefaultLogF0 : &kDefaultVibrato, kInterpolationSearchFrames);
                RegisterReleaser(kCurveLevel, interpolator.get());
                part = OwnStage(std::move(interpolator));
            }
            reach = SynthesisGraph::ReachThrough({reach, ReachOf(name)}, kInterpolationSearchFrames);
        }
        else if (name == "BAP0")
        {
            part = CreateScaleConverter(CreateCacheReader(FindFullCache("HUSKY")), -1.0, 0, 1);
            reach = SynthesisGraph::ReachThrough({reach, ReachOf("HUSKY")});
        }
        else if (name == "MGC0" || name == "MGC")
        {
            part = CreateCacheReader(FindFullCache("C0"));
            reach = SynthesisGraph::ReachThrough({reach, ReachOf("C0")});
        }
        else
        {
            part = SliceOfModelOutput(cnn1Cache, d1, column, width);
        }
        parts.push_back(part);
        widths.push_back(width);
        column += width;
    }
    if (parts.empty())
        return nullptr;
    secondModelInputReach_ = reach;
    if (head != nullptr)
    {
        parts.push_back(head);
        widths.push_back(0);
    }
    return CreateConcatenator(parts, widths);
}

} // namespace hvsinger2
