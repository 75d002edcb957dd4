#pragma once
// The field texts of one analysed label, field i at index i; the receiver a label analyzer fills.

#include "engine/score/LabelAnalyzer.h"

#include <string>
#include <vector>

namespace hvsinger2
{

class AnalyzedContext : public LabelAnalyzer::IResult
{
public:
    // Grows the field list when the index lies beyond it (new fields empty).
    void SetField(uint64_t index, const std::string& text) override
    {
        if (fields_.size() <= index)
            fields_.resize(index + 1);
        fields_[index] = text;
    }

    uint64_t GetSize() const { return fields_.size(); }
    const std::string& Get(uint64_t index) const { return fields_[index]; }
    const std::string& operator[](uint64_t index) const { return fields_[index]; }
    void Resize(uint64_t size) { fields_.resize(size); }
    void Clear() { fields_.clear(); }
    const std::vector<std::string>& GetFields() const { return fields_; }

    bool operator==(const AnalyzedContext& other) const { return fields_ == other.fields_; }

private:
    std::vector<std::string> fields_;
};

} // namespace hvsinger2
