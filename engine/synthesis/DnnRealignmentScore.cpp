#include "engine/synthesis/DnnRealignmentScore.h"

#include "engine/stages/SeekPosition.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/SynthesizerException.h"

namespace hvsinger2
{

bool DnnRealignmentScore::SetCorePhonemes(const std::vector<std::string>& patterns)
{
    labels_ = nullptr;
    position_ = 0;
    cores_.clear();
    pool_.Clear();
    for (const std::string& pattern : patterns)
    {
        // The pool raises on an empty pattern; settings text is refused instead.
        const uint32_t id = pattern.empty() ? LabelPatternPool::kInvalidIndex : pool_.AddPattern(pattern);
        if (id == LabelPatternPool::kInvalidIndex)
        {
            cores_.clear();
            pool_.Clear();
            return false;
        }
        cores_.push_back(id);
    }
    return true;
}

bool DnnRealignmentScore::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    labels_ = &labels;
    return true;
}

void DnnRealignmentScore::Close()
{
    labels_ = nullptr;
    position_ = 0;
}

int64_t DnnRealignmentScore::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "DnnRealignmentScore::Seek() Not opened.");
    return MovePosition(position_, offset, origin);
}

int64_t DnnRealignmentScore::GetPosition()
{
    RequireOpen(labels_ != nullptr, "DnnRealignmentScore::GetPosition() Not opened.");
    return static_cast<int64_t>(position_);
}

uint64_t DnnRealignmentScore::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "DnnRealignmentScore::Read() Not opened.");
    if (out.GetVectorLength() != 2)
        throw SynthesizerException("DnnRealignmentScore::Read() Dimension of parameter is wrong.");
    uint64_t written = 0;
    for (; written < count; ++written, ++position_)
    {
        const TimingInfo* info = timing_->GetTimingInfo(position_);
        if (!info->IsDescribed() || info->phonemeIndex >= labels_->GetSize())
            break;
        const AnalyzedContext& context = labels_->GetContext(info->phonemeIndex);
        bool core = false;
        for (const uint32_t id : cores_)
            if (pool_.GetPattern(id).Match(context))
            {
                core = true;
                break;
            }
        double* vector = out.GetVector(written);
        vector[0] = core ? 1.0 : 0.0;
        vector[1] = 0.0;
    }
    return written;
}

} // namespace hvsinger2
