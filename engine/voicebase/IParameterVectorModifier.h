#pragma once
// A rule set that changes a parameter vector in place when one of its label patterns matches the
// phoneme's label, such as a voice's duration corrections.

#include <cstddef>
#include <cstdint>

#include "engine/score/AnalyzedContext.h"

namespace hvsinger2
{

class IParameterVectorModifier
{
public:
    virtual ~IParameterVectorModifier() = default;
    // `vector` holds `length` values; nothing outside them is read or written. False when the rule
    // set cannot be applied (callers raise "Failed to modify parameters.").
    virtual bool Modify(const AnalyzedContext& context, uint32_t state, uint32_t frame, double* vector,
                        size_t length) const = 0;
};

} // namespace hvsinger2
