/*
 * Passes each sample through two Padé-approximated sections in series, the first using b[1] alone
 * and the second b[2] up to b[order]. Interpolated applies the gain, calls Sample and then steps
 * the coefficients, while Sample hands its result to Second. Both sections keep their state in
 * delay_, so samples must come in order and one object serves one signal.
 */
#pragma once
// The MLSA filter as it was written before its delay lines stopped shifting: every sample moves each
// basic filter's M + 2 delay values one place on. Kept as the yardstick the faster filter must match
// bit for bit.

#include "engine/dsp/MlsaDigitalFilter.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace hvsinger2::testing_dsp
{

class ShiftingMlsaFilter
{
public:
    ShiftingMlsaFilter(size_t order, size_t padeOrder)
        : order_(order), padeOrder_(padeOrder), pade_(MlsaDigitalFilter::PadeCoefficients(padeOrder)),
          delay_(3 * (padeOrder + 1) + padeOrder * (order + 2), 0.0)
    {
    }

    double Sample(double x, const double* b, double alpha, double beta)
    {
        if (order_ == 0)
        {
            return x;
        }
        double* d = delay_.data();
        double* terms = d + padeOrder_ + 1;
        double out = 0.0;
        // Counts down so that terms[i - 1] is still the previous sample's value when it is read.
        for (size_t i = padeOrder_; i >= 1; --i)
        {
            d[i] = beta * terms[i - 1] + alpha * d[i];
            terms[i] = d[i] * b[1];
            const double v = terms[i] * pade_[i];
            x += (i & 1) ? v : -v;
            out += v;
        }
        terms[0] = x;
        return Second(out + x, b, alpha, beta, d + 2 * (padeOrder_ + 1));
    }

    // FilterInterpolated's contract: gain exp(b(0)) on non-zero samples, b moving by `increments`.
    void Interpolated(size_t count, double* samples, double* b, const double* increments, double alpha, double beta)
    {
        for (size_t n = 0; n < count; ++n)
        {
            double x = samples[n];
            if (x != 0.0)
            {
                x *= std::exp(b[0]);
            }
            samples[n] = Sample(x, b, alpha, beta);
            for (size_t i = 0; i <= order_; ++i)
            {
                b[i] += increments[i];
            }
        }
    }

private:
    double Second(double x, const double* b, double alpha, double beta, double* d)
    {
        const size_t stride = order_ + 2;
        double* terms = d + padeOrder_ * stride;
        // Sized at compile time, so padeOrder must not exceed kMaximumPadeOrder.
        double y[MlsaDigitalFilter::kMaximumPadeOrder];
        for (size_t s = 0; s < padeOrder_; ++s)
        {
            double* chain = d + s * stride;
            chain[0] = terms[s];
            chain[1] = beta * chain[0] + alpha * chain[1];
            y[s] = 0.0;
        }
        for (size_t i = 2; i <= order_; ++i)
        {
            for (size_t s = 0; s < padeOrder_; ++s)
            {
                double* chain = d + s * stride;
                // chain[i - 1] is already updated for this sample and chain[i + 1] is not; the
                // recursion needs i to rise.
                chain[i] += alpha * (chain[i + 1] - chain[i - 1]);
                y[s] += chain[i] * b[i];
            }
        }
        for (size_t s = 0; s < padeOrder_; ++s)
        {
            double* chain = d + s * stride;
            // Starts at the far end so that each value is copied before it is overwritten.
            for (size_t i = order_ + 1; i > 1; --i)
            {
                chain[i] = chain[i - 1];
            }
        }
        double out = 0.0;
        for (size_t i = padeOrder_; i >= 1; --i)
        {
            terms[i] = y[i - 1];
            const double v = terms[i] * pade_[i];
            x += (i & 1) ? v : -v;
            out += v;
        }
        terms[0] = x;
        return out + x;
    }

    size_t order_;
    size_t padeOrder_;
    const double* pade_;
    std::vector<double> delay_;
};

} // namespace hvsinger2::testing_dsp
