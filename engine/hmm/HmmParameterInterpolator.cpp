#include "engine/hmm/HmmParameterInterpolator.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

HmmParameterInterpolator::HmmParameterInterpolator(IInterpolationRatio* ratios, ITimingInfoGetter* timing,
                                                   bool equalWeights)
    : ratios_(ratios), timing_(timing), equalWeights_(equalWeights)
{
}

HmmParameterInterpolator::~HmmParameterInterpolator()
{
    Clear();
}

void HmmParameterInterpolator::Clear()
{
    generators_.clear();
    work_.Resize(0, 0);
    weights_.clear();
}

void HmmParameterInterpolator::PushBackGenerator(IRandomAccessParameter<double>* generator)
{
    if (generator == nullptr)
        throw std::invalid_argument(
            "HmmParameterInterpolator::PushBackGenerator() Given generator pointer is nullptr.");
    generators_.push_back(generator);
}

bool HmmParameterInterpolator::Open(const ILabel& labels)
{
    if (labels_ != nullptr)
        Close();
    labels_ = &labels;
    return OpenEach(labels, generators_);
}

void HmmParameterInterpolator::Close()
{
    CloseEach(generators_);
    labels_ = nullptr;
}

int64_t HmmParameterInterpolator::GetPosition()
{
    if (generators_.empty())
        throw SynthesizerException(
            "HmmParameterInterpolator::GetPosition(). Parameter interpolator has no generators.");
    return generators_.front()->GetPosition();
}

int64_t HmmParameterInterpolator::Seek(int32_t offset, int32_t origin)
{
    RequireOpen(labels_ != nullptr, "Failed to seek. Parameter interpolator is not opened.");
    return SeekTogether(generators_, offset, origin, "Failed to seek. Parameter interpolator has no generators.",
                        "Failed to seek. Parameter interpolator gets different new positions from generators.");
}

uint64_t HmmParameterInterpolator::Read(uint64_t count, IParameters<double>& out)
{
    RequireOpen(labels_ != nullptr, "Failed to read. Parameter interpolator is not opened.");
    if (generators_.empty())
        throw SynthesizerException("Failed to read. No generators are set.");
    if (count == 0)
        return 0;
    const size_t n = generators_.size();
    const uint64_t width = out.GetVectorLength();
    const uint64_t position = PositionOf(*generators_.front());

    const TimingInfo* first = timing_->GetTimingInfo(position);
    if (!first->IsDescribed())
        return 0;
    const uint64_t firstPhoneme = first->phonemeIndex;
    const TimingInfo* last = timing_->GetTimingInfo(position + count - 1);
    const uint64_t endPhoneme =
        std::max(firstPhoneme + 1, last->IsDescribed() ? uint64_t{last->phonemeIndex} + 1 : labels_->GetSize());

    const uint64_t rows = endPhoneme - firstPhoneme;
    weights_.assign(rows * n, 0.0);
    used_.assign(n, false);
    if (equalWeights_)
    {
        std::fill(weights_.begin(), weights_.end(), 1.0 / static_cast<double>(n));
        used_.assign(n, true);
    }
    else
    {
        // The ratio source may know more or fewer voices than there are generators.
        phonemeRatios_.resize(ratios_->GetNumberOfRatios());
        for (uint64_t row = 0; row < rows; ++row)
        {
            if (!ratios_->GetRatios(firstPhoneme + row, phonemeRatios_.data()))
                throw SynthesizerException("Failed to get interpolation ratio.");
            for (size_t i = 0; i < n && i < phonemeRatios_.size(); ++i)
            {
                weights_[row * n + i] = phonemeRatios_[i];
                if (phonemeRatios_[i] != 0.0)
                    used_[i] = true;
            }
        }
    }

    for (uint64_t j = 0; j < count; ++j)
        std::fill_n(out.GetVector(j), width, 0.0);
    for (size_t i = 0; i < n; ++i)
    {
        if (!used_[i])
            continue;
        work_.Resize(count, width);
        count = std::min(count, generators_[i]->Read(count, work_));
        for (uint64_t j = 0; j < count; ++j)
        {
            const TimingInfo* info = timing_->GetTimingInfo(position + j);
            if (!info->IsDescribed() || info->phonemeIndex < firstPhoneme || info->phonemeIndex >= endPhoneme)
                throw std::logic_error("HmmParameterInterpolator::Read() Failed to get valid timing info.");
            const double w = weights_[(info->phonemeIndex - firstPhoneme) * n + i];
            const double* from = work_.GetVector(j);
            double* to = out.GetVector(j);
            for (uint64_t k = 0; k < width; ++k)
                to[k] += w * from[k];
        }
    }
    for (IRandomAccessParameter<double>* generator : generators_)
        SeekToFrame(*generator, position + count);
    return count;
}

} // namespace hvsinger2
