/*
 * Sits between a reader and an upper stage, writing a fixed value for the frames of skipped states
 * and fetching the rest from above. The rules are parsed first and turned into a phoneme-by-state
 * matrix in Open, so a rule added later shows only after the next Open. ReadFrames then alternates
 * between filling a skipped run and reading a generated one, with the run limits taken from the
 * timing info. For an upper stage that carries state, MoveUpperTo and ReadUpper work together:
 * reads leave checkpoints behind, and moves restore one or start again at the beginning of the
 * run.
 */
#include "engine/synthesis/GenerationSkipper.h"

#include "engine/foundation/StringTokenizer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/stages/ParameterAccessor.h"
#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/voicebase/IndexRange.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

template <typename T>
GenerationSkipper<T>::GenerationSkipper(IRandomAccessParameter<T>* upper, ITimingInfoGetter* timing,
                                        const LabelAnalyzer* analyzer, T skipValue, uint64_t statesPerPhoneme)
    : upper_(upper), availableUpper_(dynamic_cast<IAvailableParameterReader<T>*>(upper)), timing_(timing),
      patterns_(analyzer), skipValue_(skipValue), statesPerPhoneme_(statesPerPhoneme)
{
    // The cast in the initializer list is harmless for a null upper, since dynamic_cast of a null
    // pointer gives null.
    if (upper == nullptr || timing == nullptr)
        throw std::invalid_argument("GenerationSkipper::GenerationSkipper() Null pointer.");
}

template <typename T>
bool GenerationSkipper<T>::ParseStateRange(const std::string& text, std::vector<uint64_t>& states) const
{
    uint32_t first = 0;
    uint32_t last = 0;
    // Zero states is tested first because statesPerPhoneme_ - 1 would wrap to a huge index.
    if (statesPerPhoneme_ == 0 || !ParseIndexRange(text, static_cast<uint32_t>(statesPerPhoneme_ - 1), first, last))
        return false;
    states.clear();
    // With five states per phoneme, a last index of 9 becomes 4.
    const uint64_t end = std::min<uint64_t>(last, statesPerPhoneme_ - 1);
    for (uint64_t s = first; s <= end; ++s)
        states.push_back(s);
    return true;
}

template <typename T>
bool GenerationSkipper<T>::AddSkippingPattern(const std::string& field)
{
    std::string pattern = field;
    std::vector<uint64_t> states;
    if (!field.empty() && field.back() == ']')
    {
        // The last '[' is the one that counts, so an earlier one stays part of the pattern. For
        // "sil[1-3]", open is 3, the range text is the 3 characters from index 4, "1-3", and the
        // pattern is "sil".
        const size_t open = field.rfind('[');
        if (open == std::string::npos)
            return false;
        if (!ParseStateRange(field.substr(open + 1, field.size() - open - 2), states))
            return false;
        pattern = field.substr(0, open);
    }
    // A field with only a range, such as "[1-3]", ends here: a rule needs a pattern to match.
    if (pattern.empty())
        return false;
    const uint32_t index = patterns_.AddPattern(pattern);
    if (index == LabelPatternPool::kInvalidIndex)
        return false;
    // An empty state list is how a rule says every state; Open reads it that way.
    rules_.push_back({static_cast<int32_t>(index), std::move(states)});
    return true;
}

template <typename T>
bool GenerationSkipper<T>::SetSkippingPatterns(const std::string& text)
{
    rules_.clear();
    StringTokenizer fields(text, ",", true);
    for (uint64_t i = 0; i < fields.GetSize(); ++i)
    {
        std::string field = fields.GetToken(i);
        Trim(field);
        // Fields that are blank after trimming are passed over, not refused.
        if (!field.empty() && !AddSkippingPattern(field))
            return false;
    }
    return true;
}

template <typename T>
bool GenerationSkipper<T>::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (!checkpointsHeld_)
        DropCheckpointsFrom(0);
    // On failure labels_ is still null, so Read and Seek keep raising as not opened.
    if (!upper_->Open(labels))
        return false;
    const uint64_t phonemes = labels.GetSize();
    const uint64_t n = statesPerPhoneme_;
    // The loop below writes only Skipped, so marks of earlier labels must be gone before it
    // starts.
    skipMatrix_.Resize(0, 0);
    skipMatrix_.Resize(phonemes, n);
    for (uint64_t p = 0; p < phonemes; ++p)
    {
        const AnalyzedContext& context = labels.GetContext(p);
        // Rules add up: a state is skipped as soon as one matching rule names it, and no later
        // rule can bring it back.
        for (const Rule& rule : rules_)
        {
            if (!patterns_.GetPattern(static_cast<uint32_t>(rule.pattern)).Match(context))
                continue;
            for (uint64_t s = 0; s < n; ++s)
            {
                if (rule.states.empty() || std::find(rule.states.begin(), rule.states.end(), s) != rule.states.end())
                    skipMatrix_(p, s) = PhonemeType::Skipped;
            }
        }
    }
    labels_ = &labels;
    position_ = 0;
    return true;
}

template <typename T>
void GenerationSkipper<T>::Close()
{
    if (!checkpointsHeld_)
        DropCheckpointsFrom(0);
    skipMatrix_.Resize(0, 0);
    labels_ = nullptr;
    position_ = 0;
    upper_->Close();
}

template <typename T>
void GenerationSkipper<T>::SetCheckpoints(std::vector<IStateCarrier*> carriers, uint64_t interval, uint64_t byteLimit)
{
    // Dropped even while held: a checkpoint's states are matched to the carriers by index, so they
    // mean nothing for another list.
    DropCheckpointsFrom(0);
    carriers_ = std::move(carriers);
    // Interval 0 switches checkpoints off, both in TakeCheckpoint and in the splitting of reads in
    // ReadUpper.
    checkpointInterval_ = carriers_.empty() ? 0 : interval;
    checkpointByteLimit_ = byteLimit;
}

template <typename T>
void GenerationSkipper<T>::DoubtCheckpointsFrom(uint64_t frame)
{
    std::lock_guard lock(checkpointsMutex_);
    // Several doubts merge into the earliest: 500, then 300, then 800 leaves 300.
    doubtFrom_ = std::min(doubtFrom_, frame);
}

template <typename T>
bool GenerationSkipper<T>::HasCheckpointDoubt() const
{
    std::lock_guard lock(checkpointsMutex_);
    return doubtFrom_ != kNoDoubt;
}

template <typename T>
void GenerationSkipper<T>::ClearCheckpointDoubt()
{
    std::lock_guard lock(checkpointsMutex_);
    doubtFrom_ = kNoDoubt;
}

template <typename T>
void GenerationSkipper<T>::DropCheckpointsFrom(uint64_t frame)
{
    std::lock_guard lock(checkpointsMutex_);
    // The doubt ends only when all doubted checkpoints go. Dropping from 600 with a doubt from 400
    // leaves those from 400 to 599 doubted.
    if (frame <= doubtFrom_)
        doubtFrom_ = kNoDoubt;
    for (auto it = checkpoints_.lower_bound(frame); it != checkpoints_.end(); it = checkpoints_.erase(it))
    {
        for (const std::unique_ptr<StageState>& state : it->second)
            checkpointBytes_ -= state->GetBytes();
    }
}

template <typename T>
void GenerationSkipper<T>::ReleaseCache()
{
    if (!checkpointsHeld_)
        DropCheckpointsFrom(0);
}

template <typename T>
void GenerationSkipper<T>::TakeCheckpoint(uint64_t frame)
{
    if (checkpointInterval_ == 0 || frame % checkpointInterval_ != 0 || frame == 0 ||
        checkpointBytes_ >= checkpointByteLimit_ || checkpoints_.count(frame) != 0)
        return;
    // Inside a run only: its start needs no state, and a skipped frame is never read from.
    const TimingInfo* timing = timing_->GetTimingInfo(frame);
    if (!timing->IsDescribed() || IsSkipped(timing->phonemeIndex, timing->stateIndex) ||
        StartOfGeneratedRun(frame) == frame)
        return;
    std::vector<std::unique_ptr<StageState>> states;
    uint64_t bytes = 0;
    for (const IStateCarrier* carrier : carriers_)
    {
        std::unique_ptr<StageState> state = carrier->SaveState();
        // One carrier without a state gives up the whole checkpoint, because a restore needs a
        // state for each carrier.
        if (state == nullptr)
            return;
        bytes += state->GetBytes();
        states.push_back(std::move(state));
    }
    // The states are saved before the lock is taken, so a look from FirstUpperFrameFor waits only
    // for the insertion.
    std::lock_guard lock(checkpointsMutex_);
    checkpointBytes_ += bytes;
    checkpoints_.emplace(frame, std::move(states));
}

template <typename T>
const std::vector<std::unique_ptr<StageState>>* GenerationSkipper<T>::FindCheckpoint(uint64_t first, uint64_t last,
                                                                                     uint64_t& frame) const
{
    // upper_bound finds the first checkpoint after last, so the one before it is the candidate.
    // With checkpoints at 100, 200 and 300 and last at 250, that is 200; with first at 210 there
    // is none. `frame` is written only on success, which FirstUpperFrameFor relies on.
    auto it = checkpoints_.upper_bound(last);
    if (it == checkpoints_.begin())
        return nullptr;
    --it;
    if (it->first < first)
        return nullptr;
    frame = it->first;
    return &it->second;
}

template <typename T>
const std::vector<std::unique_ptr<StageState>>* GenerationSkipper<T>::UsableCheckpoint(uint64_t first, uint64_t frame,
                                                                                       uint64_t& kept) const
{
    // Doubted checkpoints first wait for the check, which reads the model windows from before them.
    if (doubtFrom_ > frame)
        return FindCheckpoint(first, frame, kept);
    // A doubt from 250 and a target of 400 search up to 249. A doubt from 0 leaves nothing to use,
    // and the test keeps the subtraction from wrapping.
    return doubtFrom_ > 0 ? FindCheckpoint(first, doubtFrom_ - 1, kept) : nullptr;
}

template <typename T>
int64_t GenerationSkipper<T>::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "GenerationSkipper::Seek() Not opened.");
    return MovePosition(position_, offset, origin);
}

template <typename T>
int64_t GenerationSkipper<T>::GetPosition()
{
    RequireOpen(labels_ != nullptr, "GenerationSkipper::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

template <typename T>
bool GenerationSkipper<T>::IsSkipped(uint64_t phoneme, uint64_t state) const
{
    // Indices outside the matrix count as generated, and so does everything while the skipper is
    // closed and the matrix is empty.
    return phoneme < skipMatrix_.GetRows() && state < skipMatrix_.GetColumns() &&
           skipMatrix_(phoneme, state) == PhonemeType::Skipped;
}

template <typename T>
uint64_t GenerationSkipper<T>::EndOfRun(uint64_t frame, bool skipped, uint64_t limit)
{
    // Goes state by state, not frame by frame: from position 3 of a 10-frame state the step is 7.
    // A step that passes the limit still returns the limit.
    while (frame < limit)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(frame);
        if (!timing->IsDescribed() || IsSkipped(timing->phonemeIndex, timing->stateIndex) != skipped)
            return frame;
        // A record whose position lies past its state still moves the walk on.
        frame += std::max<uint64_t>(1, timing->stateLength - std::min(timing->frameInState, timing->stateLength));
    }
    return limit;
}

template <typename T>
uint64_t GenerationSkipper<T>::StartOfGeneratedRun(uint64_t frame)
{
    // Looks at the frame before, so `frame` itself is not examined. From 20, if frame 19 is at
    // position 4 of its state, the walk goes to 15, the first frame of that state, and then looks
    // at 14. The minimum keeps the step from going below frame 0.
    while (frame > 0)
    {
        const TimingInfo* timing = timing_->GetTimingInfo(frame - 1);
        if (!timing->IsDescribed() || IsSkipped(timing->phonemeIndex, timing->stateIndex))
            return frame;
        // Back to the start of that state (at least one frame back).
        frame -= 1 + std::min<uint64_t>(timing->frameInState, frame - 1);
    }
    return 0;
}

template <typename T>
uint64_t GenerationSkipper<T>::FirstUpperFrameFor(uint64_t frame, bool pastDoubted)
{
    if (!upperCarriesState_)
        return frame;
    const uint64_t runStart = StartOfGeneratedRun(frame);
    // Stays at the run's start when neither search finds a checkpoint, so their results need no
    // test.
    uint64_t kept = runStart;
    std::lock_guard lock(checkpointsMutex_);
    if (pastDoubted)
        FindCheckpoint(runStart, frame, kept);
    else
        UsableCheckpoint(runStart, frame, kept);
    return kept;
}

template <typename T>
bool GenerationSkipper<T>::MoveUpperTo(uint64_t frame, uint64_t width, Availability* availability,
                                       Availability& upperAvailability)
{
    if (!upperCarriesState_)
    {
        if (!SeekToFrame(*upper_, frame))
            throw SynthesizerException("GeneratorSkipper::Seek() Failed to seek upper layer.");
        return true;
    }
    uint64_t at = PositionOf(*upper_);
    // Reached by reading in sequence or by a seek to a run's start, so the state already fits this
    // frame.
    if (at == frame)
        return true;
    const uint64_t runStart = StartOfGeneratedRun(frame);
    // Must come before the search, which could otherwise pass over checkpoints that the check
    // would keep. No lock is held here, because both calls below take the mutex themselves.
    // Clearing is still needed after the drop: if the check names a frame later than the doubt,
    // the drop alone does not end it.
    if (doubtFrom_ <= frame && availability == nullptr && checkpointCheck_)
    {
        DropCheckpointsFrom(checkpointCheck_());
        ClearCheckpointDoubt();
    }
    uint64_t kept = 0;
    const std::vector<std::unique_ptr<StageState>>* checkpoint = UsableCheckpoint(runStart, frame, kept);
    // Restoring pays only when the upper stage is before the checkpoint or past the target. With a
    // checkpoint at 200 and a target of 250, a stage at 230 just reads 20 frames on, while one at
    // 150 or 300 goes back to 200 and reads 50.
    if (checkpoint != nullptr && (at < kept || at > frame))
    {
        if (!SeekToFrame(*upper_, kept))
            throw SynthesizerException("GeneratorSkipper::Seek() Failed to seek upper layer.");
        // The restore has to follow the seek, since a seek resets the state.
        for (size_t i = 0; i < carriers_.size(); ++i)
            carriers_[i]->RestoreState(*(*checkpoint)[i]);
        at = kept;
    }
    else if (at < runStart || at > frame)
    {
        if (!SeekToFrame(*upper_, runStart))
            throw SynthesizerException("GeneratorSkipper::Seek() Failed to seek upper layer.");
        at = runStart;
    }
    // Reading in chunks bounds the buffer for discarded frames: 150 frames go as 64, 64 and 22.
    constexpr uint64_t kPassChunk = 64;
    while (at < frame)
    {
        const uint64_t count = std::min(frame - at, kPassChunk);
        passedFrames_.Resize(count, width);
        const uint64_t got = ReadUpper(count, passedFrames_, 0, width, availability, upperAvailability);
        at += got;
        // The upper stage stays where it got to, so a later move can go on from there.
        if (got < count)
            return false;
    }
    return true;
}

template <typename T>
uint64_t GenerationSkipper<T>::ReadUpper(uint64_t count, IParameters<T>& out, uint64_t row, uint64_t width,
                                         Availability* availability, Availability& upperAvailability)
{
    const bool keeps = upperCarriesState_ && checkpointInterval_ != 0;
    uint64_t at = keeps ? PositionOf(*upper_) : 0;
    uint64_t done = 0;
    while (done < count)
    {
        uint64_t piece = count - done;
        // Ends each piece on a checkpoint frame, the only place its state can be saved. With
        // interval 100, reading 300 frames from 230 takes pieces of 70, 100, 100 and 30.
        if (keeps)
            piece = std::min(piece, checkpointInterval_ - at % checkpointInterval_);
        ParameterAccessor<T> window(out, row + done, 0, width);
        // A plain Read leaves upperAvailability as it was, so a short one is reported as the end,
        // not as not ready.
        const uint64_t got = availability != nullptr && availableUpper_ != nullptr
                                 ? availableUpper_->ReadAvailable(piece, window, upperAvailability)
                                 : upper_->Read(piece, window);
        done += got;
        upperFramesRead_ += got;
        // A short piece stops before the checkpoint is taken, as the stage does not stand on the
        // planned frame.
        if (got < piece)
            break;
        if (keeps)
        {
            at += got;
            TakeCheckpoint(at);
        }
    }
    return done;
}

template <typename T>
uint64_t GenerationSkipper<T>::Read(uint64_t count, IParameters<T>& out)
{
    return ReadFrames(count, out, nullptr);
}

template <typename T>
uint64_t GenerationSkipper<T>::ReadAvailable(uint64_t count, IParameters<T>& out, Availability& availability)
{
    return ReadFrames(count, out, &availability);
}

template <typename T>
uint64_t GenerationSkipper<T>::ReadFrames(uint64_t count, IParameters<T>& out, Availability* availability)
{
    RequireOpen(labels_ != nullptr, "GenerationSkipper::Read() Not opened.");
    const uint64_t width = out.GetVectorLength();
    if (width == 0)
        throw SynthesizerException("GenerationSkipper::Read() Vector length is zero.");
    // Holds for a count of zero; the other returns set it again at the end.
    if (availability != nullptr)
        *availability = Availability::kDelivered;
    if (count == 0)
        return 0;
    const uint64_t start = position_;
    const uint64_t windowEnd = start + count;
    uint64_t i = 0;
    uint64_t runEnd = start;
    // What the upper stage said when it delivered nothing; anything else that stops the loop with
    // nothing delivered is the end.
    Availability upperAvailability = Availability::kEnded;
    while (i < count)
    {
        if (!timing_->GetTimingInfo(start + i)->IsDescribed())
            break;
        // Skipped states from here: filled, never generated.
        runEnd = EndOfRun(start + i, true, std::numeric_limits<uint64_t>::max());
        while (start + i < runEnd && i < count)
        {
            std::fill(out.GetVector(i), out.GetVector(i) + width, skipValue_);
            ++i;
        }
        if (i == count)
            break;
        // Generated states from here, up to the next skipped one or the window's end.
        const uint64_t generatedBegin = start + i;
        const uint64_t nextSkip = EndOfRun(generatedBegin, false, windowEnd);
        const uint64_t length = std::min(nextSkip - generatedBegin, count - i);
        // Zero when the skipped run ended at a frame without timing info, which is the end of the
        // score here.
        if (length == 0)
            break;
        if (!MoveUpperTo(generatedBegin, width, availability, upperAvailability))
            break;
        const uint64_t got = ReadUpper(length, out, i, width, availability, upperAvailability);
        i += got;
        if (got < length)
            break;
    }
    position_ = start + i;
    // The window ended inside a skipped run. If 10 frames are read from a skipped run of 25
    // starting at 0, the position is 10 and the upper stage already goes to 25.
    if (position_ < runEnd && !SeekToFrame(*upper_, runEnd))
        throw SynthesizerException("GeneratorSkipper::Seek() Failed to seek upper layer.");
    // Frames delivered before a stop win over the reason for it. Four skipped frames followed by
    // an unready one report kDelivered with 4; the next call, with nothing to give, reports
    // kNotReady.
    if (availability != nullptr)
        *availability = i > 0                                          ? Availability::kDelivered
                        : upperAvailability == Availability::kNotReady ? Availability::kNotReady
                                                                       : Availability::kEnded;
    return i;
}

// The member definitions are in this source and the header declares this instantiation extern, so
// another value type needs its own line in both.
template class GenerationSkipper<double>;

} // namespace hvsinger2
