#pragma once
// Normal noise by the polar method over the classic linear congruential generator; each pair of
// draws yields two values. The same sequence follows every Reset.

#include "engine/signal/IRandomGenerator.h"

#include <cstdint>

namespace hvsinger2
{

class GaussianRandomGenerator : public IRandomGenerator
{
public:
    GaussianRandomGenerator() = default;

    double Next() override;
    void Fill(double* out, uint64_t count) override;
    void Reset() override;
    std::unique_ptr<IRandomGenerator> Clone() const override
    {
        return std::make_unique<GaussianRandomGenerator>(*this);
    }

private:
    bool spareReady_ = false;
    uint32_t state_ = 1;
    double a_ = 0.0;
    double b_ = 0.0;
    double s_ = 0.0;
};

} // namespace hvsinger2
