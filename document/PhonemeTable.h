#pragma once
// A table of written units and their phonemes, read from a text file (one key and its phonemes per
// line, separated by blanks or tabs): the lyric editor's kana table. Find gives the longest key of
// at most 10 bytes that starts a text.
//
// Message thread; one owner, no lock.

#include <map>
#include <memory>
#include <string>
#include <vector>

class PhonemeTable
{
public:
    using Phonemes = std::vector<std::string>;

    // A match: references into the table, valid while the table is unchanged.
    class Result
    {
    public:
        Result() = default;
        Result(const std::string* key, const Phonemes* phonemes) : key_(key), phonemes_(phonemes) {}
        bool IsValid() const { return key_ != nullptr; }
        // The matched key's length in bytes, 0 for an invalid result.
        size_t GetKeyLength() const { return key_ != nullptr ? key_->size() : 0; }
        const std::string* GetKey() const { return key_; }
        const Phonemes* GetPhonemes() const { return phonemes_; }

    private:
        const std::string* key_ = nullptr;
        const Phonemes* phonemes_ = nullptr;
    };

    PhonemeTable() = default;
    ~PhonemeTable() = default;
    PhonemeTable(const PhonemeTable&) = delete;
    PhonemeTable& operator=(const PhonemeTable&) = delete;

    void Clear();
    // Replaces the table with the file's entries. False (the table as it was) when the file cannot
    // be read, a line holds a key alone or a key repeats. Every blank, tab or "\r" ends a field, so
    // two in a row give an empty phoneme, and a line of only "\r" is a key alone.
    bool Load(const std::string& pathUtf8);
    Result Find(const std::string& textUtf8) const;
    size_t GetNumEntries() const { return entries_.size(); }

private:
    std::map<std::string, std::unique_ptr<Phonemes>> entries_;
};
