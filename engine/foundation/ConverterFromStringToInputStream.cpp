#include "engine/foundation/ConverterFromStringToInputStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hvsinger2
{

uint64_t ConverterFromStringToInputStream::Read(void* buffer, uint64_t count)
{
    if (position_ >= text_.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(count, text_.size() - position_);
    std::memcpy(buffer, text_.data() + position_, n);
    position_ += n;
    return n;
}

std::string_view ConverterFromStringToInputStream::ReadInPlace()
{
    const std::string_view rest =
        position_ < text_.size() ? std::string_view(text_).substr(static_cast<size_t>(position_)) : std::string_view();
    position_ = std::max<uint64_t>(position_, text_.size());
    return rest;
}

int64_t ConverterFromStringToInputStream::Seek(int32_t offset, int32_t origin)
{
    int64_t target = 0;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = static_cast<int64_t>(position_) + offset;
    else if (origin == 2)
        target = static_cast<int64_t>(text_.size()) + offset;
    else
        throw std::invalid_argument("ConvertFromStringToInputStream::Seek() Unknown base.");
    if (target < 0)
        throw std::invalid_argument("ConvertFromStringToInputStream::Seek() Target offset is smaller than zero.");
    position_ = static_cast<uint64_t>(target);
    return target;
}

} // namespace hvsinger2
