#pragma once
// A per-element list in which a default value stands for "nothing set": setting an element to the
// default beyond the end does nothing, and trailing defaults are dropped, so an untouched list
// stays empty and stages can skip their work.

#include "engine/stages/ParameterMarkers.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class SparseValueList
{
public:
    explicit SparseValueList(double defaultValue) : default_(defaultValue) {}

    void Set(uint64_t index, double value)
    {
        if (index >= values_.size() && value == default_)
            return;
        if (index >= values_.size())
            values_.resize(index + 1, default_);
        values_[index] = value;
        while (!values_.empty() && values_.back() == default_)
            values_.pop_back();
    }
    double Get(uint64_t index) const { return index < values_.size() ? values_[index] : default_; }
    uint64_t GetSize() const { return values_.size(); }
    bool IsEmpty() const { return values_.empty(); }
    double GetDefault() const { return default_; }

private:
    double default_;
    std::vector<double> values_;
};

// Sets one entry of a limit list of a shifting or scaling stage, whose default is kUnsetValue (no
// limit): the list never ends in kUnsetValue.
inline void SetLimitValue(SparseValueList& limits, uint64_t index, double value)
{
    limits.Set(index, value);
}

} // namespace hvsinger2
