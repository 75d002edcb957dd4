#pragma once
// How the timing stages ask a statistical model for the PDF record of one state of a label.

#include "engine/stages/PdfInfo.h"

namespace hvsinger2
{

class IPdfSelector
{
public:
    virtual ~IPdfSelector() = default;
    // The record of the query's label and state, or null when the model has none. Safe from any
    // number of threads.
    virtual const float* GetPdfIndex(const PdfInfo& query) const = 0;
};

} // namespace hvsinger2
