#pragma once
// The score image tests' short names for the shared little-endian byte builders (ImageOf comes with them).

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/tests/ImageBytes.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace hvsinger2::test
{

inline std::string U32(std::initializer_list<uint32_t> values)
{
    return Raw(values);
}

inline std::string U64(uint64_t value)
{
    return Le64(value);
}

} // namespace hvsinger2::test
