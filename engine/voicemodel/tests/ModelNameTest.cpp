/*
 * Checks BuildModelName against a table: a known language puts its locale before the kind, so 4
 * and 2 give "en_US_DURNN", language 0 adds nothing, and kinds 0 and 9 give "UNKNOWN".
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/voicemodel/ModelName.h"

namespace hvsinger2
{
namespace
{

TEST(BuildModelName, KindAndLanguage)
{
    struct Case
    {
        uint32_t kind;
        uint32_t language;
        const char* name;
    };
    const Case cases[] = {
        {1, 0, "FFNN"},    {4, 2, "en_US_DURNN"},        {2, 1, "ja_JP_CNN1"},   {9, 0, "UNKNOWN"},
        {0, 0, "UNKNOWN"}, {5, 6, "fr_FR_UNIQUE_CTXNN"}, {6, 0, "COMMON_CTXNN"}, {3, 1, "ja_JP_CNN2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildModelName(c.kind, c.language), c.name) << c.kind << "," << c.language;
}

} // namespace
} // namespace hvsinger2
