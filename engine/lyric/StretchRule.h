#pragma once
// Per-vowel rules for stretching a syllable over an extra note: the vowel kept on the first note is
// replaced by `first` and the extra note starts with `second` ("ja:ja,a" sings "ja" then "a").

#include <map>
#include <string>

namespace hvsinger2
{

class StretchRule
{
public:
    class Result
    {
    public:
        Result() = default;
        Result(std::string first, std::string second) : first(std::move(first)), second(std::move(second)) {}
        virtual ~Result() = default;

        std::string first;
        std::string second;
    };

    virtual ~StretchRule() = default;

    // Rules "vowel:first,second" separated by ";" and blanks; false at a rule of another shape or a
    // repeated vowel (the rules before it stay).
    bool Load(const std::string& text);
    bool Add(const std::string& vowel, const std::string& first, const std::string& second);
    // The rule of the vowel, or a result with both strings empty.
    const Result& Find(const std::string& vowel) const;
    void Clear() { rules_.clear(); }
    size_t GetSize() const { return rules_.size(); }

private:
    std::map<std::string, Result> rules_;
    Result none_;
};

} // namespace hvsinger2
