#pragma once
// A compiled label pattern: constraints "field i reads t" ('?' in t matches any one character).
// Matching compares only the constrained fields of an analysed label and allocates nothing.

#include "engine/foundation/Stream.h"
#include "engine/score/ILabelPattern.h"
#include "engine/score/LabelAnalyzer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class LabelPattern : public LabelAnalyzer::IResult, public ILabelPattern, public IStreamable
{
public:
    // A non-empty text sets or replaces the field's constraint, an empty one removes it.
    void SetField(uint64_t index, const std::string& text) override;
    virtual void Clear();
    // No constraints match every label.
    bool Match(const AnalyzedContext& context) const override;

    // Raises StreamException for a short stream or a text block that does not hold every text.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    const std::vector<uint32_t>& GetFieldIndices() const { return fieldIndices_; }
    const std::vector<std::string>& GetFieldTexts() const { return fieldTexts_; }

private:
    void ReadImage(IInputStream& input);

    std::vector<uint32_t> fieldIndices_;
    std::vector<std::string> fieldTexts_;
};

} // namespace hvsinger2
