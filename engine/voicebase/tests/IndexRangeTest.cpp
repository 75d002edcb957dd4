/*
 * Checks ParseIndexRange with 9 as the highest index: a missing start becomes 0 and a missing end
 * becomes 9.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine/voicebase/IndexRange.h"

namespace hvsinger2
{
namespace
{

TEST(ParseIndexRange, ReadsTheFourForms)
{
    struct Case
    {
        const char* text;
        bool ok;
        uint32_t first;
        uint32_t last;
    };
    const Case cases[] = {
        {"3", true, 3, 3},   {"-3", true, 0, 3},       {"2-5", true, 2, 5}, {"4-", true, 4, 9},
        {"x-2", true, 0, 2}, {"1-2-3", false, 77, 77}, {"", false, 77, 77}, {"-", true, 0, 9},
    };
    for (const Case& c : cases)
    {
        // 77 is a marker: a refused text must leave both outputs as they were. In "x-2" the
        // unreadable start counts as 0.
        uint32_t first = 77;
        uint32_t last = 77;
        EXPECT_EQ(ParseIndexRange(c.text, 9, first, last), c.ok) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
    }
}

} // namespace
} // namespace hvsinger2
