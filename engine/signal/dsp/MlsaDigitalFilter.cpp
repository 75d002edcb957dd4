/*
 * Filters samples with the exponential of a mel-warped cepstral polynomial, approximated by Padé
 * fractions. FilterInterpolated applies the gain from b[0] and passes each sample to FilterSample,
 * which runs it through a section for b(1) and then one for b(2) upwards. All memory between
 * samples lies in the caller's delay array, so the order and the Padé order must stay the same
 * while that array is in use.
 */
#include "engine/signal/dsp/MlsaDigitalFilter.h"

#include <cmath>

namespace hvsinger2
{
namespace MlsaDigitalFilter
{
namespace
{

constexpr double kPade4[] = {1.0, 0.4999273, 0.1067005, 0.01170221, 0.0005656279};
constexpr double kPade5[] = {1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 3.041721e-05};
constexpr double kPade6[] = {
    1.0, 0.499962892438014, 0.11330188501344, 0.014990477313604, 0.001229199693052, 5.9608811847e-05, 1.343163774e-06};
constexpr double kPade7[] = {1.0,
                             0.499969087072637,
                             0.11507703309046,
                             0.015876603489178,
                             0.001424479579072,
                             8.3492347365e-05,
                             2.972456979e-06,
                             4.9755937e-08};

// Section for b(1): exp(b(1) Phi_1(z)) through the Padé structure; d holds 2 (P + 1) values.
inline double FirstSection(double x, double b1, double alpha, double beta, size_t padeOrder, const double* pade,
                           double* d)
{
    double* terms = d + padeOrder + 1;
    double out = 0.0;
    // Runs downwards so that terms[i - 1] still holds the previous sample's value when it is read.
    for (size_t i = padeOrder; i >= 1; --i)
    {
        d[i] = beta * terms[i - 1] + alpha * d[i];
        terms[i] = d[i] * b1;
        const double v = terms[i] * pade[i];
        // Odd terms are fed back with a plus and even ones with a minus, while the output adds
        // them all. With F as the basic filter this gives P(F) / P(-F), close to exp(F); to first
        // order it is (1 + F/2) / (1 - F/2).
        x += (i & 1) ? v : -v;
        out += v;
    }
    terms[0] = x;
    return out + x;
}

// Section for b(2..M): P cascaded basic filters, each the all-pass chain Phi_2..Phi_M weighted by
// b(2..M) over M + 2 delay values; d holds P (M + 2) + P + 1 values. Each basic
// filter reads the term its predecessor produced one sample earlier, so the P chains of one sample
// are independent and run side by side.
template <size_t P>
inline double SecondSection(double x, const double* b, size_t order, double alpha, double beta, const double* pade,
                            double* d)
{
    const size_t stride = order + 2;
    double* terms = d + P * stride;
    double y[P];
    for (size_t s = 0; s < P; ++s)
    {
        double* chain = d + s * stride;
        chain[0] = terms[s];
        chain[1] = beta * chain[0] + alpha * chain[1];
        y[s] = 0.0;
    }
    for (size_t i = 2; i <= order; ++i)
    {
        for (size_t s = 0; s < P; ++s)
        {
            double* chain = d + s * stride;
            // chain[i - 1] is already this sample's value and chain[i + 1] still the last one's,
            // so i has to rise.
            chain[i] += alpha * (chain[i + 1] - chain[i - 1]);
            y[s] += chain[i] * b[i];
        }
    }
    for (size_t s = 0; s < P; ++s)
    {
        double* chain = d + s * stride;
        // Shifts the chain for the next sample, from the top so that no value is overwritten
        // before it is copied. The extra slot at order + 1 serves the read of chain[i + 1] at the
        // last coefficient.
        for (size_t i = order + 1; i > 1; --i)
        {
            chain[i] = chain[i - 1];
        }
    }
    double out = 0.0;
    for (size_t i = P; i >= 1; --i)
    {
        terms[i] = y[i - 1];
        const double v = terms[i] * pade[i];
        x += (i & 1) ? v : -v;
        out += v;
    }
    terms[0] = x;
    return out + x;
}

} // namespace

const double* PadeCoefficients(size_t padeOrder)
{
    switch (padeOrder)
    {
    case 4:
        return kPade4;
    case 5:
        return kPade5;
    case 6:
        return kPade6;
    case 7:
        return kPade7;
    default:
        return nullptr;
    }
}

// padeOrder must be 4 to 7, as the table pointer is null otherwise. For order 39 and Padé order 5
// the delay array holds 12 values for the first section and 5 * 41 + 6 = 211 for the second.
double FilterSample(double x, const double* b, size_t order, double alpha, double beta, size_t padeOrder, double* delay)
{
    if (order == 0)
    {
        return x;
    }
    const double* pade = PadeCoefficients(padeOrder);
    const double y = FirstSection(x, b[1], alpha, beta, padeOrder, pade, delay);
    double* second = delay + 2 * (padeOrder + 1);
    switch (padeOrder)
    {
    case 4:
        return SecondSection<4>(y, b, order, alpha, beta, pade, second);
    case 5:
        return SecondSection<5>(y, b, order, alpha, beta, pade, second);
    case 6:
        return SecondSection<6>(y, b, order, alpha, beta, pade, second);
    default:
        return SecondSection<7>(y, b, order, alpha, beta, pade, second);
    }
}

void FilterInterpolated(size_t count, double* samples, double* b, const double* increments, size_t order, double alpha,
                        double beta, size_t padeOrder, double* delay)
{
    for (size_t n = 0; n < count; ++n)
    {
        double x = samples[n];
        // A zero sample needs no gain, so the exponential is skipped, but it is still filtered so
        // that the tail in the delays rings on.
        if (x != 0.0)
        {
            x *= std::exp(b[0]);
        }
        samples[n] = FilterSample(x, b, order, alpha, beta, padeOrder, delay);
        for (size_t i = 0; i <= order; ++i)
        {
            // The step follows the sample, so sample n uses b plus n increments, and b is left
            // ready for the next call.
            b[i] += increments[i];
        }
    }
}

} // namespace MlsaDigitalFilter
} // namespace hvsinger2
