/*
 * Checks English syllable splitting against a separator loaded directly from the same dictionary
 * folder. A load counter, read before and after a run of calls, shows that data once loaded is
 * reused. A folder without data must give an empty result and leave later calls able to load.
 */
#include <gtest/gtest.h>

#include "document/EnglishSyllables.h"
#include "engine/testing/DataFolders.h"
#include "engine/voice/HVSyllableSeparator.h"

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

TEST(EnglishSyllables, SplitsLikeTheEngineAndLoadsTheDataOnce)
{
    const std::string folder = test::InstalledDictionaryFolder();
    HVSyllableSeparator reference;
    ASSERT_EQ(reference.Load("e", folder, ""), 0);

    // The count is compared as a difference, since an earlier test in the same process may already
    // have loaded the data.
    const int loadsBefore = EnglishSyllableLoadCount();
    for (const std::string word : {"beautiful", "singing", "a", "tomorrow"})
    {
        std::vector<std::string> expected;
        ASSERT_EQ(reference.Separate(word, expected), 0) << word;
        const auto split = SplitEnglishSyllables(word, folder);
        ASSERT_TRUE(split.has_value()) << word;
        EXPECT_EQ(*split, expected) << word;
    }
    // The first call may have loaded the data; none of the others did.
    EXPECT_LE(EnglishSyllableLoadCount() - loadsBefore, 1);
    std::vector<std::string> beautiful;
    reference.Separate("beautiful", beautiful);
    EXPECT_GE(beautiful.size(), 2u);
}

TEST(EnglishSyllables, AFolderWithoutEnglishDataGivesNothingAndTheNextGoodCallWorks)
{
    EXPECT_FALSE(SplitEnglishSyllables("beautiful", "/nonexistent/dictionary").has_value());
    EXPECT_TRUE(SplitEnglishSyllables("beautiful", test::InstalledDictionaryFolder()).has_value());
    // Loading on its own tells a folder without the data from a word that does not separate.
    EXPECT_FALSE(LoadEnglishSyllables("/nonexistent/dictionary"));
    // The failed load above makes the next good call read the data again, so the three calls below
    // add exactly one load.
    const int loads = EnglishSyllableLoadCount();
    EXPECT_TRUE(LoadEnglishSyllables(test::InstalledDictionaryFolder()));
    EXPECT_TRUE(LoadEnglishSyllables(test::InstalledDictionaryFolder()));
    EXPECT_TRUE(SplitEnglishSyllables("singing", test::InstalledDictionaryFolder()).has_value());
    EXPECT_EQ(EnglishSyllableLoadCount() - loads, 1);
}

} // namespace
} // namespace hvsinger2
