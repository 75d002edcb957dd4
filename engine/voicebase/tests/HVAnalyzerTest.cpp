/*
 * Runs HVAnalyzer over scores built by hand or read from MusicXML and checks what HVAnalyzedScore
 * reports. Analyze fills the result, from which the phoneme labels, the flags and the times are
 * then fetched as parallel vectors with one entry per label. The cases cover ordinary notes, tempo
 * marks outside the usable range, and a score with no notes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/DataFolders.h"
#include "engine/testing/TempFolder.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/ResultCode.h"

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
    // A duration of 960 is one quarter, half a second at tempo 120. The phonemes in brackets are
    // taken as written.
    score.AddNote(960, "[k,a]", 60, false, false, 0, 0, 0, false, 1);
    score.AddNote(960, "[a|k,a]", 62, false, false, 0, 0, 0, false, 1);
    HVAnalyzedScore result;
    ASSERT_EQ(analyzer.Analyze(score, result), 0);

    std::vector<std::string> labels;
    result.GetLabels(labels, true);
    EXPECT_EQ(labels, (std::vector<std::string>{"pau", "k", "a", "a", "k", "a", "pau"}));
    std::vector<uint64_t> flags;
    result.GetLabelFlags(flags);
    // Bit 1 marks the first phoneme of a note and bit 2 the last, so a rest, being both, has 3.
    // The second note reads 1, 0, 2 over a, k, a: the "|" inside its lyric does not start a new
    // count.
    EXPECT_EQ(flags, (std::vector<uint64_t>{3, 1, 2, 1, 0, 2, 3}));
    EXPECT_EQ(result.GetAnalyzedScore().GetLabels().GetSize(), labels.size());
    // The measure of rest before the song, the notes on the half seconds, the rest of their measure.
    std::vector<double> begins;
    std::vector<double> ends;
    result.GetLabelTimes(begins, ends);
    // -1 stands where a label has no time of its own. Just the edges of notes and rests are timed:
    // k begins at 2.0 and the a after it ends at 2.5, with the border between them left open.
    EXPECT_EQ(begins, (std::vector<double>{0.0, 2.0, -1, 2.5, -1, -1, 3.0}));
    EXPECT_EQ(ends, (std::vector<double>{2.0, -1, 2.5, -1, -1, 3.0, 4.0}));
}

// A MusicXML tempo that is not a positive number is ignored (the analysis's own tempo, 100, holds);
// one past the range is brought into it. Either way the song analyses.
TEST(HVAnalyzer, SongsWithUnusableTempoMarksAnalyse)
{
    const test::TempFolder folder("unusable-tempo");
    // `quarterSeconds` is 60 divided by the tempo that takes effect: 0.6 for tempo 100, 0.15 for
    // 400 and 3.0 for 20. So 1e9 is lowered to 400 and 1 is raised to 20.
    const struct
    {
        const char* tempo;
        double quarterSeconds;
    } cases[] = {{"-5", 0.6}, {"NaN", 0.6}, {"0", 0.6}, {"1e9", 0.15}, {"1", 3.0}};
    for (const auto& c : cases)
    {
        // The same tempo is written once as a sound attribute and once as a metronome mark, and
        // both must lead to the same timing.
        for (const bool metronome : {false, true})
        {
            SCOPED_TRACE(std::string(c.tempo) + (metronome ? " as a metronome mark" : " as a sound"));
            const std::string mark = metronome ? std::string("<direction><direction-type><metronome><beat-unit>quarter"
                                                             "</beat-unit><per-minute>") +
                                                     c.tempo + "</per-minute></metronome></direction-type></direction>"
                                               : std::string("<sound tempo=\"") + c.tempo + "\"/>";
            const std::string song = folder.Write(
                "song.musicxml",
                "<score-partwise><part id=\"P1\"><measure><attributes><divisions>1</divisions><time><beats>2</beats>"
                "<beat-type>4</beat-type></time></attributes>" +
                    mark +
                    "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><lyric><text>[a]</text>"
                    "</lyric></note><note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><lyric>"
                    "<text>[a]</text></lyric></note></measure></part></score-partwise>");
            HVScore score;
            ASSERT_EQ(score.ReadMusicXml(song), 0) << score.GetReadError();
            HVAnalyzer analyzer;
            HVAnalyzedScore result;
            ASSERT_EQ(analyzer.Analyze(score, result), 0);
            std::vector<double> begins;
            std::vector<double> ends;
            result.GetLabelTimes(begins, ends);
            // The two notes fill the 2/4 measure, which leaves four labels: rest, a, a, rest. The
            // distance between the two middle begins is therefore one quarter. The size is
            // asserted first because the next line indexes the vector.
            ASSERT_EQ(begins.size(), 4u);
            EXPECT_NEAR(begins[2] - begins[1], c.quarterSeconds, 1e-9);
        }
    }
}

TEST(HVAnalyzer, EmptyScoresAndRefusedLoads)
{
    HVAnalyzer analyzer;
    HVAnalyzedScore empty;
    // Old contents show that the getters replace a vector instead of appending to it.
    std::vector<std::string> labels{"stale"};
    std::vector<uint64_t> flags{9};
    empty.GetLabels(labels, true);
    empty.GetLabelFlags(flags);
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(flags.empty());

    HVScore score;
    HVAnalyzedScore result;
    // A score without events is analysed successfully and gives no labels, not even the
    // surrounding rests.
    EXPECT_EQ(analyzer.Analyze(score, result), 0);
    result.GetLabels(labels, false);
    EXPECT_TRUE(labels.empty());

    EXPECT_EQ(analyzer.Load("c", DictionaryFolder(), ""), 0);
    // A settings file that cannot be found makes Load return 5.
    EXPECT_EQ(analyzer.Load("", DictionaryFolder(), "/no/such/settings.conf"), 5);
    analyzer.Clear();
}

} // namespace
} // namespace hvsinger2
