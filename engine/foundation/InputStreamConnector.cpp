#include "engine/foundation/InputStreamConnector.h"

namespace hvsinger2
{

uint64_t InputStreamConnector::Read(void* buffer, uint64_t count)
{
    if (count == 0)
        return 0; // an empty request must not be mistaken for the end of the current stream
    while (index_ < streams_.size())
    {
        const uint64_t got = streams_[index_]->Read(buffer, count);
        if (got != 0)
            return got;
        ++index_;
    }
    return 0;
}

uint64_t InputStreamConnector::GetRemainingBytes()
{
    uint64_t total = 0;
    for (uint64_t i = index_; i < streams_.size(); ++i)
    {
        const uint64_t part = hvsinger2::GetRemainingBytes(*streams_[i]);
        if (part > UINT64_MAX - total)
            return UINT64_MAX;
        total += part;
    }
    return total;
}

} // namespace hvsinger2
