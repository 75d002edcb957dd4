// The assembly of a synthesizer's graph: the label side and the context models, FFNN, the two
// convolutional models behind their caches, the feature chains, the excitation and the vocoder.
// Every step that fails ends the build with its status; the owner discards a failed synthesizer.

#include "engine/signal/Crossfader.h"
#include "engine/signal/DnnLabelConverter.h"
#include "engine/signal/DnnParameterConverter.h"
#include "engine/signal/ExcitationGenerator.h"
#include "engine/signal/ExcitationPrenet.h"
#include "engine/signal/LanguageSelector.h"
#include "engine/stages/ExclusivePartialParameterCache.h"
#include "engine/stages/ParameterAccessController.h"
#include "engine/stages/ParameterCacheReader.h"
#include "engine/stages/ParameterConcatenator.h"
#include "engine/stages/ParameterSlicer.h"
#include "engine/synthesis/ChainSupport.h"
#include "engine/synthesis/DnnSynthesizer.h"
#include "engine/synthesis/TimingDrivenStages.h"
#include "engine/voicemodel/DnnModel.h"
#include "engine/voicemodel/ModelName.h"

namespace hvsinger2
{
namespace
{

using namespace chain;

using Stage = DnnSynthesizer::Stage;

// The manager lookups and the engine map are keyed by a plain int32_t kind, so the enumerators are
// converted once here.
constexpr auto kFfnn = static_cast<int32_t>(kDnnModelFfnn);
constexpr auto kCnn1 = static_cast<int32_t>(kDnnModelCnn1);
constexpr auto kCnn2 = static_cast<int32_t>(kDnnModelCnn2);
constexpr auto kUniqueContext = static_cast<int32_t>(kDnnModelUniqueContext);
constexpr auto kCommonContext = static_cast<int32_t>(kDnnModelCommonContext);

// A voice without a manager gives null, the same answer the callers test for when a model is
// missing, so none of them has to look at the manager first.
const DnnModel* ModelOf(const DnnVoice& voice, int32_t kind, int32_t index)
{
    const IDnnManager* manager = voice.GetDnnManager();
    return manager == nullptr ? nullptr : manager->GetModel(kind, index);
}

const DnnLabelCompiler* CompilerOf(const DnnVoice& voice, int32_t kind, int32_t index)
{
    const IDnnManager* manager = voice.GetDnnManager();
    return manager == nullptr ? nullptr : manager->GetLabelCompiler(kind, index);
}

} // namespace

// Creates the engines that BuildLabelSide and BuildGraph later fetch with Find, so it has to run
// before either of them. A voice without languages gets three engines; one with two languages gets
// six: two unique context, one common context, then FFNN, CNN1 and CNN2. The first failure stops
// the loop and leaves the engines added so far in place.
StatusCode DnnSynthesizer::EngineManager::Build(const DnnVoice& voice)
{
    Clear();
    std::vector<std::pair<int32_t, int32_t>> order;
    if (!voice.languages.empty())
    {
        // The language number doubles as the index of its context model; the other kinds have a
        // single model, at index 0.
        for (uint32_t language : voice.languages)
            order.emplace_back(kUniqueContext, static_cast<int32_t>(language));
        order.emplace_back(kCommonContext, 0);
    }
    for (int32_t kind : {kFfnn, kCnn1, kCnn2})
        order.emplace_back(kind, 0);
    for (const auto& [kind, index] : order)
    {
        if (const StatusCode status = AddEngine(voice, kind, index); !status.IsSuccess())
            return status;
    }
    return kBuilt;
}

// The engine stays in a local unique_ptr until every test has passed, so a refused model or a
// repeated key frees it and leaves engines_ as it was.
StatusCode DnnSynthesizer::EngineManager::AddEngine(const DnnVoice& voice, int32_t kind, int32_t index)
{
    const DnnModel* model = ModelOf(voice, kind, index);
    if (model == nullptr)
        return kRefused;
    auto engine = std::make_unique<DnnEngine>();
    if (const StatusCode status = engine->SetModel(model); !status.IsSuccess())
        return status;
    // A voice that lists a language twice asks for the same key again and is refused here; emplace
    // alone would keep the first engine and the clash would go unnoticed.
    if (engines_.count({kind, index}) != 0)
        return kRefused;
    engines_.emplace(std::make_pair(kind, index), std::move(engine));
    return kBuilt;
}

// Puts one network into the chain: the converter feeds the engine inputWidth columns of the
// source, starting at inputOffset. The engine goes in as a raw pointer, so engineManager_ must
// keep its engines for as long as the stages are used. A null source or engine yields null, which
// lets callers nest factories and test the end result.
Stage* DnnSynthesizer::CreateModelStage(Stage* source, DnnEngine* engine, uint64_t inputOffset, uint64_t inputWidth,
                                        uint64_t outputWidth, uint64_t blockSize, const std::string& modelName)
{
    if (source == nullptr || engine == nullptr)
        return nullptr;
    return OwnStage(std::make_unique<DnnParameterConverter>(engine, source, inputOffset, inputWidth, outputWidth,
                                                            blockSize, modelName));
}

// A null stage, or one that is no DnnParameterConverter, is left alone, because the dynamic_cast
// then gives null.
void DnnSynthesizer::KeepModelRuns(Stage* stage, uint64_t segmentLength)
{
    // The windowed models cost most of a render; a window whose input an edit left alone is
    // answered from memory, whatever the caches above it dropped. The crossfader above reads
    // whole segments, each overlapping the one before by the crossfade.
    if (auto* converter = dynamic_cast<DnnParameterConverter*>(stage))
    {
        converter->KeepRuns(true);
        // The integer division rounds an odd crossfade down to an even one: 21 gives 20, while 20
        // stays 20.
        const uint64_t overlap = kCnnCrossfadeFrames / 2 * 2;
        // The first length is one hop plus the overlap. For a segment of 200 and a crossfade of 20
        // that is 180 + 20 = 200, the whole segment; with a crossfade of 21 it is 179 + 20 = 199.
        converter->SetRunAhead(tasks_, segmentLength - kCnnCrossfadeFrames + overlap, overlap);
        keptRunModels_.push_back(converter);
    }
}

// Joins the overlapping segments of a windowed model into one run of frames. At both call sites
// hop and overlap add up to the model's segment length, so segments start one hop apart.
// Registering the stage under a level lets what it holds be released together with the other
// caches of that level.
Stage* DnnSynthesizer::CreateCrossfader(Stage* source, ITimingInfoGetter* timing, uint64_t width, uint64_t hop,
                                        uint64_t overlap, int level)
{
    if (source == nullptr || timing == nullptr)
        return nullptr;
    auto* crossfader = OwnStage(std::make_unique<Crossfader>(source, timing, width, hop, overlap));
    RegisterReleaser(level, crossfader);
    return crossfader;
}

// Leaves in head_ the stage that feeds FFNN and reports through ffnnInputOffset the column where
// FFNN's input begins. All of it runs on pdfSequenceInfo_, the time line of states, not on the
// frame timing that the stages after FFNN use.
StatusCode DnnSynthesizer::BuildLabelSide(uint64_t& ffnnInputOffset)
{
    ITimingInfoGetter* states = &pdfSequenceInfo_;
    if (voice_.languages.empty())
    {
        head_ = CreatePositionController(states);
        head_ = CreateStateLabelConverter(head_, states, CompilerOf(voice_, kFfnn, 0));
        // The frame context stands first in a label vector and is meant for the frame-rate models,
        // so FFNN starts behind it: with 10 frame context dimensions it reads from column 10.
        ffnnInputOffset = voice_.frameContextDimensions;
        return kBuilt;
    }

    // Each language's context model sees only its own labels; the common model sees every label.
    const uint64_t frame = voice_.frameContextDimensions;
    const uint64_t state = voice_.stateContextDimensions;
    const uint64_t phoneme = voice_.phonemeContextDimensions;
    std::vector<int32_t> languages;
    std::vector<Stage*> converters;
    for (uint32_t language : voice_.languages)
    {
        const auto index = static_cast<int32_t>(language);
        const DnnLabelCompiler* compiler = CompilerOf(voice_, kUniqueContext, index);
        const DnnModel* model = ModelOf(voice_, kUniqueContext, index);
        DnnEngine* engine = engineManager_.Find(kUniqueContext, index);
        if (compiler == nullptr || model == nullptr || engine == nullptr)
            return kRefused;
        auto* labels =
            OwnStage(std::make_unique<DnnLabelConverter>(compiler, CreatePositionController(states), states));
        // The two ranges adjoin behind the frame context. With frame 10, state 5 and phoneme 300
        // they are 10 to 15 and 15 to 315. A width of zero adds no range at all instead of an
        // empty one.
        if (state != 0)
            labels->AddRange(frame, frame + state);
        if (phoneme != 0)
            labels->AddRange(frame + state, frame + state + phoneme);
        Stage* stage = CreateModelStage(labels, engine, 0, model->GetNumInputDimensions(),
                                        model->GetNumOutputDimensions(), 1, BuildModelName(kUniqueContext, language));
        if (stage == nullptr)
            return kRefused;
        // Both lists grow together, and only once the stage exists, so the selector can pair them
        // entry by entry.
        languages.push_back(index);
        converters.push_back(stage);
    }
    head_ = CreateLanguageSelector(states, languages, converters);
    if (const DnnModel* common = ModelOf(voice_, kCommonContext, 0); common != nullptr)
    {
        Stage* labels =
            CreateStateLabelConverter(CreatePositionController(states), states, CompilerOf(voice_, kCommonContext, 0));
        Stage* stage =
            CreateModelStage(labels, engineManager_.Find(kCommonContext, 0), 0, common->GetNumInputDimensions(),
                             common->GetNumOutputDimensions(), 1, "COMMON_CTXNN");
        if (labels == nullptr || stage == nullptr)
            return kRefused;
        // The selector's output can come from whichever language is sung, but the concatenator
        // takes one fixed width. The first language's output width stands for all of them, so the
        // unique context models have to agree on it.
        const DnnModel* first = ModelOf(voice_, kUniqueContext, static_cast<int32_t>(voice_.languages.front()));
        head_ = head_ == nullptr ? nullptr
                                 : CreateConcatenator({head_, stage}, {first->GetNumOutputDimensions(),
                                                                       common->GetNumOutputDimensions()});
    }
    // Here head_ is the output of the context models, which has no frame context in front, so FFNN
    // reads from the first column.
    ffnnInputOffset = 0;
    return kBuilt;
}

// Spreads the state-rate FFNN output over frames and adds what the windowed models read beside it:
// frame context, speaker and emotion codes, timbre codes if asked for, and the label's log F0.
// Each call wraps the stage before it, so the order of the calls is the order in which a frame is
// filled. CNN1 and CNN2 each get a chain of their own from here.
Stage* DnnSynthesizer::BuildFrameLabels(Stage* ffnnReader, const DnnLabelCompiler* compiler, bool withTimbre,
                                        const SynthesisConfiguration& configuration)
{
    ITimingInfoGetter* timing = timingGenerator_.get();
    // The timbre dimensions count even when withTimbre is false, so the codes take the same width
    // for both callers. BuildGraph relies on that when it gives CNN1's input width for the labels
    // in front of CNN2.
    const uint64_t codeWidth = voice_.lf0ContextDimensions + voice_.timbreContextDimensions +
                               voice_.emotionContextDimensions + voice_.speakerContextDimensions;
    Stage* stage = CreatePdfAligner(ffnnReader, timing, voice_.numStates);
    stage = CreateAccessController(stage, voice_.frameContextDimensions);
    stage = CreateFrameLabelConverter(stage, timing, compiler);
    stage = CreateAccessController(stage, codeWidth);
    stage = CreateSpeakerCodeGenerator(stage);
    stage = CreateEmotionCodeGenerator(stage, timing);
    if (withTimbre)
        stage = CreateTimbreCodeGenerator(stage, timing);
    return CreateLabelLogF0Generator(stage, timing, configuration.toneField);
}

// Leaves in head_ the source that the classic vocoder chain reads. Inputs are found by name, so
// the chains that register LF0_WITH_VIBRATO, BAP and, for type 2, LAT must be built before this is
// called.
StatusCode DnnSynthesizer::BuildExcitation(const SynthesisConfiguration& configuration)
{
    ITimingInfoGetter* timing = timingGenerator_.get();
    if (usesGivenExcitation_)
    {
        // The caller's buffer is the excitation; the vocoder only needs positions.
        head_ = CreatePositionController(timing);
        return kBuilt;
    }
    Stage* pitch = AttachVocoderParameter(FindStage("LF0_WITH_VIBRATO"), "LF0");
    Stage* aperiodicity = CreateTimeShifter(FindStage("BAP"));
    if (pitch == nullptr || aperiodicity == nullptr)
        return kMalformed;
    auto* excitation = OwnStage(
        std::make_unique<ExcitationGenerator>(pitch, aperiodicity, voice_.samplingFrequency, excitationType_, true,
                                              configuration.randomAlgorithm, GetExcitationBapDimension()));
    excitation->SetWeights(voice_.voicedExcitationPitchWeight, voice_.voicedExcitationNoiseWeight,
                           voice_.unvoicedExcitationNoiseWeight);
    excitation->SetBandThresholds(voice_.bapThreshold);
    excitation->SetBandSigmoidGains(voice_.bapSigmoidGain);
    SetExcitationGenerator(excitation);
    AddStateCarrier(excitation);
    // The excitation works frame by frame; the skipper and prefetcher over it pass its frames on.
    const uint64_t reach = SynthesisGraph::ReachThrough({ReachOf("LF0_WITH_VIBRATO"), ReachOf(aperiodicity)});
    head_ = excitation;
    if (neuralVocoder_.GetType() == 2)
    {
        // From here head_ is the pre-network's output, so a skipper and prefetcher added below
        // wrap the network, not the bare excitation.
        auto* prenet = OwnStage(std::make_unique<ExcitationPrenet>(neuralVocoder_.GetModel(), head_, FindStage("LAT"),
                                                                   FeatureRange(voice_, "LAT").Width()));
        RegisterReleaser(kOutputLevel, prenet);
        AddStateCarrier(nullptr);
        head_ = prenet;
    }
    // A prefetching time too short for a frame gives zero, and head_ is then read directly.
    // Otherwise the skipper goes on first and the prefetcher around it, so frames fetched ahead
    // have already passed the skipper.
    if (const uint64_t frames = FramesIn(voice_, configuration.excitationPrefetchingTime); frames != 0)
    {
        // The excitation runs on from frame to frame (pulse phase, noise).
        head_ = CreateGenerationSkipper(head_, timing, analyzer_, configuration, 0.0, true);
        head_ = CreatePrefetcher(head_, voice_.framePeriod, frames, kOutputLevel, "");
    }
    // The pre-network's reach is not known: it stays so.
    if (head_ != nullptr && neuralVocoder_.GetType() != 2)
        WithReach(head_, reach);
    return kBuilt;
}

// The order follows what each part reads: timing gives the time lines, the engines must exist
// before the model stages, FFNN feeds CNN1, and CNN2 needs the CNN1 features. The feature chains
// come before the vocoder, which looks their stages up by name. head_ carries the end of the chain
// from step to step, while the cache members let a later step go back to an earlier result.
StatusCode DnnSynthesizer::BuildGraph(const SynthesisConfiguration& configuration)
{
    Reset();
    usesGivenExcitation_ = configuration.useGivenExcitation;
    toneField_ = configuration.toneField;
    // Versions up to 1.1 pass, and with major version 0 the minor number does not matter: 0.9 and
    // 1.1 are accepted, 1.2 and 2.0 refused.
    if (voice_.majorVersion > 1 || (voice_.majorVersion == 1 && voice_.minorVersion > 1))
        return kRefused;
    for (uint32_t language : voice_.languages)
    {
        if (ModelOf(voice_, kUniqueContext, static_cast<int32_t>(language)) == nullptr)
            return kRefused;
    }
    const DnnModel* ffnn = ModelOf(voice_, kFfnn, 0);
    const DnnModel* cnn1 = ModelOf(voice_, kCnn1, 0);
    const DnnModel* cnn2 = ModelOf(voice_, kCnn2, 0);
    if (ffnn == nullptr || cnn1 == nullptr || cnn2 == nullptr)
        return kRefused;
    // Every synthesizer with workers queues on the process's one pool, so that tracks do not each
    // start their own.
    if (configuration.numThreads > 0)
    {
        // tasks_ is a plain pointer into the pool that sharedTasks_ holds. KeepModelRuns hands it
        // to the model stages, so it has to be settled before they are built and the pool held
        // while they run.
        sharedTasks_ = TaskManager::Shared(configuration.numThreads);
        tasks_ = sharedTasks_.get();
    }
    else if (!taskManager_.Initialize(0))
    {
        return kRefused;
    }
    // The voice decides the excitation type; the configuration's choice counts only for a voice
    // marked as mixed.
    excitationType_ = static_cast<int32_t>(voice_.excitationType);
    if (voice_.excitationType == DnnVoiceSettings::kExcitationMixed)
        excitationType_ = configuration.excitationType;

    if (const StatusCode status = BuildTiming(configuration); !status.IsSuccess())
        return status;
    ITimingInfoGetter* timing = timingGenerator_.get();
    SetFrameRatio(std::make_unique<InterpolationRatio>(GetLabelRatio(), timing));
    if (const StatusCode status = engineManager_.Build(voice_); !status.IsSuccess())
        return status;
    // A voice without timbre codes skips the first test, and the global ratio is tried only once
    // the timbre ratio was accepted. A refusal has its own status, so that it can be told from a
    // missing model.
    if ((!voice_.timbreCodes.empty() && !SetTimbreInterpolationRatio(voice_.timbreCodes.front())) ||
        !SetGlobalInterpolationRatio(voice_.defaultInterpolationRatio))
    {
        Reset();
        return kRefusedRatios;
    }

    uint64_t ffnnInputOffset = 0;
    if (const StatusCode status = BuildLabelSide(ffnnInputOffset); !status.IsSuccess())
        return status;
    head_ = CreateModelStage(head_, engineManager_.Find(kFfnn, 0), ffnnInputOffset, ffnn->GetNumInputDimensions(),
                             ffnn->GetNumOutputDimensions(), 1, "FFNN");
    // CNN1 and CNN2 both take their FFNN values through this one cache, so the second model can
    // reuse what was computed for the first.
    ffnnCache = CreatePartialCache(head_, ffnn->GetNumOutputDimensions(), kFfnnLevel, "");

    // CNN1 reads the states' FFNN output spread over their frames, with the frame context and codes.
    head_ = BuildFrameLabels(CreateCacheReader(ffnnCache, head_), CompilerOf(voice_, kCnn1, 0), true, configuration);
    head_ = CreateModelStage(head_, engineManager_.Find(kCnn1, 0), 0, cnn1->GetNumInputDimensions(),
                             cnn1->GetNumOutputDimensions(), voice_.cnnMinFrames, "CNN1");
    KeepModelRuns(head_, cnn1->GetSegmentLength());
    // Hop and overlap make up one segment: with a segment of 200 frames and a crossfade of 20, a
    // new one starts every 180 frames. The segment must be longer than the crossfade, as the hop
    // is unsigned.
    head_ = CreateCrossfader(head_, timing, cnn1->GetNumOutputDimensions(),
                             cnn1->GetSegmentLength() - kCnnCrossfadeFrames, kCnnCrossfadeFrames, kModelLevel);
    cnn1Cache = CreatePartialCache(head_, cnn1->GetNumOutputDimensions(), kModelLevel, "");
    cnn1Hop_ = cnn1->GetSegmentLength() - kCnnCrossfadeFrames;

    // The chains take two loops because the member pointers in one braced list must share a
    // signature: these two take no configuration, the next two do.
    for (auto build : {&DnnSynthesizer::BuildVolumeChain, &DnnSynthesizer::BuildVibratoChain})
    {
        if (const StatusCode status = (this->*build)(); !status.IsSuccess())
            return status;
    }
    for (auto build : {&DnnSynthesizer::BuildPitchChain, &DnnSynthesizer::BuildHuskinessChain})
    {
        if (const StatusCode status = (this->*build)(configuration); !status.IsSuccess())
            return status;
    }

    // CNN2 reads the CNN1 features (edited or not) beside the frame labels again, without timbre.
    Stage* features = BuildSecondModelInput(head_);
    Stage* labels = BuildFrameLabels(CreateCacheReader(ffnnCache), CompilerOf(voice_, kFfnn, 0), false, configuration);
    // The labels are declared as wide as CNN1's input, because BuildFrameLabels produced that
    // input too. If CNN1 has 400 inputs and 80 outputs, the joined vector is 80 + 400 = 480 wide.
    head_ = CreateConcatenator({features, labels}, {cnn1->GetNumOutputDimensions(), cnn1->GetNumInputDimensions()});
    head_ = CreateModelStage(head_, engineManager_.Find(kCnn2, 0), 0, cnn2->GetNumInputDimensions(),
                             cnn2->GetNumOutputDimensions(), voice_.cnnMinFrames, "CNN2");
    KeepModelRuns(head_, cnn2->GetSegmentLength());
    // Edited input depends on the user's curves, so the model output goes with them.
    const int cnn2Level = voice_.inputParametersAreEdited ? kCurveLevel : kModelLevel;
    head_ = CreateCrossfader(head_, timing, cnn2->GetNumOutputDimensions(),
                             cnn2->GetSegmentLength() - kCnnCrossfadeFrames, kCnnCrossfadeFrames, cnn2Level);
    cnn2Cache = CreatePartialCache(head_, cnn2->GetNumOutputDimensions(), cnn2Level, "");
    cnn2Hop_ = cnn2->GetSegmentLength() - kCnnCrossfadeFrames;

    if (const StatusCode status = BuildAlphaChain(configuration); !status.IsSuccess())
        return status;
    if (const StatusCode status = BuildSpectrumChain(configuration); !status.IsSuccess())
        return status;
    for (auto build : {&DnnSynthesizer::BuildAperiodicityChain, &DnnSynthesizer::BuildLatentChain})
    {
        if (const StatusCode status = (this->*build)(); !status.IsSuccess())
            return status;
    }

    StatusCode status;
    // Type 1 builds no excitation, while types 0 and 2 build one first and then share the classic
    // chain. Any other type is malformed.
    switch (neuralVocoder_.GetType())
    {
    case 1:
    {
        // Column 0 of the cached log F0 is registered before the neural vocoder chain is built, so
        // that the chain can find it by name.
        Stage* continuous =
            CreateSlicer(CreateCacheReader(originalLf0WithVuvCache), FeatureRange(voice_, "LF0").Width(), 0, 1);
        if (!RegisterStage("CONTINUOUS_LF0", continuous))
            return kTaken;
        status = BuildNeuralVocoderChain(configuration);
        break;
    }
    case 0:
    case 2:
        if (status = BuildExcitation(configuration); !status.IsSuccess())
            return status;
        status = BuildClassicVocoderChain(configuration);
        break;
    default:
        status = kMalformed;
        break;
    }
    // A vocoder chain that fails, or an unknown type, also clears the graph, so no half-built
    // chain stays behind head_.
    if (!status.IsSuccess())
        Reset();
    return status;
}

// A reduced graph that stops at the labels FFNN would read. It has timing and a label stage on the
// state time line, but builds no engines, caches or vocoder, so head_ yields labels and not sound.
StatusCode DnnSynthesizer::BuildAlternativeGraph(const SynthesisConfiguration& configuration)
{
    Reset();
    if (const StatusCode status = BuildTiming(configuration); !status.IsSuccess())
        return status;
    head_ = CreateStateLabelConverter(CreatePositionController(&pdfSequenceInfo_), &pdfSequenceInfo_,
                                      CompilerOf(voice_, kFfnn, 0));
    return kBuilt;
}

} // namespace hvsinger2
