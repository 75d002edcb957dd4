#pragma once
// Moves a caller's whole buffer through a stream in one call (raw arrays of binary images).

#include "engine/foundation/Stream.h"

namespace hvsinger2
{

class ByteArrayReader : public IStreamReadable
{
public:
    ByteArrayReader(void* buffer, uint64_t count) : buffer_(static_cast<uint8_t*>(buffer)), count_(count) {}
    // Fills the whole buffer; raises "ByteArrayReader::FromStream() end of stream" when the input ends first.
    IInputStream& FromStream(IInputStream& input) override;

private:
    uint8_t* buffer_;
    uint64_t count_;
};

class ByteArrayWriter : public IStreamWritable
{
public:
    ByteArrayWriter(const void* buffer, uint64_t count) : buffer_(static_cast<const uint8_t*>(buffer)), count_(count) {}
    // Writes the whole buffer; raises "ByteArrayWriter::ToStream() end of stream" when a write is refused.
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    const uint8_t* buffer_;
    uint64_t count_;
};

} // namespace hvsinger2
