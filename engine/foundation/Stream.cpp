#include "engine/foundation/Stream.h"

#include <limits>

namespace hvsinger2
{

void ReadExactly(IInputStream& input, void* buffer, uint64_t count, const char* endOfStreamMessage)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint64_t received = 0;
    while (received < count)
    {
        const uint64_t got = input.Read(bytes + received, count - received);
        if (got == 0)
            throw StreamException(endOfStreamMessage);
        received += got;
    }
}

void WriteExactly(IOutputStream& output, const void* data, uint64_t count, const char* refusedMessage)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t sent = 0;
    while (sent < count)
    {
        const uint64_t put = output.Write(bytes + sent, count - sent);
        if (put == 0)
            throw StreamException(refusedMessage);
        sent += put;
    }
}

uint64_t GetRemainingBytes(IInputStream& input)
{
    if (auto* hint = dynamic_cast<IStreamSizeHint*>(&input))
        return hint->GetRemainingBytes();
    return std::numeric_limits<uint64_t>::max();
}

} // namespace hvsinger2
