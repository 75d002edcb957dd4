#include "engine/signal/BapParameterShifter.h"

#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

BapParameterShifter::BapParameterShifter(IRandomAccessParameter<double>* aperiodicity,
                                         IRandomAccessParameter<double>* shift)
    : aperiodicity_(aperiodicity), shift_(shift)
{
    if (aperiodicity == nullptr || shift == nullptr)
        throw std::invalid_argument("BapParameterShifter::BapParameterShifter() Null pointer.");
}

bool BapParameterShifter::SetRange(uint64_t begin, uint64_t end)
{
    if (begin >= end)
        return false;
    begin_ = begin;
    end_ = end;
    return true;
}

void BapParameterShifter::SetLimits(double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

bool BapParameterShifter::Open(const ILabel& labels)
{
    return OpenUpper(labels, aperiodicity_, shift_);
}

void BapParameterShifter::Close()
{
    CloseUpper(aperiodicity_, shift_);
}

int64_t BapParameterShifter::Seek(int32_t offset, int32_t origin)
{
    const int64_t position = aperiodicity_->Seek(offset, origin);
    SeekUpper(shift_, offset, origin, position, "Failed to seek. BAP parameter shfiter gets different shift results.");
    return position;
}

uint64_t BapParameterShifter::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t m = aperiodicity_->Read(count, out);
    if (m == 0)
        return 0;
    shifts_.Resize(m, 1);
    const uint64_t k = shift_->Read(m, shifts_);
    const uint64_t last = std::min(end_, out.GetVectorLength());
    for (uint64_t i = 0; i < k; ++i)
    {
        double* row = out.GetVector(i);
        const double shift = shifts_.GetVector(i)[0];
        for (uint64_t j = begin_; j < last; ++j)
        {
            double value = row[j] + shift;
            if (value <= minimum_)
                value = minimum_;
            else if (value >= maximum_)
                value = maximum_;
            row[j] = value;
        }
    }
    if (k < m)
    {
        SeekToFrame(*aperiodicity_, PositionOf(*shift_));
        return k;
    }
    return m;
}

} // namespace hvsinger2
