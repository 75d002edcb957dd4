#include "engine/foundation/BufferedInputStream.h"

#include <algorithm>
#include <cstring>

namespace hvsinger2
{

BufferedInputStream::BufferedInputStream(IInputStream& inner)
    : inner_(inner), buffer_(std::make_unique<uint8_t[]>(kBufferSize))
{
}

uint64_t BufferedInputStream::Read(void* buffer, uint64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    bool innerEnded = false;
    while (delivered < count && !innerEnded)
    {
        if (cursor_ >= valid_)
        {
            cursor_ = 0;
            valid_ = inner_.Read(buffer_.get(), kBufferSize);
            if (valid_ == 0)
            {
                innerEnded = true;
                continue;
            }
        }
        const uint64_t n = std::min(count - delivered, valid_ - cursor_);
        std::memcpy(out + delivered, buffer_.get() + cursor_, n);
        cursor_ += n;
        delivered += n;
    }
    return delivered;
}

uint64_t BufferedInputStream::GetRemainingBytes()
{
    const uint64_t inner = hvsinger2::GetRemainingBytes(inner_);
    const uint64_t buffered = valid_ - cursor_;
    return inner > UINT64_MAX - buffered ? UINT64_MAX : inner + buffered;
}

} // namespace hvsinger2
