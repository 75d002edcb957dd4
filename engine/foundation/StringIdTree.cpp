#include "engine/foundation/StringIdTree.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

constexpr uint64_t kMaxSavedElements = 4294967294u;

// Bit `bit` (0 = most significant) of a byte.
bool BitOf(char byte, int bit)
{
    return (static_cast<uint8_t>(byte) & (0x80u >> bit)) != 0;
}

// strlen that stops looking after `limit` bytes.
size_t BoundedLength(const char* text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
}

// The byte at `position` of a NUL-terminated string, NUL past its end.
char ByteAt(const char* text, size_t position)
{
    return BoundedLength(text, position + 1) > position ? text[position] : '\0';
}

} // namespace

StringIdTree::StringIdTree()
{
    strings_.Add("");
}

void StringIdTree::Clear()
{
    table_.clear();
    strings_.Clear();
    strings_.Add("");
}

const char* StringIdTree::GetString(uint64_t id) const
{
    if (id >= strings_.GetCount())
        throw std::out_of_range("StringIdTree::GetString() Id is out of range.");
    return strings_.Get(id);
}

uint64_t StringIdTree::GetId(const char* key) const
{
    uint64_t id = 0;
    return Get(key, &id) ? id : 0;
}

bool StringIdTree::Get(const char* key, uint64_t* id) const
{
    if (key == nullptr)
        throw std::logic_error("StringIdTree::Get() Pointer of key is nullptr.");
    if (table_.empty())
        return false;
    size_t position = 0;
    int bit = 0;
    size_t node = 1;
    for (;;)
    {
        const int32_t stored = table_[node];
        if (bit == 0 && key[position] == '\0')
        {
            if (stored == 0 || BoundedLength(strings_.Get(stored), position + 1) != position)
                return false;
            if (id != nullptr)
                *id = static_cast<uint64_t>(stored);
            return true;
        }
        if (table_[node + 1] != 0 || table_[node + 2] != 0)
        {
            const int32_t child = BitOf(key[position], bit) ? table_[node + 1] : table_[node + 2];
            if (child == 0)
                return false;
            node = static_cast<size_t>(child);
            if (++bit == 8)
            {
                bit = 0;
                ++position;
            }
            continue;
        }
        if (stored == 0)
            return false;
        const char* text = strings_.Get(stored);
        if (BoundedLength(text, position) < position || std::strcmp(key + position, text + position) != 0)
            return false;
        if (id != nullptr)
            *id = static_cast<uint64_t>(stored);
        return true;
    }
}

uint64_t StringIdTree::Add(const char* key)
{
    if (key == nullptr)
        throw std::logic_error("StringIdTree::Add() Pointer of key is nullptr.");
    if (key[0] == '\0')
        return 0;
    uint64_t known = 0;
    if (Get(key, &known))
        return known;
    const uint64_t id = strings_.GetCount();
    // Node elements are signed 32-bit.
    if (id > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::overflow_error("StringIdTree::Add() Too many strings.");
    if (table_.empty())
        table_.push_back(0);
    if (!Insert(1, key, 0, 0, static_cast<int32_t>(id)))
        throw std::logic_error("StringIdTree::Add() Failed to add string to string ID tree.");
    strings_.Add(key);
    return id;
}

void StringIdTree::EnsureSize(size_t size)
{
    if (table_.size() >= size)
        return;
    if (table_.capacity() < size)
        table_.reserve(std::max(2 * table_.capacity(), size));
    table_.resize(size, 0);
}

// Index of the child in `slot` (1 for bit 1, 2 for bit 0), appended when there is none yet.
size_t StringIdTree::ChildFor(size_t node, int slot)
{
    if (table_[node + slot] == 0)
    {
        const size_t child = table_.size();
        if (child > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 3)
            throw std::overflow_error("StringIdTree::Add() Failed to add string to string ID tree.");
        table_[node + slot] = static_cast<int32_t>(child);
        EnsureSize(child + 3);
    }
    return static_cast<size_t>(table_[node + slot]);
}

// A string pushed down from a leaf always lands in a child that was just created; an occupied
// child means a damaged table.
bool StringIdTree::PushDown(size_t child, int32_t id)
{
    EnsureSize(child + 3);
    if (table_[child] != 0 || table_[child + 1] != 0 || table_[child + 2] != 0)
        return false;
    table_[child] = id;
    return true;
}

bool StringIdTree::Insert(size_t node, const char* text, size_t position, int bit, int32_t id)
{
    for (;;)
    {
        EnsureSize(node + 3);
        const int32_t stored = table_[node];
        if (bit == 0 && text[position] == '\0')
        {
            if (stored == 0)
            {
                table_[node] = id;
                return true;
            }
            const char* storedText = strings_.Get(stored);
            const char storedByte = ByteAt(storedText, position);
            if (storedByte == '\0')
                throw std::logic_error("StringIdTree::Add() Unknown error.");
            if (!PushDown(ChildFor(node, BitOf(storedByte, 0) ? 1 : 2), stored))
                return false;
            table_[node] = id;
            return true;
        }

        const size_t nextPosition = bit == 7 ? position + 1 : position;
        const int nextBit = bit == 7 ? 0 : bit + 1;
        if (stored != 0)
        {
            const char* storedText = strings_.Get(stored);
            const char storedByte = ByteAt(storedText, position);
            if (storedByte != '\0')
            {
                if (!PushDown(ChildFor(node, BitOf(storedByte, bit) ? 1 : 2), stored))
                    return false;
                table_[node] = 0;
            }
        }
        if (table_[node] == 0 && table_[node + 1] == 0 && table_[node + 2] == 0)
        {
            table_[node] = id;
            return true;
        }
        node = ChildFor(node, BitOf(text[position], bit) ? 1 : 2);
        position = nextPosition;
        bit = nextBit;
    }
}

// A loaded table must only point at nodes and strings that exist, or look-ups would read past it.
void StringIdTree::CheckTable() const
{
    if (table_.empty())
        return;
    const size_t size = table_.size();
    const uint64_t count = strings_.GetCount();
    if (size < 4 || size % 3 != 1 || table_[0] != 0)
        throw StreamException("StringIdTree::FromStream() Invalid node table.");
    // Children come after their parent and have no other: the nodes form a tree, as adding builds it.
    std::vector<uint8_t> parents(size / 3 + 1, 0);
    for (size_t node = 1; node < size; node += 3)
    {
        const int32_t id = table_[node];
        if (id < 0 || static_cast<uint64_t>(id) >= count)
            throw StreamException("StringIdTree::FromStream() Invalid node table.");
        for (int slot = 1; slot <= 2; ++slot)
        {
            const int32_t child = table_[node + slot];
            if (child == 0)
                continue;
            if (child < 0 || static_cast<size_t>(child) >= size || child % 3 != 1 ||
                static_cast<size_t>(child) <= node || parents[static_cast<size_t>(child) / 3]++ != 0)
                throw StreamException("StringIdTree::FromStream() Invalid node table.");
        }
    }
}

IInputStream& StringIdTree::FromStream(IInputStream& input)
{
    Clear();
    strings_.FromStream(input);
    if (strings_.GetCount() == 0)
        strings_.Add("");
    uint32_t count = 0;
    input >> count;
    try
    {
        ReadElementsChecked(input, count, table_, "ByteArrayReader::FromStream() end of stream");
        CheckTable();
        // Every string must be stored in exactly one node, the one its own lookup reaches; otherwise
        // adding to the tree later could meet a string that the lookup missed.
        std::vector<uint8_t> stored(strings_.GetCount(), 0);
        for (size_t node = 1; node < table_.size(); node += 3)
        {
            const int32_t id = table_[node];
            if (id != 0 && stored[static_cast<size_t>(id)]++ != 0)
                throw StreamException("StringIdTree::FromStream() Invalid node table.");
        }
        for (uint64_t id = 1; id < strings_.GetCount(); ++id)
        {
            if (stored[id] == 0 || GetId(strings_.Get(id)) != id)
                throw StreamException("StringIdTree::FromStream() Invalid node table.");
        }
    }
    catch (const std::bad_alloc&)
    {
        Clear();
        throw;
    }
    catch (const StreamException&)
    {
        table_.clear();
        throw;
    }
    return input;
}

IOutputStream& StringIdTree::ToStream(IOutputStream& output) const
{
    strings_.ToStream(output);
    if (table_.size() > kMaxSavedElements)
        throw std::overflow_error("Failed to save string ID tree. String ID tree is too large.");
    WriteArray<uint32_t>(output, table_);
    return output;
}

} // namespace hvsinger2
