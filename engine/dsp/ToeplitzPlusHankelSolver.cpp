/*
 * Solves the system by growing it one 2 x 2 block at a time, so the work rises with the square of
 * the size. Each step first extends the helper solution x_ with its residual v, then uses it to
 * extend the wanted solution p_. The order matters: p_ needs the x_ and v of the current step.
 */
#include "engine/dsp/ToeplitzPlusHankelSolver.h"

#include <cmath>

namespace hvsinger2
{
namespace
{

using Block = std::array<double, 4>;
using Pair = std::array<double, 2>;

Block Multiply(const Block& x, const Block& y)
{
    return {x[0] * y[0] + x[1] * y[2], x[0] * y[1] + x[1] * y[3], x[2] * y[0] + x[3] * y[2], x[2] * y[1] + x[3] * y[3]};
}

Pair Multiply(const Block& x, const Pair& y)
{
    return {x[0] * y[0] + x[1] * y[1], x[2] * y[0] + x[3] * y[1]};
}

// J X J with J the 2 x 2 exchange matrix: both rows and columns reversed.
Block Exchanged(const Block& x)
{
    return {x[3], x[2], x[1], x[0]};
}

bool Invert(const Block& x, double minimumDeterminant, Block& inverse)
{
    const double det = x[0] * x[3] - x[1] * x[2];
    // Written as a negated >= because a plain < would let a NaN determinant through.
    if (!(std::fabs(det) >= minimumDeterminant))
    {
        return false;
    }
    inverse = {x[3] / det, -x[1] / det, -x[2] / det, x[0] / det};
    return true;
}

} // namespace

ToeplitzPlusHankelSolver::ToeplitzPlusHankelSolver(size_t size, double minimumDeterminant)
    : size_(size), minimumDeterminant_(minimumDeterminant), r_(size), x_(size), previousX_(size), p_(size)
{
}

bool ToeplitzPlusHankelSolver::Solve(const double* t, const double* h, const double* b, double* a)
{
    const size_t n = size_;
    if (n == 0 || t == nullptr || h == nullptr || b == nullptr || a == nullptr)
    {
        return false;
    }
    // Block i pairs row k with row n - 1 - k: R_i = [t_i, h_{n-1+i}; h_{n-1-i}, t_i].
    for (size_t i = 0; i < n; ++i)
    {
        // Unknowns are paired likewise, p_j = (a_j, a_{n-1-j}), which makes the system block
        // Toeplitz with R_{-i} = Exchanged(R_i).
        r_[i] = {t[i], h[n - 1 + i], h[n - 1 - i], t[i]};
    }

    Block inverse;
    if (!Invert(r_[0], minimumDeterminant_, inverse))
    {
        return false;
    }
    x_[0] = {1.0, 0.0, 0.0, 1.0};
    p_[0] = Multiply(inverse, Pair{b[0], b[n - 1]});
    Block v = r_[0];

    for (size_t i = 1; i < n; ++i)
    {
        // e and ep are what the shorter solutions x_ and p_ yield in the new block row i.
        Block e = {0.0, 0.0, 0.0, 0.0};
        Pair ep = {0.0, 0.0};
        for (size_t j = 0; j < i; ++j)
        {
            const Block rx = Multiply(r_[i - j], x_[j]);
            const Pair rp = Multiply(r_[i - j], p_[j]);
            for (size_t k = 0; k < 4; ++k)
            {
                e[k] += rx[k];
            }
            ep[0] += rp[0];
            ep[1] += rp[1];
        }

        if (!Invert(Exchanged(v), minimumDeterminant_, inverse))
        {
            return false;
        }
        const Block bx = Multiply(inverse, e);

        for (size_t j = 1; j < i; ++j)
        {
            // The update below reads x_[i - j] while writing x_[j], so it needs the old values;
            // x_[0] stays the identity.
            previousX_[j] = x_[j];
        }
        for (size_t j = 1; j < i; ++j)
        {
            const Block correction = Multiply(Exchanged(previousX_[i - j]), bx);
            for (size_t k = 0; k < 4; ++k)
            {
                x_[j][k] -= correction[k];
            }
        }
        x_[i] = {-bx[0], -bx[1], -bx[2], -bx[3]};

        const Block vCorrection = Multiply(Exchanged(e), bx);
        for (size_t k = 0; k < 4; ++k)
        {
            v[k] -= vCorrection[k];
        }

        if (!Invert(Exchanged(v), minimumDeterminant_, inverse))
        {
            return false;
        }
        // g closes the gap left in row i; the exchanged, reversed x_ spreads it without disturbing
        // the rows already solved.
        const Pair g = Multiply(inverse, Pair{b[i] - ep[0], b[n - 1 - i] - ep[1]});
        for (size_t j = 0; j < i; ++j)
        {
            const Pair correction = Multiply(Exchanged(x_[i - j]), g);
            p_[j][0] += correction[0];
            p_[j][1] += correction[1];
        }
        p_[i] = g;
    }

    for (size_t i = 0; i < n; ++i)
    {
        // The second half of each pair repeats the solution backwards. For n = 1, t = 2, h = 1, b
        // = 6: the determinant is 3 and a = 2. Writing only now lets a be b.
        a[i] = p_[i][0];
    }
    return true;
}

} // namespace hvsinger2
