#pragma once
// A growable in-memory byte stream, readable, writable and seekable, with one position shared by
// reading and writing. As a readable it slurps the rest of an input; as a writable it writes its content.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class MemoryStream : public IStreamReadable,
                     public IStreamWritable,
                     public IInputRandomAccessStream,
                     public IOutputRandomAccessStream,
                     public IStreamSizeHint
{
public:
    static constexpr uint64_t kChunkSize = 1000 * 1024;

    MemoryStream() = default;

    // Replaces the content with everything `input` still delivers; the position becomes 0.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

    uint64_t Read(void* buffer, uint64_t count) override;
    uint64_t Write(const void* data, uint64_t count) override;
    // Origin 0 or 1 only; the target may lie past the end.
    int64_t Seek(int32_t offset, int32_t origin) override;
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t GetRemainingBytes() override { return position_ < content_.size() ? content_.size() - position_ : 0; }

    void Clear();
    void Rewind() { position_ = 0; }
    uint64_t Tell() const { return position_; }
    // Capacity becomes at least n + kChunkSize bytes.
    void Reserve(uint64_t n);

    const uint8_t* GetData() const { return content_.data(); }
    uint64_t GetSize() const { return content_.size(); }
    uint64_t GetCapacity() const { return content_.capacity(); }

private:
    std::vector<uint8_t> content_;
    uint64_t position_ = 0;
};

} // namespace hvsinger2
