#pragma once
// Binary noise (+1 or -1) from a 31-bit maximum-length shift register.

#include "engine/signal/IRandomGenerator.h"

#include <cstdint>

namespace hvsinger2
{

class SequenceRandomGenerator : public IRandomGenerator
{
public:
    SequenceRandomGenerator() = default;

    double Next() override;
    void Reset() override { register_ = kInitial; }
    std::unique_ptr<IRandomGenerator> Clone() const override
    {
        return std::make_unique<SequenceRandomGenerator>(*this);
    }

private:
    static constexpr uint32_t kInitial = 0x55555555u;
    uint32_t register_ = kInitial;
};

} // namespace hvsinger2
