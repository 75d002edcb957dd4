#pragma once
// Written units of a language (kana sequences, Korean text units, toneless pinyin) mapped to their
// phonemes, read from a text table of "key phoneme phoneme ..." lines; answers exact and longest-prefix
// look-ups.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hvsinger2
{

class PhonemeTable
{
public:
    // A look-up answer; it points into the table and stays valid while the table is unchanged.
    class Result
    {
    public:
        Result() = default;
        Result(const std::string* key, const std::vector<std::string>* phonemes) : key(key), phonemes(phonemes) {}
        virtual ~Result() = default;
        // The matched key's byte length, 0 without a match.
        uint64_t GetLength() const { return key != nullptr ? key->size() : 0; }

        const std::string* key = nullptr;
        const std::vector<std::string>* phonemes = nullptr;
    };

    virtual ~PhonemeTable() = default;

    // Replaces the content with the table text; false at the first line without a phoneme or with a
    // repeated key (the lines before it stay).
    bool Load(IInputStream& input);
    void Clear()
    {
        entries_.clear();
        longestKey_ = 0;
    }
    // The longest key that the text starts with, in bytes.
    Result FindLongestPrefix(const std::string& text) const;
    Result Find(const std::string& text) const;
    size_t GetSize() const { return entries_.size(); }
    const std::map<std::string, std::vector<std::string>, std::less<>>& GetEntries() const { return entries_; }

private:
    std::map<std::string, std::vector<std::string>, std::less<>> entries_;
    size_t longestKey_ = 0;
};

} // namespace hvsinger2
