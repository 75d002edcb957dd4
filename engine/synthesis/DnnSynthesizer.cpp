#include "engine/synthesis/DnnSynthesizer.h"

#include "engine/signal/DnnParameterConverter.h"
#include "engine/signal/LabelLogF0Generator.h"
#include "engine/stages/BackgroundParameterCache.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/stages/VectorParameterWrapper.h"
#include "engine/synthesis/GenerationSkipper.h"
#include "engine/voicemodel/DnnModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

// Columns of a curve's values, without the voicing column a feature may carry: LF0 is 1 or 2 wide
// (value, voicing), VIB 2 or 3 (amplitude, frequency, voicing).
uint64_t ValueColumns(const DnnVoice& voice, const std::string& feature, uint64_t withVoicing)
{
    const auto [first, last] = voice.GetFeatureRange(feature);
    const uint64_t width = last - first;
    return width == withVoicing ? width - 1 : width;
}

} // namespace

DnnEngine* DnnSynthesizer::EngineManager::Find(int32_t kind, int32_t index) const
{
    auto found = engines_.find({kind, index});
    if (found == engines_.end())
        found = engines_.find({kind, 0});
    return found == engines_.end() ? nullptr : found->second.get();
}

DnnEngine* DnnSynthesizer::EngineManager::Add(int32_t kind, int32_t index, std::unique_ptr<DnnEngine> engine)
{
    DnnEngine* raw = engine.get();
    engines_[{kind, index}] = std::move(engine);
    return raw;
}

DnnSynthesizer::DnnSynthesizer(const DnnVoice& voice, const HmmVoiceSetManager* hmmVoices,
                               const NeuralVocoder& neuralVocoder, const LabelAnalyzer& analyzer)
    : voice_(voice), hmmVoices_(hmmVoices), neuralVocoder_(neuralVocoder), analyzer_(analyzer),
      overrides_(
          voice, [this] { CancelTask(); }, [this](int level) { ReleaseLevel(level); }),
      pdfSequenceInfo_(voice.numStates)
{
}

DnnSynthesizer::~DnnSynthesizer()
{
    Reset();
}

double DnnSynthesizer::FrameRate() const
{
    return static_cast<double>(voice_.samplingFrequency) / static_cast<double>(voice_.framePeriod);
}

void DnnSynthesizer::CloseLabels()
{
    fillDeferred_ = false;
    ReleaseCache();
    overrides_.ForgetScoreOverrides();
    labels_.Clear();
}

bool DnnSynthesizer::Open(const ILabel& labels)
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::Open() Not constructed.");
    if (voice_.samplingFrequency == 0)
        throw SynthesizerException("DnnSynthesizer::Open() No voice is loaded.");
    if (labels.GetSize() == 0)
        return false;
    // Checked before anything is closed: a refused open keeps the open labels.
    if (voice_.framePeriod == 0)
        throw SynthesizerException("DnnSynthesizer::Synthesize() Frame period is zero.");
    std::unique_ptr<PreviousScore> previous;
    if (labels_.GetSize() != 0)
    {
        // The windows' runs compare with the score before the last one only if it was checked.
        CancelTask();
        SettleCheckpointDoubt();
        previous = HoldModelCaches();
        Close();
    }
    bool opened = false;
    try
    {
        opened = OpenLabels(labels) && (previous == nullptr || ReleaseChangedModelRows(*previous));
    }
    catch (...)
    {
        if (previous != nullptr)
        {
            SetModelCachesHeld(false);
            ReleaseCache();
        }
        throw;
    }
    if (previous != nullptr)
    {
        SetModelCachesHeld(false);
        if (!opened)
            ReleaseCache();
    }
    fillDeferred_ = opened;
    return opened;
}

bool DnnSynthesizer::OpenLabels(const ILabel& labels)
{
    const ILabelWithTime* timed = dynamic_cast<const ILabelWithTime*>(&labels);
    const double rate = FrameRate();
    for (uint64_t i = 0; i < labels.GetSize(); ++i)
    {
        LabelTime time;
        if (timed != nullptr)
        {
            time.begin = timed->GetBeginTime(i);
            time.end = timed->GetEndTime(i);
            if (time.begin > 0)
                time.begin *= rate;
            if (time.end > 0)
                time.end *= rate;
        }
        labels_.Add(labels.GetContext(i), labels.GetLanguage(i), time);
    }
    if (!pdfSequenceInfo_.Open(labels_))
        return false;
    if (timingGenerator_ && !timingGenerator_->Open(labels_))
        return false;
    return head_->Open(labels_);
}

std::vector<BackgroundParameterCache<double>*> DnnSynthesizer::KeptModelCaches() const
{
    std::vector<BackgroundParameterCache<double>*> kept;
    // CNN2 over the edited features depends on the user's curves, which reach across every frame.
    for (IParameterCache<double>* cache : {ffnnCache, cnn1Cache, voice_.inputParametersAreEdited ? nullptr : cnn2Cache})
    {
        if (auto* background = dynamic_cast<BackgroundParameterCache<double>*>(cache))
            kept.push_back(background);
    }
    return kept;
}

void DnnSynthesizer::SetModelCachesHeld(bool held)
{
    for (BackgroundParameterCache<double>* cache : KeptModelCaches())
        cache->HoldFrames(held);
    if (timingGenerator_)
        timingGenerator_->HoldModelCache(held);
    SetCheckpointsHeld(held);
}

void DnnSynthesizer::SetCheckpointsHeld(bool held)
{
    for (GenerationSkipper<double>* skipper : checkpointedSkippers_)
        skipper->HoldCheckpoints(held);
}

void DnnSynthesizer::DropCheckpointsFrom(uint64_t frame)
{
    for (GenerationSkipper<double>* skipper : checkpointedSkippers_)
        skipper->DropCheckpointsFrom(frame);
}

bool DnnSynthesizer::TimedLabelsOf(std::vector<TimedLabel>& out)
{
    out.clear();
    if (!timingGenerator_)
        return false;
    const uint64_t states = voice_.numStates;
    uint64_t frame = 0;
    for (uint64_t i = 0; i < labels_.GetSize(); ++i)
    {
        const TimingInfo* timing = timingGenerator_->GetTimingInfo(frame);
        if (!timing->IsDescribed() || timing->phonemeIndex != i || timing->frameInPhoneme != 0)
            return false;
        const uint64_t phonemeLength = timing->phonemeLength;
        TimedLabel label;
        label.begin = frame;
        label.pitched = true;
        if (voice_.lf0ContextDimensions != 0)
        {
            label.pitched = toneField_.IsValid() &&
                            LabelLogF0Generator::ToneToLogF0(toneField_.GetValue(labels_.GetContext(i))) != kUnsetValue;
        }
        uint64_t length = 0;
        for (uint64_t s = 0; s < states; ++s)
        {
            label.states.push_back(timingGenerator_->GetPdfDuration(i, s));
            length += label.states.back();
        }
        if (length != phonemeLength)
            return false;
        frame += length;
        out.push_back(std::move(label));
    }
    return true;
}

std::unique_ptr<DnnSynthesizer::PreviousScore> DnnSynthesizer::HoldModelCaches()
{
    CancelTask();
    // The close drops the user's style overrides, which every row was made with; the user's state
    // values go by state index, which an edit may move under the labels.
    if (overrides_.HasScoreOverrides())
        return nullptr;
    auto previous = std::make_unique<PreviousScore>();
    try
    {
        if (!TimedLabelsOf(previous->timing))
            return nullptr;
    }
    catch (const std::exception&)
    {
        // Labels whose timing cannot be told keep nothing.
        return nullptr;
    }
    previous->labels = labels_;
    SetModelCachesHeld(true);
    return previous;
}

bool DnnSynthesizer::ReleaseChangedModelRows(const PreviousScore& previous)
{
    const AnalyzedLabel& before = previous.labels;
    const auto sameLabel = [&](uint64_t oldIndex, uint64_t newIndex)
    {
        return before.GetLanguage(oldIndex) == labels_.GetLanguage(newIndex) &&
               before.GetContext(oldIndex) == labels_.GetContext(newIndex);
    };
    // Rows by label index: kept where the same label has the same index. A changed count changes
    // the last block a network runs over, so the last label goes too.
    const uint64_t count = labels_.GetSize();
    std::vector<bool> unchanged(count, false);
    for (uint64_t i = 0; i < count && i < before.GetSize(); ++i)
        unchanged[i] = sameLabel(i, i);
    if (count != before.GetSize() && count > 0)
        unchanged[count - 1] = false;
    if (timingGenerator_)
        timingGenerator_->ReleaseModelRows(unchanged);
    if (auto* ffnn = dynamic_cast<BackgroundParameterCache<double>*>(ffnnCache))
    {
        const uint64_t states = voice_.numStates;
        for (uint64_t i = 0; i < count; ++i)
        {
            if (!unchanged[i])
                ffnn->ReleaseRows(i * states, (i + 1) * states);
        }
        ffnn->ReleaseRows(count * states, UINT64_MAX);
    }

    // Rows by frame: the frames whose network input changed, and every window of a model that reads
    // them.
    auto* cnn1 = dynamic_cast<BackgroundParameterCache<double>*>(cnn1Cache);
    auto* cnn2 = voice_.inputParametersAreEdited ? nullptr : dynamic_cast<BackgroundParameterCache<double>*>(cnn2Cache);
    if (cnn1 == nullptr && cnn2 == nullptr)
    {
        DropCheckpointsFrom(0);
        return true;
    }
    std::vector<TimedLabel> after;
    if (!TimedLabelsOf(after))
        return false;
    const ScoreChange change = CompareScores(previous.timing, after, sameLabel);
    const uint64_t end =
        std::max(after.empty() ? 0 : after.back().End(), previous.timing.empty() ? 0 : previous.timing.back().End());
    const std::vector<FrameRange>& changed = change.changedFrames;
    std::vector<FrameRange> first = ModelReach(changed, cnn1Hop_, kCnnCrossfadeFrames);
    // The vocoder's state at a frame depends on every frame of its run before it. Its inputs are
    // the model outputs and the labels through stages that look a few frames ahead (time shift,
    // median filters, vibrato and gate fades), so the kept states stop that far (CheckpointMargin)
    // before the first frame a model output or the labels changed in.
    uint64_t firstChanged = end;
    for (const FrameRange& range : first)
        firstChanged = std::min(firstChanged, range.begin);
    if (!changed.empty())
        firstChanged = std::min(firstChanged, changed.front().begin);
    if (cnn1 != nullptr)
    {
        for (const FrameRange& range : first)
            cnn1->ReleaseRows(range.begin, range.end);
        // Nothing past both ends was made for this score; no window reads there.
        cnn1->ReleaseRows(end, UINT64_MAX);
    }
    if (cnn2 != nullptr)
    {
        // CNN2 reads the first model's output beside the same frame input.
        first.insert(first.end(), changed.begin(), changed.end());
        for (const FrameRange& range : ModelReach(MergeRanges(std::move(first)), cnn2Hop_, kCnnCrossfadeFrames))
        {
            cnn2->ReleaseRows(range.begin, range.end);
            firstChanged = std::min(firstChanged, range.begin);
        }
        cnn2->ReleaseRows(end, UINT64_MAX);
    }
    else if (voice_.inputParametersAreEdited && firstChanged < end)
    {
        // CNN2 is made afresh from the pitch and vibrato after the user's curves, whose unvoiced
        // frames are filled from voiced ones up to the search's reach, through their chains' own
        // reach: a change reaches that far back in its input, and its windows further.
        const uint64_t reach = secondModelInputReach_;
        const uint64_t input =
            reach != SynthesisGraph::kUnknownReach && firstChanged > reach ? firstChanged - reach : 0;
        for (const FrameRange& range : ModelReach({{input, firstChanged + 1}}, cnn2Hop_, kCnnCrossfadeFrames))
            firstChanged = std::min(firstChanged, range.begin);
    }
    const uint64_t margin = CheckpointMargin();
    const auto marginBefore = [margin](uint64_t frame) { return frame > margin ? frame - margin : 0; };
    const uint64_t inputFrom = changed.empty() ? end : std::min(end, changed.front().begin);
    if (voice_.inputParametersAreEdited || keptRunModels_.empty() || firstChanged >= inputFrom)
    {
        DropCheckpointsFrom(marginBefore(firstChanged));
        return true;
    }
    // A window that reads the change need not change its output far from it: those before the
    // changed input are doubted, and checked against the windows' runs before one is restored.
    DropCheckpointsFrom(marginBefore(inputFrom));
    std::lock_guard lock(checkpointCheckMutex_);
    checkpointDoubt_ = {true, firstChanged, inputFrom, marginBefore(firstChanged)};
    for (GenerationSkipper<double>* skipper : checkpointedSkippers_)
        skipper->DoubtCheckpointsFrom(checkpointDoubt_.doubtFrom);
    for (DnnParameterConverter* model : keptRunModels_)
        model->WatchChanges();
    return true;
}

uint64_t DnnSynthesizer::CheckpointMargin() const
{
    // A state kept at a frame follows the frames before it, each of which read its inputs up to the
    // reach past it; one frame to spare.
    if (checkpointReach_ >= SynthesisGraph::kUnknownReach - 1)
        return static_cast<uint64_t>(FrameRate());
    return checkpointReach_ + 1;
}

void DnnSynthesizer::SettleCheckpointDoubt()
{
    std::lock_guard lock(checkpointCheckMutex_);
    if (!checkpointDoubt_.open)
        return;
    checkpointDoubt_.open = false;
    const uint64_t drop = checkpointDoubt_.checked ? checkpointDoubt_.dropFrom : checkpointDoubt_.doubtFrom;
    for (GenerationSkipper<double>* skipper : checkpointedSkippers_)
    {
        if (skipper->HasCheckpointDoubt())
            skipper->DropCheckpointsFrom(drop);
        skipper->ClearCheckpointDoubt();
    }
}

uint64_t DnnSynthesizer::CheckCheckpoints()
{
    // A prefetcher's worker may ask for its skipper while the reader asks for another: the first
    // runs the windows, the others take its answer.
    std::lock_guard lock(checkpointCheckMutex_);
    CheckpointDoubt& doubt = checkpointDoubt_;
    if (!doubt.open)
        return UINT64_MAX;
    if (doubt.checked)
        return doubt.dropFrom;
    // The read after the check needs most of these windows anyway. The second model reads the
    // first's windows as it needs them, which the workers may be making meanwhile.
    uint64_t first = doubt.inputFrom;
    const uint64_t count = doubt.inputFrom - doubt.modelFrom;
    for (IParameterCache<double>* cache : {cnn2Cache, cnn1Cache})
    {
        if (cache == nullptr)
            continue;
        const uint64_t got = cache->CacheRange(doubt.modelFrom, count);
        if (got < count)
            first = std::min(first, doubt.modelFrom + got);
    }
    for (const DnnParameterConverter* model : keptRunModels_)
        first = std::min(first, model->GetFirstChangedFrame());
    const uint64_t margin = CheckpointMargin();
    doubt.dropFrom = first > margin ? first - margin : 0;
    doubt.checked = true;
    return doubt.dropFrom;
}

void DnnSynthesizer::FillCachesInBackground(uint64_t from, uint64_t modelFrom)
{
    // As far as the labels' times reach, with a second to spare: some sources (the global values)
    // never end, so the fill must have an end of its own. Labels without times are not filled ahead.
    double end = 0.0;
    for (uint64_t i = 0; i < labels_.GetSize(); ++i)
        end = std::max(end, labels_.GetEndTime(i));
    if (!(end > 0.0) || end > 1e12)
        return;
    const uint64_t frames = static_cast<uint64_t>(std::ceil(end + FrameRate()));
    if (modelFrom == UINT64_MAX)
        modelFrom = from;
    const auto fill = [frames](IParameterCache<double>* cache, uint64_t first)
    {
        auto* background = dynamic_cast<BackgroundParameterCache<double>*>(cache);
        if (background != nullptr && first < frames)
            background->FillInBackground(first, frames - first);
    };
    for (const auto& [name, cache] : graph_.GetFullCaches())
        fill(cache, from);
    // The model outputs last, so that they are made first (the newest task runs first): a model
    // window costs most of a chunk, and the vocoder side reads the second model's windows.
    fill(ffnnCache, modelFrom);
    fill(cnn1Cache, modelFrom);
    fill(cnn2Cache, modelFrom);
}

void DnnSynthesizer::FillCachesFor(uint64_t frame)
{
    // After an edit, the caches the vocoder side reads from where its read most likely goes on: the
    // check seldom drops the doubted checkpoints, and a fill from before them makes what that read
    // skips while holding the workers on the model caches. The model outputs from before them,
    // where the check reads.
    FillCachesInBackground(FirstFrameReadFor(frame, true), FirstFrameReadFor(frame));
}

uint64_t DnnSynthesizer::FirstFrameReadFor(uint64_t frame, bool pastDoubted)
{
    // The vocoder side sings a jump's run again from its start or its last checkpoint: the model
    // windows from there are what the first block waits for.
    uint64_t first = frame;
    for (GenerationSkipper<double>* skipper : checkpointedSkippers_)
        first = std::min(first, skipper->FirstUpperFrameFor(frame, pastDoubted));
    return first;
}

void DnnSynthesizer::Close()
{
    CloseLabels();
    if (head_ == nullptr)
        return;
    head_->Close();
    if (timingGenerator_)
        timingGenerator_->Close();
    pdfSequenceInfo_.Close();
}

void DnnSynthesizer::ReleaseCache()
{
    CancelTask();
    ReleaseLevel(0);
    if (timingGenerator_)
        timingGenerator_->ReleaseCache();
}

void DnnSynthesizer::Reset()
{
    CloseLabels();
    // Every task of this graph has been cancelled above: its own pool stops, the shared one goes on.
    taskManager_.Terminate();
    durationFrames_.clear();
    rowScratch_.clear();
    toneField_.Reset();
    cnn1Hop_ = cnn2Hop_ = 0;
    checkpointReach_ = secondModelInputReach_ = SynthesisGraph::kUnknownReach;
    blockAligned_ = false;
    usesGivenExcitation_ = false;
    engineManager_.Clear();
    graph_.Clear();
    overrides_.Reset();
    head_ = nullptr;
    resetExcitation_ = nullptr;
    stateCarriers_.clear();
    stateCarriersComplete_ = true;
    checkpointedSkippers_.clear();
    keptRunModels_.clear();
    checkpointDoubt_ = CheckpointDoubt();
    excitationType_ = 1;
    vocoderFilter_.reset();
    timingGenerator_.reset();
    ffnnCache = cnn1Cache = cnn2Cache = lf0WithVibratoCache = originalLf0WithVuvCache = spectrumCache = nullptr;
    vocoder_ = nullptr;
    prefetcher_ = nullptr;
    // Last: the caches and prefetchers that queued on it are gone.
    tasks_ = &taskManager_;
    sharedTasks_.reset();
}

void DnnSynthesizer::StartDeferredFill()
{
    if (fillDeferred_)
    {
        fillDeferred_ = false;
        FillCachesInBackground();
    }
}

uint64_t DnnSynthesizer::Read(uint64_t frame, uint64_t first, uint64_t count, double* samples)
{
    RequireOpen(vocoder_ != nullptr, "DnnSynthesizer::Read() Not opened.");
    StartDeferredFill();
    return vocoder_->ReadPartOfFrame(frame, first, count, voice_.framePeriod, samples);
}

bool DnnSynthesizer::SetPrefetchEnabled(bool enabled)
{
    if (prefetcher_ == nullptr)
        return enabled;
    prefetcher_->SetPrefetchEnabled(enabled);
    return true;
}

uint64_t DnnSynthesizer::GetFramePeriod()
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::GetFramePeriod() Not constructed.");
    return neuralVocoder_.GetType() != 0 ? neuralVocoder_.GetModel().GetFramePeriod() : voice_.framePeriod;
}

uint64_t DnnSynthesizer::GetSamplingFrequency()
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::GetSamplingFrequency() Not constructed.");
    return neuralVocoder_.GetType() != 0 ? neuralVocoder_.GetModel().GetSamplingFrequency() : voice_.samplingFrequency;
}

bool DnnSynthesizer::GetDurationParameter(int32_t type, std::vector<double>& out)
{
    if (type == 2)
    {
        if (!timingGenerator_)
            return false;
        CancelTask();
        if (!timingGenerator_->GetTimingParameters(durationFrames_))
            return false;
        out.resize(durationFrames_.size());
        const double seconds = static_cast<double>(voice_.framePeriod) / static_cast<double>(voice_.samplingFrequency);
        for (size_t i = 0; i < durationFrames_.size(); ++i)
        {
            // No duration given: the marker the setter takes for it, not 2^64 frames in seconds.
            out[i] = durationFrames_[i] == std::numeric_limits<uint64_t>::max()
                         ? kNoOverrideValue
                         : static_cast<double>(durationFrames_[i]) * seconds;
        }
        return true;
    }
    if (type != 4 && type != 5)
        return false;
    if (overrides_.FindOverwriter("STATE_STATE_PARAM") == nullptr)
        return false;
    const IDnnManager* models = voice_.GetDnnManager();
    const DnnModel* ffnn = models != nullptr ? models->GetModel(1, 0) : nullptr;
    if (ffnn == nullptr)
        return false;
    const uint64_t rows = voice_.numStates * labels_.GetSize();
    out.resize(rows);
    ParameterContainer container{&out, type == 4 ? 1u : 0u, 1, rows};
    uint64_t got = 0;
    return GetFrameParameters("STATE_STATE_PARAM", 0, rows, ffnn->GetNumOutputDimensions(), true, container, got) &&
           got == rows;
}

// The named source of a frame-parameter type, its row width and the columns copied (0: all).
// LF0 and VIB rows hold the feature's values without the voicing column the voice may list.
bool DnnSynthesizer::FrameSourceOf(int32_t type, std::string& name, uint64_t& width, uint64_t& column,
                                   uint64_t& columns) const
{
    struct Source
    {
        int32_t type;
        const char* name;
        int kind; // 0: one column, 1: LF0 values, 2: VIB values, 3: LF0 with voicing, 4: VIB with voicing,
                  // 5: MGC, 6: BAP
        uint64_t column;
        bool all;
    };
    static const Source sources[] = {
        {3, "ALPHA", 0, 0, false},
        {4, "C0", 0, 0, false},
        {5, "LF0", 1, 0, false},
        {6, "VIB", 2, 0, false},
        {7, "VIB", 2, 1, false},
        {8, "LF0_WITH_VIBRATO", 1, 0, false},
        {9, "MGC", 5, 0, true},
        {10, "ORIGINAL_LF0_WITH_VUV", 3, 0, true},
        {11, "ORIGINAL_VIB_WITH_VUV", 4, 0, true},
        {12, "BAP", 6, 0, true},
        {13, "HUSKY", 0, 0, false},
        {14, "PITCH_TUNE", 0, 0, false},
        {15, "ORIGINAL_ALPHA", 0, 0, false},
        {16, "ORIGINAL_C0", 0, 0, false},
        {17, "ORIGINAL_LF0", 1, 0, false},
        {18, "ORIGINAL_VIB", 2, 0, false},
        {19, "ORIGINAL_VIB", 2, 1, false},
        {20, "ORIGINAL_HUSKY", 0, 0, false},
        {21, "ORIGINAL_PITCH_TUNE", 0, 0, false},
    };
    for (const Source& source : sources)
    {
        if (source.type != type)
            continue;
        switch (source.kind)
        {
        case 1:
            width = ValueColumns(voice_, "LF0", 2);
            break;
        case 2:
            width = ValueColumns(voice_, "VIB", 3);
            break;
        case 3:
            width = ValueColumns(voice_, "LF0", 2) + 1;
            break;
        case 4:
            width = ValueColumns(voice_, "VIB", 3) + 1;
            break;
        case 5:
            width = GetTotalFeatureDimension("MGC");
            break;
        case 6:
            width = GetExcitationBapDimension();
            break;
        default:
            width = 1;
            break;
        }
        name = source.name;
        column = source.column;
        columns = source.all ? 0 : 1;
        return true;
    }
    return false;
}

uint64_t DnnSynthesizer::TotalFrames()
{
    uint64_t total = 0;
    for (uint64_t i = 0; i < labels_.GetSize(); ++i)
    {
        const TimingInfo* timing = timingGenerator_->GetTimingInfo(total);
        if (!timing->IsDescribed())
            break;
        total += timing->phonemeLength;
    }
    return total;
}

bool DnnSynthesizer::GetFrameParameter(int32_t type, std::vector<double>& out, double begin, double end, bool complete)
{
    out.clear();
    const double rate = FrameRate();
    const uint64_t first = begin > 0 ? static_cast<uint64_t>(std::floor(begin * rate + 0.5)) : 0;
    uint64_t last = end > 0 ? static_cast<uint64_t>(std::floor(end * rate + 0.5))
                            : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!timingGenerator_)
        return false;
    if (complete)
    {
        if (!timingGenerator_->GetTimingInfo(first)->IsDescribed())
            return true;
        if (end <= 0 || !timingGenerator_->GetTimingInfo(last)->IsDescribed())
            last = TotalFrames();
    }
    else if (end <= 0)
    {
        // An open end is the end of the labels here too, or the rows would be sized for 2^63 frames.
        last = TotalFrames();
    }
    if (last <= first)
        return true;
    const uint64_t count = last - first;

    if (type == 1)
    {
        InterpolationRatio* frameRatio = overrides_.GetFrameRatio();
        if (frameRatio == nullptr)
            return false;
        const uint64_t n = frameRatio->GetNumberOfRatios();
        out.resize(count * n);
        for (uint64_t i = 0; i < count; ++i)
        {
            if (!frameRatio->GetRatios(first + i, out.data() + i * n))
                return false;
        }
        return true;
    }

    std::string name;
    uint64_t width = 0;
    uint64_t column = 0;
    uint64_t columns = 0;
    if (!FrameSourceOf(type, name, width, column, columns))
        return false;
    if (columns == 0)
    {
        if (width == 0)
            return false;
        columns = width;
    }
    // A column beyond the source's rows would be read past them.
    if (column + columns > width)
        return false;
    out.resize(count * columns);
    ParameterContainer container{&out, column, columns, count};
    uint64_t rows = 0;
    if (!GetFrameParameters(name, first, count, width, complete, container, rows))
    {
        out.clear();
        return false;
    }
    out.resize(rows * columns);
    return !complete || rows == count;
}

bool DnnSynthesizer::GetFrameParameters(const std::string& name, uint64_t first, uint64_t count, uint64_t width,
                                        bool complete, ParameterContainer& container, uint64_t& rows)
{
    if (width == 0)
        throw std::invalid_argument("DnnSynthesizer::GetFrameParameters() Vector length is zero.");
    if (container.destination == nullptr || count == 0)
        return false;
    rowScratch_.resize(count * width);
    VectorParameterWrapper<double> scratch(rowScratch_.data(), width);
    uint64_t got = 0;
    if (auto cache = graph_.GetFullCaches().find(name); cache != graph_.GetFullCaches().end())
    {
        // Frames of another width would be written across the scratch rows.
        if (cache->second->GetVectorLength() != width)
            return false;
        got = cache->second->Get(first, count, scratch, complete);
    }
    else if (auto stage = graph_.GetNamedStages().find(name); stage != graph_.GetNamedStages().end())
    {
        CancelTask();
        IRandomAccessParameter<double>* source = stage->second;
        const uint64_t kept = PositionOf(*source);
        if (!SeekToFrame(*source, first))
            throw StreamException("Failed to seek generator.");
        got = source->Read(count, scratch);
        if (!SeekToFrame(*source, kept))
            throw StreamException("Failed to seek generator.");
    }
    else
    {
        return false;
    }
    for (uint64_t i = 0; i < got; ++i)
    {
        if (i >= container.rowLimit)
            throw std::out_of_range("ParameterContainer::SetParameters() Frame index is out of range.");
        const double* row = rowScratch_.data() + i * width + container.firstColumn;
        std::copy(row, row + container.columns, container.destination->data() + i * container.columns);
    }
    rows = got;
    return true;
}

int64_t DnnSynthesizer::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::Seek() Not opened.");
    const uint64_t current = PositionOf(*head_);
    const uint64_t target = ComputeSeekPosition(current, offset, origin);
    // A reader that jumps more than a second away has the background fill follow it, so that the
    // workers make what it reads next rather than what lies between (nor a chunk from the start
    // first); a seek to the start fills from there below.
    const bool far =
        target != 0 && (target > current ? target - current : current - target) > static_cast<uint64_t>(FrameRate());
    if (target == 0 || far)
        fillDeferred_ = false;
    else
        StartDeferredFill();
    if (far)
        FillCachesFor(target);
    if (target == 0)
    {
        CancelTask();
        ReleaseLevel(6);
        if (vocoderFilter_)
            vocoderFilter_->Reset();
        if (resetExcitation_)
            resetExcitation_();
        // The cancel stopped the background fills too; what they had made stays.
        FillCachesInBackground();
    }
    return head_->Seek(offset, origin);
}

bool DnnSynthesizer::SeekToLook(uint64_t frame, bool ahead)
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::SeekToLook() Not opened.");
    const uint64_t current = PositionOf(*head_);
    if (ahead && (frame > current ? frame - current : current - frame) > static_cast<uint64_t>(FrameRate()))
    {
        fillDeferred_ = false;
        FillCachesFor(frame);
    }
    else
    {
        StartDeferredFill();
    }
    return SeekToFrame(*head_, frame);
}

int64_t DnnSynthesizer::GetPosition()
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::GetPosition() Not opened.");
    return head_->GetPosition();
}

uint64_t DnnSynthesizer::Read(uint64_t count, IParameters<double>& rows)
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::Read() Not opened.");
    return head_->Read(count, rows);
}

uint64_t DnnSynthesizer::ReadAvailable(uint64_t count, IParameters<double>& rows, Availability& availability)
{
    RequireOpen(head_ != nullptr, "DnnSynthesizer::Read() Not opened.");
    if (auto* available = dynamic_cast<IAvailableParameterReader<double>*>(head_))
        return available->ReadAvailable(count, rows, availability);
    return ISynthesizer::ReadAvailable(count, rows, availability);
}

void DnnSynthesizer::SetTimingGenerator(std::unique_ptr<IAdvancedTimingGenerator> generator)
{
    timingGenerator_ = std::move(generator);
    overrides_.SetTimingGenerator(timingGenerator_.get());
}

uint64_t DnnSynthesizer::GetTotalFeatureDimension(const std::string& name) const
{
    auto widthOf = [this](const std::string& feature)
    {
        const auto [first, last] = voice_.GetFeatureRange(feature);
        return last - first;
    };
    uint64_t total = widthOf(name);
    for (uint64_t i = 0;; ++i)
    {
        const uint64_t width = widthOf(name + std::to_string(i));
        if (width == 0)
            break;
        total += width;
    }
    return total;
}

uint64_t DnnSynthesizer::GetExcitationBapDimension() const
{
    if (neuralVocoder_.GetType() == 1)
    {
        const std::vector<std::string>& names = neuralVocoder_.GetAcousticFeatureNames();
        const std::vector<uint64_t>& widths = neuralVocoder_.GetAcousticFeatureDimensions();
        if (names.size() != widths.size())
            throw SynthesizerException("Acoustic feature setting in neural vocoder is wrong.");
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == "BAP")
                return widths[i];
        }
        return 22;
    }
    if (excitationType_ == 3)
    {
        auto widthOf = [this](const std::string& feature)
        {
            const auto [first, last] = voice_.GetFeatureRange(feature);
            return last - first;
        };
        const uint64_t bap = widthOf("BAP");
        return widthOf("BAP0") + (bap != 0 ? bap : widthOf("BAP1"));
    }
    return 22;
}

} // namespace hvsinger2
