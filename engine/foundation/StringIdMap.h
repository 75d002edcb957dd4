#pragma once
// String-ID mapper over an ordered map; only the string list is saved and the map is rebuilt from
// it on loading.

#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/IStringIdMapper.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <map>
#include <string>

namespace hvsinger2
{

class StringIdMap : public IStringIdMapper, public IStreamReadable, public IStreamWritable
{
public:
    StringIdMap();

    using IStringIdMapper::Add;
    using IStringIdMapper::GetId;

    bool IsEmpty() const override { return ids_.empty(); }
    // An ID beyond the last gives the empty string.
    const char* GetString(uint64_t id) const override;
    uint64_t GetId(const char* key) const override;
    uint64_t Add(const char* key) override;
    uint64_t GetSize() const override { return strings_.GetCount() == 0 ? 0 : strings_.GetCount() - 1; }

    void Clear();

    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    StreamableStringList strings_;
    std::map<std::string, uint64_t> ids_;
};

} // namespace hvsinger2
