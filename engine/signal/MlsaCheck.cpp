/*
 * Passes a source's frames through into the caller's container, then overwrites in place those
 * that fail the stability check.
 */
#include "engine/signal/MlsaCheck.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

MlsaCheck::MlsaCheck(IRandomAccessParameter<double>* source, uint64_t order, double alpha)
    : source_(source), check_(order, alpha, kThreshold, false, kFftLength, MlsaStabilityCheck::Modification::Scaling),
      work_(order + 1)
{
    if (source == nullptr)
        throw std::invalid_argument("MlsaCheck::MlsaCheck() Null pointer.");
}

uint64_t MlsaCheck::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t n = source_->Read(count, out);
    const uint64_t width = out.GetVectorLength();
    // The width is the one the source delivered, which may differ from the order given at
    // construction.
    work_.resize(width);
    for (uint64_t i = 0; i < n; ++i)
    {
        double* frame = out.GetVector(i);
        std::copy(frame, frame + width, work_.begin());
        bool stable = true;
        // The check writes into the copy, so a frame it refuses or finds stable keeps its original
        // values.
        if (check_.Run(work_.data(), width, work_.data(), stable, nullptr) && !stable)
            std::copy(work_.begin(), work_.end(), frame);
    }
    return n;
}

} // namespace hvsinger2
