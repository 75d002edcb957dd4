#pragma once
// Helpers shared by the fuzz targets: the fuzzer's bytes as engine input streams.

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/Stream.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace hvsinger2::fuzz
{

inline std::string AsString(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A stream that cannot tell its size, so readers' unbounded paths are exercised too.
class OpaqueInputStream : public IInputStream
{
public:
    OpaqueInputStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Read(void* buffer, uint64_t count) override
    {
        const uint64_t n = count < size_ - position_ ? count : size_ - position_;
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return n;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Runs `body` and swallows the engine's documented failures: anything derived from std::exception.
// Crashes, sanitizer reports, hangs and other throws are what the fuzzer is after.
template <typename Body>
void ExpectOnlyCleanFailures(Body&& body)
{
    try
    {
        body();
    }
    catch (const std::exception&)
    {
    }
}

} // namespace hvsinger2::fuzz
