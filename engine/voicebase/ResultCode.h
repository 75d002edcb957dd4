#pragma once
// The result codes of the public engine calls and how engine failures become them: 0 success,
// 1 failure, 2 stream or file error, 3 out of memory, 4 out of range, 5 invalid argument or refused
// request, 6 logic error (an object used before it was loaded). Callers test all 64 bits.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/score/StatusCode.h"

namespace hvsinger2
{

constexpr int64_t kResultSuccess = 0;
constexpr int64_t kResultFailure = 1;
constexpr int64_t kResultStreamError = 2;
constexpr int64_t kResultOutOfMemory = 3;
constexpr int64_t kResultOutOfRange = 4;
constexpr int64_t kResultInvalidArgument = 5;
constexpr int64_t kResultLogicError = 6;

// Codes 0 to 6 unchanged, any other code 1.
int64_t ConvertStatusCode(const StatusCode& status);

// To be called inside a catch block: StreamException 2, std::bad_alloc 3, std::out_of_range 4, any
// other std::logic_error 6, anything else 1.
int64_t ConvertCurrentException() noexcept;

// Runs `call` (returning a result code or a StatusCode) and maps any exception it raises.
template <typename Call>
int64_t CallMappingExceptions(Call&& call) noexcept
{
    try
    {
        if constexpr (std::is_same_v<decltype(call()), StatusCode>)
            return ConvertStatusCode(call());
        else
            return call();
    }
    catch (...)
    {
        return ConvertCurrentException();
    }
}

// Parameter series of the singer's Get/Set/UnsetParameter, as the synthesizer numbers them.
constexpr int32_t kParameterGroupNone = 0;
constexpr int32_t kParameterGroupTiming = 1;
constexpr int32_t kParameterGroupDuration = 2;
constexpr int32_t kParameterGroupFrame = 3;

// The public parameter kind as (group, index within the group); (0, 0) for a kind outside the table.
std::pair<int32_t, int32_t> ConvertParameterKind(uint64_t kind);

} // namespace hvsinger2
