#pragma once
// The MLSA synthesis filter with per-sample linear interpolation of its coefficients from one
// frame's to the next. The first frame after construction or Reset is filtered with constant
// coefficients. All memory is made on the first StartFrame and kept across Reset.

#include "engine/signal/IVocoderFilter.h"
#include "engine/stages/IStateCarrier.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class MlsaFilter : public IVocoderFilter, public IStateCarrier
{
public:
    // coefficientCount = filter order + 1 (at least 1): Padé order 5, alpha 0.55.
    explicit MlsaFilter(uint64_t coefficientCount);

    // Clamped into 4..7. A change forgets the filter state.
    void SetPadeOrder(uint64_t order);
    // Clamped into [-1, 0.6]; beta = 1 - alpha^2 follows a change.
    void SetAlpha(double alpha) override;
    void StartFrame(const double* melCepstrum, uint64_t framePeriod, uint64_t offset) override;
    // std::logic_error "MlsaFilter::Filter() No frame started." before the first StartFrame.
    void Filter(uint64_t count, double* samples) override;
    void FinishFrame() override;
    void Reset() override;

    uint64_t GetCoefficientCount() const { return count_; }
    uint64_t GetPadeOrder() const { return padeOrder_; }
    double GetAlpha() const { return alpha_; }
    double GetBeta() const { return beta_; }
    // The coefficients reached so far (empty before the first frame).
    const double* GetCurrentCoefficients() const { return buffer_.empty() ? nullptr : buffer_.data(); }

    // Coefficients, their glide and the delay memory (the reader's thread).
    std::unique_ptr<StageState> SaveState() const override;
    void RestoreState(const StageState& state) override;

private:
    struct State
    {
        uint64_t padeOrder;
        double alpha;
        double beta;
        std::vector<double> buffer;
    };

    double* Current() { return buffer_.data(); }
    double* Target() { return buffer_.data() + count_; }
    double* Increments() { return buffer_.data() + 2 * count_; }
    double* Delay() { return buffer_.data() + 3 * count_; }

    uint64_t count_;
    uint64_t padeOrder_ = 5;
    double alpha_ = 0.55;
    double beta_ = 0.6975;
    // Current, target and increment coefficients, then the delay memory.
    std::vector<double> buffer_;
};

} // namespace hvsinger2
