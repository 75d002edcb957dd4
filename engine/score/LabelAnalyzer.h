#pragma once
// Splits label texts into the fields of a label format (a template in which each "*" is one field)
// and reports each field with its index. Label patterns go through the same matcher: an asterisk at
// the start of a field position stands for a run of whole fields, which are not reported.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hvsinger2
{

class LabelAnalyzer
{
public:
    class IResult
    {
    public:
        virtual ~IResult() = default;
        virtual void SetField(uint64_t index, const std::string& text) = 0;
    };

    LabelAnalyzer() = default;
    explicit LabelAnalyzer(const std::string& format);
    virtual ~LabelAnalyzer() = default;

    void SetFormat(const std::string& format);
    void Clear();
    // Without a format every label is accepted and nothing is reported. Fields are reported only
    // once everything behind them has matched, so a failed label reports nothing.
    bool Analyze(const std::string& label, IResult& receiver) const;

    // Number of fields of the format (0 without a format).
    uint64_t GetFieldCount() const { return separators_.empty() ? 0 : separators_.size() - 1; }
    const std::vector<std::string>& GetSeparators() const { return separators_; }

private:
    // What a pattern match has learnt about the states it met, so that patterns with many asterisks
    // do not try the same states again and again. States are keyed by the remaining text length.
    struct FailedStates
    {
        std::vector<bool> plain;          // (length, separator) of plain fields known not to match
        std::vector<size_t> wildcardFrom; // per length: the first separator from which "*..." fails
    };
    // Forwards SetField (i + offset, text) to another receiver: numbers the fields while matching.
    class ResultWrapper final : public IResult
    {
    public:
        ResultWrapper(IResult& target, uint64_t offset) : target_(target), offset_(offset) {}
        void SetField(uint64_t index, const std::string& text) override { target_.SetField(index + offset_, text); }
        ResultWrapper Shifted(uint64_t fields) const { return ResultWrapper(target_, offset_ + fields); }

    private:
        IResult& target_;
        uint64_t offset_;
    };
    // `receiver` numbers the next field 0.
    bool MatchFields(std::string_view text, size_t separator, ResultWrapper receiver, FailedStates* failed) const;

    std::vector<std::string> separators_;
    std::array<uint64_t, 256> byteTable_{};
    // Interior separators by their first byte, in separator order: an asterisk only tries those.
    std::array<std::vector<uint32_t>, 256> interiorByFirstByte_;
};

} // namespace hvsinger2
