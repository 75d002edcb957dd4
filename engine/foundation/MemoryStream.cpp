#include "engine/foundation/MemoryStream.h"

#include "engine/foundation/ByteArrayStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hvsinger2
{

IInputStream& MemoryStream::FromStream(IInputStream& input)
{
    content_.clear();
    position_ = 0;
    for (;;)
    {
        // A stream that knows its size is asked for no more than it holds (plus one byte, so the
        // short read that ends the loop still happens); others get whole chunks.
        const uint64_t remaining = hvsinger2::GetRemainingBytes(input);
        const uint64_t request = remaining < kChunkSize ? remaining + 1 : kChunkSize;
        const uint64_t start = content_.size();
        content_.resize(start + request);
        const uint64_t got = input.Read(content_.data() + start, request);
        content_.resize(start + got);
        if (got < request)
            break;
    }
    return input;
}

IOutputStream& MemoryStream::ToStream(IOutputStream& output) const
{
    if (!content_.empty())
        ByteArrayWriter(content_.data(), content_.size()).ToStream(output);
    return output;
}

uint64_t MemoryStream::Read(void* buffer, uint64_t count)
{
    if (position_ >= content_.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(count, content_.size() - position_);
    std::memcpy(buffer, content_.data() + position_, n);
    position_ += n;
    return n;
}

uint64_t MemoryStream::Write(const void* data, uint64_t count)
{
    if (count == 0)
        return 0;
    const uint64_t end = position_ + count;
    if (end > content_.size())
    {
        if (content_.capacity() < end)
            content_.reserve(2 * end);
        content_.resize(end, 0);
    }
    std::memcpy(content_.data() + position_, data, count);
    position_ = end;
    return count;
}

int64_t MemoryStream::Seek(int32_t offset, int32_t origin)
{
    int64_t target = 0;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = static_cast<int64_t>(position_) + offset; // 64-bit, so streams past 2 GiB seek correctly
    else
        throw std::logic_error("Failed to seek memory stream. Unknown base.");
    if (target < 0)
        throw std::range_error("Failed to seek memory stream. Out of range.");
    position_ = static_cast<uint64_t>(target);
    return target;
}

void MemoryStream::Clear()
{
    content_.clear();
    position_ = 0;
}

void MemoryStream::Reserve(uint64_t n)
{
    content_.reserve(n + kChunkSize);
}

} // namespace hvsinger2
