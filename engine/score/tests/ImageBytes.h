#pragma once
// Builds and reads little-endian image bytes by hand for the image tests.

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/tests/TestStreams.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace hvsinger2::test
{

inline std::string U32(std::initializer_list<uint32_t> values)
{
    std::string bytes;
    for (uint32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

inline std::string U64(uint64_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
std::string ImageOf(const T& writable)
{
    StringOutputStream out;
    writable.ToStream(out);
    return out.bytes;
}

} // namespace hvsinger2::test
