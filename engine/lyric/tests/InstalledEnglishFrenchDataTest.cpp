// Every model of the installed English and French data loads, from its sources and from its compiled
// dictionary; in particular no n-gram model is too large for the dense n-gram tables. Skipped for
// whatever is not installed.

#include "engine/english/EnglishTextAnalyzer.h"
#include "engine/lyric/FrenchTextAnalyzer.h"
#include "engine/testing/DataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace hvsinger2
{
namespace
{

template <typename Analyzer>
void ExpectInstalledDataLoads(const std::string& folder, const char* sourceFile)
{
    const std::string installed = test::InstalledDictionaryFolder();
    const bool source = std::filesystem::exists(installed + "/" + folder + "/" + sourceFile);
    const bool compiled = std::filesystem::exists(installed + "/" + folder + "/dict.bin");
    if (!source && !compiled)
        GTEST_SKIP() << "no " << folder << " data installed";
    if (source)
    {
        Analyzer analyzer;
        EXPECT_TRUE(analyzer.Load(installed, "", false)) << folder << " sources";
    }
    if (compiled)
    {
        Analyzer analyzer;
        EXPECT_TRUE(analyzer.Load(installed, "", true)) << folder << " compiled dictionary";
    }
}

TEST(InstalledEnglishAndFrenchData, EnglishLoadsFromSourcesAndCompiled)
{
    ExpectInstalledDataLoads<EnglishTextAnalyzer>("en_US", "english.conf");
}

TEST(InstalledEnglishAndFrenchData, FrenchLoadsFromSourcesAndCompiled)
{
    ExpectInstalledDataLoads<FrenchTextAnalyzer>("fr_FR", "french.conf");
}

} // namespace
} // namespace hvsinger2
