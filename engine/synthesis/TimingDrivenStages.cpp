#include "engine/synthesis/TimingDrivenStages.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

template <typename T>
PdfParameterAligner<T>::PdfParameterAligner(IRandomAccessParameter<T>* upper, ITimingInfoGetter* timing,
                                            uint64_t statesPerPhoneme)
    : upper_(upper), timing_(timing), statesPerPhoneme_(statesPerPhoneme)
{
    if (upper == nullptr || timing == nullptr)
        throw std::invalid_argument("PdfParameterAligner::PdfParameterAligner() Null pointer.");
}

template <typename T>
bool PdfParameterAligner<T>::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    if (!upper_->Open(labels))
        return false;
    labels_ = &labels;
    return true;
}

template <typename T>
void PdfParameterAligner<T>::Close()
{
    upper_->Close();
    labels_ = nullptr;
    position_ = 0;
    buffer_.Resize(0, 0);
}

template <typename T>
int64_t PdfParameterAligner<T>::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. PDF Parameter aligner is not opened.");
    position_ = ComputeSeekPosition(position_, offset, origin);
    const TimingInfo* timing = timing_->GetTimingInfo(position_);
    SeekToFrame(*upper_, timing->phonemeIndex * statesPerPhoneme_ + timing->stateIndex);
    return static_cast<int64_t>(position_);
}

template <typename T>
int64_t PdfParameterAligner<T>::GetPosition()
{
    RequireOpen(labels_ != nullptr, "Failed to get position. PDF Parameter aligner is not opened.");
    return static_cast<int64_t>(position_);
}

template <typename T>
uint64_t PdfParameterAligner<T>::Read(uint64_t count, IParameters<T>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to read. PDF Parameter aligner is not opened.");
    if (count == 0)
        return 0;
    const uint64_t start = position_;
    const TimingInfo first = *timing_->GetTimingInfo(start);
    if (!first.IsDescribed())
        return 0;

    // The rows the window needs: whole phonemes from the first frame's state on...
    uint64_t reached = start;
    uint64_t rows = 0;
    bool firstPhoneme = true;
    while (reached < start + count)
    {
        const TimingInfo* t = timing_->GetTimingInfo(reached);
        if (!t->IsDescribed())
            break;
        rows += t->statesPerPhoneme - (firstPhoneme ? std::min<uint64_t>(t->stateIndex, t->statesPerPhoneme) : 0);
        firstPhoneme = false;
        reached += std::max<uint64_t>(1, t->phonemeLength - std::min(t->frameInPhoneme, t->phonemeLength));
    }
    if (reached == start)
        return 0;
    // ... less the states of the last phoneme after the one that holds the window's end.
    if (start + count < reached)
    {
        const uint64_t end = start + count;
        const TimingInfo* t = timing_->GetTimingInfo(end);
        const uint64_t unneeded = t->statesPerPhoneme - t->stateIndex - (t->frameInState > 0 ? 1 : 0);
        rows -= std::min(rows, unneeded);
        reached = end;
    }

    const uint64_t base = first.phonemeIndex * statesPerPhoneme_ + first.stateIndex;
    const uint64_t width = out.GetVectorLength();
    buffer_.Resize(rows, width);
    SeekToFrame(*upper_, base);
    const uint64_t got = upper_->Read(rows, buffer_);
    uint64_t i = 0;
    for (; start + i < reached; ++i)
    {
        const TimingInfo* t = timing_->GetTimingInfo(start + i);
        const uint64_t row = t->phonemeIndex * statesPerPhoneme_ + t->stateIndex;
        if (row < base || row - base >= got)
            break;
        const T* source = buffer_.GetVector(row - base);
        std::copy(source, source + width, out.GetVector(i));
    }
    position_ = start + i;
    return i;
}

template <typename T>
PositionController<T>::PositionController(ITimingInfoGetter* timing) : timing_(timing)
{
    if (timing == nullptr)
        throw std::invalid_argument("PositionController::PositionController() Null pointer.");
}

template <typename T>
bool PositionController<T>::Open(const ILabel& labels)
{
    labels_ = &labels;
    position_ = 0;
    return true;
}

template <typename T>
void PositionController<T>::Close()
{
    labels_ = nullptr;
    position_ = 0;
}

template <typename T>
int64_t PositionController<T>::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Position controller is not opened.");
    return MovePosition(position_, offset, origin);
}

template <typename T>
int64_t PositionController<T>::GetPosition()
{
    RequireOpen(labels_ != nullptr, "Failed to get position. Positio controller is not opened.");
    return static_cast<int64_t>(position_);
}

template <typename T>
uint64_t PositionController<T>::Read(uint64_t count, IParameters<T>&)
{
    const uint64_t start = position_;
    while (count > 0 && position_ - start < count)
    {
        const TimingInfo* t = timing_->GetTimingInfo(position_);
        if (!t->IsDescribed())
            break;
        position_ += std::max<uint64_t>(1, t->phonemeLength - std::min(t->frameInPhoneme, t->phonemeLength));
    }
    if (position_ - start > count)
        position_ = start + count;
    return position_ - start;
}

template class PdfParameterAligner<double>;
template class PositionController<double>;

} // namespace hvsinger2
