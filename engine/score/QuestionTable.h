#pragma once
// Questions over full-context labels, each a list of pattern indices into a shared pattern pool
// (a label answers yes when it matches one of them), kept as flat ranges for a compact image.
// Question is the small handle through which one question is asked.

#include "engine/foundation/Stream.h"
#include "engine/score/LabelPatternPool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

class QuestionTable : public IStreamable
{
public:
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFF;

    explicit QuestionTable(LabelPatternPool* pool) : pool_(pool) {}
    ~QuestionTable() override = default;

    // Patterns are separated by '"', ',' and '}'; a '}' ends the list. Returns the new question's
    // index, or kInvalidIndex when a pattern does not fit the label format; the whole table is then
    // emptied (patterns already pooled stay in the pool).
    uint32_t AddQuestion(const std::string& text);
    void Clear();

    // Raises StreamException for a short stream and for question ranges outside the pattern list.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    uint32_t GetQuestionCount() const { return static_cast<uint32_t>(starts_.size()); }
    const LabelPatternPool* GetPool() const { return pool_; }
    const std::vector<uint32_t>& GetPatternIndices() const { return patternIndices_; }
    const std::vector<uint32_t>& GetStarts() const { return starts_; }
    const std::vector<uint32_t>& GetCounts() const { return counts_; }

private:
    void ReadImage(IInputStream& input);

    LabelPatternPool* pool_;
    std::vector<uint32_t> patternIndices_;
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> counts_;
};

// Names one question of a table; made on the stack for each use and owns nothing.
class Question
{
public:
    Question(const QuestionTable* table, uint32_t index) : table_(table), index_(index) {}
    virtual ~Question() = default;

    const QuestionTable* GetTable() const { return table_; }
    uint32_t GetIndex() const { return index_; }

private:
    const QuestionTable* table_;
    uint32_t index_;
};

} // namespace hvsinger2
