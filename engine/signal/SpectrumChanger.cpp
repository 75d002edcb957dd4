#include "engine/signal/SpectrumChanger.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

constexpr uint64_t kBins = SpectrumChanger::kBinCount;
// The cepstrum mirrored into an even sequence of twice the bins.
constexpr uint64_t kCosinePoints = 2 * kBins;
constexpr double kLowestBandFrequency = 100.0;
constexpr double kAveragingFrequency = 500.0;

// The warped position of a frequency on the half axis, in bins (0 .. 2048).
double WarpedBin(double frequency, double samplingFrequency)
{
    const double omega = 2.0 * std::numbers::pi * frequency / samplingFrequency;
    double beta = std::atan(0.6975 * std::sin(omega) / (1.3025 * std::cos(omega) - 1.1));
    if (beta < 0.0)
        beta += std::numbers::pi;
    return beta * static_cast<double>(kBins) / std::numbers::pi;
}

} // namespace

SpectrumChanger::SpectrumChanger(IRandomAccessParameter<double>* source, uint64_t vectorLength,
                                 double samplingFrequency, uint64_t steps, bool logScaleSteps, double averagingRate)
    : source_(source), vectorLength_(vectorLength)
{
    if (source == nullptr)
        throw std::invalid_argument("SpectrumChanger::SpectrumChanger() Null pointer.");
    if (vectorLength == 0)
        throw std::invalid_argument("SpectrumChanger() Vector length is zero.");
    BuildTransform(samplingFrequency, steps, logScaleSteps, averagingRate);
    if (transform_.GetRows() != 0)
        work_.resize(vectorLength);
}

uint64_t SpectrumChanger::NearestBin(double frequency, double samplingFrequency)
{
    if (!(samplingFrequency > 0.0) || !(frequency < samplingFrequency / 2.0))
        return kBins;
    if (!(frequency > 0.0))
        return 0;
    const double bin = std::floor(WarpedBin(frequency, samplingFrequency) + 0.5);
    return std::min<uint64_t>(static_cast<uint64_t>(std::max(bin, 0.0)), kBins);
}

std::vector<uint64_t> SpectrumChanger::BandEdges(double samplingFrequency, uint64_t steps, bool logScaleSteps)
{
    std::vector<uint64_t> edges;
    const double span = samplingFrequency / 2.0 - kLowestBandFrequency;
    if (steps == 0 || !(span > 0.0))
        return edges;
    const uint64_t first = NearestBin(kLowestBandFrequency, samplingFrequency);
    if (first >= kBins)
        return edges;
    edges.push_back(first);
    // Edges strictly increase, so this ends within 2048 rounds whatever the step count.
    for (uint64_t i = 1; i < steps; ++i)
    {
        const double share = static_cast<double>(i) / static_cast<double>(steps);
        const double g = logScaleSteps ? std::exp(std::log(span) * share) : share * span;
        uint64_t edge = NearestBin(kLowestBandFrequency + g, samplingFrequency);
        if (edge <= edges.back())
            edge = edges.back() + 1;
        if (edge >= kBins)
            break;
        edges.push_back(edge);
    }
    return edges;
}

void SpectrumChanger::BuildTransform(double samplingFrequency, uint64_t steps, bool logScaleSteps, double averagingRate)
{
    const double x = averagingRate <= 0.0 ? 0.0 : std::min(averagingRate, 1.0);
    if (steps == 0 && x == 1.0)
        return;
    const uint64_t d = vectorLength_;

    std::vector<double> cosine(kCosinePoints);
    for (uint64_t k = 0; k < kCosinePoints; ++k)
        cosine[k] = std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(kCosinePoints));

    // Cepstrum to bins: column m of the bins of unit cepstrum m. The bin transforms are applied to
    // these columns row by row, which is the product with the full bin matrices at a fraction of
    // their cost.
    Matrix<double> bins(kBins, d);
    for (uint64_t j = 0; j < kBins; ++j)
    {
        double* row = bins.GetRow(j);
        row[0] = 1.0;
        for (uint64_t m = 1; m < d; ++m)
            row[m] = 2.0 * cosine[(j * m) % kCosinePoints];
    }

    // Averaging: every bin from 500 Hz on becomes x times itself plus (1 - x) times their mean.
    if (x != 1.0)
    {
        const uint64_t c = NearestBin(kAveragingFrequency, samplingFrequency);
        if (c < kBins)
        {
            std::vector<double> mean(d, 0.0);
            for (uint64_t j = c; j < kBins; ++j)
                for (uint64_t m = 0; m < d; ++m)
                    mean[m] += bins(j, m);
            for (double& value : mean)
                value /= static_cast<double>(kBins - c);
            for (uint64_t j = c; j < kBins; ++j)
                for (uint64_t m = 0; m < d; ++m)
                    bins(j, m) = x * bins(j, m) + (1.0 - x) * mean[m];
        }
    }

    // Steps: every bin of a band becomes the band's mean; bins below 100 Hz stay.
    if (steps > 0)
    {
        const std::vector<uint64_t> edges = BandEdges(samplingFrequency, steps, logScaleSteps);
        std::vector<double> mean(d);
        for (size_t band = 0; band < edges.size(); ++band)
        {
            const uint64_t begin = edges[band];
            const uint64_t end = band + 1 < edges.size() ? edges[band + 1] : kBins;
            std::fill(mean.begin(), mean.end(), 0.0);
            for (uint64_t j = begin; j < end; ++j)
                for (uint64_t m = 0; m < d; ++m)
                    mean[m] += bins(j, m);
            for (double& value : mean)
                value /= static_cast<double>(end - begin);
            for (uint64_t j = begin; j < end; ++j)
                std::copy(mean.begin(), mean.end(), bins.GetRow(j));
        }
    }

    // Bins to cepstrum: the even sequence whose middle value is 0, through the same cosines.
    transform_.Resize(d, d);
    for (uint64_t m = 0; m < d; ++m)
    {
        double* row = transform_.GetRow(m);
        for (uint64_t j = 0; j < kBins; ++j)
        {
            const double weight =
                (j == 0 ? 1.0 : 2.0) * cosine[(j * m) % kCosinePoints] / static_cast<double>(kCosinePoints);
            const double* source = bins.GetRow(j);
            for (uint64_t n = 0; n < d; ++n)
                row[n] += weight * source[n];
        }
    }
}

uint64_t SpectrumChanger::Read(uint64_t count, IParameters<double>& out)
{
    const uint64_t n = source_->Read(count, out);
    if (n == 0 || transform_.GetRows() == 0)
        return n;
    if (out.GetVectorLength() != vectorLength_)
        return 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        double* frame = out.GetVector(i);
        for (uint64_t j = 0; j < vectorLength_; ++j)
        {
            const double* row = transform_.GetRow(j);
            double sum = 0.0;
            for (uint64_t k = 0; k < vectorLength_; ++k)
                sum += row[k] * frame[k];
            work_[j] = sum;
        }
        std::copy(work_.begin(), work_.end(), frame);
    }
    return n;
}

} // namespace hvsinger2
