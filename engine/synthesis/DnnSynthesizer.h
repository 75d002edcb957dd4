#pragma once
// The synthesizer of a neural voice: it owns a graph of pull-based stages (a SynthesisGraph, which
// BuildGraph fills), the caches and prefetchers in it, the worker pool that fills them, the timing
// generator and the vocoder at the end. It is itself a stage whose rows are samples, and through
// ISynthesizer it lets the user override timing, durations, frame curves, global values and style
// mixing, which its UserOverrides keeps. Every cache is registered at one of seven release levels;
// a change cancels the pending tasks, then releases its level and every later one, so only what
// depends on it is made again. A new score keeps the network outputs of the labels it did not
// change (see ScoreChange.h).
//
// Threads: one caller at a time (the engine's synthesizer holder); the workers of the process's
// shared pool fill caches, for every synthesizer at once.

#include "engine/analysis/AnalyzedLabel.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/score/LabelContextExtractor.h"
#include "engine/score/StatusCode.h"
#include "engine/signal/IVocoderFilter.h"
#include "engine/signal/Vocoder.h"
#include "engine/stages/ExclusiveFullParameterCache.h"
#include "engine/stages/IParameterCache.h"
#include "engine/stages/IParameterOverwriter.h"
#include "engine/stages/IStateCarrier.h"
#include "engine/stages/InterpolationRatio.h"
#include "engine/stages/ParameterChangerSet.h"
#include "engine/stages/ParameterPrefetcher.h"
#include "engine/stages/PdfSequenceInfoGenerator.h"
#include "engine/stages/TaskManager.h"
#include "engine/synthesis/IAdvancedTimingGenerator.h"
#include "engine/synthesis/ISynthesizer.h"
#include "engine/synthesis/ScoreChange.h"
#include "engine/synthesis/SynthesisGraph.h"
#include "engine/synthesis/UserOverrides.h"
#include "engine/voicemodel/DnnEngine.h"
#include "engine/voicemodel/DnnVoice.h"
#include "engine/voicemodel/NeuralVocoder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class DnnLabelCompiler;
class DnnLabelConverter;
class DnnParameterConverter;
class FirstHarmonicSuppressor;
class HmmVoiceSetManager;
class LabelContextExtractor;
class LanguageSelector;
class ParameterInterpolator;
class ParameterNegativePositiveScaleChanger;
template <typename T>
class BackgroundParameterCache;
template <typename T>
class GenerationSkipper;
template <typename T>
class ExclusivePartialParameterCache;
template <typename T>
class ParameterAccessController;
template <typename T>
class ParameterCacheReader;
template <typename T>
class ParameterConcatenator;
template <typename T>
class ParameterOverwriter;
template <typename T>
class ParameterSlicer;
template <typename T>
class PdfParameterAligner;
template <typename T>
class PositionController;
template <typename T>
class SequenceInverseInterpolator;

class DnnSynthesizer : public IAsyncGenerator, public IParameterCacheReleaser, public ISynthesizer
{
public:
    static constexpr int kReleaseLevels = SynthesisGraph::kReleaseLevels;

    // The voice's engines by (model kind, index).
    class EngineManager
    {
    public:
        // Empties the table, then adds the engines of the voice's models: each language's context
        // model and the common one (for a voice with languages), FFNN, CNN1 and CNN2, stopping at the
        // first that fails.
        StatusCode Build(const DnnVoice& voice);
        // 5 when the voice has no such model or (kind, index) already has an engine; the model's
        // own status when it does not attach.
        StatusCode AddEngine(const DnnVoice& voice, int32_t kind, int32_t index);
        // The engine for (kind, index), else the one for (kind, 0), else null.
        DnnEngine* Find(int32_t kind, int32_t index) const;
        // Replaces an engine already there.
        DnnEngine* Add(int32_t kind, int32_t index, std::unique_ptr<DnnEngine> engine);
        void Clear() { engines_.clear(); }

    private:
        std::map<std::pair<int32_t, int32_t>, std::unique_ptr<DnnEngine>> engines_;
    };

    // Where GetFrameParameters copies rows: columns [firstColumn, firstColumn + columns) of each
    // returned row become row i of the destination (columns values wide), for i below rowLimit.
    struct ParameterContainer
    {
        std::vector<double>* destination = nullptr;
        uint64_t firstColumn = 0;
        uint64_t columns = 0;
        uint64_t rowLimit = 0;
    };

    // All four are borrowed from the loaded voice and outlive the synthesizer; the HMM voice sets (one
    // per language) may be null for a voice without any.
    DnnSynthesizer(const DnnVoice& voice, const HmmVoiceSetManager* hmmVoices, const NeuralVocoder& neuralVocoder,
                   const LabelAnalyzer& analyzer);
    ~DnnSynthesizer() override;
    DnnSynthesizer(const DnnSynthesizer&) = delete;
    DnnSynthesizer& operator=(const DnnSynthesizer&) = delete;

    // Every registered asynchronous generator, the last registered first.
    void CancelTask() override { graph_.CancelTask(); }
    // Level k releases k, k + 1, ..., 6 (a level above 6 releases nothing).
    void ReleaseLevel(int level) { graph_.ReleaseLevel(level); }

    // ISynthesizer.
    // Over open labels, keeps the network outputs (duration, FFNN, CNN1 and CNN2 rows) that the new
    // labels and their timing leave as they were; everything else is made again. The background fill
    // starts at the first look, read or seek after it.
    bool Open(const ILabel& labels) override;
    void Close() override;
    void ReleaseCache() override;
    bool UsesGivenExcitation() override { return usesGivenExcitation_; }
    uint64_t Read(uint64_t frame, uint64_t first, uint64_t count, double* samples) override;
    const AnalyzedLabel& GetLabel() override { return labels_; }
    bool SetPrefetchEnabled(bool enabled) override;
    uint64_t GetFramePeriod() override;
    uint64_t GetSamplingFrequency() override;
    void SetSpeed(double speed) override { overrides_.SetSpeed(speed); }
    double GetSpeed() override { return overrides_.GetSpeed(); }
    void SetTimingTune(double tune) override { overrides_.SetTimingTune(tune); }
    double GetTimingTune() override { return overrides_.GetTimingTune(); }
    bool SetGlobalInterpolationRatio(const std::vector<double>& ratios) override
    {
        return overrides_.SetGlobalInterpolationRatio(ratios);
    }
    bool SetTimbreInterpolationRatio(const std::vector<double>& ratios) override
    {
        return overrides_.SetTimbreInterpolationRatio(ratios);
    }
    const std::vector<double>& GetGlobalInterpolationRatio() override
    {
        return overrides_.GetGlobalInterpolationRatio();
    }
    const std::vector<double>& GetTimbreInterpolationRatio() override
    {
        return overrides_.GetTimbreInterpolationRatio();
    }
    bool SetGlobalParameter(int32_t type, double value) override { return overrides_.SetGlobalParameter(type, value); }
    double GetGlobalParameter(int32_t type) override { return overrides_.GetGlobalParameter(type); }
    bool SetVocoderParameter(int32_t type, double value) override
    {
        return overrides_.SetVocoderParameter(type, value);
    }
    double GetVocoderParameter(int32_t type) override { return overrides_.GetVocoderParameter(type); }
    bool GetTimingParameter(int32_t type, std::vector<double>& out) override
    {
        return overrides_.GetTimingParameter(type, labels_.GetSize(), out);
    }
    bool SetTimingParameter(int32_t type, const std::vector<double>* values) override
    {
        return overrides_.SetTimingParameter(type, values);
    }
    bool UnsetTimingParameter(int32_t type) override { return SetTimingParameter(type, nullptr); }
    bool GetDurationParameter(int32_t type, std::vector<double>& out) override;
    bool SetDurationParameter(int32_t type, const std::vector<double>* values) override
    {
        return overrides_.SetDurationParameter(type, values);
    }
    bool UnsetDurationParameter(int32_t type) override { return SetDurationParameter(type, nullptr); }
    bool GetFrameParameter(int32_t type, std::vector<double>& out, double begin, double end, bool complete) override;
    bool SetFrameParameter(int32_t type, const std::vector<double>* values) override
    {
        return overrides_.SetFrameParameter(type, values);
    }
    bool UnsetFrameParameter(int32_t type) override { return SetFrameParameter(type, nullptr); }
    bool IsBlockAligned() override { return blockAligned_; }

    // The reader face: rows of the graph head.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    uint64_t Read(uint64_t count, IParameters<double>& rows) override;
    // Through the head's own ReadAvailable when it has one (the prefetcher, and the skipper in front
    // of it); otherwise every row is made on the calling thread.
    uint64_t ReadAvailable(uint64_t count, IParameters<double>& rows, Availability& availability) override;
    // The head moves alone; ahead, a jump of more than a second has the background fill follow it.
    bool SeekToLook(uint64_t frame, bool ahead) override;

    // Rows first .. first + count - 1 of a named full cache or stage. False when the name is unknown,
    // the container has no destination or count is 0; raises std::invalid_argument for width 0.
    bool GetFrameParameters(const std::string& name, uint64_t first, uint64_t count, uint64_t width, bool complete,
                            ParameterContainer& container, uint64_t& rows);

    // Graph building. Everything entered here lives until Reset.
    // Closes the labels, stops the pool and empties every table, list and owned object.
    void Reset();
    // False when the name is taken (the entry stays).
    bool RegisterStage(const std::string& name, IRandomAccessParameter<double>* stage)
    {
        return graph_.RegisterStage(name, stage);
    }
    IRandomAccessParameter<double>* FindStage(const std::string& name) const { return graph_.FindStage(name); }
    // Named caches (full or partial) whose frames GetFrameParameters reads.
    bool RegisterFullCache(const std::string& name, IParameterCache<double>* cache)
    {
        return graph_.RegisterFullCache(name, cache);
    }
    IParameterCache<double>* FindFullCache(const std::string& name) const { return graph_.FindFullCache(name); }
    bool RegisterOverwriter(const std::string& name, IParameterOverwriter<double>* overwriter)
    {
        return overrides_.RegisterOverwriter(name, overwriter);
    }
    IParameterOverwriter<double>* FindOverwriter(const std::string& name) const
    {
        return overrides_.FindOverwriter(name);
    }
    ParameterChangerTable& GetGlobalParameters() { return overrides_.GetGlobalParameters(); }
    ParameterChangerTable& GetVocoderParameters() { return overrides_.GetVocoderParameters(); }
    void RegisterReleaser(int level, IParameterCacheReleaser* releaser) { graph_.RegisterReleaser(level, releaser); }
    void RegisterAsyncGenerator(IAsyncGenerator* generator) { graph_.RegisterAsyncGenerator(generator); }
    template <typename Stage>
    Stage* OwnStage(std::unique_ptr<Stage> stage)
    {
        return graph_.OwnStage(std::move(stage));
    }
    template <typename Cache>
    Cache* OwnCache(std::unique_ptr<Cache> cache)
    {
        return graph_.OwnCache(std::move(cache));
    }
    SynthesisGraph& GetGraph() { return graph_; }
    void SetHead(IRandomAccessParameter<double>* head) { head_ = head; }
    IRandomAccessParameter<double>* GetHead() const { return head_; }
    void SetTimingGenerator(std::unique_ptr<IAdvancedTimingGenerator> generator);
    IAdvancedTimingGenerator* GetTimingGenerator() const { return timingGenerator_.get(); }
    void SetLabelRatio(std::unique_ptr<InterpolationRatio> ratio) { overrides_.SetLabelRatio(std::move(ratio)); }
    void SetFrameRatio(std::unique_ptr<InterpolationRatio> ratio) { overrides_.SetFrameRatio(std::move(ratio)); }
    InterpolationRatio* GetLabelRatio() const { return overrides_.GetLabelRatio(); }
    InterpolationRatio* GetFrameRatio() const { return overrides_.GetFrameRatio(); }
    GlobalInterpolationRatio& GetStyleRatio() { return overrides_.GetStyleRatio(); }
    GlobalInterpolationRatio& GetTimbreRatio() { return overrides_.GetTimbreRatio(); }
    UserOverrides& GetOverrides() { return overrides_; }
    PdfSequenceInfoGenerator& GetPdfSequenceInfo() { return pdfSequenceInfo_; }
    // The pool the graph's caches and prefetchers queue on: the process's shared pool once a build has
    // asked for workers, else the synthesizer's own, which has none.
    TaskManager& GetTaskManager() { return *tasks_; }
    EngineManager& GetEngineManager() { return engineManager_; }
    void SetPrefetcher(ParameterPrefetcher<double>* prefetcher) { prefetcher_ = prefetcher; }
    ParameterPrefetcher<double>* GetPrefetcher() const { return prefetcher_; }
    void SetVocoder(Vocoder* vocoder) { vocoder_ = vocoder; }
    void SetVocoderFilter(std::unique_ptr<IVocoderFilter> filter) { vocoderFilter_ = std::move(filter); }
    IVocoderFilter* GetVocoderFilter() const { return vocoderFilter_.get(); }
    // The excitation stage, restarted by a seek to frame 0.
    template <typename Excitation>
    void SetExcitationGenerator(Excitation* excitation)
    {
        resetExcitation_ =
            excitation == nullptr ? std::function<void()>() : [excitation] { excitation->ResetExcitation(); };
    }
    void SetExcitationType(int32_t type) { excitationType_ = type; }
    int32_t GetExcitationType() const { return excitationType_; }
    void SetBlockAligned(bool aligned) { blockAligned_ = aligned; }
    void SetUsesGivenExcitation(bool uses) { usesGivenExcitation_ = uses; }

    using Stage = IRandomAccessParameter<double>;

    // Graph assembly. Each build starts from Reset; 0 is a complete graph, otherwise 1 for refused
    // style or timbre ratios, 2 for a missing or malformed feature or setting, 5 for a refused or
    // missing model, 6 for a name already taken. A failed build is discarded by the owner.
    StatusCode BuildGraph(const SynthesisConfiguration& configuration);
    // Timing and the label side only: the reader face gives label vectors, no samples.
    StatusCode BuildAlternativeGraph(const SynthesisConfiguration& configuration);
    // The style ratios, the label ratio and the timing generator of the voice (DURNN, else HMM).
    StatusCode BuildTiming(const SynthesisConfiguration& configuration);
    // One chain per acoustic feature, each cut out of the CNN1 output, shifted by its global
    // parameter, cached before and after the user's curve and published under its name; called in
    // this order after the CNN1 cache exists.
    StatusCode BuildVolumeChain();
    StatusCode BuildVibratoChain();
    StatusCode BuildPitchChain(const SynthesisConfiguration& configuration);
    StatusCode BuildHuskinessChain(const SynthesisConfiguration& configuration);
    // The feature columns CNN2 reads: the raw CNN1 output, or the edited features when the voice asks
    // for them. `head` is opened with the result (it contributes no columns); null without a CNN1
    // cache or features.
    Stage* BuildSecondModelInput(Stage* head);
    // The chains fed by the CNN2 output, in this order after the CNN2 cache exists.
    StatusCode BuildAlphaChain(const SynthesisConfiguration& configuration);
    StatusCode BuildSpectrumChain(const SynthesisConfiguration& configuration);
    StatusCode BuildAperiodicityChain();
    StatusCode BuildLatentChain();

    // Factories of the graph. Each returns null for a null input stage (or cache, or timing),
    // otherwise creates its stage, enters it in the owned list and the lists that release or run
    // it, and returns it; those that may "pass" return their input when the voice does not need
    // the stage. Everything lives until Reset.
    // Null, creating nothing, when the name (if not empty) is taken in the full-cache table.
    ExclusiveFullParameterCache<double>* CreateFullCache(Stage* stage, uint64_t width, int level,
                                                         const std::string& name);
    ExclusivePartialParameterCache<double>* CreatePartialCache(Stage* stage, uint64_t width, int level,
                                                               const std::string& name);
    // Passes for a prefetch length of 0; otherwise becomes the synthesizer's prefetcher.
    Stage* CreatePrefetcher(Stage* stage, uint64_t width, uint64_t prefetchFrames, int level, const std::string& name);
    // The source (may be null) is opened and closed with the reader.
    ParameterCacheReader<double>* CreateCacheReader(IParameterCache<double>* cache, Stage* source = nullptr);
    PositionController<double>* CreatePositionController(ITimingInfoGetter* timing);
    ParameterAccessController<double>* CreateAccessController(Stage* stage, uint64_t beginColumn);
    PdfParameterAligner<double>* CreatePdfAligner(Stage* stage, ITimingInfoGetter* timing, uint64_t statesPerPhoneme);
    // Compiles the frame context columns [0, FRAME_CONTEXT_DIMENSIONS).
    DnnLabelConverter* CreateFrameLabelConverter(Stage* stage, ITimingInfoGetter* timing,
                                                 const DnnLabelCompiler* compiler);
    // Compiles the state and the phoneme context columns that follow the frame context.
    DnnLabelConverter* CreateStateLabelConverter(Stage* stage, ITimingInfoGetter* timing,
                                                 const DnnLabelCompiler* compiler);
    // Null when a list is empty, the lengths differ or a language is refused.
    LanguageSelector* CreateLanguageSelector(ITimingInfoGetter* timing, const std::vector<int32_t>& languages,
                                             const std::vector<Stage*>& converters);
    // Null when the lists are empty or their lengths differ; std::invalid_argument for a null stage.
    ParameterConcatenator<double>* CreateConcatenator(const std::vector<Stage*>& stages,
                                                      const std::vector<uint64_t>& widths);
    // Null when the list is empty or not one stage per style of the ratio.
    ParameterInterpolator* CreateInterpolator(IInterpolationRatio* ratio, const std::vector<Stage*>& stages);
    ParameterNegativePositiveScaleChanger* CreateNegativePositiveScaleChanger(Stage* reader, double negativeScale,
                                                                              double positiveScale);
    // SynthesizerException when begin + length exceeds the width.
    ParameterSlicer<double>* CreateSlicer(Stage* reader, uint64_t width, uint64_t begin, uint64_t length);
    // Passes for factor 1.0; otherwise columns [first, end) are scaled by it.
    Stage* CreateScaleConverter(Stage* stage, double factor, uint64_t firstColumn, uint64_t endColumn);
    // Passes without LF0 context, null for an LF0 context wider than 1.
    Stage* CreateLabelLogF0Generator(Stage* stage, ITimingInfoGetter* timing,
                                     const LabelContextExtractor& toneExtractor);
    // Frames of valueColumns + 1 values (the values and the voicing flag).
    SequenceInverseInterpolator<double>* CreateSequenceInverseInterpolator(Stage* stage, uint64_t valueColumns);
    // The code generators pass when their context width is 0 and give null for a code they refuse.
    Stage* CreateSpeakerCodeGenerator(Stage* stage);
    Stage* CreateEmotionCodeGenerator(Stage* stage, ITimingInfoGetter* timing);
    Stage* CreateTimbreCodeGenerator(Stage* stage, ITimingInfoGetter* timing);
    // Passes for an empty table.
    Stage* CreateStyleShifter(Stage* stage, IInterpolationRatio* ratio, const std::vector<std::vector<double>>& table,
                              uint64_t firstColumn);
    // By MLSA_TIME_INTERPOLATION_TYPE: 0 passes, 1 reads one frame ahead, any other value null.
    Stage* CreateTimeShifter(Stage* stage);
    // Passes for mode 0, no values or an empty column range.
    Stage* CreateStyleChanger(Stage* stage, IInterpolationRatio* ratio, int mode, const std::vector<double>& values,
                              uint64_t firstColumn, uint64_t endColumn);
    // Passes unless the voice gates C0; the gate's cache is released at `level`.
    Stage* CreateNoiseGate(Stage* stage, ITimingInfoGetter* timing, int level);
    // Set from the voice's first-harmonic suppression settings; null when any input is null.
    FirstHarmonicSuppressor* CreateFirstHarmonicSuppressor(Stage* stage, Stage* logF0, Stage* alpha);
    // A stage whose frames depend on those before it, read in sequence by the next stateful skipper:
    // its state is kept at that skipper's checkpoints. A stage whose state cannot be kept (null)
    // leaves that skipper without checkpoints.
    void AddStateCarrier(IStateCarrier* carrier);
    // The stateful skippers that keep checkpoints, for the tests that count their work.
    const std::vector<GenerationSkipper<double>*>& GetCheckpointedSkippers() const { return checkpointedSkippers_; }
    // How far a stage looks ahead of what an edit changes (SynthesisGraph::SetReach), by stage or by
    // the name it is published under; WithReach enters it and passes the stage on.
    uint64_t ReachOf(const Stage* stage) const { return graph_.GetReach(stage); }
    uint64_t ReachOf(const std::string& name) const { return graph_.GetReach(FindStage(name)); }
    Stage* WithReach(Stage* stage, uint64_t frames)
    {
        graph_.SetReach(stage, frames);
        return stage;
    }
    // Frames before the first one an edit changed from which the kept vocoder states go: the reach
    // of the stages the checkpoints keep the state of, and the frame they stand on; a second when
    // that reach is unknown.
    uint64_t CheckpointMargin() const;
    // The voice's skipping patterns, else the configuration's; passes when both are empty and gives
    // null when the patterns do not parse. `stateful`: the stage's frames depend on those before them;
    // such a skipper keeps checkpoints of the carriers added since the last one.
    Stage* CreateGenerationSkipper(Stage* stage, ITimingInfoGetter* timing, const LabelAnalyzer& analyzer,
                                   const SynthesisConfiguration& configuration, double skipValue,
                                   bool stateful = false);
    // Sources of one value 0.0 shifted by the global parameters ALPHA, HUSKY and PITCH_TUNE.
    Stage* CreateGlobalAlphaSource();
    Stage* CreateGlobalHuskySource();
    Stage* CreateGlobalPitchTuneSource();
    // C0, LF0 and HUSKY are shifted, VIB is scaled, by the global parameter of that name; any other
    // name returns the stage itself.
    Stage* AttachGlobalParameter(Stage* stage, const std::string& name);
    // As AttachGlobalParameter, but the changer joins the vocoder parameter table: values applied
    // just before the vocoder, which release no acoustic cache.
    Stage* AttachVocoderParameter(Stage* source, const std::string& name);
    // The end of the graph, each replacing the head with its last stage. The classic chain runs the
    // MLSA vocoder over the head as its excitation; the neural chain runs the voice's vocoder network
    // over the named features. Then fade-out, equalizer, the volume per style, prefetching and
    // skipping. 6 without "MGC"; 2 for a feature or setting the chain cannot build with; 5 without a
    // timing generator.
    StatusCode BuildClassicVocoderChain(const SynthesisConfiguration& configuration);
    StatusCode BuildNeuralVocoderChain(const SynthesisConfiguration& configuration);
    // The user curve of a name, with the limits of that name; null when the name is taken.
    ParameterOverwriter<double>* CreateOverwriter(Stage* reader, const std::string& name);
    // Limits by column; kUnsetValue entries set none.
    ParameterOverwriter<double>* CreateOverwriterWithLimits(Stage* reader, const std::string& name,
                                                            const std::vector<double>& lower,
                                                            const std::vector<double>& upper);

    // The model stage of an engine (null when the source is null).
    Stage* CreateModelStage(Stage* source, DnnEngine* engine, uint64_t inputOffset, uint64_t inputWidth,
                            uint64_t outputWidth, uint64_t blockSize, const std::string& modelName);
    // Has a windowed model stage remember its runs (DnnParameterConverter::KeepRuns) and run an
    // edit's next window beside the one read (SetRunAhead).
    void KeepModelRuns(Stage* stage, uint64_t segmentLength);
    // Cross-fades blocks of `hop` frames overlapping by `overlap`; released at `level`.
    Stage* CreateCrossfader(Stage* source, ITimingInfoGetter* timing, uint64_t width, uint64_t hop, uint64_t overlap,
                            int level);

    // Sum of the widths of name0, name1, ... (until one is absent) plus the width of name itself.
    uint64_t GetTotalFeatureDimension(const std::string& name) const;
    // The aperiodicity columns the excitation stage receives.
    uint64_t GetExcitationBapDimension() const;

    const DnnVoice& GetVoice() const { return voice_; }
    const HmmVoiceSetManager* GetHmmVoiceSet() const { return hmmVoices_; }
    const NeuralVocoder& GetNeuralVocoder() const { return neuralVocoder_; }
    const LabelAnalyzer& GetLabelAnalyzer() const { return analyzer_; }

    // The caches the graph assembly keeps for later chains.
    IParameterCache<double>* ffnnCache = nullptr;
    IParameterCache<double>* cnn1Cache = nullptr;
    IParameterCache<double>* cnn2Cache = nullptr;
    IParameterCache<double>* lf0WithVibratoCache = nullptr;
    IParameterCache<double>* originalLf0WithVuvCache = nullptr;
    IParameterCache<double>* spectrumCache = nullptr;
    IParameterCache<double>* shiftedAlphaCache = nullptr;

private:
    // Chain steps: columns [begin, begin + length) of the CNN1 output (or of CNN2 through its own
    // cache); a named full cache of the stage so far and the reader that continues the chain; the
    // stage published under a name (false when the name is taken).
    Stage* SliceOfModelOutput(IParameterCache<double>* cache, uint64_t width, uint64_t begin, uint64_t length,
                              Stage* source = nullptr);
    Stage* CacheAs(Stage* stage, uint64_t width, int level, const std::string& name,
                   IParameterCache<double>** kept = nullptr);
    // The voicing majority filter over `window` frames (none for 0) on frames whose last column is
    // the voicing flag; adds the frames it reads ahead to `reach`.
    Stage* VoicingMajority(Stage* stage, uint64_t width, uint64_t window, uint64_t& reach);
    // The row width of a model output's cache (0 for none).
    static uint64_t CacheWidth(IParameterCache<double>* cache);
    // The state-level side before FFNN; the FFNN input offset of its rows.
    StatusCode BuildLabelSide(uint64_t& ffnnInputOffset);
    // The frame-level input of a CNN: the FFNN rows spread over each state's frames, the frame
    // context, the codes and the score's log F0.
    Stage* BuildFrameLabels(Stage* ffnnReader, const DnnLabelCompiler* compiler, bool withTimbre,
                            const SynthesisConfiguration& configuration);
    // The classic vocoder's excitation (or the caller's), with its pre-network and prefetcher.
    StatusCode BuildExcitation(const SynthesisConfiguration& configuration);

    Stage* CreateGlobalSource(const std::string& name, double lower, double upper);
    Stage* AttachParameterChanger(ParameterChangerTable& table, Stage* stage, const std::string& name);
    // The output treatment both vocoder chains share: fade-out and equalizer, then volume per
    // style, the prefetcher (rows `rowWidth` samples wide) and the skippers around it.
    Stage* FadeAndEqualize(Stage* head, const SynthesisConfiguration& configuration);
    Stage* FinishOutput(Stage* head, const SynthesisConfiguration& configuration, uint64_t rowWidth);
    // The chain's last stage becomes the head; 2 when there is none.
    StatusCode SetOutput(Stage* head);
    Stage* CreateCodeGenerator(Stage* stage, IInterpolationRatio* ratio, uint64_t offset, uint64_t width,
                               const std::vector<std::vector<double>>& codes);
    ParameterOverwriter<double>* EnterOverwriter(std::unique_ptr<ParameterOverwriter<double>> overwriter,
                                                 const std::string& name);
    void CloseLabels();
    // The labels before a new score, with their timing.
    struct PreviousScore
    {
        AnalyzedLabel labels;
        std::vector<TimedLabel> timing;
    };
    // Null when nothing can be kept (user ratios that the close drops, timing that does not describe
    // every label); otherwise the network caches are held through the close and the opening.
    std::unique_ptr<PreviousScore> HoldModelCaches();
    void SetModelCachesHeld(bool held);
    std::vector<BackgroundParameterCache<double>*> KeptModelCaches() const;
    bool OpenLabels(const ILabel& labels);
    // After the opening: forgets the held rows the new labels changed; false when the new timing
    // does not describe every label (then the caller releases them all).
    bool ReleaseChangedModelRows(const PreviousScore& previous);
    bool TimedLabelsOf(std::vector<TimedLabel>& out);
    // Queues the fill of every named cache and of the model outputs' caches from the first frame to
    // the end on the workers, so that a reader arriving later finds the frames a phrase's first read
    // needs made, or being made; the model outputs' from `modelFrom` when given.
    void FillCachesInBackground(uint64_t from = 0, uint64_t modelFrom = UINT64_MAX);
    // The reader's thread: the first frame whose model outputs a read from `frame` needs.
    uint64_t FirstFrameReadFor(uint64_t frame, bool pastDoubted = false);
    // The reader's thread: the background fill for a read from `frame` after a jump.
    void FillCachesFor(uint64_t frame);
    // The fill an open leaves to the first look, read or seek: the changes that follow an open each
    // stop the workers, and each would wait for a model window begun in between.
    void StartDeferredFill();
    uint64_t TotalFrames();
    bool FrameSourceOf(int32_t type, std::string& name, uint64_t& width, uint64_t& column, uint64_t& columns) const;
    // Frames of one second at the voice's rate.
    double FrameRate() const;
    // The stateful skippers' checkpoints: held through a new score's opening; dropped from the first
    // frame whose vocoder input the new score may have changed (everything: 0).
    void SetCheckpointsHeld(bool held);
    void DropCheckpointsFrom(uint64_t frame);
    // The reader's thread or a prefetcher's worker, from a skipper about to restore a doubted
    // checkpoint: runs the model windows that read the change and start before the changed input
    // (once for every skipper), and answers the frame from which the checkpoints go, the margin
    // (CheckpointMargin) before the first frame whose model output really changed.
    uint64_t CheckCheckpoints();
    // The thread that changes the synthesizer, its tasks cancelled: ends the doubt of a score
    // about to be replaced, for a skipper not yet checked the safe way (the windows' reach).
    void SettleCheckpointDoubt();

    const DnnVoice& voice_;
    const HmmVoiceSetManager* hmmVoices_;
    const NeuralVocoder& neuralVocoder_;
    const LabelAnalyzer& analyzer_;

    TaskManager taskManager_;
    std::shared_ptr<TaskManager> sharedTasks_;
    TaskManager* tasks_ = &taskManager_;
    EngineManager engineManager_;
    SynthesisGraph graph_;
    UserOverrides overrides_;
    std::unique_ptr<IAdvancedTimingGenerator> timingGenerator_;
    PdfSequenceInfoGenerator pdfSequenceInfo_;
    bool blockAligned_ = false;
    // Opened, and the fill from the first frame not yet queued.
    bool fillDeferred_ = false;
    bool usesGivenExcitation_ = false;
    std::function<void()> resetExcitation_;
    int32_t excitationType_ = 1;
    std::unique_ptr<IVocoderFilter> vocoderFilter_;
    IRandomAccessParameter<double>* head_ = nullptr;
    Vocoder* vocoder_ = nullptr;
    ParameterPrefetcher<double>* prefetcher_ = nullptr;
    AnalyzedLabel labels_;
    std::vector<uint64_t> durationFrames_;
    std::vector<double> rowScratch_;
    // Which labels carry a pitch (the score's log F0 runs between them over the rest).
    LabelContextExtractor toneField_;
    // The stateful stages since the last stateful skipper, and whether all of them keep their state.
    std::vector<IStateCarrier*> stateCarriers_;
    bool stateCarriersComplete_ = true;
    std::vector<GenerationSkipper<double>*> checkpointedSkippers_;
    // The windowed model stages that keep their runs.
    std::vector<DnnParameterConverter*> keptRunModels_;
    // After a new score: the kept checkpoints from `doubtFrom` on were made from frames that the
    // model windows from `modelFrom` on may have changed; its own input changed from `inputFrom`.
    struct CheckpointDoubt
    {
        bool open = false;
        uint64_t modelFrom = 0;
        uint64_t inputFrom = 0;
        uint64_t doubtFrom = 0;
        // Once checked: where the checkpoints go.
        bool checked = false;
        uint64_t dropFrom = 0;
    };
    std::mutex checkpointCheckMutex_;
    CheckpointDoubt checkpointDoubt_;
    // How far the second model's edited input looks on each side of an unvoiced frame for a voiced one.
    static constexpr uint64_t kInterpolationSearchFrames = 200;
    // The CNN block lengths (0 without the model).
    uint64_t cnn1Hop_ = 0;
    uint64_t cnn2Hop_ = 0;
    // The reach of what the kept states depend on (the vocoder's, the excitation's and the
    // equalizer's input), and that of the second model's edited input.
    uint64_t checkpointReach_ = SynthesisGraph::kUnknownReach;
    uint64_t secondModelInputReach_ = SynthesisGraph::kUnknownReach;
};

} // namespace hvsinger2
