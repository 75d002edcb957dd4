#include "engine/foundation/ByteArrayStream.h"

namespace hvsinger2
{

IInputStream& ByteArrayReader::FromStream(IInputStream& input)
{
    ReadExactly(input, buffer_, count_, "ByteArrayReader::FromStream() end of stream");
    return input;
}

IOutputStream& ByteArrayWriter::ToStream(IOutputStream& output) const
{
    WriteExactly(output, buffer_, count_, "ByteArrayWriter::ToStream() end of stream");
    return output;
}

} // namespace hvsinger2
