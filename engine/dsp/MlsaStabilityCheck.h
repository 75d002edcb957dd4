#pragma once
// Stability check of the MLSA digital filter for one mel-cepstrum: the Padé approximation of the
// exponential holds only while the log amplitude of the basic filter (the mel-cepstrum without its
// gain term b(0) = sum c(m) (-alpha)^m) stays below a threshold (about 4.5 for Padé order 4 and 6.0
// for order 5). A frame above it is reported unstable and, when asked, brought down to the
// threshold: by scaling the whole basic filter, or by clipping the spectrum where it is too large.
// An object holds its own work memory: use one per thread. Nothing is allocated after construction.

#include "engine/dsp/FastFourierTransform.h"

#include <cstddef>
#include <vector>

namespace hvsinger2
{

class MlsaStabilityCheck
{
public:
    enum class Modification
    {
        Clipping = 0,
        Scaling = 1,
    };

    // Invalid unless |alpha| < 1 and threshold > 0; outside fast mode also unless fftLength is a
    // power of two above order. Fast mode bounds the amplitude by its value at frequency 0.
    MlsaStabilityCheck(size_t order, double alpha, double threshold, bool fastMode, size_t fftLength,
                       Modification modification);

    bool IsValid() const { return valid_; }
    size_t GetOrder() const { return order_; }

    // melCepstrum: `length` values. `modified` (null, or `length` values, may be melCepstrum)
    // receives the input when stable and the corrected coefficients otherwise; `maximumAmplitude`
    // (may be null) the largest amplitude of the basic filter. False, with nothing written, when
    // the object is invalid or length is not order + 1.
    bool Run(const double* melCepstrum, size_t length, double* modified, bool& isStable, double* maximumAmplitude);

private:
    size_t order_;
    double alpha_;
    double threshold_;
    bool fastMode_;
    Modification modification_;
    bool valid_;
    FastFourierTransform fft_;
    std::vector<double> real_;
    std::vector<double> imaginary_;
};

} // namespace hvsinger2
