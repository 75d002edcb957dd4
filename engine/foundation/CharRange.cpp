#include "engine/foundation/CharRange.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace hvsinger2
{

bool MultibyteCharRange::AddRange(uint64_t byteCount, uint8_t first, uint8_t last)
{
    if (byteCount == 0)
        return false;
    if (last < first)
        std::swap(first, last);
    for (const Range& range : ranges_)
    {
        if (last >= range.first && range.last >= first)
            return false;
    }
    ranges_.push_back({byteCount, first, last});
    return true;
}

uint64_t MultibyteCharRange::GetCharSize(uint8_t leadByte) const
{
    for (const Range& range : ranges_)
    {
        if (range.first <= leadByte && leadByte <= range.last)
            return range.byteCount;
    }
    return 1;
}

Utf8CharRange::Utf8CharRange()
{
    static constexpr struct
    {
        uint64_t count;
        uint8_t first;
        uint8_t last;
    } kTable[] = {{1, 0, 127}, {2, 192, 223}, {3, 224, 239}, {4, 240, 247}, {5, 248, 251}, {6, 252, 253}};
    for (const auto& entry : kTable)
    {
        if (!table_.AddRange(entry.count, entry.first, entry.last))
        {
            table_.Clear();
            throw std::logic_error("Cannot add utf8 char range. (size: " + std::to_string(entry.count) + ")");
        }
    }
}

} // namespace hvsinger2
