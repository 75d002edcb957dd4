#pragma once
// The image of lists kept flat by key: 64-bit key and item counts, then the per-key counts, the per-key
// first item positions, the item IDs and the item values, each array in one piece.

#include "engine/foundation/BinaryImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// Reads the four arrays; false, leaving them untouched, for an image without keys. Every list from key
// `firstCheckedKey` on must lie inside the item arrays. Raises "<owner>::FromStream() Invalid format." or
// the end-of-stream message; the arrays may then hold part of the image.
template <typename Count, typename First, typename Id, typename Value>
bool ReadKeyedLists(IInputStream& input, const std::string& owner, uint64_t firstCheckedKey, std::vector<Count>& counts,
                    std::vector<First>& firsts, std::vector<Id>& ids, std::vector<Value>& values)
{
    constexpr const char* kEndOfStream = "ByteArrayReader::FromStream() end of stream";
    uint64_t keyCount = 0;
    uint64_t itemCount = 0;
    input >> keyCount >> itemCount;
    if (keyCount == 0)
    {
        if (itemCount != 0)
            throw StreamException(owner + "::FromStream() Invalid format.");
        return false;
    }
    CheckAvailable(input, keyCount, sizeof(Count) + sizeof(First), kEndOfStream);
    if (itemCount > 0)
        CheckAvailable(input, itemCount, sizeof(Id) + sizeof(Value), kEndOfStream);
    ReadElementsChecked(input, keyCount, counts, kEndOfStream);
    ReadElementsChecked(input, keyCount, firsts, kEndOfStream);
    ReadElementsChecked(input, itemCount, ids, kEndOfStream);
    ReadElementsChecked(input, itemCount, values, kEndOfStream);
    for (uint64_t key = firstCheckedKey; key < keyCount; ++key)
    {
        const uint64_t first = firsts[key];
        const uint64_t count = counts[key];
        if (count != 0 && (first > itemCount || count > itemCount - first))
            throw StreamException(owner + "::FromStream() Invalid format.");
    }
    return true;
}

// Raises "<owner>::ToStream() Data is invalid." for arrays of unequal length and
// "<owner>::ToStream() Invalid format." for items without keys.
template <typename Count, typename First, typename Id, typename Value>
void WriteKeyedLists(IOutputStream& output, const std::string& owner, const std::vector<Count>& counts,
                     const std::vector<First>& firsts, const std::vector<Id>& ids, const std::vector<Value>& values)
{
    if (counts.size() != firsts.size() || ids.size() != values.size())
        throw StreamException(owner + "::ToStream() Data is invalid.");
    if (counts.empty() && !ids.empty())
        throw StreamException(owner + "::ToStream() Invalid format.");
    output << static_cast<uint64_t>(counts.size()) << static_cast<uint64_t>(ids.size());
    WriteElements(output, counts);
    WriteElements(output, firsts);
    WriteElements(output, ids);
    WriteElements(output, values);
}

} // namespace hvsinger2
