/*
 * Parses, stores and applies one rule that changes values of a model record for labels that match
 * a pattern. Load turns the rule text into windows of states, frames and elements, an operation
 * and a list of pattern and value pairs. Modify checks the windows, takes the first pair whose
 * pattern matches and changes the elements in place. Patterns are held as indices into a shared
 * pool, so the pool must be filled before a rule is read from an image and must stay unchanged
 * while the rule is used.
 */
#include "engine/hmm/HmmVoiceModifier.h"

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/voicebase/IndexRange.h"

#include <algorithm>
#include <limits>

namespace hvsinger2
{

namespace
{

constexpr uint32_t kOpenEnd = std::numeric_limits<uint32_t>::max();

// Collects the fields of one rule text.
class RuleFields : public LabelAnalyzer::IResult
{
public:
    // Grows on demand, so fields may arrive in any order; Load checks the final count.
    void SetField(uint64_t index, const std::string& text) override
    {
        if (index >= fields.size())
            fields.resize(index + 1);
        fields[index] = text;
    }
    std::vector<std::string> fields;
};

const LabelAnalyzer& RuleAnalyzer()
{
    static const LabelAnalyzer analyzer("[*][*][*][*][*]:*");
    return analyzer;
}

} // namespace

// Works on locals and sets the members at the end, so a refused text leaves an empty rule.
// Patterns added before the refusal stay in the pool.
bool HmmVoiceModifier::Load(const std::string& text, uint32_t base, uint64_t dimension)
{
    Clear();
    RuleFields parts;
    if (!RuleAnalyzer().Analyze(text, parts) || parts.fields.size() != 6)
        return false;
    const std::vector<std::string>& f = parts.fields;

    uint32_t firstState = 0;
    uint32_t lastState = 0;
    if (!ParseIndexRange(f[0], kOpenEnd, firstState, lastState))
        return false;
    // State numbers count the first emitting state as 2; 1 would wrap below state 0.
    if (firstState == 1 || lastState == 1)
        return false;
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0;
    if (!ParseIndexRange(f[1], kOpenEnd, firstFrame, lastFrame))
        return false;
    // The open end is the last position of the block.
    const uint64_t blockEnd = dimension > base ? std::min<uint64_t>(dimension - base - 1, kOpenEnd) : kOpenEnd;
    // With dimension 5 and base 0 an open end means element 4.
    uint32_t first = 0;
    uint32_t last = 0;
    if (!ParseIndexRange(f[2], static_cast<uint32_t>(blockEnd), first, last))
        return false;
    // VARIANCE replaces the base by the dimension: with dimension 5, elements 0-4 become 5-9, the
    // second half of a 10-value record.
    const uint64_t offset = f[3] == "VARIANCE" ? dimension : base;
    const uint64_t firstElement = first + offset;
    const uint64_t lastElement = last + offset;
    // A range whose first element lies after its last is accepted and changes nothing.
    if (firstElement <= lastElement && lastElement >= 2 * dimension)
        return false;
    if (lastElement > kOpenEnd)
        return false;

    // An unknown name leaves 0, and Modify then leaves the record as it is.
    char operation = 0;
    if (f[4] == "ADD")
        operation = 'a';
    else if (f[4] == "MULTIPLY")
        operation = 'm';
    else if (f[4] == "CEIL")
        operation = 'c';

    const StringTokenizer pairs(f[5], ",", true);
    if (pairs.GetSize() % 2 != 0)
        return false;
    std::vector<std::pair<uint32_t, double>> rules;
    for (size_t k = 0; k < pairs.GetSize(); k += 2)
    {
        const uint32_t pattern = pool_->AddPattern(pairs.GetToken(k));
        if (pattern == LabelPatternPool::kInvalidIndex)
            return false;
        const double value = FormattedInputToDouble(pairs.GetToken(k + 1));
        // Adding 0 or multiplying by 1 has no effect, so the pair is dropped; it then does not end
        // the search in Modify, and a later pair may match.
        if ((operation == 'a' && value == 0.0) || (operation == 'm' && value == 1.0))
            continue;
        rules.emplace_back(pattern, value);
    }

    rules_ = std::move(rules);
    // States 2-4 in the text are stored as 0-2; 0 stays 0.
    firstState_ = firstState == 0 ? 0 : firstState - 2;
    lastState_ = lastState == 0 ? 0 : lastState - 2;
    firstFrame_ = firstFrame;
    lastFrame_ = lastFrame;
    // Only an empty range can start beyond 32 bits here, because the last element was checked
    // above.
    firstElement_ = static_cast<uint32_t>(std::min<uint64_t>(firstElement, kOpenEnd));
    lastElement_ = static_cast<uint32_t>(lastElement);
    operation_ = operation;
    return true;
}

bool HmmVoiceModifier::Modify(const AnalyzedContext& context, uint32_t stateIndex, uint32_t frameIndex, double* record,
                              size_t length) const
{
    if (stateIndex < firstState_ || stateIndex > lastState_ || frameIndex < firstFrame_ || frameIndex > lastFrame_)
        return true;
    // The order in the rule text decides: later matching pairs are not applied on top.
    const auto rule =
        std::find_if(rules_.begin(), rules_.end(),
                     [&](const std::pair<uint32_t, double>& r)
                     { return r.first < pool_->GetPatternCount() && pool_->GetPattern(r.first).Match(context); });
    if (rule == rules_.end())
        return true;
    const double x = rule->second;
    // The 64-bit counter can pass a last element of 0xFFFFFFFF, where a 32-bit one would wrap to
    // 0.
    for (uint64_t p = firstElement_; p <= lastElement_ && p < length; ++p)
    {
        // CEIL caps a value: with a limit of 3, 5 becomes 3 and 2 stays.
        if (operation_ == 'a')
            record[p] += x;
        else if (operation_ == 'm')
            record[p] *= x;
        else if (operation_ == 'c' && record[p] > x)
            record[p] = x;
    }
    return true;
}

bool HmmVoiceModifier::FitsRecord(uint64_t length) const
{
    return firstElement_ > lastElement_ || lastElement_ < length;
}

void HmmVoiceModifier::Clear()
{
    rules_.clear();
    firstState_ = lastState_ = 0;
    firstFrame_ = lastFrame_ = 0;
    firstElement_ = lastElement_ = 0;
    operation_ = 0;
}

IInputStream& HmmVoiceModifier::FromStream(IInputStream& input)
{
    return ReadAllOrNothing(
        input, [&] { ReadImage(input); }, [this] { Clear(); });
}

void HmmVoiceModifier::ReadImage(IInputStream& input)
{
    uint32_t count = 0;
    input >> count;
    // A pair takes 12 bytes, so a count of 1000 calls for 12000 more bytes before the list starts
    // to grow.
    CheckAvailable(input, count, sizeof(uint32_t) + sizeof(double), "cannot read from IInputStream");
    for (uint32_t k = 0; k < count; ++k)
    {
        std::pair<uint32_t, double> rule{LabelPatternPool::kInvalidIndex, 0.0};
        input >> rule.first >> rule.second;
        if (rule.first >= pool_->GetPatternCount())
            throw StreamException("HmmVoiceModifier::FromStream() Pattern index is out of range.");
        rules_.push_back(rule);
    }
    uint8_t operation = 0;
    // The record length is unknown here, so HmmVoice::ReadImage checks the element range later
    // through FitsRecord.
    input >> firstState_ >> lastState_ >> firstFrame_ >> lastFrame_ >> firstElement_ >> lastElement_ >> operation;
    if (operation != 0 && operation != 'a' && operation != 'm' && operation != 'c')
        throw StreamException("HmmVoiceModifier::FromStream() Operation is unknown.");
    operation_ = static_cast<char>(operation);
}

// Appends to the list, so the caller must pass an empty one to get just the image's rules.
void ReadModifiers(IInputStream& input, LabelPatternPool* pool, HmmVoiceModifiers& modifiers)
{
    uint32_t count = 0;
    input >> count;
    for (uint32_t k = 0; k < count; ++k)
    {
        auto modifier = std::make_unique<HmmVoiceModifier>(pool);
        modifier->FromStream(input);
        modifiers.push_back(std::move(modifier));
    }
}

void WriteModifiers(IOutputStream& output, const HmmVoiceModifiers& modifiers)
{
    output << static_cast<uint32_t>(modifiers.size());
    for (const auto& modifier : modifiers)
        output << *modifier;
}

IOutputStream& HmmVoiceModifier::ToStream(IOutputStream& output) const
{
    // The count and pairs precede the windows and the operation, as ReadImage expects.
    output << static_cast<uint32_t>(rules_.size());
    for (const auto& [pattern, value] : rules_)
        output << pattern << value;
    output << firstState_ << lastState_ << firstFrame_ << lastFrame_ << firstElement_ << lastElement_
           << static_cast<uint8_t>(operation_);
    return output;
}

} // namespace hvsinger2
