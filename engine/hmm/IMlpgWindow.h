#pragma once
// The delta windows of one HMM stream and the parameter generation they drive: per-frame means and
// inverse variances of static and delta features in, the most likely static trajectory out.

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class IMlpgWindow
{
public:
    virtual ~IMlpgWindow() = default;
    // The first and last offsets of a window whose coefficients are not 0.
    virtual int GetLeftWidth(uint32_t window) const = 0;
    virtual int GetRightWidth(uint32_t window) const = 0;
    // means[t] and inverseVariances[t] hold windows x vectorLength values (window 0's vector
    // first); result[t] receives vectorLength values.
    virtual void Generate(const std::vector<const double*>& means, const std::vector<const double*>& inverseVariances,
                          uint32_t vectorLength, const std::vector<double*>& result) const = 0;
};

} // namespace hvsinger2
