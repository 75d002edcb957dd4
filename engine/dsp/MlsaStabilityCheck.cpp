/*
 * Measures the largest log amplitude of a mel-cepstrum with its gain taken out, compares it with a
 * threshold and, on request, gives corrected coefficients. The constructor settles validity and
 * sizes the work buffers; outside fast mode Run overwrites them at each call of order 1 or more,
 * and clipping reworks the spectrum that the measurement left there.
 */
#include "engine/dsp/MlsaStabilityCheck.h"

#include <algorithm>
#include <cmath>

namespace hvsinger2
{

MlsaStabilityCheck::MlsaStabilityCheck(size_t order, double alpha, double threshold, bool fastMode, size_t fftLength,
                                       Modification modification)
    : order_(order), alpha_(alpha), threshold_(threshold), fastMode_(fastMode), modification_(modification),
      fft_(fastMode ? 0 : fftLength)
{
    // A NaN alpha or threshold fails here too, since its comparison is false.
    valid_ = std::fabs(alpha) < 1.0 && threshold > 0.0 &&
             (modification == Modification::Clipping || modification == Modification::Scaling);
    if (valid_ && !fastMode)
    {
        valid_ = fft_.IsValid() && fftLength > order;
        if (valid_)
        {
            real_.resize(fftLength);
            imaginary_.resize(fftLength);
        }
    }
}

bool MlsaStabilityCheck::Run(const double* melCepstrum, size_t length, double* modified, bool& isStable,
                             double* maximumAmplitude)
{
    if (!valid_ || melCepstrum == nullptr || length != order_ + 1)
    {
        return false;
    }
    isStable = true;
    if (order_ == 0)
    {
        if (modified != nullptr)
        {
            modified[0] = melCepstrum[0];
        }
        if (maximumAmplitude != nullptr)
        {
            *maximumAmplitude = 0.0;
        }
        return true;
    }

    double gain = 0.0;
    double power = 1.0;
    for (size_t m = 0; m < length; ++m)
    {
        gain += melCepstrum[m] * power;
        power *= -alpha_;
    }

    double maximum = 0.0;
    if (fastMode_)
    {
        // At frequency 0 every all-pass section equals 1, so the basic filter is the plain sum of
        // c(m) less the gain.
        maximum = -gain;
        for (size_t m = 0; m < length; ++m)
        {
            maximum += melCepstrum[m];
        }
    }
    else
    {
        // Removing the gain from c(0) leaves the basic filter alone.
        std::copy(melCepstrum, melCepstrum + length, real_.begin());
        real_[0] -= gain;
        fft_.ForwardReal(real_.data(), length, real_.data(), imaginary_.data());
        for (size_t k = 0; k < real_.size(); ++k)
        {
            maximum = std::max(maximum, std::sqrt(real_[k] * real_[k] + imaginary_[k] * imaginary_[k]));
        }
    }
    if (threshold_ < maximum)
    {
        isStable = false;
    }
    if (maximumAmplitude != nullptr)
    {
        *maximumAmplitude = maximum;
    }
    if (modified == nullptr)
    {
        return true;
    }

    if (isStable)
    {
        std::copy(melCepstrum, melCepstrum + length, modified);
    }
    else if (fastMode_ || modification_ == Modification::Scaling)
    {
        // maximum exceeds a positive threshold here, so scale lies below 1. In fast mode with
        // alpha 0.5, c = {3, 4} and threshold 4.5: gain = 3 - 2 = 1, maximum = 7 - 1 = 6, scale =
        // 0.75 and the result is {2.5, 3}, whose gain is still 1.
        const double scale = threshold_ / maximum;
        std::copy(melCepstrum, melCepstrum + length, modified);
        modified[0] -= gain;
        for (size_t m = 0; m < length; ++m)
        {
            modified[m] *= scale;
        }
        modified[0] += gain;
    }
    else
    {
        for (size_t k = 0; k < real_.size(); ++k)
        {
            const double amplitude = std::sqrt(real_[k] * real_[k] + imaginary_[k] * imaginary_[k]);
            if (threshold_ < amplitude)
            {
                // One factor for both parts brings the bin down to the threshold and keeps its
                // phase.
                real_[k] *= threshold_ / amplitude;
                imaginary_[k] *= threshold_ / amplitude;
            }
        }
        fft_.Inverse(real_.data(), imaginary_.data());
        // Only the first order + 1 values are kept; the rest of the inverse transform is dropped.
        std::copy(real_.begin(), real_.begin() + static_cast<std::ptrdiff_t>(length), modified);
        modified[0] += gain;
    }
    return true;
}

} // namespace hvsinger2
