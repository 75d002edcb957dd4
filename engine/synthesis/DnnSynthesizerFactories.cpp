// The factories through which the graph assembly and the feature chains build the synthesizer's
// graph: each creates one stage (or passes its input on when the voice does not need the stage),
// enters it in the lists that own, release or run it, and returns it; a null input gives null.

#include "engine/signal/CodeGenerator.h"
#include "engine/signal/ConstCodeGenerator.h"
#include "engine/signal/DnnLabelConverter.h"
#include "engine/signal/FirstHarmonicSuppressor.h"
#include "engine/signal/LabelLogF0Generator.h"
#include "engine/signal/LanguageSelector.h"
#include "engine/signal/NoiseGate.h"
#include "engine/signal/ParameterInterpolator.h"
#include "engine/signal/ParameterNegativePositiveScaleChanger.h"
#include "engine/signal/ParameterScaleConverter.h"
#include "engine/signal/ParameterTimeShifter.h"
#include "engine/stages/ConstantParameterGenerator.h"
#include "engine/stages/ExclusivePartialParameterCache.h"
#include "engine/stages/ParameterAccessController.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/ParameterOverwriter.h"
#include "engine/stages/ParameterShifter.h"
#include "engine/stages/ParameterSlicer.h"
#include "engine/stages/SequenceInverseInterpolator.h"
#include "engine/stages/StyleParameterStages.h"
#include "engine/synthesis/ChainSupport.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/synthesis/GenerationSkipper.h"
#include "engine/synthesis/TimingDrivenStages.h"

#include <cmath>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

// A stateful skipper keeps its upper chain's state every second while it reads in sequence, so a
// jump into a phrase sings at most that second again. A checkpoint of the eleven-band excitation
// takes about 68 KB (its ring and filters), one of the vocoder about 6 KB, so 64 MiB a skipper
// keeps a quarter of an hour of sung frames; past it no more are taken.
constexpr double kCheckpointSeconds = 1.0;
// The braces make the constant 64 bits wide before the shift: 64 shifted by 20 is 67108864 bytes.
// At about 68 KB a checkpoint that holds just under a thousand of them.
constexpr uint64_t kCheckpointBytes = uint64_t{64} << 20;

// ln 20 and ln 20000: the log F0 of the lowest and highest pitch a curve may hold.
constexpr double kLowestLogF0 = 2.995732273553991;
constexpr double kHighestLogF0 = 9.903487552536127;

// One column's permitted range, used by CreateOverwriter to build its table of limits. A column
// that is not in the table gets no limit set there.
struct Limits
{
    uint64_t column;
    double lower;
    double upper;
};

} // namespace

// An empty name makes an anonymous cache that cannot be looked up later. A name that is already
// registered is refused before anything is built, so a failed call leaves no cache, generator or
// releaser behind. A null result can therefore mean a duplicate name as well as a null stage.
ExclusiveFullParameterCache<double>* DnnSynthesizer::CreateFullCache(Stage* stage, uint64_t width, int level,
                                                                     const std::string& name)
{
    if (stage == nullptr || (!name.empty() && FindFullCache(name) != nullptr))
        return nullptr;
    // The owning list takes the cache first and hands back the plain pointer, which the
    // registrations below then share without owning it.
    auto* cache = OwnCache(std::make_unique<ExclusiveFullParameterCache<double>>(stage, width, tasks_));
    RegisterAsyncGenerator(cache);
    RegisterReleaser(level, cache);
    if (!name.empty())
        RegisterFullCache(name, cache);
    return cache;
}

// Partial caches share one set of names with the full ones: both factories check FindFullCache and
// enter themselves through RegisterFullCache, so a partial cache cannot take the name of a full
// cache, nor the reverse.
ExclusivePartialParameterCache<double>* DnnSynthesizer::CreatePartialCache(Stage* stage, uint64_t width, int level,
                                                                           const std::string& name)
{
    if (stage == nullptr || (!name.empty() && FindFullCache(name) != nullptr))
        return nullptr;
    auto* cache = OwnCache(std::make_unique<ExclusivePartialParameterCache<double>>(stage, width, tasks_));
    RegisterAsyncGenerator(cache);
    RegisterReleaser(level, cache);
    if (!name.empty())
        RegisterFullCache(name, cache);
    return cache;
}

// The result is typed as a plain stage because it may be the input itself. With zero prefetch
// frames nothing is created or registered, and SetPrefetcher is not called, so whatever prefetcher
// was set before stays as it is.
DnnSynthesizer::Stage* DnnSynthesizer::CreatePrefetcher(Stage* stage, uint64_t width, uint64_t prefetchFrames,
                                                        int level, const std::string& name)
{
    if (stage == nullptr)
        return nullptr;
    if (prefetchFrames == 0)
        return stage;
    auto* prefetcher =
        OwnStage(std::make_unique<ParameterPrefetcher<double>>(stage, tasks_, width, prefetchFrames, name));
    RegisterAsyncGenerator(prefetcher);
    RegisterReleaser(level, prefetcher);
    SetPrefetcher(prefetcher);
    return prefetcher;
}

// Only the cache is required. The source is handed on unchecked, so a null source does not stop
// the reader from being built.
ParameterCacheReader<double>* DnnSynthesizer::CreateCacheReader(IParameterCache<double>* cache, Stage* source)
{
    if (cache == nullptr)
        return nullptr;
    return OwnStage(std::make_unique<ParameterCacheReader<double>>(cache, source));
}

PositionController<double>* DnnSynthesizer::CreatePositionController(ITimingInfoGetter* timing)
{
    if (timing == nullptr)
        return nullptr;
    return OwnStage(std::make_unique<PositionController<double>>(timing));
}

ParameterAccessController<double>* DnnSynthesizer::CreateAccessController(Stage* stage, uint64_t beginColumn)
{
    if (stage == nullptr)
        return nullptr;
    return OwnStage(std::make_unique<ParameterAccessController<double>>(stage, beginColumn));
}

PdfParameterAligner<double>* DnnSynthesizer::CreatePdfAligner(Stage* stage, ITimingInfoGetter* timing,
                                                              uint64_t statesPerPhoneme)
{
    if (stage == nullptr || timing == nullptr)
        return nullptr;
    return OwnStage(std::make_unique<PdfParameterAligner<double>>(stage, timing, statesPerPhoneme));
}

// Converts the labels to the frame-level part of the context, columns 0 up to
// frameContextDimensions. When that dimension is 0 the converter is still built and returned, but
// without a range.
DnnLabelConverter* DnnSynthesizer::CreateFrameLabelConverter(Stage* stage, ITimingInfoGetter* timing,
                                                             const DnnLabelCompiler* compiler)
{
    if (stage == nullptr || timing == nullptr || compiler == nullptr)
        return nullptr;
    auto* converter = OwnStage(std::make_unique<DnnLabelConverter>(compiler, stage, timing));
    if (voice_.frameContextDimensions != 0)
        converter->AddRange(0, voice_.frameContextDimensions);
    return converter;
}

// Covers the columns that follow the frame-level ones, so together the two converters split one
// label vector without overlap. With 3 frame, 4 state and 5 phoneme dimensions, the frame
// converter has the range 0 to 3 and this one the ranges 3 to 7 and 7 to 12, each end being the
// start of the next.
DnnLabelConverter* DnnSynthesizer::CreateStateLabelConverter(Stage* stage, ITimingInfoGetter* timing,
                                                             const DnnLabelCompiler* compiler)
{
    if (stage == nullptr || timing == nullptr || compiler == nullptr)
        return nullptr;
    auto* converter = OwnStage(std::make_unique<DnnLabelConverter>(compiler, stage, timing));
    const uint64_t f = voice_.frameContextDimensions;
    const uint64_t s = voice_.stateContextDimensions;
    const uint64_t p = voice_.phonemeContextDimensions;
    // A zero dimension adds no range, so an empty one such as 3 to 3 is never passed on.
    if (s != 0)
        converter->AddRange(f, f + s);
    if (p != 0)
        converter->AddRange(f + s, f + s + p);
    return converter;
}

// The two vectors run in parallel: languages[i] is served by converters[i], hence the demand for
// equal, nonzero lengths.
LanguageSelector* DnnSynthesizer::CreateLanguageSelector(ITimingInfoGetter* timing,
                                                         const std::vector<int32_t>& languages,
                                                         const std::vector<Stage*>& converters)
{
    if (timing == nullptr || languages.empty() || converters.empty() || languages.size() != converters.size())
        return nullptr;
    // The selector stays in a local pointer until each language has been accepted. If AddStage
    // refuses one, the early return destroys the half-filled selector and the synthesizer never
    // owns it.
    auto selector = std::make_unique<LanguageSelector>(timing);
    for (size_t i = 0; i < languages.size(); ++i)
    {
        if (!selector->AddStage(languages[i], converters[i]))
            return nullptr;
    }
    return OwnStage(std::move(selector));
}

// Stages are matched to ratios by position, so there must be as many stages as the ratio source
// reports, and the caller must pass them in the order of the ratios.
ParameterInterpolator* DnnSynthesizer::CreateInterpolator(IInterpolationRatio* ratio, const std::vector<Stage*>& stages)
{
    if (ratio == nullptr || stages.empty() || stages.size() != ratio->GetNumberOfRatios())
        return nullptr;
    auto* interpolator = OwnStage(std::make_unique<ParameterInterpolator>(ratio));
    for (Stage* stage : stages)
        interpolator->PushBackGenerator(stage);
    return interpolator;
}

ParameterNegativePositiveScaleChanger*
DnnSynthesizer::CreateNegativePositiveScaleChanger(Stage* reader, double negativeScale, double positiveScale)
{
    if (reader == nullptr)
        return nullptr;
    auto* changer = OwnStage(std::make_unique<ParameterNegativePositiveScaleChanger>(reader));
    changer->SetScale(negativeScale, positiveScale);
    return changer;
}

// Scales the columns from firstColumn up to but not including endColumn; with 2 and 5 the factor
// is set on columns 2, 3 and 4. A factor of exactly 1.0 would change nothing, so the input is
// returned and no stage is added.
DnnSynthesizer::Stage* DnnSynthesizer::CreateScaleConverter(Stage* stage, double factor, uint64_t firstColumn,
                                                            uint64_t endColumn)
{
    if (stage == nullptr)
        return nullptr;
    if (factor == 1.0)
        return stage;
    auto* converter = OwnStage(std::make_unique<ParameterScaleConverter>(stage));
    for (uint64_t column = firstColumn; column < endColumn; ++column)
        converter->SetChange(column, factor);
    return converter;
}

// The voice may reserve either no column or one column for the label's log F0. With 0 the input
// passes through; with 1 the generator is added; a larger dimension is not supported and gives
// null, which callers must not confuse with the pass-through case.
DnnSynthesizer::Stage* DnnSynthesizer::CreateLabelLogF0Generator(Stage* stage, ITimingInfoGetter* timing,
                                                                 const LabelContextExtractor& toneExtractor)
{
    if (stage == nullptr || timing == nullptr)
        return nullptr;
    if (voice_.lf0ContextDimensions == 0)
        return stage;
    if (voice_.lf0ContextDimensions != 1)
        return nullptr;
    return OwnStage(std::make_unique<LabelLogF0Generator>(stage, timing, toneExtractor));
}

// Writes the voice's fixed speaker code behind the log F0, timbre and emotion columns. With
// dimensions 1, 2 and 3 for those, the speaker code begins at column 6.
DnnSynthesizer::Stage* DnnSynthesizer::CreateSpeakerCodeGenerator(Stage* stage)
{
    if (stage == nullptr)
        return nullptr;
    const uint64_t width = voice_.speakerContextDimensions;
    if (width == 0)
        return stage;
    // A code longer than its columns is refused, while a shorter one is filled with zeros at the
    // end: with a width of 4, the code 1, 0 becomes 1, 0, 0, 0. The padding is done on a copy, so
    // the voice settings stay as they were.
    if (voice_.speakerCode.size() > width)
        return nullptr;
    std::vector<double> code = voice_.speakerCode;
    code.resize(width, 0.0);
    const uint64_t offset =
        voice_.lf0ContextDimensions + voice_.timbreContextDimensions + voice_.emotionContextDimensions;
    return OwnStage(std::make_unique<ConstCodeGenerator>(stage, offset, width, std::move(code)));
}

// Shared by the emotion and timbre factories, which check the stage before calling; here the ratio
// alone is checked. The index of a code in the list is its style number, so the order of the codes
// must match the order of the ratio's styles.
DnnSynthesizer::Stage* DnnSynthesizer::CreateCodeGenerator(Stage* stage, IInterpolationRatio* ratio, uint64_t offset,
                                                           uint64_t width,
                                                           const std::vector<std::vector<double>>& codes)
{
    if (ratio == nullptr)
        return nullptr;
    // Held locally until each code is accepted; a refused code drops the generator and returns
    // null without adding a stage.
    auto generator = std::make_unique<CodeGenerator>(ratio, stage, offset, width);
    for (size_t style = 0; style < codes.size(); ++style)
    {
        if (!generator->SetCode(style, codes[style]))
            return nullptr;
    }
    return OwnStage(std::move(generator));
}

// Emotion columns lie after the log F0 and timbre columns. They follow the frame ratio, whereas
// the timbre codes follow the timbre ratio. If the frame ratio is null, CreateCodeGenerator
// returns null.
DnnSynthesizer::Stage* DnnSynthesizer::CreateEmotionCodeGenerator(Stage* stage, ITimingInfoGetter* timing)
{
    if (stage == nullptr || timing == nullptr)
        return nullptr;
    const uint64_t width = voice_.emotionContextDimensions;
    if (width == 0)
        return stage;
    return CreateCodeGenerator(stage, GetFrameRatio(), voice_.lf0ContextDimensions + voice_.timbreContextDimensions,
                               width, voice_.styleCodes);
}

// Timbre columns start directly after the log F0 columns. This order of log F0, timbre, emotion
// and speaker is spelled out separately in each factory's offset, so a change to it must be made
// in all of them.
DnnSynthesizer::Stage* DnnSynthesizer::CreateTimbreCodeGenerator(Stage* stage, ITimingInfoGetter* timing)
{
    if (stage == nullptr || timing == nullptr)
        return nullptr;
    const uint64_t width = voice_.timbreContextDimensions;
    if (width == 0)
        return stage;
    return CreateCodeGenerator(stage, &GetTimbreRatio(), voice_.lf0ContextDimensions, width, voice_.timbreCodes);
}

// Type 0 needs no shift and passes the input on, type 1 shifts by one frame, and any other value
// is an unsupported voice setting that gives null.
DnnSynthesizer::Stage* DnnSynthesizer::CreateTimeShifter(Stage* stage)
{
    if (stage == nullptr)
        return nullptr;
    switch (voice_.mlsaTimeInterpolationType)
    {
    case 0:
        return stage;
    case 1:
    {
        auto* shifter = OwnStage(std::make_unique<ParameterTimeShifter>(stage));
        shifter->SetShift(1);
        // The shift makes this stage read its input at a different frame than the one asked for,
        // so its reach is worked out from the input's reach plus the shift and recorded with the
        // stage.
        return WithReach(shifter, SynthesisGraph::ReachThrough({ReachOf(stage)}, shifter->GetShift()));
    }
    default:
        return nullptr;
    }
}

// Stages and widths are parallel, and the order of the vector is the order of the columns in the
// result: widths 50 and 1 put the second stage's value in column 50.
ParameterConcatenator<double>* DnnSynthesizer::CreateConcatenator(const std::vector<Stage*>& stages,
                                                                  const std::vector<uint64_t>& widths)
{
    if (stages.empty() || stages.size() != widths.size())
        return nullptr;
    auto* concatenator = OwnStage(std::make_unique<ParameterConcatenator<double>>());
    for (size_t i = 0; i < stages.size(); ++i)
        concatenator->PushBackGenerator(stages[i], widths[i]);
    return concatenator;
}

// The width is that of the reader's whole row, while the slice is given as a start and a length,
// not as a start and an end as in CreateScaleConverter. Begin 50 with length 3 selects columns 50,
// 51 and 52.
ParameterSlicer<double>* DnnSynthesizer::CreateSlicer(Stage* reader, uint64_t width, uint64_t begin, uint64_t length)
{
    if (reader == nullptr)
        return nullptr;
    auto slicer = std::make_unique<ParameterSlicer<double>>(reader, width);
    slicer->Set(begin, length);
    return OwnStage(std::move(slicer));
}

SequenceInverseInterpolator<double>* DnnSynthesizer::CreateSequenceInverseInterpolator(Stage* stage,
                                                                                       uint64_t valueColumns)
{
    if (stage == nullptr)
        return nullptr;
    return OwnStage(std::make_unique<SequenceInverseInterpolator<double>>(stage, valueColumns));
}

// An empty table means that the voice has no shifts per style, so the input passes through. The
// first column tells where in the row the table's values begin to apply.
DnnSynthesizer::Stage* DnnSynthesizer::CreateStyleShifter(Stage* stage, IInterpolationRatio* ratio,
                                                          const std::vector<std::vector<double>>& table,
                                                          uint64_t firstColumn)
{
    if (stage == nullptr || ratio == nullptr)
        return nullptr;
    if (table.empty())
        return stage;
    auto* shifter = OwnStage(std::make_unique<StyleParameterShifter<double>>(stage, ratio));
    shifter->SetTable(table);
    shifter->SetBeginIndex(firstColumn);
    return shifter;
}

// Three settings each mean no change and return the input: mode 0, no values, or an empty column
// range. The range excludes endColumn.
DnnSynthesizer::Stage* DnnSynthesizer::CreateStyleChanger(Stage* stage, IInterpolationRatio* ratio, int mode,
                                                          const std::vector<double>& values, uint64_t firstColumn,
                                                          uint64_t endColumn)
{
    if (stage == nullptr || ratio == nullptr)
        return nullptr;
    if (mode == 0 || values.empty() || firstColumn >= endColumn)
        return stage;
    auto* changer = OwnStage(std::make_unique<ParameterChangerAccordingToStyle<double>>(stage, ratio));
    changer->SetStyleChange(mode, values, firstColumn, endColumn);
    return changer;
}

// The gate is added only when the voice asks for it. It is also registered as a releaser at the
// given level, unlike most single stages here, which are merely owned.
DnnSynthesizer::Stage* DnnSynthesizer::CreateNoiseGate(Stage* stage, ITimingInfoGetter* timing, int level)
{
    if (stage == nullptr || timing == nullptr)
        return nullptr;
    if (!voice_.noiseGateOnC0)
        return stage;
    // In the usual full-context label layout, as in a^b-c+d, the signs - and + enclose the current
    // phoneme, and these are the two delimiters the gate's extractor is given.
    auto* gate = OwnStage(std::make_unique<NoiseGate>(stage, timing, LabelContextExtractor(analyzer_, "-", "+"),
                                                      voice_.noiseGateC0Threshold));
    RegisterReleaser(level, gate);
    return gate;
}

// Needs all three inputs, since it works on the spectrum with the log F0 and the alpha of the same
// frames. The MGC dimension gives it the width of the spectral row.
FirstHarmonicSuppressor* DnnSynthesizer::CreateFirstHarmonicSuppressor(Stage* stage, Stage* logF0, Stage* alpha)
{
    if (stage == nullptr || logF0 == nullptr || alpha == nullptr)
        return nullptr;
    auto* suppressor = OwnStage(std::make_unique<FirstHarmonicSuppressor>(
        stage, logF0, alpha, GetTotalFeatureDimension("MGC"), voice_.samplingFrequency));
    const DnnVoiceSettings::FirstHarmonicSuppression& settings = voice_.firstHarmonicSuppression;
    suppressor->SetFactor(settings.GetFactor());
    suppressor->SetThreshold(settings.GetThreshold());
    suppressor->SetMargin(settings.GetMargin());
    return suppressor;
}

// Wraps the stage so that phonemes matching the patterns yield skipValue instead of being
// generated. For a stateful chain the order of calls matters: its state carriers must have been
// entered through AddStateCarrier before this call, which collects them and clears the list for
// the next chain.
DnnSynthesizer::Stage* DnnSynthesizer::CreateGenerationSkipper(Stage* stage, ITimingInfoGetter* timing,
                                                               const LabelAnalyzer& analyzer,
                                                               const SynthesisConfiguration& configuration,
                                                               double skipValue, bool stateful)
{
    if (stage == nullptr || timing == nullptr)
        return nullptr;
    // The voice's own patterns replace the configured ones completely; the two are not merged.
    const std::string& patterns =
        voice_.skippingPatterns.empty() ? configuration.generationSkippingPatterns : voice_.skippingPatterns;
    std::vector<IStateCarrier*> carriers;
    // Read before the reset below, because the flag describes the chain that ends here and is set
    // back to true for the next one.
    const bool complete = stateCarriersComplete_;
    if (stateful)
    {
        // The swap comes before the return for empty patterns. Otherwise a chain that gets no
        // skipper would leave its carriers behind, and the next stateful skipper would save and
        // restore state belonging to a different chain. A call that is not stateful leaves the
        // list alone.
        carriers.swap(stateCarriers_);
        stateCarriersComplete_ = true;
    }
    if (patterns.empty())
        return stage;
    auto skipper = std::make_unique<GenerationSkipper<double>>(stage, timing, &analyzer, skipValue, voice_.numStates);
    if (!skipper->SetSkippingPatterns(patterns))
        return nullptr;
    skipper->SetUpperCarriesState(stateful);
    auto* owned = OwnStage(std::move(skipper));
    // Checkpoints are taken only if the state of the whole upper chain can be saved. If one
    // carrier is missing, restoring the others would leave the chain with state from two different
    // positions, so the skipper then works without checkpoints.
    if (stateful && complete && !carriers.empty())
    {
        owned->SetCheckpoints(std::move(carriers), chain::FramesIn(voice_, kCheckpointSeconds), kCheckpointBytes);
        // The check captures this synthesizer by pointer, so the skipper must not call it after
        // the synthesizer is gone.
        owned->SetCheckpointCheck([this] { return CheckCheckpoints(); });
        RegisterReleaser(chain::kOutputLevel, owned);
        checkpointedSkippers_.push_back(owned);
    }
    return owned;
}

// A null carrier stands for a stage whose state cannot be saved. It marks the whole chain as
// incomplete until the next stateful call of CreateGenerationSkipper resets the flag; adding
// further valid carriers does not undo it.
void DnnSynthesizer::AddStateCarrier(IStateCarrier* carrier)
{
    if (carrier == nullptr)
        stateCarriersComplete_ = false;
    else
        stateCarriers_.push_back(carrier);
}

// Makes a parameter that has no generated input: a one-column constant of 0 feeds a shifter, and
// the shifter is registered under the name so that changes can reach it. The value is thus the
// change itself, held between the limits, and the limits passed by the callers here all include 0.
DnnSynthesizer::Stage* DnnSynthesizer::CreateGlobalSource(const std::string& name, double lower, double upper)
{
    auto* constant = OwnStage(std::make_unique<ConstantParameterGenerator<double>>());
    constant->SetConstant({0.0});
    auto* shifter = OwnStage(std::make_unique<ParameterShifter<double>>(constant));
    shifter->SetLowerLimit(0, lower);
    shifter->SetUpperLimit(0, upper);
    RegisterParameterChanger(GetGlobalParameters(), name, shifter);
    return shifter;
}

DnnSynthesizer::Stage* DnnSynthesizer::CreateGlobalAlphaSource()
{
    return CreateGlobalSource("ALPHA", -1.0, 1.0);
}

// The limits are half as wide as the -20 to 20 that AttachParameterChanger sets for the same name,
// because here the value starts from the constant 0 and not from a generated stage.
DnnSynthesizer::Stage* DnnSynthesizer::CreateGlobalHuskySource()
{
    return CreateGlobalSource("HUSKY", -10.0, 10.0);
}

DnnSynthesizer::Stage* DnnSynthesizer::CreateGlobalPitchTuneSource()
{
    return CreateGlobalSource("PITCH_TUNE", -1.0, 1.0);
}

DnnSynthesizer::Stage* DnnSynthesizer::AttachGlobalParameter(Stage* stage, const std::string& name)
{
    return AttachParameterChanger(GetGlobalParameters(), stage, name);
}

// Puts a changer behind the stage and enters it in the given table. C0, LF0 and HUSKY have one
// column and get a shifter; VIB has two and gets a scale converter. Any other name, such as ALPHA,
// returns the stage unchanged and registers nothing, so a non-null result does not prove that the
// parameter can be changed.
DnnSynthesizer::Stage* DnnSynthesizer::AttachParameterChanger(ParameterChangerTable& table, Stage* stage,
                                                              const std::string& name)
{
    if (stage == nullptr)
        return nullptr;
    double lower = 0.0;
    double upper = 0.0;
    if (name == "C0")
    {
        lower = -5.0;
        upper = 10.0;
    }
    else if (name == "LF0")
    {
        lower = kLowestLogF0;
        upper = kHighestLogF0;
    }
    else if (name == "HUSKY")
    {
        lower = -20.0;
        upper = 20.0;
    }
    else if (name == "VIB")
    {
        // Vibrato is scaled instead of shifted, and its two columns have their own limits: 0 to
        // 400 for column 0 and 2 to 10 for column 1.
        auto* converter = OwnStage(std::make_unique<ParameterScaleConverter>(stage));
        converter->SetLowerLimit(0, 0.0);
        converter->SetUpperLimit(0, 400.0);
        converter->SetLowerLimit(1, 2.0);
        converter->SetUpperLimit(1, 10.0);
        RegisterParameterChanger(table, name, converter);
        return converter;
    }
    else
    {
        return stage;
    }
    auto* shifter = OwnStage(std::make_unique<ParameterShifter<double>>(stage));
    shifter->SetLowerLimit(0, lower);
    shifter->SetUpperLimit(0, upper);
    RegisterParameterChanger(table, name, shifter);
    return shifter;
}

// Chooses the limits by name. A name other than C0, LF0 and VIB is not an error: it is treated as
// a row with log F0 in column 0 and C0 in column 1. The ranges for C0, LF0 and VIB equal those in
// AttachParameterChanger, and the two places must be changed together to stay equal.
ParameterOverwriter<double>* DnnSynthesizer::CreateOverwriter(Stage* reader, const std::string& name)
{
    if (reader == nullptr)
        return nullptr;
    auto overwriter = std::make_unique<ParameterOverwriter<double>>(reader);
    std::vector<Limits> limits;
    if (name == "C0")
        limits = {{0, -5.0, 10.0}};
    else if (name == "LF0")
        limits = {{0, kLowestLogF0, kHighestLogF0}};
    else if (name == "VIB")
        limits = {{0, 0.0, 400.0}, {1, 2.0, 10.0}};
    else
        limits = {{0, kLowestLogF0, kHighestLogF0}, {1, -5.0, 10.0}};
    for (const Limits& l : limits)
    {
        overwriter->SetLowerLimit(l.column, l.lower);
        overwriter->SetUpperLimit(l.column, l.upper);
    }
    return EnterOverwriter(std::move(overwriter), name);
}

// For callers that bring their own limits; the index in each vector is the column. The vectors may
// differ in length, and a column beyond the end of one simply gets no limit on that side.
ParameterOverwriter<double>* DnnSynthesizer::CreateOverwriterWithLimits(Stage* reader, const std::string& name,
                                                                        const std::vector<double>& lower,
                                                                        const std::vector<double>& upper)
{
    if (reader == nullptr)
        return nullptr;
    auto overwriter = std::make_unique<ParameterOverwriter<double>>(reader);
    for (size_t i = 0; i < lower.size(); ++i)
    {
        // kUnsetValue marks a side without a limit and is compared exactly, so callers must store
        // that very constant and not a computed value near it.
        if (lower[i] != kUnsetValue)
            overwriter->SetLowerLimit(i, lower[i]);
    }
    for (size_t i = 0; i < upper.size(); ++i)
    {
        if (upper[i] != kUnsetValue)
            overwriter->SetUpperLimit(i, upper[i]);
    }
    return EnterOverwriter(std::move(overwriter), name);
}

// The common last step of both overwriter factories. Registration comes first because it can
// refuse; the overwriter is then destroyed on return and null is passed to the caller. On success,
// moving the unique pointer does not move the object, so the address just registered remains
// valid.
ParameterOverwriter<double>* DnnSynthesizer::EnterOverwriter(std::unique_ptr<ParameterOverwriter<double>> overwriter,
                                                             const std::string& name)
{
    if (!RegisterOverwriter(name, overwriter.get()))
        return nullptr;
    return OwnStage(std::move(overwriter));
}

} // namespace hvsinger2
