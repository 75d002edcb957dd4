#pragma once
// Cuts a string into fields at delimiter bytes, in the constructor; no quoting, no escapes.
// Token i is followed by delimiter run i (empty when token i ended at the text's end).

#include <string>
#include <vector>

namespace hvsinger2
{

class StringTokenizer
{
public:
    // With `merge` a run of delimiters is one separator; `target`, when given, receives the tokens.
    StringTokenizer(const std::string& text, const std::string& delimiters, bool merge,
                    std::vector<std::string>* target = nullptr);
    virtual ~StringTokenizer() = default;
    StringTokenizer(const StringTokenizer&) = delete;
    StringTokenizer& operator=(const StringTokenizer&) = delete;

    // Raises std::out_of_range "invalid vector subscript" past the end.
    const std::string& GetToken(size_t index) const;
    const std::string& GetDelimiter(size_t index) const;
    size_t GetSize() const { return tokens_->size(); }
    const std::vector<std::string>& GetTokens() const { return *tokens_; }
    const std::vector<std::string>& GetDelimiters() const { return delimiterRuns_; }

private:
    std::vector<std::string> ownTokens_;
    std::vector<std::string>* tokens_;
    std::vector<std::string> delimiterRuns_;
};

} // namespace hvsinger2
