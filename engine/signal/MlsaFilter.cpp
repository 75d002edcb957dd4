/*
 * Glides filter coefficients from one mel-cepstrum frame to the next while filtering samples in
 * place. StartFrame converts the frame into the target and derives the per-sample increments,
 * Filter runs on them, and FinishFrame makes the target the start of the next glide. One buffer
 * holds the coefficients and the delay memory, and its being empty means that no frame has
 * started.
 */
#include "engine/signal/MlsaFilter.h"

#include "engine/dsp/MlsaDigitalFilter.h"
#include "engine/signal/MelCepstrum.h"

#include <algorithm>
#include <stdexcept>

namespace hvsinger2
{

MlsaFilter::MlsaFilter(uint64_t coefficientCount) : count_(std::max<uint64_t>(coefficientCount, 1)) {}

void MlsaFilter::SetPadeOrder(uint64_t order)
{
    const uint64_t clamped =
        std::clamp<uint64_t>(order, MlsaDigitalFilter::kMinimumPadeOrder, MlsaDigitalFilter::kMaximumPadeOrder);
    if (clamped != padeOrder_)
    {
        // The delay memory's length depends on the order, so the buffer is dropped for the next
        // StartFrame to size again.
        padeOrder_ = clamped;
        Reset();
    }
}

void MlsaFilter::SetAlpha(double alpha)
{
    const double clamped = std::clamp(alpha, -1.0, 0.6);
    if (clamped != alpha_)
    {
        alpha_ = clamped;
        beta_ = 1.0 - alpha_ * alpha_;
    }
}

void MlsaFilter::StartFrame(const double* melCepstrum, uint64_t framePeriod, uint64_t offset)
{
    const uint64_t order = count_ - 1;
    if (buffer_.empty())
    {
        buffer_.assign(3 * count_ + MlsaDigitalFilter::DelayLength(order, padeOrder_), 0.0);
        // Current starts equal to the target computed below, which makes the first frame's
        // increments zero.
        MelCepstrumToMlsaCoefficients(melCepstrum, order, alpha_, Current());
    }
    MelCepstrumToMlsaCoefficients(melCepstrum, order, alpha_, Target());
    double* current = Current();
    const double* target = Target();
    double* increments = Increments();
    // A frame of no samples has nothing to glide over; FinishFrame lands on the target.
    const double period = framePeriod == 0 ? 0.0 : static_cast<double>(framePeriod);
    for (uint64_t i = 0; i < count_; ++i)
    {
        increments[i] = period == 0.0 ? 0.0 : (target[i] - current[i]) / period;
    }
    if (offset != 0)
    {
        for (uint64_t i = 0; i < count_; ++i)
        {
            // Enters the glide part-way: from 1.0 to 9.0 over 80 samples the increment is 0.1, so
            // offset 20 starts at 3.0.
            current[i] += static_cast<double>(offset) * increments[i];
        }
    }
}

void MlsaFilter::Filter(uint64_t count, double* samples)
{
    if (buffer_.empty())
    {
        throw std::logic_error("MlsaFilter::Filter() No frame started.");
    }
    MlsaDigitalFilter::FilterInterpolated(count, samples, Current(), Increments(), count_ - 1, alpha_, beta_,
                                          padeOrder_, Delay());
}

void MlsaFilter::FinishFrame()
{
    if (!buffer_.empty())
    {
        // Landing exactly on the target drops accumulated rounding and any part of the glide not
        // filtered.
        std::copy(Target(), Target() + count_, Current());
    }
}

std::unique_ptr<StageState> MlsaFilter::SaveState() const
{
    return std::make_unique<StageStateOf<State>>(State{padeOrder_, alpha_, beta_, buffer_},
                                                 buffer_.size() * sizeof(double));
}

void MlsaFilter::RestoreState(const StageState& state)
{
    // The coefficient count is not in the state, so it must come from a filter with the same count
    // for the buffer's sections to line up.
    const State& kept = StageStateOf<State>::From(state);
    padeOrder_ = kept.padeOrder;
    alpha_ = kept.alpha;
    beta_ = kept.beta;
    buffer_ = kept.buffer;
}

void MlsaFilter::Reset()
{
    buffer_.clear();
}

} // namespace hvsinger2
