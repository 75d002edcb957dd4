#pragma once
// Adaptive mel-cepstral analysis, sample by sample (Fukada, Tokuda, Kobayashi and Imai, 1992): an
// inverse MLSA filter whitens the input, and its coefficients follow the signal by a stochastic
// gradient step with momentum on an exponentially forgotten error energy. Each call returns the
// prediction error (the whitened sample) and updates the mel-cepstrum of order M.
// The defaults of the optional settings are the customary ones: minimum energy 1e-16, momentum 0.9,
// forgetting factor 0.98, step-size factor 0.1, Padé order 4.
// All memory is made by the constructor; Run allocates nothing.

#include <cstddef>
#include <vector>

namespace hvsinger2
{

class AdaptiveMelCepstralAnalysis
{
public:
    // Invalid unless |alpha| < 1, minimumEpsilon > 0, 0 <= momentum < 1, 0 <= forgettingFactor < 1,
    // 0 < stepSizeFactor < 1 and padeOrder in 4..7.
    AdaptiveMelCepstralAnalysis(size_t order, double alpha, double minimumEpsilon = 1e-16, double momentum = 0.9,
                                double forgettingFactor = 0.98, double stepSizeFactor = 0.1, size_t padeOrder = 4);

    bool IsValid() const { return valid_; }
    size_t GetOrder() const { return order_; }

    // Analyses one sample; predictionError receives the whitened sample. False when the object is
    // invalid or the input is not finite (the state is then unchanged), and when the inverse filter
    // overflows (the analysis then starts again from rest).
    bool Run(double x, double& predictionError);

    // The current estimate: order + 1 mel-cepstral coefficients, and the MLSA filter coefficients
    // they correspond to.
    const std::vector<double>& GetMelCepstrum() const { return melCepstrum_; }
    const std::vector<double>& GetFilterCoefficients() const { return coefficients_; }

    // Back to the state after construction.
    void Reset();

private:
    size_t order_;
    double alpha_;
    double beta_;
    double minimumEpsilon_;
    double momentum_;
    double forgettingFactor_;
    double stepSizeFactor_;
    size_t padeOrder_;
    bool valid_;
    std::vector<double> coefficients_;
    std::vector<double> inverseCoefficients_;
    std::vector<double> filterDelay_;
    std::vector<double> phiDelay_;
    std::vector<double> gradient_;
    std::vector<double> melCepstrum_;
    double previousError_ = 0.0;
    double previousEpsilon_ = 1.0;
};

} // namespace hvsinger2
