#pragma once
// Replaces generated values by the user's curves, column by column, wherever a curve holds a value
// other than kNoOverrideValue. Curves live while the stage is open: Open and Close empty them.

#include "engine/stages/IParameterOverwriter.h"
#include "engine/stages/PassThroughParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

template <typename T>
class ParameterOverwriter : public PassThroughParameter<T>, public IParameterOverwriter<T>
{
public:
    explicit ParameterOverwriter(IRandomAccessParameter<T>* upper) : PassThroughParameter<T>(upper) {}

    bool Open(const ILabel& labels) override;
    void Close() override;
    uint64_t Read(uint64_t count, IParameters<T>& out) override;

    bool IsChanged(uint64_t column, const std::vector<T>* curve) const override;
    // Values below a set lower limit or above a set upper limit are stored as the limit; the two
    // markers are stored as they are.
    void SetParameter(uint64_t column, const std::vector<T>* curve) override;
    void ClearParameters() override;

    // kUnsetValue: no limit. The lists grow to the column.
    void SetLowerLimit(uint64_t column, T value);
    void SetUpperLimit(uint64_t column, T value);
    // The stored (limited) curve, or null when the column has none.
    const std::vector<T>* GetParameter(uint64_t column) const;

private:
    std::vector<std::unique_ptr<std::vector<T>>> curves_;
    std::vector<T> lowerLimits_;
    std::vector<T> upperLimits_;
};

extern template class ParameterOverwriter<double>;

} // namespace hvsinger2
