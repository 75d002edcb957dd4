#pragma once
// A resizable sequence whose elements never move, so that pointers handed out before growth stay
// valid: storage comes in blocks that are freed only with the whole vector. Shrinking clears the
// records it drops (ClearRecord, found next to the record type) and frees nothing.
// No lock of its own: its owner guards it.

#include "engine/score/TimingInfo.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace hvsinger2
{

// Empties a timing record except its states per phoneme.
inline void ClearRecord(TimingInfo& record)
{
    const uint8_t states = record.statesPerPhoneme;
    record = TimingInfo{};
    record.statesPerPhoneme = states;
}

template <typename T>
class StaticAddressVector
{
public:
    static constexpr uint64_t kMinimumBlock = 16;

    void Resize(uint64_t count)
    {
        if (count < count_)
        {
            for (uint64_t i = count; i < count_; ++i)
                ClearRecord(*addresses_[i]);
        }
        else if (addresses_.size() < count)
        {
            const uint64_t allocated = addresses_.size();
            const uint64_t capacity = std::max({2 * allocated, count, kMinimumBlock});
            const uint64_t added = capacity - allocated;
            blocks_.push_back(std::unique_ptr<T, ArrayDeleter>(new T[added]()));
            for (uint64_t i = 0; i < added; ++i)
                addresses_.push_back(&blocks_.back().get()[i]);
        }
        count_ = count;
    }

    uint64_t GetSize() const { return count_; }
    uint64_t GetAllocated() const { return addresses_.size(); }
    T& operator[](uint64_t index) { return *addresses_[index]; }
    const T& operator[](uint64_t index) const { return *addresses_[index]; }

private:
    // Each block was allocated as one array and is freed as one.
    struct ArrayDeleter
    {
        void operator()(T* block) const { delete[] block; }
    };

    std::vector<std::unique_ptr<T, ArrayDeleter>> blocks_;
    std::vector<T*> addresses_;
    uint64_t count_ = 0;
};

} // namespace hvsinger2
