#include "engine/foundation/SizeRestrictedInputStream.h"

#include <algorithm>

namespace hvsinger2
{

uint64_t SizeRestrictedInputStream::Read(void* buffer, uint64_t count)
{
    if (delivered_ >= limit_)
        return 0;
    const uint64_t got = inner_.Read(buffer, std::min(count, limit_ - delivered_));
    delivered_ += got;
    return got;
}

uint64_t SizeRestrictedInputStream::GetRemainingBytes()
{
    return std::min(limit_ - delivered_, hvsinger2::GetRemainingBytes(inner_));
}

} // namespace hvsinger2
