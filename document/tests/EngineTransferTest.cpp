// The song document through the engine itself: the analysis of the installed dictionaries, and the
// example song read from and written to MusicXML.
#include "document/EventTrees.h"
#include "document/LyricRules.h"
#include "document/ScoreTransfer.h"
#include "document/SongTreeIds.h"

#include "engine/testing/DataFolders.h"
#include "engine/testing/TempFolder.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
namespace ids = SongTreeIds;
using hvsinger2::HVAnalyzedScore;
using hvsinger2::HVAnalyzer;
using hvsinger2::HVScore;

// A fatal assertion ends only the function it stands in, so after a failure here the calling test
// goes on with the note missing.
void AddNote(Score& score, int clock, int duration, const std::string& lyric, int pitch)
{
    ASSERT_TRUE(score.GetNoteTrack().AddEvent(
        CreateNoteTree(clock, duration, lyric, pitch, 0, 0, false, false, false, false), nullptr))
        << lyric;
}

// Copies, analyses and writes the phonemes back, as the engine wrapper does after every edit.
void Analyse(Score& score, HVAnalyzer& analyzer, bool lyricTextOnly)
{
    // The optional lyricTextOnly pass analyses the lyric's own text without explicit phonemes, and
    // its result goes to a separate property. Both passes can therefore run on one score without
    // overwriting each other.
    HVScore engineScore;
    ASSERT_TRUE(score.CopyToHVScore(engineScore, juce::ValueTree(), false, lyricTextOnly));
    HVAnalyzedScore analysed;
    ASSERT_EQ(analyzer.Analyze(engineScore, analysed), 0);
    std::vector<std::string> labels;
    std::vector<std::uint64_t> flags;
    analysed.GetLabels(labels, false);
    analysed.GetLabelFlags(flags);
    score.WriteAnalysedPhonemes(labels, flags, lyricTextOnly ? ids::DefaultPhoneme : ids::Phoneme);
}

std::string PhonemeOf(const Score& score, int index, const juce::Identifier& property = ids::Phoneme)
{
    return score.GetNoteTrack().GetEvent(index)[property].toString().toStdString();
}

std::vector<std::string> TableKeys(const std::string& path)
{
    // The checks here are EXPECT and not ASSERT because the fatal form returns without a value and
    // cannot be used in a function that returns one.
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::string> keys;
    std::string line;
    // Takes the text before the first space; a line without a space is taken whole, since substr
    // then runs to the end.
    while (std::getline(in, line))
        if (!line.empty())
            keys.push_back(line.substr(0, line.find(' ')));
    return keys;
}

// One quarter note per syllable from measure 1 on, each followed by a quarter rest, analysed with
// `languages`; returns the phonemes that fail the strict check of `language`, with a syllable each.
std::map<std::string, std::string> UnknownPhonemes(const std::vector<std::string>& syllables,
                                                   const std::string& languages, int language)
{
    Score score;
    // Notes start 1920 ticks apart and last 960, so the rest between them keeps neighbouring
    // syllables apart. The first starts at 3840, because earlier notes are not sent to the
    // analysis.
    for (size_t i = 0; i < syllables.size(); ++i)
        AddNote(score, 3840 + static_cast<int>(i) * 1920, 960, syllables[i], 60);
    HVAnalyzer analyzer;
    EXPECT_EQ(analyzer.Load(languages, hvsinger2::test::InstalledDictionaryFolder(), ""), 0);
    Analyse(score, analyzer, false);
    std::map<std::string, std::string> unknown;
    for (size_t i = 0; i < syllables.size(); ++i)
    {
        const std::string phonemes = PhonemeOf(score, static_cast<int>(i));
        // Checked separately, so that a syllable the engine gave no phonemes is reported under its
        // own name.
        EXPECT_FALSE(phonemes.empty()) << syllables[i];
        // The whole list is tested first; only when it fails is it split at the commas to find the
        // phonemes at fault.
        if (IsValidPhonemesStrict(phonemes, language))
            continue;
        std::istringstream pieces(phonemes);
        std::string piece;
        // emplace keeps the first entry for a phoneme, so the report names one example syllable
        // even if many share the problem.
        while (std::getline(pieces, piece, ','))
            if (!IsValidPhonemesStrict(piece, language))
                unknown.emplace(piece, syllables[i] + " " + phonemes);
    }
    return unknown;
}

// Builds the failure message, such as "x (syllable x,a) ", so that a failing run names each
// phoneme and where it came from.
std::string Listed(const std::map<std::string, std::string>& unknown)
{
    std::string text;
    for (const auto& [phoneme, where] : unknown)
        text += phoneme + " (" + where + ") ";
    return text;
}
} // namespace

TEST(EngineTransfer, AnalysedPhonemesComeBackIntoTheNotes)
{
    Score score;
    AddNote(score, 960, 960, "\xe3\x81\x82", 60); // measure 1: never sent
    AddNote(score, 3840, 960, "\xe3\x81\x95", 57);
    AddNote(score, 4800, 960, "\xe3\x81\x8f", 57);
    AddNote(score, 5760, 1920, "\xe3\x82\x89", 59);
    HVAnalyzer analyzer;
    ASSERT_EQ(analyzer.Load("je", hvsinger2::test::InstalledDictionaryFolder(), ""), 0);
    Analyse(score, analyzer, false);
    // The note at 960 was left out of the analysis. The phonemes must still land on the right
    // notes, so the writing back has to skip it and not shift all results by one.
    EXPECT_FALSE(score.GetNoteTrack().GetEvent(0).hasProperty(ids::Phoneme));
    EXPECT_EQ(PhonemeOf(score, 1), "s,a");
    EXPECT_EQ(PhonemeOf(score, 2), "k,u");
    EXPECT_EQ(PhonemeOf(score, 3), "r,a");

    // Explicit phonemes are sung as written; the lyric-only pass gives the lyric's own.
    juce::ValueTree ra = score.GetNoteTrack().GetEvent(3);
    // The brackets after the lyric hold explicit phonemes, here d,a for a lyric whose own are r,a.
    ra.setProperty(ids::Lyric, juce::String::fromUTF8("\xe3\x82\x89[d,a]"), nullptr);
    ASSERT_TRUE(score.GetNoteTrack().ChangeEvents({3}, {ra}, nullptr));
    Analyse(score, analyzer, false);
    // Runs after the full pass and writes only DefaultPhoneme, so the d,a stored by the first pass
    // is still there to be checked.
    Analyse(score, analyzer, true);
    EXPECT_EQ(PhonemeOf(score, 3), "d,a");
    EXPECT_EQ(PhonemeOf(score, 3, ids::DefaultPhoneme), "r,a");
    EXPECT_EQ(PhonemeOf(score, 1, ids::DefaultPhoneme), "s,a");
    EXPECT_FALSE(score.GetNoteTrack().GetEvent(0).hasProperty(ids::DefaultPhoneme));
}

TEST(EngineTransfer, EnginePhonemesPassTheChecksOfTheirLanguage)
{
    const std::string folder = hvsinger2::test::InstalledDictionaryFolder();
    const std::vector<std::string> kana = TableKeys(folder + "/japanese.utf_8.table");
    // Guards the check below, which would pass without testing anything if the table were read as
    // empty.
    ASSERT_EQ(kana.size(), 365u);
    const auto japanese = UnknownPhonemes(kana, "je", kLyricJapanese);
    EXPECT_TRUE(japanese.empty()) << Listed(japanese);

    std::vector<std::string> hangul;
    // Unicode holds 11,172 Hangul syllables from AC00 on. A step of 111 spreads 100 of them over
    // the block, and the last offset, 99 * 111 = 10,989, is still inside it.
    for (int i = 0; i < 100; ++i)
        hangul.push_back(juce::String::charToString(static_cast<juce::juce_wchar>(0xAC00 + i * 111)).toStdString());
    const auto korean = UnknownPhonemes(hangul, "k", kLyricKorean);
    EXPECT_TRUE(korean.empty()) << Listed(korean);

    // Pinyin syllables with tone digits, spread over the alphabet.
    const char* const initials[] = {"",  "b", "p", "m",  "f",  "d",  "t", "n", "l", "g", "k", "h",
                                    "j", "q", "x", "zh", "ch", "sh", "r", "z", "c", "s", "y", "w"};
    // Finals are looked up by initial with at(), which throws for an initial without an entry, so
    // both lists must be changed together.
    const std::map<std::string, std::vector<const char*>> finals{
        {"", {"a", "ai", "an", "ang", "ao", "e", "ei", "en", "eng", "er", "o", "ou"}},
        {"b", {"a", "ai", "ing", "u"}},
        {"p", {"ao", "ian", "ing"}},
        {"m", {"a", "ei", "iao", "ing"}},
        {"f", {"a", "eng", "u"}},
        {"d", {"a", "ian", "ui", "uo"}},
        {"t", {"a", "iao", "ou", "ong"}},
        {"n", {"i", "ü", "ve", "uan"}},
        {"l", {"ai", "ü", "iang", "un"}},
        {"g", {"ua", "uai", "uang", "e"}},
        {"k", {"an", "ong", "ui"}},
        {"h", {"ao", "uo", "un", "eng"}},
        {"j", {"ia", "iong", "u", "uan"}},
        {"q", {"i", "ie", "un", "ing"}},
        {"x", {"ian", "iu", "u", "ue"}},
        {"zh", {"i", "ong", "uang", "e"}},
        {"ch", {"i", "uan", "ou"}},
        {"sh", {"i", "ui", "ang", "ua"}},
        {"r", {"i", "en", "uo"}},
        {"z", {"i", "ai", "ou"}},
        {"c", {"i", "eng", "uo"}},
        {"s", {"i", "uan", "ong"}},
        {"y", {"a", "e", "i", "in", "ing", "ong", "u", "uan", "un"}},
        {"w", {"a", "ei", "en", "o", "u", "ang"}},
    };
    std::vector<std::string> pinyin;
    // Counts on across initials, so the digits run 1, 2, 3, 4, 1 and so on through the whole list.
    int tone = 0;
    for (const char* initial : initials)
        for (const char* final : finals.at(initial))
            pinyin.push_back(std::string(initial) + final + std::to_string(1 + tone++ % 4));
    // The lists above make 103 syllables; keeping 100 drops the last three, those of "w" with "o",
    // "u" and "ang".
    pinyin.resize(100);
    const auto mandarin = UnknownPhonemes(pinyin, "c", kLyricMandarin);
    EXPECT_TRUE(mandarin.empty()) << Listed(mandarin);
}

namespace
{
// The part of a note that must survive the trip through MusicXML. The defaulted comparison lets
// whole vectors be compared at once.
struct NoteFacts
{
    int clock;
    int duration;
    int pitch;
    std::string lyric;
    bool operator==(const NoteFacts&) const = default;
};

std::vector<NoteFacts> Notes(const Score& score)
{
    std::vector<NoteFacts> notes;
    // Octave and step are joined into one number, octave * 12 + step, so D4 with step 2 gives 50.
    for (const auto& note : score.GetNoteTrack().GetTree())
        notes.push_back({note[ids::Clock], note[ids::Duration],
                         static_cast<int>(note[ids::PitchOctave]) * 12 + static_cast<int>(note[ids::PitchStep]),
                         note[ids::Lyric].toString().toStdString()});
    return notes;
}

void ImportMusicXml(const std::string& path, Score& score)
{
    HVScore engineScore;
    ASSERT_EQ(engineScore.ReadMusicXml(path), 0) << path;
    juce::UndoManager undo;
    // The adapter takes what the engine score hands over in CopyTo and puts it into the document's
    // score.
    Score::ScoreForHVScore adapter(score, &undo, false, false);
    ASSERT_EQ(engineScore.CopyTo(adapter), 0);
}
} // namespace

TEST(EngineTransfer, ExampleSongReadAndWrittenAsMusicXml)
{
    Score song;
    ImportMusicXml(hvsinger2::test::SourceFolder() + "/resources/songs/sakura.musicxml", song);
    const std::vector<NoteFacts> notes = Notes(song);
    // Fatal, because the lines below index into the first six notes.
    ASSERT_EQ(notes.size(), 45u);
    EXPECT_EQ(notes[0].clock, 3840);
    const char* const opening[] = {"\xe3\x81\x95", "\xe3\x81\x8f", "\xe3\x82\x89",
                                   "\xe3\x81\x95", "\xe3\x81\x8f", "\xe3\x82\x89"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(notes[i].lyric, opening[i]) << i;
    // The document counts twelve lower than MIDI, as its octave 4 starts at 48.
    EXPECT_EQ(notes[0].pitch, 50); // D4 is MIDI 62
    ASSERT_EQ(song.GetKeyTrack().GetNumEvents(), 1);
    EXPECT_EQ(static_cast<int>(song.GetKeyTrack().GetEvent(0)[ids::Fifths]), -1);
    EXPECT_EQ(static_cast<int>(song.GetKeyTrack().GetEvent(0)[ids::Mode]), 0);
    ASSERT_EQ(song.GetTempoTrack().GetNumEvents(), 1);
    EXPECT_EQ(static_cast<double>(song.GetTempoTrack().GetEvent(0)[ids::Tempo]), 120.0);

    // Written through the engine score and read back the same way.
    HVScore written;
    // Takes the same path from document to engine as the analysis does, but with the complete
    // lyrics.
    ASSERT_TRUE(song.CopyToHVScore(written, juce::ValueTree(), false, false));
    const hvsinger2::test::TempFolder folder("document-musicxml");
    const std::string path = folder.File("sakura.musicxml");
    ASSERT_EQ(written.WriteMusicXml(path), 0);
    Score again;
    ImportMusicXml(path, again);
    // Compared with the notes of the first import, so a loss in either direction, writing or
    // reading, shows up here.
    EXPECT_EQ(Notes(again), notes);
    ASSERT_EQ(again.GetKeyTrack().GetNumEvents(), 1);
    EXPECT_EQ(static_cast<int>(again.GetKeyTrack().GetEvent(0)[ids::Fifths]), -1);
    EXPECT_EQ(static_cast<int>(again.GetKeyTrack().GetEvent(0)[ids::Mode]), 0);
    ASSERT_EQ(again.GetTempoTrack().GetNumEvents(), 1);
    EXPECT_EQ(static_cast<double>(again.GetTempoTrack().GetEvent(0)[ids::Tempo]), 120.0);
    EXPECT_EQ(again.GetTimeSignatureTrack().GetNumEvents(), 1);

    HVScore unreadable;
    // A path that does not exist gives the error code 2 and must not throw or count as an empty
    // score.
    EXPECT_EQ(unreadable.ReadMusicXml(folder.File("missing.musicxml")), 2);
}

TEST(EngineTransfer, EngineScoreWhoseDurationsPassTheClockRangeIsRefused)
{
    HVScore engineScore;
    // Each duration below is 2^30 ticks. The first note and the rest together make 2^31, one more
    // than the largest 32-bit int, so the second note has no start that a clock could hold.
    ASSERT_EQ(engineScore.AddTempoMark(120.0), 0);
    ASSERT_EQ(engineScore.AddNote(std::uint64_t{1} << 30, "a", 60, false, false, 0, 0, 0, false, 0), 0);
    ASSERT_EQ(engineScore.AddRest(std::uint64_t{1} << 30), 0);
    ASSERT_EQ(engineScore.AddNote(std::uint64_t{1} << 30, "b", 60, false, false, 0, 0, 0, false, 0), 0);
    Score score;
    Score::ScoreForHVScore adapter(score, nullptr, false, false);
    // Only a non-zero result is required, so the test does not depend on a particular error code.
    EXPECT_NE(engineScore.CopyTo(adapter), 0);
    // A refusal does not undo what was already copied: the first note stays with its full
    // duration, and the second is never added.
    ASSERT_EQ(score.GetNoteTrack().GetNumEvents(), 1);
    EXPECT_EQ(static_cast<int>(score.GetNoteTrack().GetEvent(0)[ids::Duration]), 1 << 30);
}
