#include "engine/foundation/ByteArrayStream.h"

namespace hvsinger2
{

IInputStream& ByteArrayReader::FromStream(IInputStream& input)
{
    uint64_t received = 0;
    while (received < count_)
    {
        const uint64_t got = input.Read(buffer_ + received, count_ - received);
        if (got == 0)
            throw StreamException("ByteArrayReader::FromStream() end of stream");
        received += got;
    }
    return input;
}

IOutputStream& ByteArrayWriter::ToStream(IOutputStream& output) const
{
    uint64_t sent = 0;
    while (sent < count_)
    {
        const uint64_t put = output.Write(buffer_ + sent, count_ - sent);
        if (put == 0)
            throw StreamException("ByteArrayWriter::ToStream() end of stream");
        sent += put;
    }
    return output;
}

} // namespace hvsinger2
