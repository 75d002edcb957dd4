#pragma once
// A map from byte strings to fixed-width values kept as a binary trie over the key bits (most
// significant first), in four flat arrays so that its image is a few bulk reads. Pattern pools keep
// pattern texts in one and HMM voices their question names; lookups walk nodes and never allocate.

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/ByteArrayStream.h"
#include "engine/foundation/Stream.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hvsinger2
{

template <typename T>
class TrieTree : public IStreamReadable, public IStreamWritable
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // False when the key is already present; its value is then left unchanged. Raises
    // std::logic_error for a null key with a length above 0.
    bool Add(const char* key, size_t length, T value);
    bool Add(std::string_view key, T value) { return Add(key.data(), key.size(), value); }

    // Raises std::logic_error for a null key with a length above 0, and for indices past the arrays
    // (a broken image).
    bool Get(const char* key, size_t length, T& value) const;
    bool Get(std::string_view key, T& value) const { return Get(key.data(), key.size(), value); }
    // The value, or -1 when the key is absent.
    int64_t Get(std::string_view key) const
    {
        T value{};
        return Get(key.data(), key.size(), value) ? static_cast<int64_t>(value) : -1;
    }

    void Clear();
    bool IsEmpty() const { return nodeChildren_.empty(); }

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    uint64_t GetNodeCount() const { return nodeChildren_.size(); }
    uint64_t GetBitNodeCount() const { return bitChildren_.size(); }
    const std::vector<uint32_t>& GetNodeChildren() const { return nodeChildren_; }
    const std::vector<uint32_t>& GetBitChildren() const { return bitChildren_; }
    const std::vector<uint8_t>& GetTerminalFlags() const { return terminalFlags_; }
    const std::vector<T>& GetValues() const { return values_; }

private:
    static constexpr const char* kBrokenMessage =
        "TrieTree::Get() Trie tree is broken. Index is over the length of index list.";

    template <typename V>
    static void Grow(V& array, size_t needed)
    {
        if (needed > array.capacity())
            array.reserve(std::max(array.capacity() * 2, needed));
    }

    uint32_t NewBitPair();
    uint32_t NewNodePair();
    void CheckBitNode(uint64_t index) const
    {
        if (index >= bitChildren_.size())
            throw std::logic_error(kBrokenMessage);
    }

    std::vector<uint32_t> nodeChildren_;
    std::vector<uint32_t> bitChildren_;
    std::vector<uint8_t> terminalFlags_;
    std::vector<T> values_;
};

template <typename T>
uint32_t TrieTree<T>::NewBitPair()
{
    const size_t first = bitChildren_.size();
    Grow(bitChildren_, first + 2);
    bitChildren_.resize(first + 2, 0);
    return static_cast<uint32_t>(first);
}

template <typename T>
uint32_t TrieTree<T>::NewNodePair()
{
    const size_t first = nodeChildren_.size();
    const size_t needed = first + 2;
    if (needed > nodeChildren_.capacity())
    {
        // The three node arrays grow together.
        const size_t capacity = std::max(nodeChildren_.capacity() * 2, needed);
        nodeChildren_.reserve(capacity);
        terminalFlags_.reserve(capacity);
        values_.reserve(capacity);
    }
    nodeChildren_.resize(needed, 0);
    terminalFlags_.resize(needed, 0);
    values_.resize(needed, T{});
    return static_cast<uint32_t>(first);
}

template <typename T>
bool TrieTree<T>::Add(const char* key, size_t length, T value)
{
    if (key == nullptr && length > 0)
        throw std::logic_error("TrieTree::Add() Pointer of key is nullptr.");
    if (IsEmpty())
    {
        nodeChildren_.push_back(0);
        bitChildren_.push_back(0);
        terminalFlags_.push_back(0);
        values_.push_back(T{});
    }
    uint64_t node = 0;
    for (size_t k = 0; k < length; ++k)
    {
        const auto byte = static_cast<uint8_t>(key[k]);
        if (nodeChildren_[node] == 0)
        {
            const uint32_t pair = NewBitPair();
            nodeChildren_[node] = pair;
        }
        uint64_t bit = uint64_t{nodeChildren_[node]} + ((byte >> 7) & 1);
        CheckBitNode(bit);
        for (int shift = 6; shift >= 1; --shift)
        {
            if (bitChildren_[bit] == 0)
            {
                const uint32_t pair = NewBitPair();
                bitChildren_[bit] = pair;
            }
            bit = uint64_t{bitChildren_[bit]} + ((byte >> shift) & 1);
            CheckBitNode(bit);
        }
        if (bitChildren_[bit] == 0)
        {
            const uint32_t pair = NewNodePair();
            bitChildren_[bit] = pair;
        }
        node = uint64_t{bitChildren_[bit]} + (byte & 1);
        if (node >= nodeChildren_.size())
            throw std::logic_error(kBrokenMessage);
    }
    if (terminalFlags_[node] == 1)
        return false;
    terminalFlags_[node] = 1;
    values_[node] = value;
    return true;
}

template <typename T>
bool TrieTree<T>::Get(const char* key, size_t length, T& value) const
{
    if (key == nullptr && length > 0)
        throw std::logic_error("TrieTree::Get() Pointer of key is nullptr.");
    if (IsEmpty())
        return false;
    uint64_t node = 0;
    for (size_t k = 0; k < length; ++k)
    {
        const auto byte = static_cast<uint8_t>(key[k]);
        if (nodeChildren_[node] == 0)
            return false;
        uint64_t bit = uint64_t{nodeChildren_[node]} + ((byte >> 7) & 1);
        for (int shift = 6; shift >= 0; --shift)
        {
            CheckBitNode(bit);
            if (bitChildren_[bit] == 0)
                return false;
            bit = uint64_t{bitChildren_[bit]} + ((byte >> shift) & 1);
        }
        node = bit;
        if (node >= nodeChildren_.size())
            throw std::logic_error(kBrokenMessage);
    }
    if (terminalFlags_[node] == 0)
        return false;
    value = values_[node];
    return true;
}

template <typename T>
void TrieTree<T>::Clear()
{
    nodeChildren_.clear();
    bitChildren_.clear();
    terminalFlags_.clear();
    values_.clear();
}

template <typename T>
IInputStream& TrieTree<T>::FromStream(IInputStream& input)
{
    Clear();
    uint32_t nodes = 0;
    uint32_t bits = 0;
    input >> nodes >> bits;
    if (nodes == 0)
        return input;
    constexpr const char* kEnd = "cannot read from IInputStream";
    // Every tree with a root also has the dummy branch entry 0; without it a branch pair added later
    // would get index 0, which reads as "no continuation", and its keys would be lost.
    if (bits == 0)
        throw StreamException("TrieTree::FromStream() Trie tree has nodes but no branch entries.");
    // The whole image must be there before anything is sized for it.
    const uint64_t needed = uint64_t{nodes} * (sizeof(uint32_t) + 1 + sizeof(T)) + uint64_t{bits} * sizeof(uint32_t);
    CheckAvailable(input, needed, 1, kEnd);
    try
    {
        ReadElementsChecked(input, nodes, nodeChildren_, kEnd);
        ReadElementsChecked(input, bits, bitChildren_, kEnd);
        ReadElementsChecked(input, nodes, terminalFlags_, kEnd);
        ReadElementsChecked(input, nodes, values_, kEnd);
    }
    catch (...)
    {
        // Arrays of different lengths would send lookups past their ends.
        Clear();
        throw;
    }
    return input;
}

template <typename T>
IOutputStream& TrieTree<T>::ToStream(IOutputStream& output) const
{
    constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
    if (nodeChildren_.size() >= kLimit || bitChildren_.size() >= kLimit)
        throw std::overflow_error("Failed to save trie tree. Trie tree is too large.");
    output << static_cast<uint32_t>(nodeChildren_.size()) << static_cast<uint32_t>(bitChildren_.size());
    if (!nodeChildren_.empty())
        ByteArrayWriter(nodeChildren_.data(), nodeChildren_.size() * sizeof(uint32_t)).ToStream(output);
    if (!bitChildren_.empty())
        ByteArrayWriter(bitChildren_.data(), bitChildren_.size() * sizeof(uint32_t)).ToStream(output);
    if (!nodeChildren_.empty())
    {
        ByteArrayWriter(terminalFlags_.data(), terminalFlags_.size()).ToStream(output);
        ByteArrayWriter(values_.data(), values_.size() * sizeof(T)).ToStream(output);
    }
    return output;
}

} // namespace hvsinger2
