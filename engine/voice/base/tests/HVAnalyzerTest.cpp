#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/DataFolders.h"
#include "engine/voice/base/HVAnalyzer.h"
#include "engine/voice/base/ResultCode.h"

namespace hvsinger2
{
namespace
{

std::string DictionaryFolder()
{
    return test::InstalledDictionaryFolder();
}

TEST(HVAnalyzer, AnalysesAScoreIntoPhonemesAndNoteFlags)
{
    HVAnalyzer analyzer;
    HVScore score;
    score.AddTempoMark(120);
    score.AddNote(960, "[k,a]", 60, false, false, 0, 0, 0, false, 1);
    score.AddNote(960, "[a|k,a]", 62, false, false, 0, 0, 0, false, 1);
    HVAnalyzedScore result;
    ASSERT_EQ(analyzer.Analyze(score, result), 0);

    std::vector<std::string> labels;
    result.GetLabels(labels, true);
    EXPECT_EQ(labels, (std::vector<std::string>{"pau", "k", "a", "a", "k", "a", "pau"}));
    std::vector<uint64_t> flags;
    result.GetLabelFlags(flags);
    EXPECT_EQ(flags, (std::vector<uint64_t>{3, 1, 2, 1, 0, 2, 3}));
    EXPECT_EQ(result.GetAnalyzedScore().GetLabels().GetSize(), labels.size());
}

TEST(HVAnalyzer, EmptyScoresAndRefusedLoads)
{
    HVAnalyzer analyzer;
    HVAnalyzedScore empty;
    std::vector<std::string> labels{"stale"};
    std::vector<uint64_t> flags{9};
    empty.GetLabels(labels, true);
    empty.GetLabelFlags(flags);
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(flags.empty());

    HVScore score;
    HVAnalyzedScore result;
    EXPECT_EQ(analyzer.Analyze(score, result), 0);
    result.GetLabels(labels, false);
    EXPECT_TRUE(labels.empty());

    EXPECT_EQ(analyzer.Load("c", DictionaryFolder(), ""), 0);
    EXPECT_EQ(analyzer.Load("", DictionaryFolder(), "/no/such/settings.conf"), 5);
    analyzer.Clear();
}

} // namespace
} // namespace hvsinger2
