/*
 * Checks the arithmetic that turns a position, a signed offset and an origin into a new unsigned
 * position, mostly at the edges where a sum could wrap. Results below zero or beyond 64 bits have
 * to raise an exception, and the kind of exception separates an unsupported origin from an unknown
 * one. The last test ties SynthesizerException to the result code given to callers.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine/stages/SeekPosition.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/voicebase/ResultCode.h"

namespace hvsinger2
{
namespace
{

TEST(ComputeSeekPosition, MovesFromTheBeginningOrTheCurrentPosition)
{
    // Landing exactly on 0 is still allowed; one step further back is refused in the next test.
    EXPECT_EQ(ComputeSeekPosition(100, -100, FROM_CURRENT), 0u);
    EXPECT_EQ(ComputeSeekPosition(5, 7, FROM_BEGIN), 7u);
    EXPECT_EQ(ComputeSeekPosition(5, 7, FROM_CURRENT), 12u);
    // Far past 2^31: a 32-bit sum would wrap.
    const uint64_t far = uint64_t{1} << 40;
    EXPECT_EQ(ComputeSeekPosition(far, -1, FROM_CURRENT), far - 1);
    EXPECT_EQ(ComputeSeekPosition(far, std::numeric_limits<int32_t>::min(), FROM_CURRENT), far - (uint64_t{1} << 31));
    // Sample positions past 2^31 are reached from the beginning too.
    EXPECT_EQ(ComputeSeekPosition(0, int64_t{3} << 31, FROM_BEGIN), uint64_t{3} << 31);
    // The lowest int64_t has no positive counterpart in that type, so its size, 2^63, has to be
    // handled as unsigned. The result is 2^63 - 1.
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(ComputeSeekPosition(top, std::numeric_limits<int64_t>::min(), FROM_CURRENT), top - (uint64_t{1} << 63));
}

TEST(ComputeSeekPosition, RefusesPositionsBeforeTheStartAndOtherOrigins)
{
    // Puts the exception's type in front of its text, so one string comparison checks both. An
    // exception of any other type escapes and fails the test.
    auto message = [](uint64_t current, int64_t offset, int32_t origin) -> std::string
    {
        try
        {
            ComputeSeekPosition(current, offset, origin);
        }
        catch (const SynthesizerException& e)
        {
            return std::string("SynthesizerException ") + e.what();
        }
        catch (const std::invalid_argument& e)
        {
            return std::string("invalid_argument ") + e.what();
        }
        return "no exception";
    };
    EXPECT_EQ(message(100, -101, FROM_CURRENT), "SynthesizerException Cannot seek. Out of range.");
    EXPECT_EQ(message(0, -1, FROM_BEGIN), "SynthesizerException Cannot seek. Out of range.");
    EXPECT_EQ(message(5, std::numeric_limits<int64_t>::min(), FROM_CURRENT),
              "SynthesizerException Cannot seek. Out of range.");
    // The sum would wrap round to 0 and look like a valid position.
    EXPECT_EQ(message(std::numeric_limits<uint64_t>::max(), 1, FROM_CURRENT),
              "SynthesizerException Cannot seek. Out of range.");
    // Origin 2 is recognised as seeking from the end and refused as unsupported, while 3 and -1
    // are no origin at all.
    EXPECT_EQ(message(0, 0, 2),
              "SynthesizerException Cannot seek from end. (Only FROM_BEGIN and FROM_CURRENT are allowed)");
    EXPECT_EQ(message(0, 0, 3), "invalid_argument Invalid direction of seek.");
    EXPECT_EQ(message(0, 0, -1), "invalid_argument Invalid direction of seek.");
}

TEST(SynthesizerException, IsAFailureAtTheBoundary)
{
    // The body has no path that returns 1, so that value can only come from the mapping of the
    // exception.
    EXPECT_EQ(CallMappingExceptions(
                  []() -> int64_t
                  {
                      throw SynthesizerException("x");
                      return 0;
                  }),
              1);
}

} // namespace
} // namespace hvsinger2
