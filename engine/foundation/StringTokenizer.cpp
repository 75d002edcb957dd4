#include "engine/foundation/StringTokenizer.h"

#include <array>
#include <stdexcept>

namespace hvsinger2
{

StringTokenizer::StringTokenizer(const std::string& text, const std::string& delimiters, bool merge,
                                 std::vector<std::string>* target)
    : tokens_(target != nullptr ? target : &ownTokens_)
{
    tokens_->clear();
    std::array<bool, 256> isDelimiter{};
    for (const char c : delimiters)
        isDelimiter[static_cast<unsigned char>(c)] = true;
    const auto delim = [&](size_t i) { return isDelimiter[static_cast<unsigned char>(text[i])]; };

    const size_t n = text.size();
    size_t p = 0;
    while (p < n)
    {
        size_t d = p;
        while (d < n && !delim(d))
            ++d;
        tokens_->emplace_back(text, p, d - p);
        size_t q = d;
        if (d < n)
        {
            q = d + 1;
            if (merge)
                while (q < n && delim(q))
                    ++q;
        }
        delimiterRuns_.emplace_back(text, d, q - d);
        p = q;
    }
}

const std::string& StringTokenizer::GetToken(size_t index) const
{
    if (index >= tokens_->size())
        throw std::out_of_range("invalid vector subscript");
    return (*tokens_)[index];
}

const std::string& StringTokenizer::GetDelimiter(size_t index) const
{
    if (index >= delimiterRuns_.size())
        throw std::out_of_range("invalid vector subscript");
    return delimiterRuns_[index];
}

} // namespace hvsinger2
