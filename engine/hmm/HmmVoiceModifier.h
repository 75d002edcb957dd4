#pragma once
// One modification rule set of an HMM voice: for labels that match one of its patterns it adds to,
// multiplies or caps a range of positions of a PDF record, within ranges of states and frames.
// Read-only once loaded.

#include "engine/foundation/Stream.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelPatternPool.h"
#include "engine/voicebase/IParameterVectorModifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class HmmVoiceModifier;
using HmmVoiceModifiers = std::vector<std::unique_ptr<HmmVoiceModifier>>;

class HmmVoiceModifier : public IParameterVectorModifier, public IStreamable
{
public:
    // The pool must outlive the modifier.
    explicit HmmVoiceModifier(LabelPatternPool* pool) : pool_(pool) {}

    // Parses "[states][frames][elements][block][operation]:pattern,value,..." for records of
    // 2 x `dimension` values (means, then variances). States count the first emitting state as 2.
    // False for text that does not fit, an odd pattern/value list, a pattern the pool refuses, a
    // state bound of 1 (below the first state) and an element range past the record.
    bool Load(const std::string& text, uint32_t base, uint64_t dimension);
    // Applies the first rule whose pattern matches, when the state and frame lie in range, to the
    // positions of the record's `length` values that the rule names; always true.
    bool Modify(const AnalyzedContext& context, uint32_t stateIndex, uint32_t frameIndex, double* record,
                size_t length) const override;
    void Clear();
    // True when the element range lies inside a record of `length` values.
    bool FitsRecord(uint64_t length) const;

    const std::vector<std::pair<uint32_t, double>>& GetRules() const { return rules_; }
    uint32_t GetFirstState() const { return firstState_; }
    uint32_t GetLastState() const { return lastState_; }
    uint32_t GetFirstFrame() const { return firstFrame_; }
    uint32_t GetLastFrame() const { return lastFrame_; }
    uint32_t GetFirstElement() const { return firstElement_; }
    uint32_t GetLastElement() const { return lastElement_; }
    char GetOperation() const { return operation_; }

    // Rule count, rules (pattern index, value), the six bounds, the operation byte. Patterns the
    // pool lacks and unknown operations raise StreamException.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    void ReadImage(IInputStream& input);

    LabelPatternPool* pool_;
    std::vector<std::pair<uint32_t, double>> rules_;
    uint32_t firstState_ = 0;
    uint32_t lastState_ = 0;
    uint32_t firstFrame_ = 0;
    uint32_t lastFrame_ = 0;
    uint32_t firstElement_ = 0;
    uint32_t lastElement_ = 0;
    char operation_ = 0;
};

// A list of rule sets in an image: a 32-bit count, then each rule set's image. Rule sets are made
// over `pool` as their images arrive.
void ReadModifiers(IInputStream& input, LabelPatternPool* pool, HmmVoiceModifiers& modifiers);
void WriteModifiers(IOutputStream& output, const HmmVoiceModifiers& modifiers);

} // namespace hvsinger2
