#pragma once
// Grapheme strings (hanzi words, bopomofo spellings) mapped to pinyin text, read from "key value" lines
// ("#" starts a comment); answers the longest key that a text starts with. The table keeps the text it
// was read from and its pairs as places in that text, behind a hash index built in one pass.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
        Result(std::string_view key, std::string_view value, uint64_t length)
            : key(key), value(value), length(length), found(true)
        {
        }
        virtual ~Result() = default;
        bool Found() const { return found; }
        // The value, or an empty text without a match.
        std::string_view GetValue() const { return value; }

        std::string_view key;
        std::string_view value;
        uint64_t length = 0;
        bool found = false;
    };

    virtual ~PinyinTable() = default;

    void Clear();
    // Replaces the content with the table text; false at a line with a single field or a repeated key
    // (the pairs before it stay).
    bool Load(IInputStream& input);
    Result Find(const std::string& text) const;

    size_t GetSize() const { return entries_.size(); }
    uint64_t GetLongestKeyLength() const { return longestKey_; }

private:
    static constexpr uint32_t kNoEntry = UINT32_MAX;

    // The entry whose key is `key`, whose hash is `hash`, or kNoEntry.
    uint32_t Lookup(std::string_view key, uint64_t hash) const;
    // False when the key is there already.
    bool Insert(std::string_view key, std::string_view value);

    struct Entry
    {
        uint32_t key;
        uint32_t keyLength;
        uint32_t value;
        uint32_t valueLength;
    };
    std::string_view KeyOf(const Entry& entry) const
    {
        return std::string_view(text_).substr(entry.key, entry.keyLength);
    }
    std::string_view ValueOf(const Entry& entry) const
    {
        return std::string_view(text_).substr(entry.value, entry.valueLength);
    }

    // The table text the pairs lie in.
    std::string text_;
    std::vector<Entry> entries_;
    // Open addressing over entry numbers, half full at most.
    std::vector<uint32_t> index_;
    uint64_t longestKey_ = 0;
};

} // namespace hvsinger2
