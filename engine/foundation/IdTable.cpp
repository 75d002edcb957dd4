#include "engine/foundation/IdTable.h"

#include "engine/foundation/BinaryImage.h"

#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

constexpr const char* kEndOfStream = "ByteArrayReader::FromStream() end of stream";

} // namespace

IdTable::Result IdTable::ResultList::GetResult(uint64_t index) const
{
    if (index >= GetCount())
        throw std::out_of_range("IdTable::ResultList::GetResult() Index is out of range.");
    return Result(*table_, table_->firsts_[key_] + index);
}

bool IdTable::Add(uint64_t key, uint32_t id, uint32_t value)
{
    const bool grow = key >= counts_.size();
    if (!grow)
    {
        const uint16_t count = counts_[key];
        if (count == std::numeric_limits<uint16_t>::max())
            return false;
        if (count != 0 && uint64_t{firsts_[key]} + count != ids_.size())
            return false; // a key's results are stored in one run
    }
    if ((grow || counts_[key] == 0) && ids_.size() >= std::numeric_limits<uint32_t>::max())
        return false; // the first position would not fit its 32 bits
    if (grow)
    {
        counts_.resize(key + 1, 0);
        firsts_.resize(key + 1, 0);
    }
    if (counts_[key] == 0)
        firsts_[key] = static_cast<uint32_t>(ids_.size());
    ids_.push_back(id);
    values_.push_back(value);
    ++counts_[key];
    return true;
}

void IdTable::Clear()
{
    counts_.clear();
    firsts_.clear();
    ids_.clear();
    values_.clear();
}

IInputStream& IdTable::FromStream(IInputStream& input)
{
    Clear();
    try
    {
        uint64_t keyCount = 0;
        uint64_t resultCount = 0;
        input >> keyCount >> resultCount;
        if (keyCount == 0)
        {
            if (resultCount != 0)
                throw StreamException("IdTable::FromStream() Invalid format.");
            return input;
        }
        CheckAvailable(input, keyCount, sizeof(uint16_t) + sizeof(uint32_t), kEndOfStream);
        if (resultCount > 0)
            CheckAvailable(input, resultCount, 2 * sizeof(uint32_t), kEndOfStream);
        ReadElementsChecked(input, keyCount, counts_, kEndOfStream);
        ReadElementsChecked(input, keyCount, firsts_, kEndOfStream);
        ReadElementsChecked(input, resultCount, ids_, kEndOfStream);
        ReadElementsChecked(input, resultCount, values_, kEndOfStream);
        // Key 0 is never read; every other list must lie inside the result arrays.
        for (uint64_t key = 1; key < keyCount; ++key)
        {
            if (counts_[key] != 0 && uint64_t{firsts_[key]} + counts_[key] > resultCount)
                throw StreamException("IdTable::FromStream() Invalid format.");
        }
    }
    catch (...)
    {
        Clear();
        throw;
    }
    return input;
}

IOutputStream& IdTable::ToStream(IOutputStream& output) const
{
    if (counts_.size() != firsts_.size() || ids_.size() != values_.size())
        throw StreamException("IdTable::ToStream() Data is invalid.");
    if (counts_.empty() && !ids_.empty())
        throw StreamException("IdTable::ToStream() Invalid format.");
    output << static_cast<uint64_t>(counts_.size()) << static_cast<uint64_t>(ids_.size());
    if (counts_.empty())
        return output;
    WriteElements(output, counts_);
    WriteElements(output, firsts_);
    WriteElements(output, ids_);
    WriteElements(output, values_);
    return output;
}

} // namespace hvsinger2
