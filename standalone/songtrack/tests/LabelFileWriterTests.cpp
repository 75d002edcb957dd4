// Label files beside exported WAV files: the lines written for a phoneme list and its timing (pau
// rules, units, truncation), the file's name beside the WAV, the default voice's labels as its
// analyser gives them, and targets that cannot be written leaving what was there.

#include "standalone/songtrack/LabelFileWriter.h"

#include "document/EventTrees.h"
#include "document/HVSingerWrapper.h"
#include "document/testing/TestMessageThread.h"
#include "document/testing/WrapperTestSupport.h"

#include "engine/testing/DataFolders.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace
{

// A folder for one test or one written file, deleted with all its content when it goes out of
// scope, also when a failed ASSERT returns from the test early. The random Uuid in its name keeps
// it apart from folders of other tests and runs.
struct Folder
{
    Folder() { root.createDirectory(); }
    ~Folder() { root.deleteRecursively(); }
    juce::File root = TemporaryFolder().getChildFile("voxtrel-labels-" + juce::Uuid().toString());
};

// S values per phoneme; the last of group i is `ends[i]`, the others are filler the writer must skip.
std::vector<double> Timing(const std::vector<double>& ends, int s)
{
    // Times are in seconds. For an end of 0.5 and s = 3 the group is 0.498, 0.499, 0.5, so a line
    // built from a filler value would show about 4990000 units where 5000000 is expected. With no
    // ends the timing stays empty.
    std::vector<double> timing;
    for (double end : ends)
    {
        for (int k = s - 1; k > 0; --k)
            timing.push_back(end - 0.001 * k);
        timing.push_back(end);
    }
    return timing;
}

// Writes one label file into a fresh folder and returns its content, so that line ends and UTF-8
// text are compared too. A refusal comes back as "(refused)", which lets a table hold both
// outcomes in one expected string. Since the folder is new for each call, no earlier file can pass
// for the result.
std::string Written(const std::vector<double>& timing, const std::vector<std::string>& phonemes, int s)
{
    Folder folder;
    const juce::File target = folder.root.getChildFile("song.lab");
    if (!WriteLabelFile(timing, phonemes, s, target))
        return "(refused)";
    juce::MemoryBlock bytes;
    target.loadFileAsData(bytes);
    return bytes.toString().toStdString();
}

} // namespace

TEST(LabelFileWriter, WritesOneLinePerPhonemeWithMergedPauses)
{
    const std::vector<std::string> phonemes{"sil", "k", "a", "pau", "pau", "sil"};
    const std::vector<double> ends{0.5, 0.6, 1.0, 1.2, 1.23456789, 2.0};
    // Six phonemes give five lines. The first "sil" keeps its name; entries 3 and 4 merge into one
    // pau from 1.0 s to the end of entry 4; the last "sil" becomes pau but keeps its own line. A
    // unit is 100 ns and the fraction is cut off, not rounded: 1.23456789 s is 12345678.9 units
    // and is written as 12345678. Each line starts where the one before it ended.
    EXPECT_EQ(Written(Timing(ends, 5), phonemes, 5), "0 5000000 sil\n"
                                                     "5000000 6000000 k\n"
                                                     "6000000 10000000 a\n"
                                                     "10000000 12345678 pau\n"
                                                     "12345678 20000000 pau\n");
    // The same song with three values per phoneme, as the default voice has.
    EXPECT_EQ(Written(Timing(ends, 3), phonemes, 3), Written(Timing(ends, 5), phonemes, 5));

    struct Case
    {
        const char* name;
        std::vector<std::string> phonemes;
        std::vector<double> ends;
        std::string expected;
    };
    // The first case traced: "br" at index 0 stays, while "br" and "sil" at 2 and 3 turn into pau
    // and merge, from the end of "a" (0.2 s) to the end of entry 3 (0.4 s). In the negative case
    // the clamped 0 is also the start of the next line. Empty input is refused rather than written
    // as an empty file.
    const std::vector<Case> cases{
        {"br and sil become pau after the first entry, and merge",
         {"br", "a", "br", "sil", "a"},
         {0.1, 0.2, 0.3, 0.4, 0.5},
         "0 1000000 br\n1000000 2000000 a\n2000000 4000000 pau\n4000000 5000000 a\n"},
        {"a final pau run keeps the last entry apart",
         {"a", "pau", "pau", "pau"},
         {0.1, 0.2, 0.3, 0.4},
         "0 1000000 a\n1000000 3000000 pau\n3000000 4000000 pau\n"},
        {"more phonemes than timing: cut where the timing ends",
         {"a", "i", "u"},
         {0.1, 0.2},
         "0 1000000 a\n1000000 2000000 i\n"},
        {"fewer phonemes than timing: the phonemes end the list", {"a"}, {0.1, 0.2}, "0 1000000 a\n"},
        {"negative times are written as 0",
         {"a", "i", "u"},
         {-0.5, 0.25, 0.5},
         "0 0 a\n0 2500000 i\n2500000 5000000 u\n"},
        {"UTF-8 passes through", {"ん"}, {0.5}, "0 5000000 ん\n"},
        {"no phoneme", {}, {0.1}, "(refused)"},
        {"fewer values than one group", {"a"}, {}, "(refused)"},
        {"a time past what the units hold", {"a", "i"}, {0.1, 1e300}, "(refused)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(Timing(c.ends, 5), c.phonemes, 5), c.expected) << c.name;

    // A damaged timing tree refuses the file, wherever the value sits.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        for (size_t at : {size_t{0}, size_t{4}, size_t{7}})
        {
            // Two groups of five values: index 4 is the end of the first group, 0 and 7 are
            // fillers that no line would show. The refusal must come for these as well, so the
            // whole timing has to be checked and not just the values written.
            std::vector<double> timing = Timing({0.1, 0.2}, 5);
            timing[at] = bad;
            EXPECT_EQ(Written(timing, {"a", "i"}, 5), "(refused)") << bad << " at " << at;
        }
}

TEST(LabelFileWriter, TheLabelLiesBesideTheWavUnderItsName)
{
    const juce::File out("/tmp/out");
    // Only the last extension of the file name is replaced: "take.2.wav" keeps its ".2", and the
    // dot in the folder "a.b" is not taken for one. A name that is nothing but ".wav" is kept
    // whole and gets ".lab" added.
    const std::vector<std::pair<juce::File, juce::File>> cases{
        {out.getChildFile("1_Song.wav"), out.getChildFile("1_Song.lab")},
        {out.getChildFile("song"), out.getChildFile("song.lab")},
        {out.getChildFile("a.b").getChildFile("song"), out.getChildFile("a.b").getChildFile("song.lab")},
        {out.getChildFile("take.2.wav"), out.getChildFile("take.2.lab")},
        {out.getChildFile(".wav"), out.getChildFile(".wav.lab")},
        {out.getChildFile("back\\slash.wav"), out.getChildFile("back\\slash.lab")},
    };
    for (const auto& [wav, label] : cases)
        EXPECT_EQ(LabelFileFor(wav).getFullPathName(), label.getFullPathName()) << wav.getFullPathName();
}

TEST(LabelFileWriter, ATargetThatCannotBeWrittenGivesFalseAndChangesNothing)
{
    Folder folder;
    const std::vector<double> timing = Timing({0.1}, 5);
    const juce::File older = folder.root.getChildFile("song.lab");
    ASSERT_TRUE(older.replaceWithText("older label\n", false, false, "\n"));

    // The successful write comes first: it shows that this path can be written and that an
    // existing label is replaced, so the refusal below can only come from the NaN.
    ASSERT_TRUE(WriteLabelFile(timing, {"a"}, 5, older));
    EXPECT_EQ(older.loadFileAsString(), "0 1000000 a\n");
    ASSERT_TRUE(older.replaceWithText("older label\n", false, false, "\n"));
    // One value per phoneme here, so the NaN is itself the end of the only group.
    EXPECT_FALSE(WriteLabelFile({std::nan("")}, {"a"}, 1, older));
    EXPECT_EQ(older.loadFileAsString(), "older label\n");

    // A folder in the label's place, empty or not.
    for (bool empty : {true, false})
    {
        // Both kinds of folder are tried because a plain delete removes an empty folder but not a
        // full one; neither may be replaced by the label.
        const juce::File target = folder.root.getChildFile(empty ? "empty.lab" : "full.lab");
        ASSERT_TRUE(target.createDirectory());
        if (!empty)
        {
            ASSERT_TRUE(target.getChildFile("inside").replaceWithText("x"));
        }
        EXPECT_FALSE(WriteLabelFile(timing, {"a"}, 5, target)) << empty;
        EXPECT_TRUE(target.isDirectory());
        EXPECT_EQ(target.getNumberOfChildFiles(juce::File::findFilesAndDirectories), empty ? 0 : 1);
    }
    // Folders nothing can write into: one that does not exist, /proc, and a read-only one (where
    // permissions hold for this process: they do not for root).
    EXPECT_FALSE(WriteLabelFile(timing, {"a"}, 5, folder.root.getChildFile("missing").getChildFile("a.lab")));
    EXPECT_FALSE(WriteLabelFile(timing, {"a"}, 5, juce::File("/proc/self/voxtrel.lab")));
    const juce::File locked = folder.root.getChildFile("locked");
    ASSERT_TRUE(locked.createDirectory());
    ASSERT_TRUE(locked.getChildFile("song.lab").replaceWithText("older label\n", false, false, "\n"));
    // Without write permission on the folder no entry in it can be created, renamed or deleted,
    // whatever the permissions of the file itself.
    ASSERT_EQ(chmod(locked.getFullPathName().toRawUTF8(), 0555), 0);
    // Asks the system instead of comparing user ids: where the process can write in spite of the
    // mode, the refusal cannot be expected and the block is skipped.
    if (access(locked.getFullPathName().toRawUTF8(), W_OK) != 0)
    {
        EXPECT_FALSE(WriteLabelFile(timing, {"a"}, 5, locked.getChildFile("song.lab")));
        EXPECT_EQ(locked.getChildFile("song.lab").loadFileAsString(), "older label\n");
        EXPECT_EQ(locked.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
    }
    // Write permission has to come back, or the destructor of the test folder could not delete the
    // file inside.
    chmod(locked.getFullPathName().toRawUTF8(), 0755);
    // No temporary file is left behind.
    EXPECT_EQ(folder.root.getNumberOfChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    // The count above leaves hidden files out, this one includes them, so a leftover with a
    // leading dot would show here. The one file is song.lab; the folders made above are not
    // counted.
    EXPECT_EQ(folder.root.getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
}

TEST(LabelFileWriter, TheDefaultVoicesLabelsAreItsAnalysedPhonemes)
{
    TestMessageThread thread;
    DefaultVoiceFolders folders;
    BreadcrumbLog log;
    VoiceEvents events;
    HVSingerWrapper wrapper(log.pointer, juce::Identifier("SignerConfig"), nullptr, nullptr, nullptr, nullptr);
    // Registered before the voice is set, so that the end of its check cannot be missed by the
    // wait below.
    wrapper.AddVoiceListener(&events);
    wrapper.SetRealtime(false);
    ASSERT_TRUE(wrapper.SetVoice(DefaultVoiceRecord()));
    ASSERT_TRUE(thread.PumpUntil([&] { return events.finished; }, 120000));
    ASSERT_TRUE(wrapper.IsReady()) << wrapper.GetLastError();
    const char* lyrics[] = {"さ", "く", "ら", "さ"};
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(wrapper.GetScore().GetNoteTrack().AddEvent(
            CreateNoteTree(3840 + 960 * k, 960, lyrics[k], 60 + k, 0, 0, false, false, false, false), nullptr));
    ASSERT_TRUE(wrapper.SetScoreToHVSinger());

    const int s = wrapper.GetStatesPerPhoneme();
    // The count of values per phoneme comes from the voice. The index arithmetic at the end of the
    // test relies on it, and on the timing holding exactly that many values for each phoneme.
    ASSERT_EQ(s, 3);
    std::vector<double> timing;
    wrapper.GetElapsedTimeParameter(timing, false);
    std::vector<std::string> phonemes;
    wrapper.GetPhonemeList(phonemes);
    ASSERT_EQ(timing.size(), phonemes.size() * static_cast<size_t>(s));
    const juce::File label = LabelFileFor(folders.root.getChildFile("1_Song.wav"));
    ASSERT_TRUE(WriteLabelFile(timing, phonemes, s, label));

    // The analyser's own labels for the same score, with the "sil"/"br" rule and pau runs applied.
    hvsinger2::HVScore score;
    ASSERT_TRUE(wrapper.GetScore().CopyToHVScore(score, wrapper.GetVoiceInformation().getChildWithName("SpecialSymbol"),
                                                 false, false));
    hvsinger2::HVAnalyzer analyzer;
    // A second analysis, run apart from the wrapper, so that the expected lines do not come from
    // the phoneme list that was given to the writer.
    ASSERT_EQ(analyzer.Load(HVSingerWrapper::AnalyzerMode(wrapper.GetAnalyzerLanguage()),
                            hvsinger2::test::InstalledDictionaryFolder(), ""),
              0);
    hvsinger2::HVAnalyzedScore analysed;
    ASSERT_EQ(analyzer.Analyze(score, analysed), 0);
    std::vector<std::string> labels;
    analysed.GetLabels(labels, false);
    ASSERT_EQ(labels.size(), phonemes.size());
    // Starts at 1 because the first label keeps its own name.
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] == "sil" || labels[i] == "br")
            labels[i] = "pau";
    std::vector<std::pair<std::string, size_t>> expected; // phoneme, the label whose end ends the line
    for (size_t i = 0; i < labels.size(); ++i)
    {
        size_t last = i;
        // The bound last + 2 keeps the final label out of a run. With six labels and pau at 3, 4
        // and 5, the run from 3 stops at 4, and label 5 gets an entry of its own.
        if (labels[i] == "pau")
            while (last + 2 < labels.size() && labels[last + 1] == "pau")
                ++last;
        expected.emplace_back(labels[i], last);
        // Jumps to the end of the run; the loop's increment then moves on to the first label after
        // it.
        i = last;
    }

    juce::StringArray lines;
    lines.addLines(label.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ(static_cast<size_t>(lines.size()), expected.size()) << label.loadFileAsString();
    EXPECT_GE(expected.size(), 10u); // sil, s a, k u, r a, s a, and the closing pause at the least
    for (size_t i = 0; i < expected.size(); ++i)
    {
        juce::StringArray fields;
        fields.addTokens(lines[static_cast<int>(i)], " ", "");
        ASSERT_EQ(fields.size(), 3) << lines[static_cast<int>(i)];
        EXPECT_EQ(fields[2].toStdString(), expected[i].first) << i;
        // The last value of the group that ends the line: with s = 3 and label 4 it is timing[14].
        // For a merged pause this is the end of the run's last label, not of its first.
        const double end = timing[expected[i].second * static_cast<size_t>(s) + static_cast<size_t>(s) - 1];
        // The same cut to whole units as in the file; rounding here would differ by one unit for
        // some times.
        EXPECT_EQ(fields[1].getLargeIntValue(), static_cast<juce::int64>(end * 1e7)) << i;
    }
    wrapper.RemoveVoiceListener(&events);
}
