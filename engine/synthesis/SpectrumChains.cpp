// The chains of the features the second convolutional model gives: the all-pass constant of the
// mel-cepstrum mixed per style, the mel-cepstrum (c0 from the volume chain), the band aperiodicity
// with the huskiness applied, and the neural vocoder's latent features.

#include "engine/signal/BapParameterShifter.h"
#include "engine/signal/FirstHarmonicSuppressor.h"
#include "engine/signal/McepBapConverter.h"
#include "engine/signal/MlsaCheck.h"
#include "engine/signal/ParameterAdder.h"
#include "engine/signal/ParameterInterpolator.h"
#include "engine/signal/ParameterNegativePositiveScaleChanger.h"
#include "engine/signal/SpectrumChanger.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterOverwriter.h"
#include "engine/stages/StyleParameterStages.h"
#include "engine/synthesis/ChainSupport.h"
#include "engine/synthesis/DnnSynthesizer.h"

#include <numeric>

namespace hvsinger2
{
namespace
{

using namespace chain;

using Stage = DnnSynthesizer::Stage;

} // namespace

// Builds one branch per style from the shared user curve and mixes the branches by the frame
// ratios. The result is also left in shiftedAlphaCache, which BuildSpectrumChain reads when first
// harmonic suppression is on, so this chain has to be built before that one.
StatusCode DnnSynthesizer::BuildAlphaChain(const SynthesisConfiguration& configuration)
{
    // The user moves alpha in [-1, 1]; each style maps that onto its own [MIN_ALPHA, MAX_ALPHA].
    const uint64_t styles = voice_.GetInterpolationTargetCount();
    // The three tables are indexed by style below, so each needs an entry for every style.
    if (voice_.alpha.size() < styles || voice_.minAlpha.size() < styles || voice_.maxAlpha.size() < styles)
        return kMalformed;
    Stage* source = CreateGlobalAlphaSource();
    Stage* stage = CacheAs(source, 1, kGlobalLevel, "ORIGINAL_ALPHA");
    // Forced frame values are limited to the same [-1, 1] range before they reach the user's
    // curve.
    if (configuration.forcedFrameParameters)
        stage = CreateOverwriterWithLimits(stage, "ALPHA", {-1.0}, {1.0});
    ExclusiveFullParameterCache<double>* user = CreateFullCache(stage, 1, kCurveLevel, "ALPHA");
    std::vector<Stage*> perStyle;
    for (uint64_t i = 0; i < styles && user != nullptr; ++i)
    {
        Stage* reader = CreateCacheReader(user, i == 0 ? stage : nullptr);
        // Negative and positive values get separate scales, because the style's alpha need not lie
        // midway between its limits. With alpha 0.5, minimum 0.4 and maximum 0.7, a user value of
        // -1 gives 0.5 - 0.1 = 0.4, and 0.5 gives 0.5 + 0.1 = 0.6.
        Stage* scaled = CreateNegativePositiveScaleChanger(reader, voice_.alpha[i] - voice_.minAlpha[i],
                                                           voice_.maxAlpha[i] - voice_.alpha[i]);
        auto* constant = OwnStage(std::make_unique<ConstantParameterGenerator<double>>());
        constant->SetConstant({voice_.alpha[i]});
        auto* adder = OwnStage(std::make_unique<ParameterAdder>());
        adder->PushBackGenerator(constant);
        adder->PushBackGenerator(scaled);
        perStyle.push_back(adder);
    }
    // No branches exist when the voice has no styles or the user cache could not be made; there is
    // then nothing to mix.
    Stage* mixed = perStyle.empty() ? nullptr : CreateInterpolator(GetFrameRatio(), perStyle);
    stage = CacheAs(mixed, 1, kCurveLevel, "SHIFTED_ALPHA", &shiftedAlphaCache);
    return RegisterStage("SHIFTED_ALPHA", WithReach(stage, 0)) ? kBuilt : kTaken;
}

// Takes the coefficients above c0 from the second model, adjusts them per style, joins c0 from its
// own chain in front, and adds the optional filters. The "C0" stage must be registered beforehand,
// and with suppression enabled also "LF0_WITH_VIBRATO" and "SHIFTED_ALPHA".
StatusCode DnnSynthesizer::BuildSpectrumChain(const SynthesisConfiguration& configuration)
{
    Range c0;
    Range rest;
    // A voice describes the mel-cepstrum either as one feature, split here after its first value,
    // or as the two features MGC0 and MGC1.
    if (const Range mgc = FeatureRange(voice_, "MGC"); !mgc.Empty())
    {
        c0 = {mgc.first, mgc.first + 1};
        rest = {mgc.first + 1, mgc.last};
    }
    else
    {
        c0 = FeatureRange(voice_, "MGC0");
        rest = FeatureRange(voice_, "MGC1");
    }
    const uint64_t d1 = CacheWidth(cnn1Cache);
    // Feature positions count through the first model's outputs and then the second's. With d1 =
    // 3, a range starting at 4 is column 1 of the second model; one starting below d1 would make
    // that subtraction wrap. The c0 range is only checked for width, since its values come from
    // the "C0" stage.
    if (c0.Width() != 1 || rest.Empty() || rest.first < d1)
        return kMalformed;

    Stage* stage = SliceOfModelOutput(cnn2Cache, CacheWidth(cnn2Cache), rest.first - d1, rest.Width(), head_);
    if (stage != nullptr && !voice_.mgcMultiply.empty())
    {
        // Scaling and shifting happen before c0 is joined, so index 0 is the first coefficient
        // after c0, and the volume is not touched by these tables.
        auto* multiplier = OwnStage(std::make_unique<StyleParameterMultiplier<double>>(stage, GetFrameRatio()));
        multiplier->SetTable(voice_.mgcMultiply);
        multiplier->SetBeginIndex(0);
        stage = multiplier;
    }
    stage = CreateStyleShifter(stage, GetFrameRatio(), voice_.mgcShift, 0);
    stage = CreateConcatenator({FindStage("C0"), stage}, {1, rest.Width()});

    // Every stage here works frame by frame; the suppressor reads the pitch and alpha of its frame.
    uint64_t reach = ReachOf("C0");
    const uint64_t order = GetTotalFeatureDimension("MGC");
    if (voice_.firstHarmonicSuppression.IsEnabled())
    {
        // The suppressor brings in two more inputs, so an edit to pitch or alpha also affects this
        // stage; the reach has to cover all three.
        reach = SynthesisGraph::ReachThrough({reach, ReachOf("LF0_WITH_VIBRATO"), ReachOf("SHIFTED_ALPHA")});
        stage =
            CreateFirstHarmonicSuppressor(stage, CreateCacheReader(lf0WithVibratoCache, FindStage("LF0_WITH_VIBRATO")),
                                          CreateCacheReader(shiftedAlphaCache));
    }
    // Zero steps together with an averaging rate of exactly 1.0 leaves the changer out; either
    // setting alone is enough to insert it.
    if (stage != nullptr &&
        (configuration.spectrumChangerNumSteps != 0 || configuration.spectrumChangerAveragingRate != 1.0))
    {
        stage = OwnStage(std::make_unique<SpectrumChanger>(
            stage, order, static_cast<double>(voice_.samplingFrequency), configuration.spectrumChangerNumSteps,
            configuration.spectrumChangerLogScaleStepFlag, configuration.spectrumChangerAveragingRate));
    }
    if (stage != nullptr && usesGivenExcitation_)
    {
        // The caller's excitation may be any signal: only a stable filter is run over it.
        const double meanAlpha = voice_.alpha.empty() ? 0.0
                                                      : std::accumulate(voice_.alpha.begin(), voice_.alpha.end(), 0.0) /
                                                            static_cast<double>(voice_.alpha.size());
        // The check takes the order without c0, so 25 coefficients give 24, and the zero case
        // avoids wrapping. It uses one constant alpha, the plain mean over the styles (0.42 and
        // 0.46 give 0.44), not the mixed curve in "SHIFTED_ALPHA".
        stage = OwnStage(std::make_unique<MlsaCheck>(stage, order == 0 ? 0 : order - 1, meanAlpha));
        // The prefetcher is added last so that the work done ahead includes the check and every
        // stage before it.
        stage = CreatePrefetcher(stage, c0.Width() + rest.Width(),
                                 FramesIn(voice_, configuration.excitationPrefetchingTime), kOutputLevel, "");
    }
    return RegisterStage("MGC", WithReach(stage, reach)) ? kBuilt : kTaken;
}

// Handles two voice layouts: band values taken straight from the model and shifted by the
// huskiness, or a coded form whose first value, BAP0, is put back from the "HUSKY" stage. Both
// need "HUSKY" registered first, and both end in the same prefetcher.
StatusCode DnnSynthesizer::BuildAperiodicityChain()
{
    const Range bap = BandAperiodicityRange(voice_);
    if (bap.Empty())
        return kMalformed;
    const uint64_t d1 = CacheWidth(cnn1Cache);
    const uint64_t d2 = CacheWidth(cnn2Cache);
    // Guards the subtraction of d1 below, as the slice is taken from the second model's output.
    if (bap.first < d1)
        return kMalformed;
    const Range bap0 = FeatureRange(voice_, "BAP0");
    Stage* stage = nullptr;
    if (bap0.Empty())
    {
        // Without BAP0 there is no conversion step on this path, so the model itself must supply
        // all 22 values.
        if (bap.Width() != 22)
            return kMalformed;
        Stage* slice = SliceOfModelOutput(cnn2Cache, d2, bap.first - d1, bap.Width());
        Stage* negatedHusky = CreateScaleConverter(FindStage("HUSKY"), -1.0, 0, 1);
        if (slice != nullptr && negatedHusky != nullptr)
        {
            auto shifter = std::make_unique<BapParameterShifter>(slice, negatedHusky);
            // A band range the shifter does not accept leaves the stage null, and the prefetcher
            // is then skipped.
            if (shifter->SetRange(voice_.bapShiftBeginIndex, voice_.bapShiftEndIndex))
            {
                // The shifted bands are held within 0 and 1, however large the huskiness offset
                // is.
                shifter->SetLimits(0.0, 1.0);
                stage = OwnStage(std::move(shifter));
            }
        }
    }
    else
    {
        // The recovered huskiness stream is a single column, so it can only stand in for a BAP0 of
        // width 1.
        if (bap0.Width() != 1)
            return kRefused;
        Stage* slice = SliceOfModelOutput(cnn2Cache, d2, bap.first - d1, bap.Width());
        // The negated huskiness is BAP0 again, edits included.
        Stage* recovered = CreateScaleConverter(FindStage("HUSKY"), -1.0, 0, 1);
        // BAP0 is counted in front of the other coded values: with 4 of them, coded is 5 and the
        // concatenator joins widths 1 and 4.
        const uint64_t coded = bap0.Width() + bap.Width();
        stage = CreateConcatenator({recovered, slice}, {1, coded - 1});
        // The coded vector is converted only when the excitation asks for 22 values; otherwise it
        // is passed on in coded form.
        if (stage != nullptr && GetExcitationBapDimension() == 22)
            stage = OwnStage(std::make_unique<McepBapConverter>(stage, 2, coded, 0));
    }
    if (stage != nullptr)
    {
        // One second ahead, so the vocoder's pull rarely waits for the models.
        stage = CreatePrefetcher(stage, GetExcitationBapDimension(), FramesIn(voice_, 1.0), kCurveLevel, "");
    }
    // The shift, the conversion and the prefetch work frame by frame.
    return RegisterStage("BAP", WithReach(stage, ReachOf("HUSKY"))) ? kBuilt : kTaken;
}

// Cuts the latent features out of the second model's output and registers them with no further
// processing, so no user edit or style table is applied here.
StatusCode DnnSynthesizer::BuildLatentChain()
{
    const Range lat = FeatureRange(voice_, "LAT");
    // Latent features are optional: a voice without them counts as built, and no "LAT" stage is
    // registered.
    if (lat.Empty())
        return kBuilt;
    const uint64_t d1 = CacheWidth(cnn1Cache);
    // As in the other chains, a range starting inside the first model's outputs is rejected before
    // d1 is subtracted from it.
    if (lat.first < d1)
        return kMalformed;
    Stage* stage = SliceOfModelOutput(cnn2Cache, CacheWidth(cnn2Cache), lat.first - d1, lat.Width());
    return RegisterStage("LAT", stage) ? kBuilt : kTaken;
}

} // namespace hvsinger2
