#pragma once
// For every key a contiguous list of (32-bit ID, 32-bit value) results, stored in flat arrays indexed
// by key. Key 0 is reserved and always reads as an empty list.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class IdTable : public IStreamReadable, public IStreamWritable
{
public:
    // Valid only while the table is unchanged; cheap to copy.
    class Result
    {
    public:
        Result(const IdTable& table, uint64_t position) : table_(&table), position_(position) {}
        virtual ~Result() = default;
        uint32_t GetId() const { return table_->ids_[position_]; }
        uint32_t GetValue() const { return table_->values_[position_]; }

    private:
        const IdTable* table_;
        uint64_t position_;
    };

    class ResultList
    {
    public:
        ResultList(const IdTable& table, uint64_t key) : table_(&table), key_(key) {}
        virtual ~ResultList() = default;
        uint64_t GetCount() const { return key_ == 0 ? 0 : table_->counts_[key_]; }
        // Raises std::out_of_range for an index at or beyond the count.
        Result GetResult(uint64_t index) const;

    private:
        const IdTable* table_;
        uint64_t key_;
    };

    // Appends one result to the key's list; false when the list cannot be extended (another key's
    // results follow it, or it is full).
    bool Add(uint64_t key, uint32_t id, uint32_t value);
    // At least 1: the reserved key 0 always counts.
    uint64_t GetKeyCount() const { return counts_.empty() ? 1 : counts_.size(); }
    // A key beyond the table gives the empty list of key 0.
    ResultList GetResultList(uint64_t key) const { return ResultList(*this, key < counts_.size() ? key : 0); }
    void Clear();

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    std::vector<uint16_t> counts_;
    std::vector<uint32_t> firsts_;
    std::vector<uint32_t> ids_;
    std::vector<uint32_t> values_;
};

} // namespace hvsinger2
