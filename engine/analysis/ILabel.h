#pragma once
// The label sequence of an analysed score as the synthesis side reads it: per label its fields, its
// language number and, with times, its begin and end (negative: not set).

#include "engine/score/AnalyzedContext.h"

#include <cstdint>

namespace hvsinger2
{

class ILabel
{
public:
    virtual ~ILabel() = default;
    virtual uint64_t GetSize() const = 0;
    virtual const AnalyzedContext& GetContext(uint64_t index) const = 0;
    // 0 when the label has none.
    virtual int32_t GetLanguage(uint64_t index) const = 0;
};

class ILabelWithTime : public ILabel
{
public:
    virtual double GetBeginTime(uint64_t index) const = 0;
    virtual double GetEndTime(uint64_t index) const = 0;
};

} // namespace hvsinger2
