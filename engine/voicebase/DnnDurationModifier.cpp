#include "engine/voicebase/DnnDurationModifier.h"

#include <algorithm>

#include "engine/foundation/FormattedInput.h"
#include "engine/foundation/StringTokenizer.h"
#include "engine/score/LabelAnalyzer.h"
#include "engine/voicebase/IndexRange.h"

namespace hvsinger2
{
namespace
{

// The four parts of a rule line, each reported once.
class RuleFields : public LabelAnalyzer::IResult
{
public:
    void SetField(uint64_t index, const std::string& text) override
    {
        if (index < 4 && fields[index].empty())
        {
            fields[index] = text;
            ++count;
        }
    }

    std::string fields[4];
    int count = 0;
};

} // namespace

void DnnDurationModifier::Clear()
{
    rules_.clear();
    first_ = 0;
    last_ = 0;
    operation_ = kNone;
}

bool DnnDurationModifier::ParseRange(const std::string& text, uint32_t defaultLast, uint32_t& first, uint32_t& last)
{
    return ParseIndexRange(text, defaultLast, first, last);
}

bool DnnDurationModifier::Parse(const std::string& line, uint32_t meanOffset, uint32_t varianceOffset)
{
    Clear();
    static const LabelAnalyzer kRuleFormat("[*][*][*]:*");
    RuleFields parts;
    if (!kRuleFormat.Analyze(line, parts) || parts.count != 4)
        return false;
    const std::string& range = parts.fields[0];
    const std::string& block = parts.fields[1];
    const std::string& operation = parts.fields[2];
    const std::string& list = parts.fields[3];

    // An open range stops at the end of its block, not one element past it.
    const uint32_t blockLength = varianceOffset > meanOffset ? varianceOffset - meanOffset : 1;
    if (!ParseRange(range, blockLength - 1, first_, last_))
        return false;
    if (block == "MEAN")
    {
        first_ += meanOffset;
        last_ += meanOffset;
    }
    else if (block == "VARIANCE")
    {
        first_ += varianceOffset;
        last_ += varianceOffset;
    }
    if (operation == "ADD")
        operation_ = kAdd;
    else if (operation == "MULTIPLY")
        operation_ = kMultiply;
    else if (operation == "CEIL")
        operation_ = kCeiling;

    const StringTokenizer tokens(list, ",", true);
    if (tokens.GetSize() % 2 != 0)
        return false;
    for (size_t i = 0; i < tokens.GetSize(); i += 2)
    {
        const uint32_t pattern = pool_->AddPattern(tokens.GetToken(i));
        if (pattern == LabelPatternPool::kInvalidIndex)
            return false;
        const double value = FormattedInputToDouble(tokens.GetToken(i + 1));
        if ((operation_ == kAdd && value == 0.0) || (operation_ == kMultiply && value == 1.0))
            continue;
        rules_.emplace_back(static_cast<int32_t>(pattern), value);
    }
    return true;
}

bool DnnDurationModifier::Modify(const AnalyzedContext& context, uint32_t, uint32_t, double* vector,
                                 size_t length) const
{
    for (const auto& [pattern, value] : rules_)
    {
        // A rule read from an image may name a pattern the pool does not hold.
        if (pattern < 0 || static_cast<uint32_t>(pattern) >= pool_->GetPatternCount())
            return false;
        if (!pool_->GetPattern(static_cast<uint32_t>(pattern)).Match(context))
            continue;
        if (length == 0 || first_ > last_ || first_ >= length)
            return true;
        const size_t end = std::min<size_t>(last_, length - 1);
        for (size_t i = first_; i <= end; ++i)
        {
            switch (operation_)
            {
            case kAdd:
                vector[i] += value;
                break;
            case kMultiply:
                vector[i] *= value;
                break;
            case kCeiling:
                vector[i] = std::min(vector[i], value);
                break;
            default:
                break;
            }
        }
        return true;
    }
    return true;
}

IInputStream& DnnDurationModifier::FromStream(IInputStream& input)
{
    Clear();
    uint32_t count = 0;
    input >> count;
    // Memory grows with the rules that arrive, not with the count.
    for (uint32_t i = 0; i < count; ++i)
    {
        rules_.emplace_back(-1, 0.0);
        uint32_t pattern = 0;
        input >> pattern >> rules_.back().second;
        rules_.back().first = static_cast<int32_t>(pattern);
    }
    uint8_t operation = 0;
    input >> first_ >> last_ >> operation;
    operation_ = static_cast<char>(operation);
    return input;
}

IOutputStream& DnnDurationModifier::ToStream(IOutputStream& output) const
{
    output << static_cast<uint32_t>(rules_.size());
    for (const auto& [pattern, value] : rules_)
        output << static_cast<uint32_t>(pattern) << value;
    output << first_ << last_ << static_cast<uint8_t>(operation_);
    return output;
}

} // namespace hvsinger2
