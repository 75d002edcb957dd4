#include "engine/foundation/BinaryImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace hvsinger2
{

void CheckAvailable(IInputStream& input, uint64_t count, uint64_t elementSize, const char* endOfStreamMessage)
{
    if (count == 0)
        return;
    const uint64_t remaining = GetRemainingBytes(input);
    if (elementSize != 0 && count > remaining / elementSize)
        throw StreamException(endOfStreamMessage);
}

void ReadBytesChecked(IInputStream& input, uint64_t count, std::string& target, const char* endOfStreamMessage)
{
    ReadElementsChecked(input, count, target, endOfStreamMessage);
}

IInputStream& StreamReadableString::FromStream(IInputStream& input)
{
    target_.clear();
    uint32_t length = 0;
    input >> length;
    if (length == 0)
        return input;
    std::string bytes;
    ReadBytesChecked(input, length, bytes, "ByteArrayReader::FromStream() end of stream");
    const auto nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    target_ = std::move(bytes);
    return input;
}

IOutputStream& StreamWritableString::ToStream(IOutputStream& output) const
{
    if (source_.size() > std::numeric_limits<uint32_t>::max())
        throw StreamException("StreamWritableString::ToStream() Length of string is too large.");
    output << static_cast<uint32_t>(source_.size());
    if (!source_.empty())
        ByteArrayWriter(source_.data(), source_.size()).ToStream(output);
    return output;
}

namespace
{

void ReadMapItem(IInputStream& input, std::string& value)
{
    StreamReadableString(value).FromStream(input);
}

void ReadMapItem(IInputStream& input, uint64_t& value)
{
    input >> value;
}

void WriteMapItem(IOutputStream& output, const std::string& value)
{
    StreamWritableString(value).ToStream(output);
}

void WriteMapItem(IOutputStream& output, uint64_t value)
{
    output << value;
}

constexpr uint64_t MinimumEntrySize(const StringMap*)
{
    return 8;
}
constexpr uint64_t MinimumEntrySize(const UInt64Map*)
{
    return 16;
}

} // namespace

template <typename Map>
IInputStream& StreamReadableMap<Map>::FromStream(IInputStream& input)
{
    uint64_t count = 0;
    input >> count;
    CheckAvailable(input, count, MinimumEntrySize(static_cast<const Map*>(nullptr)),
                   "ByteArrayReader::FromStream() end of stream");
    for (uint64_t i = 0; i < count; ++i)
    {
        typename Map::key_type key{};
        typename Map::mapped_type value{};
        ReadMapItem(input, key);
        ReadMapItem(input, value);
        if (!target_.emplace(std::move(key), std::move(value)).second)
        {
            target_.clear();
            throw StreamException("StreamReadableMap::FromStream() Cannot insert key-value pair to map.");
        }
    }
    return input;
}

template <typename Map>
IOutputStream& StreamWritableMap<Map>::ToStream(IOutputStream& output) const
{
    output << static_cast<uint64_t>(source_.size());
    for (const auto& [key, value] : source_)
    {
        WriteMapItem(output, key);
        WriteMapItem(output, value);
    }
    return output;
}

template class StreamReadableMap<StringMap>;
template class StreamReadableMap<UInt64Map>;
template class StreamWritableMap<StringMap>;
template class StreamWritableMap<UInt64Map>;

uint64_t StreamableStringList::Add(const std::string& text)
{
    const uint64_t offset = block_.size();
    const uint64_t needed = offset + text.size() + 1;
    if (block_.capacity() < needed)
        block_.reserve(std::max<uint64_t>(2 * block_.capacity(), needed));
    block_.insert(block_.end(), text.begin(), text.end());
    block_.push_back('\0');
    offsets_.push_back(offset);
    return offsets_.size() - 1;
}

void StreamableStringList::Clear()
{
    offsets_.clear();
    block_.clear();
}

IInputStream& StreamableStringList::FromStream(IInputStream& input)
{
    Clear();
    try
    {
        uint64_t count = 0;
        uint64_t blockSize = 0;
        input >> count >> blockSize;
        if (count == 0)
        {
            if (blockSize != 0)
                throw StreamException("Failed to read string list. Invalid format.");
            return input;
        }
        if (blockSize == 0)
            throw StreamException("Failed to read string list. Invalid format.");
        ReadElementsChecked(input, count, offsets_, "ByteArrayReader::FromStream() end of stream");
        // Every offset must point into the block and the block must end with a NUL, or Get() would
        // read past the end.
        for (uint64_t offset : offsets_)
        {
            if (offset >= blockSize)
                throw StreamException("Failed to read string list. Invalid format.");
        }
        ReadElementsChecked(input, blockSize, block_, "ByteArrayReader::FromStream() end of stream");
        if (block_.back() != '\0')
            throw StreamException("Failed to read string list. Invalid format.");
    }
    catch (...)
    {
        Clear();
        throw;
    }
    return input;
}

IOutputStream& StreamableStringList::ToStream(IOutputStream& output) const
{
    output << static_cast<uint64_t>(offsets_.size()) << static_cast<uint64_t>(block_.size());
    WriteElements(output, offsets_);
    WriteElements(output, block_);
    return output;
}

} // namespace hvsinger2
