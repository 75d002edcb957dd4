#pragma once
// One duration correction rule of a neural voice, parsed from a line such as
// "[0-4][MEAN][MULTIPLY]:*^a-*,1.2": for the first (pattern, value) pair whose pattern matches a
// phoneme's label, the value is added to, multiplies or caps the elements of the index range.
// Read-only during synthesis.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/Stream.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/voicebase/IParameterVectorModifier.h"

namespace hvsinger2
{

class DnnDurationModifier : public IParameterVectorModifier, public IStreamable
{
public:
    static constexpr char kNone = 0;
    static constexpr char kAdd = 'a';
    static constexpr char kMultiply = 'm';
    static constexpr char kCeiling = 'c';

    // The rule patterns go into `pool`, which must outlive the modifier.
    explicit DnnDurationModifier(LabelPatternPool* pool) : pool_(pool) {}

    // Replaces the rule by the line's. The vector holds a block of means from `meanOffset` and one of
    // variances from `varianceOffset`; an open range ("2-") ends at the last index of its block.
    // False for a line that does not follow the syntax; an empty pattern raises the pool's
    // std::invalid_argument.
    bool Parse(const std::string& line, uint32_t meanOffset, uint32_t varianceOffset);

    // Always true for rules whose patterns are in the pool; elements past `length` are left alone.
    bool Modify(const AnalyzedContext& context, uint32_t state, uint32_t frame, double* vector,
                size_t length) const override;

    // "i-j", "-j", "i", "i-" (ending at `defaultLast`).
    static bool ParseRange(const std::string& text, uint32_t defaultLast, uint32_t& first, uint32_t& last);

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    const std::vector<std::pair<int32_t, double>>& GetRules() const { return rules_; }
    uint32_t GetFirstIndex() const { return first_; }
    uint32_t GetLastIndex() const { return last_; }
    char GetOperation() const { return operation_; }

private:
    void Clear();

    LabelPatternPool* pool_;
    std::vector<std::pair<int32_t, double>> rules_;
    uint32_t first_ = 0;
    uint32_t last_ = 0;
    char operation_ = kNone;
};

} // namespace hvsinger2
