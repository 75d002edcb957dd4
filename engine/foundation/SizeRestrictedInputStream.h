#pragma once
// A view of at most `limit` bytes of another stream (one section of a compiled dictionary).

#include "engine/foundation/Stream.h"

namespace hvsinger2
{

class SizeRestrictedInputStream : public IInputStream, public IStreamSizeHint
{
public:
    SizeRestrictedInputStream(IInputStream& inner, uint64_t limit) : inner_(inner), limit_(limit) {}
    uint64_t Read(void* buffer, uint64_t count) override;
    uint64_t GetRemainingBytes() override;
    uint64_t GetDelivered() const { return delivered_; }
    uint64_t GetRemaining() const { return limit_ - delivered_; }

private:
    IInputStream& inner_;
    uint64_t limit_;
    uint64_t delivered_ = 0;
};

} // namespace hvsinger2
