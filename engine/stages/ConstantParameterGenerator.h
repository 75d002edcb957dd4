#pragma once
// A source that delivers the same vector for every frame, without end.

#include "engine/stages/IRandomAccessParameter.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ConstantParameterGenerator : public IRandomAccessParameter<T>
{
public:
    bool Open(const ILabel& labels) override;
    void Close() override;
    // Back to frame 0.
    virtual void Reset();
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    // Raises SynthesizerException when out's width differs from the constant or both are 0.
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

    void SetConstant(const std::vector<T>& constant) { constant_ = constant; }
    const std::vector<T>& GetConstant() const { return constant_; }

private:
    std::vector<T> constant_;
    uint64_t position_ = 0;
};

extern template class ConstantParameterGenerator<double>;

} // namespace hvsinger2
