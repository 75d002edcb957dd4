#pragma once
// Grapheme strings (hanzi words, bopomofo spellings) mapped to pinyin text, read from "key value" lines
// ("#" starts a comment); answers the longest key that a text starts with.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <map>
#include <string>

namespace hvsinger2
{

class PinyinTable
{
public:
    // One look-up; it points into the table and stays valid while the table is unchanged.
    class Result
    {
    public:
        Result() = default;
        Result(const std::string* key, const std::string* value, uint64_t length)
            : key(key), value(value), length(length)
        {
        }
        virtual ~Result() = default;
        bool Found() const { return key != nullptr && value != nullptr; }
        // The value, or a shared empty text without a match.
        const std::string& GetValue() const;

        const std::string* key = nullptr;
        const std::string* value = nullptr;
        uint64_t length = 0;
    };

    virtual ~PinyinTable() = default;

    void Clear();
    // Replaces the content with the table text; false at a line with a single field or a repeated key
    // (the pairs before it stay). Stream errors pass to the caller.
    bool Load(IInputStream& input);
    Result Find(const std::string& text) const;

    size_t GetSize() const { return entries_.size(); }
    uint64_t GetLongestKeyLength() const { return longestKey_; }

private:
    std::map<std::string, std::string> entries_;
    uint64_t longestKey_ = 0;
};

} // namespace hvsinger2
