#pragma once
// Builds image bytes by hand for the image tests: numbers in their in-memory (little-endian) order, and
// the bytes an object writes.

#include "engine/testing/TestStreams.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace hvsinger2::test
{

template <typename T>
std::string Le(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline std::string Le16(uint16_t value)
{
    return Le(value);
}

inline std::string Le32(uint32_t value)
{
    return Le(value);
}

inline std::string Le64(uint64_t value)
{
    return Le(value);
}

// The number that Le wrote at `offset` of `bytes`; std::out_of_range past the end.
template <typename T>
T LeAt(const std::string& bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        throw std::out_of_range("LeAt: past the end of the bytes");
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T>
std::string Raw(std::initializer_list<T> values)
{
    std::string bytes;
    for (const T value : values)
        bytes += Le(value);
    return bytes;
}

template <typename T>
std::string ImageOf(const T& writable)
{
    StringOutputStream out;
    writable.ToStream(out);
    return out.bytes;
}

} // namespace hvsinger2::test
