#include "engine/signal/McepBapConverter.h"

#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

constexpr double kCenterFrequencies[McepBapConverter::kBands] = {1000, 2000,  3000,  4000,  5000, 6000,
                                                                 8000, 10000, 12000, 16000, 24000};
constexpr double kMaximumWeights[McepBapConverter::kBands] = {0.025, 0.05, 0.075, 0.1, 0.125, 0.15,
                                                              0.2,   0.2,  0.2,   0.2, 0.2};
constexpr double kWarping = 0.55;

} // namespace

McepBapConverter::McepBapConverter(IRandomAccessParameter<double>* source, int activation, uint64_t coefficients,
                                   uint64_t leading)
    : source_(source), activation_(activation), coefficients_(coefficients), leading_(leading),
      basis_(kBands, coefficients)
{
    if (source == nullptr)
        throw std::invalid_argument("McepBapConverter::McepBapConverter() Null pointer.");
    for (uint64_t i = 0; i < kBands; ++i)
    {
        for (uint64_t j = 0; j < coefficients; ++j)
        {
            const double x = static_cast<double>(j) * kCenterFrequencies[i] * std::numbers::pi / 24000.0;
            basis_(i, j) = std::cos(x + 2.0 * std::atan(kWarping * std::sin(x) / (1.0 - kWarping * std::cos(x))));
        }
    }
}

bool McepBapConverter::Open(const ILabel& labels)
{
    input_.Resize(0, 0);
    return source_->Open(labels);
}

double McepBapConverter::Activate(double value) const
{
    switch (activation_)
    {
    case 0:
        value = std::exp(value);
        break;
    case 1:
        value = 1.0 - std::exp(value);
        break;
    case 2:
        value = 0.5 * std::tanh(0.5 * value) + 0.5;
        break;
    case 3:
        value = 0.5 * std::tanh(-0.5 * value) + 0.5;
        break;
    default:
        break;
    }
    return std::clamp(value, 0.000001, 0.999999);
}

uint64_t McepBapConverter::Read(uint64_t count, IParameters<double>& out)
{
    if (count == 0)
        return 0;
    const uint64_t width = out.GetVectorLength();
    if (width < leading_ + kOutputValues)
        throw SynthesizerException("McepBapConverter::Read() Dimension of parameter is wrong.");
    const uint64_t inputWidth = width - kOutputValues + coefficients_;
    input_.Resize(count, inputWidth);
    const uint64_t m = source_->Read(count, input_);
    for (uint64_t f = 0; f < m; ++f)
    {
        const double* in = input_.GetVector(f);
        double* row = out.GetVector(f);
        std::copy(in, in + leading_, row);
        std::copy(in + leading_ + coefficients_, in + inputWidth, row + leading_ + kOutputValues);
        const double* coefficients = in + leading_;
        double* bands = row + leading_;
        double largest = 0.0;
        for (uint64_t i = 0; i < kBands; ++i)
        {
            const double* basis = basis_.GetRow(i);
            double sum = 0.0;
            for (uint64_t j = 0; j < coefficients_; ++j)
                sum += basis[j] * coefficients[j];
            bands[i] = Activate(sum);
            largest = i == 0 ? bands[i] : std::max(largest, bands[i]);
        }
        for (uint64_t i = 0; i < kBands; ++i)
            bands[kBands + i] = largest * kMaximumWeights[i];
    }
    input_.Resize(0, inputWidth);
    return m;
}

} // namespace hvsinger2
