#pragma once
// The mix of a voice's styles at one position (a frame, a phoneme or a PDF position, as the caller
// means it): one ratio per style. Implementations write nothing but the caller's output, so the
// reader and cache tasks may ask at the same time.

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class IInterpolationRatio
{
public:
    virtual ~IInterpolationRatio() = default;
    // Resizes out to GetNumberOfRatios() and fills it.
    virtual bool GetRatios(uint64_t position, std::vector<double>& out)
    {
        out.resize(GetNumberOfRatios());
        return GetRatios(position, out.data());
    }
    // Writes GetNumberOfRatios() values; false when no ratios are known for the position.
    virtual bool GetRatios(uint64_t position, double* out) = 0;
    virtual uint64_t GetNumberOfRatios() const = 0;
};

// Negative ratios count as 0; the rest are scaled to sum to 1, and a list that sums to 0 becomes
// uniform.
void NormalizeRatios(double* ratios, uint64_t count);
inline void NormalizeRatios(std::vector<double>& ratios)
{
    NormalizeRatios(ratios.data(), ratios.size());
}

} // namespace hvsinger2
