// Template parts of BinaryImage.h.

#include "engine/foundation/ByteArrayStream.h"

#include <algorithm>
#include <limits>

namespace hvsinger2
{

template <typename Container>
void ReadElementsChecked(IInputStream& input, uint64_t count, Container& target, const char* endOfStreamMessage)
{
    using T = typename Container::value_type;
    static_assert(std::is_trivially_copyable_v<T>);
    target.clear();
    if (count == 0)
        return;
    const uint64_t remaining = GetRemainingBytes(input);
    if (count > remaining / sizeof(T))
        throw StreamException(endOfStreamMessage);
    // A stream that cannot tell its size is read in steps, so memory follows the bytes that arrive.
    const uint64_t step = remaining == std::numeric_limits<uint64_t>::max()
                              ? std::max<uint64_t>(1, (uint64_t{1} << 16) / sizeof(T))
                              : count;
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t n = std::min(step, count - done);
        target.resize(done + n);
        auto* bytes = reinterpret_cast<uint8_t*>(target.data() + done);
        uint64_t got = 0;
        while (got < n * sizeof(T))
        {
            const uint64_t r = input.Read(bytes + got, n * sizeof(T) - got);
            if (r == 0)
            {
                target.clear();
                throw StreamException(endOfStreamMessage);
            }
            got += r;
        }
        done += n;
    }
}

template <typename Container>
void WriteElements(IOutputStream& output, const Container& values)
{
    using T = typename Container::value_type;
    static_assert(std::is_trivially_copyable_v<T>);
    if (!values.empty())
        ByteArrayWriter(values.data(), values.size() * sizeof(T)).ToStream(output);
}

template <typename Count, typename T>
void WriteArray(IOutputStream& output, const std::vector<T>& values)
{
    output << static_cast<Count>(values.size());
    WriteElements(output, values);
}

template <typename Count, typename T>
void ReadArray(IInputStream& input, std::vector<T>& values)
{
    static_assert(std::is_trivially_copyable_v<T>);
    Count count = 0;
    input >> count;
    values.clear();
    ReadElementsChecked(input, static_cast<uint64_t>(count), values, "ByteArrayReader::FromStream() end of stream");
}

} // namespace hvsinger2
