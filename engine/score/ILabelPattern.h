#pragma once
// Something a label can be matched against, given the label's already analysed fields.

#include "engine/score/AnalyzedContext.h"

namespace hvsinger2
{

class ILabelPattern
{
public:
    virtual ~ILabelPattern() = default;
    virtual bool Match(const AnalyzedContext& context) const = 0;
};

} // namespace hvsinger2
