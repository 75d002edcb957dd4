#pragma once
// Frequency warping of a cepstrum by a first-order all-pass function: a cepstrum c(0..M1) on the
// linear axis becomes the mel-cepstrum c~(0..M2) for all-pass constant alpha (and -alpha undoes it).
// This is the recursion of Oppenheim and Johnson; the buffers are made by the constructor.

#include <cstddef>
#include <vector>

namespace hvsinger2
{

class FrequencyTransform
{
public:
    // Invalid unless |alpha| < 1.
    FrequencyTransform(size_t inputOrder, size_t outputOrder, double alpha);

    bool IsValid() const { return valid_; }
    size_t GetInputOrder() const { return inputOrder_; }
    size_t GetOutputOrder() const { return outputOrder_; }
    double GetAlpha() const { return alpha_; }

    // Reads inputOrder + 1 values, writes outputOrder + 1 values; input and output may overlap.
    bool Run(const double* input, double* output);

private:
    size_t inputOrder_;
    size_t outputOrder_;
    double alpha_;
    bool valid_;
    std::vector<double> current_;
    std::vector<double> previous_;
};

} // namespace hvsinger2
