#include "engine/synthesis/TimingManager.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace hvsinger2::detail
{

template <typename Mutex>
BasicTimingManager<Mutex>::BasicTimingManager(TimingDecider* decider, uint64_t statesPerPhoneme)
    : decider_(decider), states_(statesPerPhoneme), buffer_(1, statesPerPhoneme + 1)
{
    if (statesPerPhoneme == 0)
        throw std::logic_error("TimingManager::TimingManager() Number of states is zero.");
}

template <typename Mutex>
bool BasicTimingManager<Mutex>::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    {
        Guard generation(generation_);
        if (!decider_->Open(labels))
            return false;
    }
    labels_ = &labels;
    timedLabels_ = dynamic_cast<const ILabelWithTime*>(&labels);
    return true;
}

template <typename Mutex>
void BasicTimingManager<Mutex>::Close()
{
    {
        Guard generation(generation_);
        decider_->Close();
    }
    ReleaseCache();
    labels_ = nullptr;
    timedLabels_ = nullptr;
}

template <typename Mutex>
void BasicTimingManager<Mutex>::ReleaseCache()
{
    {
        Guard pool(poolLock_);
        pool_.Resize(0);
    }
    Guard records(recordsLock_);
    records_.clear();
}

template <typename Mutex>
bool BasicTimingManager<Mutex>::IsGenerated(uint64_t phoneme)
{
    Guard records(recordsLock_);
    const uint64_t position = phoneme * states_;
    return position < records_.size() && records_[position].first != kUnfixed;
}

template <typename Mutex>
std::pair<uint64_t, uint64_t> BasicTimingManager<Mutex>::PhonemeSpan(uint64_t phoneme)
{
    Guard records(recordsLock_);
    return {records_[phoneme * states_].first, records_[phoneme * states_ + states_ - 1].second};
}

template <typename Mutex>
bool BasicTimingManager<Mutex>::GeneratePhonemeTimingInfo(uint64_t phoneme)
{
    if (IsGenerated(phoneme))
        return true;
    if (!SeekToFrame(*decider_, phoneme))
        throw SynthesizerException("TimingManager::GeneratePhonemeTimingInfo() Failed to seek.");
    if (decider_->Read(1, buffer_) == 0)
        return false;
    const uint64_t* b = buffer_.GetVector(0);

    Guard pool(poolLock_);
    Guard records(recordsLock_);
    if (b[states_] >= pool_.GetSize())
    {
        if constexpr (std::is_same_v<Mutex, NoLock>)
            pool_.Resize(std::max(2 * pool_.GetSize(), b[states_]));
        else
            pool_.Resize(b[states_]);
    }
    if (b[0] < pool_.GetSize() && pool_[b[0]].IsDescribed())
        return true;
    const uint64_t position = phoneme * states_;
    if (records_.size() < position + states_)
        records_.resize(std::max(2 * records_.size(), position + states_), {kUnfixed, kUnfixed});
    for (uint64_t s = 0; s < states_; ++s)
    {
        records_[position + s] = {b[s], b[s + 1]};
        for (uint64_t f = b[s]; f < b[s + 1]; ++f)
        {
            TimingInfo& record = pool_[f];
            record.phonemeIndex = static_cast<uint16_t>(phoneme);
            record.stateIndex = static_cast<uint8_t>(s);
            record.frameInPhoneme = static_cast<uint32_t>(f - b[0]);
            record.frameInState = static_cast<uint32_t>(f - b[s]);
            record.phonemeLength = static_cast<uint32_t>(b[states_] - b[0]);
            record.stateLength = static_cast<uint32_t>(b[s + 1] - b[s]);
            record.statesPerPhoneme = static_cast<uint8_t>(states_);
        }
    }
    return true;
}

template <typename Mutex>
const TimingInfo* BasicTimingManager<Mutex>::Described(uint64_t frame)
{
    Guard pool(poolLock_);
    return frame < pool_.GetSize() && pool_[frame].IsDescribed() ? &pool_[frame] : nullptr;
}

template <typename Mutex>
const TimingInfo* BasicTimingManager<Mutex>::GetTimingInfo(uint64_t frame)
{
    RequireOpen(labels_ != nullptr, "TimingManager::GetTimingInfo() Not opened.");
    // The pool grows only with the phonemes generated, so that a frame far past the end costs
    // nothing.
    if (const TimingInfo* record = Described(frame))
        return record;

    Guard generation(generation_);
    if (const TimingInfo* record = Described(frame))
        return record;

    const uint64_t labels = labels_->GetSize();
    uint64_t phoneme = 0;
    const TimingInfo* before = frame > 0 ? Described(frame - 1) : nullptr;
    if (before != nullptr)
    {
        phoneme = uint64_t{before->phonemeIndex} + 1;
    }
    else if (timedLabels_ != nullptr)
    {
        // Start from the last anchored label before the first label that ends after the frame.
        for (uint64_t i = 0; i < labels; ++i)
        {
            if (timedLabels_->GetBeginTime(i) >= 0)
                phoneme = i;
            const double end = timedLabels_->GetEndTime(i);
            if (end >= 0 && end > static_cast<double>(frame))
                break;
        }
    }
    bool movedBack = false;
    while (phoneme < labels && GeneratePhonemeTimingInfo(phoneme))
    {
        const auto [start, end] = PhonemeSpan(phoneme);
        if (frame < start)
        {
            if (phoneme == 0)
                break;
            --phoneme;
            movedBack = true;
        }
        else if (frame < end)
        {
            Guard pool(poolLock_);
            return &pool_[frame];
        }
        else
        {
            // Back and forth again would not end: the frame lies in no phoneme.
            if (movedBack)
                break;
            ++phoneme;
        }
    }
    return GetEmptyTimingInfo();
}

template <typename Mutex>
uint64_t BasicTimingManager<Mutex>::GetPdfDuration(uint64_t phoneme, uint64_t state)
{
    if (state >= states_)
        throw SynthesizerException("TimingManager::GetPdfDuration() PDF index is invalid.");
    if (!IsGenerated(phoneme))
    {
        Guard generation(generation_);
        if (!GeneratePhonemeTimingInfo(phoneme))
            throw SynthesizerException("TimingManager::GetPdfDuration() Unknown error.");
    }
    Guard records(recordsLock_);
    const auto [start, end] = records_[phoneme * states_ + state];
    return start == kUnfixed ? kUnfixed : end - start;
}

template class BasicTimingManager<NoLock>;
template class BasicTimingManager<std::mutex>;

} // namespace hvsinger2::detail
