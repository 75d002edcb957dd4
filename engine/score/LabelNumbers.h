#pragma once
// Numbers read from the start of label field texts and question values, with the results of
// formatted stream extraction (leading white space skipped, the longest valid prefix read, 0 when
// nothing can be read) but without building a stream, so per-frame code can call them freely.

#include <cstdint>
#include <string_view>

namespace hvsinger2
{

double StringToDouble(std::string_view text);
uint64_t StringToUInt64(std::string_view text);
uint32_t StringToUInt32(std::string_view text);
int32_t StringToInt32(std::string_view text);

} // namespace hvsinger2
