#pragma once
// The result of score and label operations that report failures by code rather than by exception:
// 0 success, 1 failure, 2 stream or format error, 3 memory, 4 range, 5 argument, 6 logic.

#include <cstdint>

namespace hvsinger2
{

class StatusCode
{
public:
    static constexpr uint8_t kSuccess = 0;
    static constexpr uint8_t kFailure = 1;
    static constexpr uint8_t kStreamError = 2;
    static constexpr uint8_t kMemoryError = 3;
    static constexpr uint8_t kRangeError = 4;
    static constexpr uint8_t kArgumentError = 5;
    static constexpr uint8_t kLogicError = 6;

    constexpr StatusCode() = default;
    constexpr explicit StatusCode(uint8_t code) : code_(code) {}

    constexpr uint8_t GetCode() const { return code_; }
    constexpr bool IsSuccess() const { return code_ == kSuccess; }
    constexpr bool operator==(const StatusCode& other) const = default;

private:
    uint8_t code_ = kSuccess;
};

} // namespace hvsinger2
