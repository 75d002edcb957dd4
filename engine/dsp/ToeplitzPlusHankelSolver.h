#pragma once
// Solves (T + H) a = b for an n x n symmetric Toeplitz matrix T(i, j) = t(|i - j|) plus a Hankel
// matrix H(i, j) = h(i + j), by the block recursion of Merchant and Parks (IEEE Trans. ASSP 30(1),
// 1982) over 2 x 2 blocks. Work memory is made by the constructor; Solve allocates nothing.

#include <array>
#include <cstddef>
#include <vector>

namespace hvsinger2
{

class ToeplitzPlusHankelSolver
{
public:
    // `minimumDeterminant`: a 2 x 2 block whose determinant is smaller in magnitude (or NaN)
    // makes Solve fail.
    explicit ToeplitzPlusHankelSolver(size_t size, double minimumDeterminant = 1e-6);

    size_t GetSize() const { return size_; }

    // t: size values, h: 2 size - 1 values, b: size values; a receives size values (a may be b).
    // False when the system is (numerically) singular or size is 0.
    bool Solve(const double* t, const double* h, const double* b, double* a);

private:
    using Block = std::array<double, 4>; // row-major 2 x 2
    using Pair = std::array<double, 2>;

    size_t size_;
    double minimumDeterminant_;
    std::vector<Block> r_;
    std::vector<Block> x_;
    std::vector<Block> previousX_;
    std::vector<Pair> p_;
};

} // namespace hvsinger2
