#pragma once
// The text as part-of-speech tagging sees it: one unit per ordinary word and one per punctuation
// symbol found inside a mark word. Units read and write the tag, class and word-class attributes of
// their word, never overwriting a value the input already gives.

#include "engine/english/StructuredText.h"
#include "engine/foundation/IStringIdMapper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvsinger2
{

class IEnglishPosUnit
{
public:
    virtual ~IEnglishPosUnit() = default;
    virtual std::string GetWordText() const = 0;
    virtual uint64_t GetWordId() const = 0;
    // What to look up when the word itself is unknown to the lexicon.
    virtual uint64_t GetAlternativeWordId() const = 0;
    virtual void SetDetailedPos(uint64_t tagId) = 0;
    virtual uint64_t GetDetailedPosId() const = 0;
    virtual void SetPos(uint64_t classId) = 0;
    virtual uint64_t GetPosId() const = 0;
    virtual void SetWordClass(uint64_t wordClassId) = 0;
    virtual uint64_t GetWordClassId() const = 0;
    // Makes the word end its acoustic phrase.
    virtual void SetPhraseEnd() = 0;
    // 0: the boundary is free; 1: fixed, the word ends its acoustic phrase; 2: fixed, it does not.
    virtual int GetFixedBreak() const = 0;
};

// The attribute handling both unit kinds share.
class PosUnitBase : public IEnglishPosUnit
{
public:
    PosUnitBase(StructuredText::Word& word, const IStringIdMapper& tags, const IStringIdMapper& classes,
                const IStringIdMapper& wordClasses)
        : word_(word), tags_(tags), classes_(classes), wordClasses_(wordClasses)
    {
    }

    void SetDetailedPos(uint64_t tagId) override;
    uint64_t GetDetailedPosId() const override;
    void SetPos(uint64_t classId) override;
    uint64_t GetPosId() const override;
    void SetWordClass(uint64_t wordClassId) override;
    uint64_t GetWordClassId() const override;
    void SetPhraseEnd() override;
    int GetFixedBreak() const override;

    StructuredText::Word& GetWord() const { return word_; }

protected:
    StructuredText::Word& word_;

private:
    const IStringIdMapper& tags_;
    const IStringIdMapper& classes_;
    const IStringIdMapper& wordClasses_;
};

class WordPosUnit : public PosUnitBase
{
public:
    using PosUnitBase::PosUnitBase;

    std::string GetWordText() const override { return word_.text; }
    uint64_t GetWordId() const override { return word_.wordId; }
    // The last subword with an ID.
    uint64_t GetAlternativeWordId() const override;
};

class MarkPosUnit : public PosUnitBase
{
public:
    MarkPosUnit(StructuredText::Word& word, uint64_t symbolId, const IStringIdMapper& tags,
                const IStringIdMapper& classes, const IStringIdMapper& wordClasses)
        : PosUnitBase(word, tags, classes, wordClasses), symbolId_(symbolId)
    {
    }

    std::string GetWordText() const override { return std::string(); }
    uint64_t GetWordId() const override { return symbolId_; }
    uint64_t GetAlternativeWordId() const override { return symbolId_; }

private:
    uint64_t symbolId_;
};

class EnglishPosInfo
{
public:
    // The word vocabulary is not owned.
    explicit EnglishPosInfo(const IStringIdMapper& vocabulary) : vocabulary_(vocabulary) {}
    virtual ~EnglishPosInfo() = default;
    EnglishPosInfo(const EnglishPosInfo&) = delete;
    EnglishPosInfo& operator=(const EnglishPosInfo&) = delete;

    // Replaces the units by those of the text; the vocabularies must outlive the units.
    void Build(StructuredText& text, const IStringIdMapper& tags, const IStringIdMapper& classes,
               const IStringIdMapper& wordClasses);
    void Clear() { units_.clear(); }

    uint64_t GetUnitCount() const { return units_.size(); }
    IEnglishPosUnit& GetUnit(uint64_t index) const { return *units_.at(index); }

private:
    // The longest text in the vocabulary, bounding the greedy symbol match.
    size_t GetLongestEntry();

    const IStringIdMapper& vocabulary_;
    std::vector<std::unique_ptr<IEnglishPosUnit>> units_;
    size_t longestEntry_ = 0;
};

} // namespace hvsinger2
