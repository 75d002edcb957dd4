#pragma once
// Read-ahead buffer in front of a stream, so byte-by-byte tokenizers do not call the file per byte.

#include "engine/foundation/Stream.h"

#include <memory>

namespace hvsinger2
{

class BufferedInputStream : public IInputStream, public IStreamSizeHint
{
public:
    static constexpr uint64_t kBufferSize = 1024 * 1024;

    explicit BufferedInputStream(IInputStream& inner);
    // Short only at the inner stream's end; a later call tries the inner stream again.
    uint64_t Read(void* buffer, uint64_t count) override;
    uint64_t GetRemainingBytes() override;

private:
    IInputStream& inner_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t cursor_ = 0;
    uint64_t valid_ = 0;
};

} // namespace hvsinger2
