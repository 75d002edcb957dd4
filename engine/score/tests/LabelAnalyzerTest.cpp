#include "engine/score/LabelAnalyzer.h"
#include "engine/score/AnalyzedContext.h"
#include "engine/score/LabelContextExtractor.h"
#include "engine/score/ScoreLabelData.h"

#include <gtest/gtest.h>

#include <map>

namespace hvsinger2
{
namespace
{

// Keeps every report, including its order, to show what a failed match leaks.
class Recorder : public LabelAnalyzer::IResult
{
public:
    std::vector<std::pair<uint64_t, std::string>> reports;
    void SetField(uint64_t index, const std::string& text) override { reports.emplace_back(index, text); }

    std::map<uint64_t, std::string> Fields() const { return {reports.begin(), reports.end()}; }
};

TEST(LabelAnalyzer, FormatsBecomeSeparators)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(LabelAnalyzer("*a*b*").GetSeparators(), (V{"", "a", "b", ""}));
    EXPECT_EQ(LabelAnalyzer("x*y").GetSeparators(), (V{"x", "y"}));
    EXPECT_EQ(LabelAnalyzer("**a***").GetSeparators(), (V{"", "a", ""}));
    EXPECT_EQ(LabelAnalyzer("").GetSeparators(), V{});
    EXPECT_EQ(LabelAnalyzer("abc").GetSeparators(), V{"abc"});

    LabelAnalyzer singing(kSingingLabelFormat);
    EXPECT_EQ(singing.GetFieldCount(), kSingingLabelFieldCount);
    EXPECT_EQ(singing.GetSeparators()[16], "/A:");
    EXPECT_EQ(singing.GetSeparators()[117], "@");
}

TEST(LabelAnalyzer, FieldsEndAtTheFirstFollowingSeparator)
{
    const LabelAnalyzer analyzer("*-*+*");
    const struct
    {
        const char* label;
        bool ok;
        std::map<uint64_t, std::string> fields;
    } cases[] = {
        {"a-b-c+d", true, {{0, "a"}, {1, "b-c"}, {2, "d"}}},
        {"a--b+d", true, {{0, "a"}, {1, "-b"}, {2, "d"}}},
        {"a-+d", false, {}},
        {"a-b+", false, {}},
        {"-b+d", false, {}},
        {"a-b", false, {}},
        {"", false, {}},
        // A star inside a field is an ordinary character.
        {"a-b*+d", true, {{0, "a"}, {1, "b*"}, {2, "d"}}},
    };
    for (const auto& c : cases)
    {
        Recorder recorder;
        EXPECT_EQ(analyzer.Analyze(c.label, recorder), c.ok) << c.label;
        EXPECT_EQ(recorder.Fields(), c.fields) << c.label;
    }
}

TEST(LabelAnalyzer, PrefixSuffixAndDegenerateFormats)
{
    const LabelAnalyzer bracketed("<*|*>");
    Recorder ok;
    EXPECT_TRUE(bracketed.Analyze("<a|b>", ok));
    EXPECT_EQ(ok.Fields(), (std::map<uint64_t, std::string>{{0, "a"}, {1, "b"}}));
    Recorder noSuffix;
    EXPECT_FALSE(bracketed.Analyze("<a|b", noSuffix));
    EXPECT_FALSE(bracketed.Analyze("a|b>", noSuffix));
    EXPECT_TRUE(noSuffix.reports.empty());
    // A pattern ending in "*" does not need the suffix, one starting with it not the prefix.
    Recorder pattern;
    EXPECT_TRUE(bracketed.Analyze("*|b*", pattern));
    EXPECT_EQ(pattern.Fields(), (std::map<uint64_t, std::string>{{1, "b*"}}));

    Recorder any;
    EXPECT_TRUE(LabelAnalyzer().Analyze("whatever", any));
    EXPECT_TRUE(LabelAnalyzer().Analyze("", any));
    EXPECT_FALSE(LabelAnalyzer("abc").Analyze("abc", any));
    EXPECT_TRUE(any.reports.empty());

    // One field may be empty; overlapping prefix and suffix may not.
    Recorder single;
    EXPECT_TRUE(LabelAnalyzer("x*y").Analyze("xy", single));
    EXPECT_EQ(single.reports, (std::vector<std::pair<uint64_t, std::string>>{{0, ""}}));
    EXPECT_FALSE(LabelAnalyzer("xy*yz").Analyze("xyz", single));
}

TEST(LabelAnalyzer, SingingLabelsAndPatterns)
{
    const LabelAnalyzer analyzer(kSingingLabelFormat);
    std::string label = kSingingLabelFormat;
    for (size_t at; (at = label.find('*')) != std::string::npos;)
        label.replace(at, 1, "xx");
    Recorder all;
    ASSERT_TRUE(analyzer.Analyze(label, all));
    ASSERT_EQ(all.reports.size(), 118u);
    // Reported from the last field to the first.
    for (size_t i = 0; i < 118; ++i)
    {
        EXPECT_EQ(all.reports[i].first, 117 - i);
        EXPECT_EQ(all.reports[i].second, "xx");
    }

    Recorder pattern;
    EXPECT_TRUE(analyzer.Analyze("*-a+*", pattern));
    EXPECT_EQ(pattern.reports, (std::vector<std::pair<uint64_t, std::string>>{{3, "a"}}));
    Recorder star;
    EXPECT_TRUE(analyzer.Analyze("*", star));
    EXPECT_TRUE(star.reports.empty());
    // Two wildcards: p4 and then the syllable text b5.
    Recorder two;
    EXPECT_TRUE(analyzer.Analyze("*-a+*|ka/C:*", two));
    EXPECT_EQ(two.Fields(), (std::map<uint64_t, std::string>{{3, "a"}, {25, "ka"}}));
    Recorder wrong;
    EXPECT_FALSE(analyzer.Analyze("*?a?*", wrong));

    // Many asterisks over often repeated separators meet the same failing states again and again;
    // remembering them must not change the answer.
    std::string many;
    for (int i = 0; i < 10; ++i)
        many += "*^*~*|*$*&*-*+*!*#*%";
    Recorder none;
    EXPECT_FALSE(analyzer.Analyze(many + "*Z", none));
    EXPECT_TRUE(none.reports.empty());
    Recorder late;
    EXPECT_TRUE(analyzer.Analyze("*^*~*|*$*&*-*+*!*#*%*_ka/I:*", late));
    EXPECT_EQ(late.Fields(), (std::map<uint64_t, std::string>{{112, "ka"}}));
}

TEST(LabelContextExtractor, FindsFieldsBetweenSeparators)
{
    const LabelAnalyzer analyzer(kSingingLabelFormat);
    const struct
    {
        const char* prefix;
        const char* suffix;
        int64_t index;
    } cases[] = {
        {"", "@", 0},   {"-", "+", 3},  {"_", "_", 22},   {"_", "@", 23},   {"@", "|", 24},    {"|", "/C:", 25},
        {"-", "!", 11}, {"!", "[", 12}, {"/D:", "!", 31}, {"/E:", "]", 40}, {"/F:", "#", 100}, {"~", "@", 116},
        {"?", "?", -1}, {"", "^", -1},  {"@", "", 117},   {"/A:", "-", 16}, {"+", "+", 27},    {"/A:", "+", -1},
    };
    for (const auto& c : cases)
    {
        LabelContextExtractor extractor(analyzer, c.prefix, c.suffix);
        EXPECT_EQ(extractor.GetIndex(), c.index) << c.prefix << " " << c.suffix;
        EXPECT_EQ(extractor.IsValid(), c.index >= 0);
    }

    AnalyzedContext context;
    context.SetField(25, "ka");
    LabelContextExtractor b5(analyzer, "|", "/C:");
    EXPECT_EQ(b5.GetValue(context), "ka");
    LabelContextExtractor copy;
    copy = b5;
    EXPECT_EQ(copy.GetValue(context), "ka");
    copy.Reset();
    EXPECT_EQ(copy.GetValue(context), "");
    EXPECT_EQ(LabelContextExtractor(analyzer, "?", "?").GetValue(context), "");

    AnalyzedContext monophone;
    monophone.SetField(0, "a");
    EXPECT_EQ(LabelContextExtractor(analyzer, "-", "+").GetValue(monophone), "");
    EXPECT_FALSE(LabelContextExtractor(LabelAnalyzer(), "-", "+").IsValid());
}

TEST(AnalyzedContext, GrowsToTheIndex)
{
    AnalyzedContext context;
    context.SetField(2, "c");
    ASSERT_EQ(context.GetSize(), 3u);
    EXPECT_EQ(context[0], "");
    context.SetField(0, "a");
    EXPECT_EQ(context.GetSize(), 3u);
    AnalyzedContext copy = context;
    context.SetField(2, "z");
    EXPECT_EQ(copy[2], "c");
}

} // namespace
} // namespace hvsinger2
