// Reads the public MusicXML unit-test files (kept outside the project) and compares every note with
// what a plain scan of the file says it is; a compressed copy of each file reads the same.

#include "engine/score/ScoreRepair.h"
#include "engine/score/tests/MusicXmlTestSupport.h"
#include "engine/testing/SharedFixtures.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/ZipArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace hvsinger2
{
namespace
{

const std::filesystem::path kFolder = std::filesystem::path(test::SharedFixturesFolder()) / "musicxml";

struct ExpectedNote
{
    int pitch = -1; // octave * 12 + semitone, -1 for a rest
    uint64_t ticks = 0;
    bool tieStart = false;
    bool tieStop = false;
    std::string lyric;
};

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string FirstMatch(const std::string& text, const std::regex& pattern, const std::string& fallback = "")
{
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match[1].str() : fallback;
}

// What the file says, note by note, without interpreting measures: the divisions in force, each
// note's pitch, duration, tie elements and verse 1's last lyric text. Only the sung line counts: the first part
// with a lyric (else the first part), the voice and staff of its first note, the first note of each
// chord, no grace notes.
std::vector<ExpectedNote> ScanNotes(const std::string& file)
{
    static const std::regex block(R"(<divisions>\s*(\d+)\s*</divisions>|<note\b[^>]*>([\s\S]*?)</note>)");
    static const std::regex step(R"(<step>\s*([A-G])\s*</step>)");
    static const std::regex alter(R"(<alter>\s*(-?\d+)\s*</alter>)");
    static const std::regex octave(R"(<octave>\s*(-?\d+)\s*</octave>)");
    static const std::regex duration(R"(<duration>\s*(\d+)\s*</duration>)");
    static const std::regex voice(R"(<voice>\s*(\S+)\s*</voice>)");
    static const std::regex staff(R"(<staff>\s*(\S+)\s*</staff>)");
    static const std::regex text(R"(<text\b[^>]*>([^<]*)</text>)");
    static const std::regex lyric(R"(<lyric\b([^>]*)>([\s\S]*?)</lyric>)");
    static const std::regex number(R"(\bnumber=")");
    static const std::regex sungText(R"(<text\b[^>]*>\s*[^<\s][^<]*</text>)");
    static const std::map<std::string, int> kSteps = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                      {"G", 7}, {"A", 9}, {"B", 11}};
    // Parts are found by plain search: a lazy regex over a whole part recurses once per character.
    std::string part;
    for (size_t start = file.find("<part "); start != std::string::npos; start = file.find("<part ", start + 1))
    {
        const size_t end = file.find("</part>", start);
        if (end == std::string::npos)
            break;
        const std::string body = file.substr(start, end - start);
        if (part.empty())
            part = body;
        if (std::regex_search(body, sungText))
        {
            part = body;
            break;
        }
    }

    std::vector<ExpectedNote> notes;
    uint64_t divisions = 1;
    std::string lineVoice;
    std::string lineStaff;
    for (std::sregex_iterator it(part.begin(), part.end(), block), end; it != end; ++it)
    {
        if ((*it)[1].matched)
        {
            divisions = std::stoull((*it)[1].str());
            continue;
        }
        const std::string body = (*it)[2].str();
        if (body.find("<chord") != std::string::npos || body.find("<grace") != std::string::npos)
            continue;
        const std::string noteVoice = FirstMatch(body, voice, "1");
        const std::string noteStaff = FirstMatch(body, staff, "1");
        if (lineVoice.empty())
        {
            lineVoice = noteVoice;
            lineStaff = noteStaff;
        }
        if (noteVoice != lineVoice || noteStaff != lineStaff)
            continue;
        ExpectedNote note;
        if (body.find("<pitch>") != std::string::npos && body.find("<rest") == std::string::npos)
        {
            note.pitch = std::stoi(FirstMatch(body, octave, "4")) * 12 + kSteps.at(FirstMatch(body, step, "C")) +
                         std::stoi(FirstMatch(body, alter, "0"));
        }
        note.ticks = std::stoull(FirstMatch(body, duration, "0")) * 960 / divisions;
        note.tieStart = body.find("<tie type=\"start\"") != std::string::npos;
        note.tieStop = body.find("<tie type=\"stop\"") != std::string::npos;
        // Verse 1: the lyric numbered 1, else the first lyric.
        std::string verse;
        bool numbered = false;
        for (std::sregex_iterator l(body.begin(), body.end(), lyric); l != std::sregex_iterator(); ++l)
        {
            const bool hasNumber = std::regex_search((*l)[1].str(), number);
            if (hasNumber && !numbered)
                verse.clear();
            numbered = numbered || hasNumber;
            if (numbered ? (*l)[1].str().find("number=\"1\"") != std::string::npos && verse.empty() : verse.empty())
                verse = (*l)[2].str();
        }
        for (std::sregex_iterator t(verse.begin(), verse.end(), text); t != std::sregex_iterator(); ++t)
            note.lyric = Trimmed((*t)[1].str());
        notes.push_back(note);
    }
    return notes;
}

std::vector<std::filesystem::path> FixtureFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder))
    {
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Files whose sung line the plain scan cannot follow, with the reason.
const std::map<std::string, std::string> kNotScanned = {};

// Files the reader refuses, with the failure.
const std::map<std::string, std::string> kRefused = {};

// Where the score differs from the plain scan, and why (file, note index, the note's ticks).
struct Correction
{
    const char* file;
    size_t index;
    uint64_t ticks;
};

const Correction kCorrections[] = {
    // Short measures are filled up by their last note, except a pickup (the first measure, or one
    // marked implicit), which keeps its written length.
    {"01a-Pitches-Pitches.xml", 101, 960 + 1920},
    {"03d-Rhythm-DottedDurations-Factors.xml", 16, 14880},
    {"46d-PickupMeasure-ImplicitMeasures.xml", 3, 960 + 1920},
    {"46d-PickupMeasure-ImplicitMeasures.xml", 8, 960 + 960},
    // The first voice alone ends before the second voice of its (short, first) measure does.
    {"03b-Rhythm-Backup.xml", 1, 960 + 960},
    // Seven notes of 36/84 of a quarter lose 3 ticks to truncation; the last note takes them.
    {"23a-Tuplets.xml", 29, 320 + 3},
};

TEST(MusicXmlFixtures, NotesMatchTheFiles)
{
    if (test::SharedFixtureMissing(kFolder))
        GTEST_SKIP() << "no MusicXML fixtures at " << kFolder;

    std::set<std::string> checked;
    for (const auto& path : FixtureFiles())
    {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        SingerScore score;
        std::string failure;
        StatusCode status;
        try
        {
            status = score.ReadMusicXml(path.string());
        }
        catch (const std::exception& error)
        {
            failure = error.what();
        }

        const auto refused = kRefused.find(name);
        if (refused != kRefused.end())
        {
            EXPECT_EQ(failure, refused->second);
            continue;
        }
        ASSERT_EQ(failure, "") << "only the listed files are refused";
        ASSERT_EQ(status.GetCode(), 0);
        if (kNotScanned.count(name) != 0)
            continue;

        std::vector<ExpectedNote> expected = ScanNotes(test::ReadFile(path));
        for (const auto& correction : kCorrections)
        {
            if (name != correction.file)
                continue;
            ASSERT_LT(correction.index, expected.size());
            expected[correction.index].ticks = correction.ticks;
        }

        test::RecordingSink sink;
        score.Write(sink);
        const auto notes = sink.Notes();
        ASSERT_EQ(notes.size(), expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "note " << i);
            const ScoreNote& note = notes[i];
            EXPECT_EQ(note.rest ? -1 : note.pitch.GetOctave() * 12 + note.pitch.GetStep(), expected[i].pitch);
            EXPECT_EQ(note.duration, expected[i].ticks);
            EXPECT_EQ(note.tieStart, expected[i].tieStart);
            EXPECT_EQ(note.tieStop, expected[i].tieStop);
            EXPECT_EQ(note.lyric, expected[i].lyric);
        }
        checked.insert(name);
    }
    EXPECT_GE(checked.size(), 20u) << "most fixture files are single lines of notes";
}

// What a score holds, note by note, for comparing two reads.
std::vector<std::string> NoteList(SingerScore& score)
{
    test::RecordingSink sink;
    score.Write(sink);
    std::vector<std::string> result;
    for (const ScoreNote& note : sink.Notes())
    {
        result.push_back(
            (note.rest ? std::string("rest") : std::to_string(note.pitch.GetOctave() * 12 + note.pitch.GetStep())) +
            " " + std::to_string(note.duration) + (note.tieStart ? " tie-start" : "") +
            (note.tieStop ? " tie-stop" : "") + " '" + note.lyric + "' " + note.syllabic.GetName());
    }
    return result;
}

// Compressed as a notation program saves it, every file reads to the same notes.
TEST(MusicXmlFixtures, CompressedCopiesReadTheSame)
{
    if (test::SharedFixtureMissing(kFolder))
        GTEST_SKIP() << "no MusicXML fixtures at " << kFolder;
    const test::TempFolder temp("musicxml-compressed");
    for (const auto& path : FixtureFiles())
    {
        SCOPED_TRACE(path.filename().string());
        const std::string root = "score/" + path.filename().string();
        const std::string archive = temp.Write(path.stem().string() + ".mxl",
                                               test::MakeZip({{"mimetype", "application/vnd.recordare.musicxml"},
                                                              {"META-INF/container.xml", test::MxlContainer(root)},
                                                              {root, test::ReadFile(path)}}));
        SingerScore plain;
        SingerScore compressed;
        ASSERT_EQ(plain.ReadMusicXml(path.string()).GetCode(), 0);
        ASSERT_EQ(compressed.ReadMusicXml(archive).GetCode(), 0) << compressed.GetReadError();
        EXPECT_EQ(NoteList(compressed), NoteList(plain));
    }
}

const std::filesystem::path kDtdFolder = std::filesystem::path(test::SharedFixturesFolder()) / "musicxml-dtd";

class MusicXmlRoundTrip : public ::testing::Test
{
protected:
    test::TempFolder temp_{"musicxml-round-trip"};
    const std::filesystem::path folder_{temp_.Path()};

    // Validates with xmllint against the MusicXML DTD kept beside the fixtures, offline.
    int Validate(const std::filesystem::path& file)
    {
        const auto catalog = folder_ / "catalog.xml";
        std::ofstream(catalog)
            << "<?xml version=\"1.0\"?>\n"
               "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
               "<rewriteSystem systemIdStartString=\"http://www.musicxml.org/dtds/\" rewritePrefix=\"file://"
            << std::filesystem::absolute(kDtdFolder).string() << "/\"/>\n</catalog>\n";
        const std::string command = "XML_CATALOG_FILES='" + catalog.string() + "' xmllint --nonet --noout --valid '" +
                                    file.string() + "' > '" + (folder_ / "xmllint.log").string() + "' 2>&1";
        return std::system(command.c_str());
    }
};

// Every file the reader takes, written back, is valid MusicXML and reads back to the same notes.
TEST_F(MusicXmlRoundTrip, WrittenFilesAreValidAndReadBackTheSame)
{
    if (test::SharedFixtureMissing(kFolder))
        GTEST_SKIP() << "no MusicXML fixtures at " << kFolder;
    const bool validate =
        !test::SharedFixtureMissing(kDtdFolder) && std::system("xmllint --version >/dev/null 2>&1") == 0;
    for (const auto& path : FixtureFiles())
    {
        SCOPED_TRACE(path.filename().string());
        SingerScore original;
        ASSERT_EQ(original.ReadMusicXml(path.string()).GetCode(), 0);
        const auto written = folder_ / path.filename();
        ASSERT_EQ(original.WriteMusicXml(written.string()).GetCode(), 0);
        if (validate)
        {
            EXPECT_EQ(Validate(written), 0) << test::ReadFile(folder_ / "xmllint.log");
        }
        SingerScore again;
        ASSERT_EQ(again.ReadMusicXml(written.string()).GetCode(), 0);
        EXPECT_EQ(NoteList(again), NoteList(original));
    }
    // The empty score too.
    SingerScore empty;
    const auto written = folder_ / "empty.xml";
    ASSERT_EQ(empty.WriteMusicXml(written.string()).GetCode(), 0);
    if (validate)
    {
        EXPECT_EQ(Validate(written), 0) << test::ReadFile(folder_ / "xmllint.log");
    }
}

} // namespace
} // namespace hvsinger2
