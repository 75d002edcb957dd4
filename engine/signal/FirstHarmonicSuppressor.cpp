/*
 * Reads mel-cepstral frames and edits them in place, using log F0 and alpha read for the same
 * frames. For each voiced frame it evaluates the log amplitude at F0 and at twice F0 on the warped
 * frequency axis, and if the first stands out enough, adds a scaled, shortened cosine to the
 * coefficients. The two cosine tables are scratch space refilled by each Suppress, so one object
 * cannot serve two threads at once.
 */
#include "engine/signal/FirstHarmonicSuppressor.h"

#include "engine/foundation/Stream.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/StageGuard.h"
#include "engine/stages/StageSeek.h"
#include "engine/stages/SynthesizerException.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace hvsinger2
{
namespace
{

// 20 / ln 10: decibels per neper.
constexpr double kDecibelsPerNeper = 8.685889638065035;

// The phase of a first-order all-pass filter, which maps a linear frequency to the mel-cepstrum's
// axis: omega pi/2 with alpha 0.5 gives about 1.571 + 0.927 = 2.498.
double Warp(double omega, double alpha)
{
    if (alpha == 0.0)
        return omega;
    return omega + 2.0 * std::atan(alpha * std::sin(omega) / (1.0 - alpha * std::cos(omega)));
}

// table[k] = cos(k omega) for k < size, by the Chebyshev recurrence.
void FillCosines(std::vector<double>& table, double omega)
{
    const double c = std::cos(omega);
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = k == 0 ? 1.0 : k == 1 ? c : 2.0 * c * table[k - 1] - table[k - 2];
}

double Dot(const std::vector<double>& table, const double* coefficients)
{
    double sum = 0.0;
    for (size_t k = 0; k < table.size(); ++k)
        sum += table[k] * coefficients[k];
    return sum;
}

} // namespace

FirstHarmonicSuppressor::FirstHarmonicSuppressor(IRandomAccessParameter<double>* melCepstrum,
                                                 IRandomAccessParameter<double>* logF0,
                                                 IRandomAccessParameter<double>* alpha, uint64_t coefficients,
                                                 uint64_t samplingFrequency)
    : melCepstrum_(melCepstrum), logF0_(logF0), alpha_(alpha), coefficients_(coefficients),
      nyquist_(samplingFrequency / 2), first_(coefficients), second_(coefficients),
      threshold_(25.0 / kDecibelsPerNeper), margin_(15.0 / kDecibelsPerNeper)
{
    if (melCepstrum == nullptr || logF0 == nullptr || alpha == nullptr)
        throw std::invalid_argument("FirstHarmonicSuppressor::FirstHarmonicSuppressor() Null pointer.");
}

void FirstHarmonicSuppressor::SetFactor(double factor)
{
    factor_ = std::clamp(factor, 0.0, 1.0);
}

void FirstHarmonicSuppressor::SetThreshold(double decibels)
{
    threshold_ = std::max(decibels / kDecibelsPerNeper, 0.0);
}

void FirstHarmonicSuppressor::SetMargin(double decibels)
{
    margin_ = std::max(decibels / kDecibelsPerNeper, 0.0);
}

bool FirstHarmonicSuppressor::Open(const ILabel& labels)
{
    return OpenUpper(labels, melCepstrum_, logF0_, alpha_);
}

void FirstHarmonicSuppressor::Close()
{
    CloseUpper(melCepstrum_, logF0_, alpha_);
}

void FirstHarmonicSuppressor::Suppress(double* c, double logF0, double alpha)
{
    // An unvoiced frame has no harmonic to lower, and with no coefficients first_[0] below would
    // not exist.
    if (logF0 == kUnsetValue || coefficients_ == 0)
        return;
    const double f0 = std::exp(logF0);
    // Written negated so that a NaN F0 is turned away along with one above Nyquist.
    if (!(f0 <= static_cast<double>(nyquist_)))
        return;
    const double omega = f0 * std::numbers::pi / static_cast<double>(nyquist_);
    const double omega1 = Warp(omega, alpha);
    const double omega2 = Warp(2.0 * omega, alpha);
    FillCosines(first_, omega1);
    FillCosines(second_, omega2);
    const double a1 = Dot(first_, c);
    const double a2 = Dot(second_, c);
    const double excess = a1 - a2 - threshold_;
    // Also false for NaN, which leaves the frame as it is.
    if (!(excess > 0.0))
        return;
    double s = 1.0 - factor_;
    // A margin of 0 never gets here, so there is no division by zero. An excess of 0.6 with margin
    // 1.5 takes 40% of the full share.
    if (excess < margin_)
        s *= excess / margin_;
    // The amount scales with a1 itself; the excess only sets the ramp. Squared cosines average one
    // half over the pi / omega1 terms added below, and 2 * omega1 / pi undoes that sum, so with
    // enough coefficients the log amplitude at omega1 falls by about s * a1.
    s = s * -2.0 * a1 * omega1 / std::numbers::pi;
    first_[0] *= 0.5;
    // Keeps the terms whose k * omega1 is at most pi, half a cosine period: pi / omega1 of 34.3
    // gives 35 terms, k 0 to 34. Comparing before the cast keeps a huge or infinite reach from
    // being converted to an integer.
    const double reach = std::floor(std::numbers::pi / omega1) + 1.0;
    const uint64_t last = !(reach > 0.0)                               ? 0
                          : reach < static_cast<double>(coefficients_) ? static_cast<uint64_t>(reach)
                                                                       : coefficients_;
    for (uint64_t k = 0; k < last; ++k)
        c[k] += s * first_[k];
}

uint64_t FirstHarmonicSuppressor::Read(uint64_t count, IParameters<double>& out)
{
    if (count == 0)
        return 0;
    // Taken before the read moves the source, so that log F0 and alpha can be set to the block's
    // first frame.
    const uint64_t p = PositionOf(*melCepstrum_);
    const uint64_t m = melCepstrum_->Read(count, out);
    if (m == 0)
        return 0;
    if (factor_ == 1.0 || coefficients_ <= 1)
        return m;
    // Suppress writes up to coefficients_ values into each row with no check of its own.
    if (out.GetVectorLength() < coefficients_)
        throw SynthesizerException("FirstHarmonicSuppressor::Read() Dimension of parameter is wrong.");

    logF0Buffer_.Resize(m, 1);
    if (!SeekToFrame(*logF0_, p))
        throw StreamException("Failed to seek lf0 generator.");
    if (logF0_->Read(m, logF0Buffer_) < m)
        throw StreamException("Failed to suppress first harmonic. Failed to read lf0.");
    alphaBuffer_.Resize(m, 1);
    if (!SeekToFrame(*alpha_, p))
        throw StreamException("Failed to seek alpha generator.");
    if (alpha_->Read(m, alphaBuffer_) < m)
        throw StreamException("Failed to suppress first harmonic. Failed to read alpha.");

    for (uint64_t i = 0; i < m; ++i)
        Suppress(out.GetVector(i), logF0Buffer_.GetVector(i)[0], alphaBuffer_.GetVector(i)[0]);
    return m;
}

} // namespace hvsinger2
