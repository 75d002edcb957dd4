/*
 * Checks a view that renumbers a seekable stream so that the source's position at construction
 * becomes 0. View and source share one read position, and seeks that would land before the start
 * of the view are refused.
 */
#include "engine/hmm/InputRandomAccessStreamShifter.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/testing/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

// Byte k holds k % 251, so a byte read tells where it came from: position 1000 holds 1000 - 3 *
// 251 = 247.
std::string Bytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t k = 0; k < count; ++k)
        bytes[k] = static_cast<char>(k % 251);
    return bytes;
}

TEST(InputRandomAccessStreamShifter, PositionZeroIsWhereTheSourceStood)
{
    ConverterFromStringToInputStream source(Bytes(2000));
    source.Seek(1000, 0);
    InputRandomAccessStreamShifter view(source);
    EXPECT_EQ(source.GetPosition(), 1000);
    EXPECT_EQ(view.GetPosition(), 0);

    char buffer[10];
    ASSERT_EQ(view.Read(buffer, 10), 10u);
    EXPECT_EQ(buffer[0], static_cast<char>(1000 % 251));
    EXPECT_EQ(view.GetPosition(), 10);

    EXPECT_EQ(view.Seek(0, 0), 0);
    EXPECT_EQ(source.GetPosition(), 1000);
    EXPECT_EQ(view.Seek(5, 1), 5);
    // Ten bytes before the source's end is 1990, which the view reports as 1990 - 1000 = 990.
    EXPECT_EQ(view.Seek(-10, 2), 990);
    // The view ends where the source ends.
    EXPECT_EQ(view.Read(buffer, 10), 10u);
    EXPECT_EQ(view.Read(buffer, 10), 0u);
}

TEST(InputRandomAccessStreamShifter, NothingBeforeTheStart)
{
    ConverterFromStringToInputStream source(Bytes(2000));
    source.Seek(1000, 0);
    InputRandomAccessStreamShifter view(source);
    view.Seek(5, 0);
    const char* message = "InputRandomAccessStreamShifter::Seek() Out of range.";
    EXPECT_EQ(MessageOf<std::range_error>([&] { view.Seek(-10, 1); }), message);
    // 2000 - 1001 = 999 is a valid source position but lies one byte before the view's start.
    EXPECT_EQ(MessageOf<std::range_error>([&] { view.Seek(-1001, 2); }), message);
    // From the beginning too, where the sum alone would report a position before 0.
    EXPECT_EQ(MessageOf<std::range_error>([&] { view.Seek(-1, 0); }), message);
    // A start plus offset past the source's 32-bit offsets.
    EXPECT_EQ(MessageOf<std::range_error>([&] { view.Seek(0x7FFFFFFF, 0); }), message);
}

} // namespace
} // namespace hvsinger2
