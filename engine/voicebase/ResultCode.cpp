/*
 * Narrows engine statuses and exceptions to the public result codes, and translates public
 * parameter kinds. CallMappingExceptions uses the first two functions: a returned StatusCode goes
 * through ConvertStatusCode, a thrown exception through ConvertCurrentException. The parameter
 * lookup is independent of them.
 */
#include "engine/voicebase/ResultCode.h"

#include <new>
#include <stdexcept>

#include "engine/foundation/Stream.h"

namespace hvsinger2
{

int64_t ConvertStatusCode(const StatusCode& status)
{
    const uint8_t code = status.GetCode();
    return code <= StatusCode::kLogicError ? int64_t{code} : kResultFailure;
}

int64_t ConvertCurrentException() noexcept
{
    try
    {
        // Rethrows the exception the caller is handling so that it can be sorted by type. Outside
        // a catch block there is none, and this would end the program through std::terminate.
        throw;
    }
    catch (const StreamException&)
    {
        return kResultStreamError;
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
    catch (const std::out_of_range&)
    {
        // Must stay ahead of std::logic_error, its base class, which would otherwise catch it and
        // report 6.
        return kResultOutOfRange;
    }
    catch (const std::logic_error&)
    {
        return kResultLogicError;
    }
    catch (...)
    {
        return kResultFailure;
    }
}

std::pair<int32_t, int32_t> ConvertParameterKind(uint64_t kind)
{
    struct Entry
    {
        uint64_t kind;
        int32_t group;
        int32_t index;
    };
    static constexpr Entry kTable[] = {
        {0, kParameterGroupTiming, 1},   {1, kParameterGroupDuration, 2}, {2, kParameterGroupDuration, 4},
        {3, kParameterGroupDuration, 5}, {4, kParameterGroupDuration, 6}, {5, kParameterGroupDuration, 7},
        {6, kParameterGroupFrame, 3},    {7, kParameterGroupFrame, 4},    {8, kParameterGroupFrame, 5},
        {9, kParameterGroupFrame, 6},    {10, kParameterGroupFrame, 7},   {11, kParameterGroupFrame, 8},
        {12, kParameterGroupFrame, 13},  {13, kParameterGroupFrame, 14},  {14, kParameterGroupFrame, 1},
        {101, kParameterGroupFrame, 9},  {102, kParameterGroupFrame, 12}, {103, kParameterGroupFrame, 10},
        {104, kParameterGroupFrame, 11},
    };
    for (const Entry& entry : kTable)
    {
        if (entry.kind == kind)
            return {entry.group, entry.index};
    }
    // These kinds continue after the table's highest frame index, 14: 8301 gives 15 and 8307 gives
    // 21.
    if (kind >= 8301 && kind <= 8307)
        return {kParameterGroupFrame, static_cast<int32_t>(kind - 8286)};
    return {kParameterGroupNone, 0};
}

} // namespace hvsinger2
