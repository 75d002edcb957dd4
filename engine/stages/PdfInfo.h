#pragma once
// The question put to a statistical model for one state: the label's fields and the state index.

#include "engine/score/AnalyzedContext.h"

#include <cstdint>

namespace hvsinger2
{

class PdfInfo
{
public:
    virtual ~PdfInfo() = default;

    void Clear()
    {
        context.Clear();
        stateIndex = 0;
    }

    AnalyzedContext context;
    uint64_t stateIndex = 0;
};

} // namespace hvsinger2
