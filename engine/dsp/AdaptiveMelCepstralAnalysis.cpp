#include "engine/dsp/AdaptiveMelCepstralAnalysis.h"

#include "engine/dsp/MlsaDigitalFilter.h"

#include <algorithm>
#include <cmath>

namespace hvsinger2
{

AdaptiveMelCepstralAnalysis::AdaptiveMelCepstralAnalysis(size_t order, double alpha, double minimumEpsilon,
                                                         double momentum, double forgettingFactor,
                                                         double stepSizeFactor, size_t padeOrder)
    : order_(order), alpha_(alpha), beta_(1.0 - alpha * alpha), minimumEpsilon_(minimumEpsilon), momentum_(momentum),
      forgettingFactor_(forgettingFactor), stepSizeFactor_(stepSizeFactor), padeOrder_(padeOrder),
      coefficients_(order + 1), inverseCoefficients_(order + 1),
      filterDelay_(MlsaDigitalFilter::DelayLength(order, padeOrder)), phiDelay_(order + 1), gradient_(order + 1),
      melCepstrum_(order + 1)
{
    valid_ = std::fabs(alpha) < 1.0 && minimumEpsilon > 0.0 && momentum >= 0.0 && momentum < 1.0 &&
             forgettingFactor >= 0.0 && forgettingFactor < 1.0 && stepSizeFactor > 0.0 && stepSizeFactor < 1.0 &&
             MlsaDigitalFilter::PadeCoefficients(padeOrder) != nullptr;
    Reset();
}

void AdaptiveMelCepstralAnalysis::Reset()
{
    std::fill(coefficients_.begin(), coefficients_.end(), 0.0);
    std::fill(inverseCoefficients_.begin(), inverseCoefficients_.end(), 0.0);
    std::fill(filterDelay_.begin(), filterDelay_.end(), 0.0);
    std::fill(phiDelay_.begin(), phiDelay_.end(), 0.0);
    std::fill(gradient_.begin(), gradient_.end(), 0.0);
    std::fill(melCepstrum_.begin(), melCepstrum_.end(), 0.0);
    previousError_ = 0.0;
    previousEpsilon_ = 1.0;
}

bool AdaptiveMelCepstralAnalysis::Run(double x, double& predictionError)
{
    if (!valid_ || !std::isfinite(x))
    {
        return false;
    }
    const size_t m = order_;

    // Inverse filter 1 / D(z): the MLSA filter of the negated coefficients, without gain.
    for (size_t i = 1; i <= m; ++i)
    {
        inverseCoefficients_[i] = -coefficients_[i];
    }
    const double error = MlsaDigitalFilter::FilterSample(x, inverseCoefficients_.data(), m, alpha_, beta_, padeOrder_,
                                                         filterDelay_.data());
    if (!std::isfinite(error))
    {
        // The inverse filter has run away; start again from rest rather than carry the overflow.
        Reset();
        return false;
    }

    // Phi filter bank over the previous error: phiDelay_(1..M) are the gradient directions.
    double* e = phiDelay_.data();
    e[0] = alpha_ * e[0] + beta_ * previousError_;
    for (size_t i = 1; i < m; ++i)
    {
        e[i] += alpha_ * (e[i + 1] - e[i - 1]);
    }
    for (size_t i = m; i > 0; --i)
    {
        e[i] = e[i - 1];
    }

    double epsilon = forgettingFactor_ * previousEpsilon_ + (1.0 - forgettingFactor_) * error * error;
    epsilon = std::max(epsilon, minimumEpsilon_);

    if (m > 0)
    {
        const double sigma = 2.0 * (1.0 - momentum_) * error;
        const double mu = stepSizeFactor_ / (static_cast<double>(m) * epsilon);
        for (size_t i = 1; i <= m; ++i)
        {
            gradient_[i] = momentum_ * gradient_[i] - sigma * e[i];
            coefficients_[i] -= mu * gradient_[i];
        }
    }
    coefficients_[0] = 0.5 * std::log(epsilon);

    previousError_ = error;
    previousEpsilon_ = epsilon;
    predictionError = error;

    // Mel-cepstrum from the filter coefficients: c(M) = b(M), c(m) = b(m) + alpha b(m + 1).
    melCepstrum_[m] = coefficients_[m];
    for (size_t i = m; i-- > 0;)
    {
        melCepstrum_[i] = coefficients_[i] + alpha_ * coefficients_[i + 1];
    }
    return true;
}

} // namespace hvsinger2
