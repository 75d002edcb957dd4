#pragma once
// Linking between neighbouring words: ordered rules read from the English settings, each naming the
// word pair it applies to (or any word) and a table from (last phoneme, first phoneme) to their
// replacements; the first rule whose table holds the pair rewrites the boundary.

#include "engine/english/StructuredText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{

class Configuration;
class IStringIdMapper;

// (last symbol of the first word, first symbol of the second) -> their new symbols; an empty new
// symbol removes the phoneme.
class PhonemeConverter
{
public:
    using Key = std::pair<std::string, std::string>;
    using Value = std::pair<std::string, std::string>;

    virtual ~PhonemeConverter() = default;

    // Replaces the table by "A,B:C,D;" items; false on a malformed item or a repeated (A, B).
    bool Parse(const std::string& text);
    // Null when the pair is not in the table.
    const Value* Find(const std::string& last, const std::string& first) const;
    const std::map<Key, Value>& GetTable() const { return table_; }

private:
    std::map<Key, Value> table_;
};

class ConversionRule
{
public:
    // A word ID of 0 matches any word.
    ConversionRule(uint64_t firstWordId, uint64_t secondWordId) : firstWordId_(firstWordId), secondWordId_(secondWordId)
    {
    }
    virtual ~ConversionRule() = default;

    uint64_t GetFirstWordId() const { return firstWordId_; }
    uint64_t GetSecondWordId() const { return secondWordId_; }
    PhonemeConverter& GetConverter() { return converter_; }
    const PhonemeConverter& GetConverter() const { return converter_; }

    bool Matches(uint64_t firstId, uint64_t secondId) const
    {
        return (firstWordId_ == 0 || firstWordId_ == firstId) && (secondWordId_ == 0 || secondWordId_ == secondId);
    }
    // True when the table held the boundary pair, whether or not either word was allowed to change.
    bool Convert(StructuredText::Word& first, bool firstMayChange, StructuredText::Word& second,
                 bool secondMayChange) const;

private:
    uint64_t firstWordId_;
    uint64_t secondWordId_;
    PhonemeConverter converter_;
};

class LinkingConverter
{
public:
    LinkingConverter() = default;
    virtual ~LinkingConverter() = default;
    LinkingConverter(const LinkingConverter&) = delete;
    LinkingConverter& operator=(const LinkingConverter&) = delete;

    // Replaces the rules by those of LINKING_RULES; the rule words are added to `vocabulary`. A faulty
    // item ends the load with false, keeping the rules read before it.
    bool Load(const Configuration& configuration, IStringIdMapper& vocabulary);
    // Applies the rules to every connectable word pair, left to right; always true.
    bool Convert(StructuredText& text) const;
    void Clear() { rules_.clear(); }
    size_t GetRuleCount() const { return rules_.size(); }
    const ConversionRule& GetRule(size_t index) const { return *rules_.at(index); }

private:
    std::vector<std::unique_ptr<ConversionRule>> rules_;
};

} // namespace hvsinger2
