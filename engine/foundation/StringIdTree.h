#pragma once
// String-ID mapper over a bitwise binary trie. The node table is saved with the strings, so a loaded
// tree answers look-ups at once without rebuilding.

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

// Node table: element 0 is unused; a node at index n (1 + 3k) holds the ID stored there, the child
// for bit 1 and the child for bit 0. Keys are read bytewise, most significant bit first; the root is
// at index 1.
class StringIdTree : public IStringIdMapper, public IStreamReadable, public IStreamWritable
{
public:
    StringIdTree();

    using IStringIdMapper::Add;
    using IStringIdMapper::GetId;

    bool IsEmpty() const override { return table_.empty(); }
    const char* GetString(uint64_t id) const override;
    uint64_t GetId(const char* key) const override;
    uint64_t Add(const char* key) override;
    uint64_t GetSize() const override { return strings_.GetCount() == 0 ? 0 : strings_.GetCount() - 1; }

    bool Get(const char* key, uint64_t* id = nullptr) const;
    void Clear();

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    const std::vector<int32_t>& GetNodeTable() const { return table_; }

private:
    bool Insert(size_t node, const char* text, size_t position, int bit, int32_t id);
    bool PushDown(size_t child, int32_t id);
    size_t ChildFor(size_t node, int slot);
    void EnsureSize(size_t size);
    void CheckTable() const;

    StreamableStringList strings_;
    std::vector<int32_t> table_;
};

} // namespace hvsinger2
