#pragma once
// Longest-match text replacement by a key table, for example English phonemes to Japanese ones
// ("ae:a,e; ...").

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace hvsinger2
{

class StringConverter
{
public:
    virtual ~StringConverter() = default;

    // False when the key exists (the old value stays).
    bool Add(const std::string& key, const std::string& value);
    // Rules "key:value" separated by single ";", both sides trimmed; false at a rule of another shape
    // or a repeated key (the rules before it stay). Adds to what is there.
    bool Load(const std::string& text);
    void Clear();
    // At every position the longest key that matches is replaced by its value; other bytes are copied.
    std::string Convert(const std::string& text) const;

    size_t GetSize() const { return values_.size(); }
    uint64_t GetLongestKeyLength() const { return longestKey_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
    uint64_t longestKey_ = 0;
};

} // namespace hvsinger2
