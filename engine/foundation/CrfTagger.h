#pragma once
// Decodes the best tag sequence of a token sequence under a CrfModel (Viterbi over the unigram
// features of each token and the bigram features between neighbours). One thread at a time.

#include <cstddef>
#include <string>
#include <vector>

namespace hvsinger2
{

class CrfModel;

class CrfTagger
{
public:
    explicit CrfTagger(const CrfModel& model) : model_(model) {}
    virtual ~CrfTagger() = default;
    CrfTagger(const CrfTagger&) = delete;
    CrfTagger& operator=(const CrfTagger&) = delete;

    void Clear();
    // Appends one token given as its feature columns; refused when it has fewer columns than the model reads.
    bool Add(size_t columnCount, const char* const* columns);
    bool Add(const std::vector<std::string>& columns);
    // Finds the best tag of every token added since the last Clear.
    bool Parse();

    size_t GetSize() const { return rows_.size(); }
    // Label index chosen for token i by the last Parse.
    size_t GetTag(size_t index) const { return tags_.at(index); }
    const std::string& GetTagName(size_t index) const;
    const std::string& GetError() const { return error_; }

private:
    bool Fail(const std::string& reason);

    const CrfModel& model_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<size_t> tags_;
    std::string error_;
};

} // namespace hvsinger2
