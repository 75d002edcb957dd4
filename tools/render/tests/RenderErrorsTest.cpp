// voxtrel-render refuses what it cannot sing with one line on standard error and a non-zero exit
// status, and leaves nothing at the output path or beside it.

#include "engine/testing/RunProgram.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

// Each row is one run of the tool that must fail: the test below fills in the row's path words,
// starts the program, and holds its exit status, its standard error and the folder's contents
// against the row. A new refusal needs only a new row, plus an input file if it reads one.
struct Refusal
{
    const char* what;
    // Arguments after the program; "SONG", "OUT" and "FOLDER" stand for paths of the case.
    std::vector<std::string> arguments;
    // In the rows below, 2 answers a command line that is wrong in itself (a missing argument, an
    // unknown option, a bad number), and 1 a well-formed one whose file or language cannot be
    // used.
    int status;
    // Looked for anywhere in standard error, so it may leave out what varies, such as the folder's
    // path in front of "empty.musicxml: The file is empty."
    const char* message;
    // An unknown option is followed by the usage.
    bool withUsage = false;
};

TEST(RenderErrors, EachRefusalIsOneLineAndWritesNothing)
{
    const Refusal refusals[] = {
        {"no arguments", {}, 2, "usage: voxtrel-render"},
        {"one argument", {"SONG"}, 2, "usage: voxtrel-render"},
        {"an unknown option", {"SONG", "OUT", "--loud"}, 2, "unknown option --loud\nusage: voxtrel-render", true},
        {"an option without its value", {"SONG", "OUT", "--voice"}, 2, "--voice needs a value"},
        {"a sampling frequency of 0", {"SONG", "OUT", "--sample-rate", "0"}, 2, "--sample-rate takes"},
        {"a sampling frequency that is not a number",
         {"SONG", "OUT", "--sample-rate", "48k"},
         2,
         "--sample-rate takes"},
        {"a missing song", {"FOLDER/missing.musicxml", "OUT"}, 1, "cannot read the song"},
        {"a broken song", {"FOLDER/broken.musicxml", "OUT"}, 1, "cannot read the song"},
        {"a verse of 0", {"SONG", "OUT", "--verse", "0"}, 2, "--verse takes a verse number from 1"},
        // Each with the reader's reason.
        {"an empty song", {"FOLDER/empty.musicxml", "OUT"}, 1, "empty.musicxml: The file is empty."},
        {"a text file", {"FOLDER/notes.txt", "OUT"}, 1, "notes.txt: The file is not XML"},
        {"a score-timewise song",
         {"FOLDER/timewise.musicxml", "OUT"},
         1,
         "timewise.musicxml: First tag of XML file is not equal to <score_partwise>"},
        {"a damaged compressed song",
         {"FOLDER/damaged.mxl", "OUT"},
         1,
         "damaged.mxl: The compressed score is a damaged"},
        {"a compressed song without its container",
         {"FOLDER/bare.mxl", "OUT"},
         1,
         "bare.mxl: The compressed score has no META-INF/container.xml"},
        {"an output in a missing folder", {"SONG", "FOLDER/none/out.wav"}, 1, "cannot write"},
        {"an output that is a folder", {"SONG", "FOLDER"}, 1, "cannot write"},
        {"a missing voice", {"SONG", "OUT", "--voice", "FOLDER/missing.voice"}, 1, "cannot read the voice"},
        {"a file that is not a voice",
         {"SONG", "OUT", "--voice", "FOLDER/broken.musicxml"},
         1,
         "cannot load the voice"},
        {"an unknown language", {"SONG", "OUT", "--languages", "ja-JP,xx-XX"}, 1, "unknown language \"xx-XX\""},
        {"an empty language list", {"SONG", "OUT", "--languages", ""}, 1, "unknown language \"\""},
    };
    // One folder serves all the rows and is not emptied between them, so a file left by one row is
    // reported for the later ones too.
    const test::TempFolder folder("render-errors");
    // Must name every file written below: one that is not listed here would count as left behind
    // in each row.
    const std::vector<std::string> inputs = {"broken.musicxml",   "empty.musicxml", "notes.txt",
                                             "timewise.musicxml", "damaged.mxl",    "bare.mxl"};
    folder.Write("broken.musicxml", "<?xml version=\"1.0\"?><score-partwise><part id=\"P1\"><measure>");
    folder.Write("empty.musicxml", "");
    folder.Write("notes.txt", "Sakura, in 4/4, at 120.\n");
    folder.Write("timewise.musicxml",
                 "<?xml version=\"1.0\"?><score-timewise><measure number=\"1\"/></score-timewise>");
    // A complete archive whose container points at the example song, so the cut below is all that
    // is wrong with the damaged copy.
    const std::string archive = test::MakeZip({{"META-INF/container.xml", test::MxlContainer("score.xml")},
                                               {"score.xml", test::ReadFile(VOXTREL_EXAMPLE_SONG)}});
    // A ZIP archive keeps its directory at its end, so losing the last 30 bytes damages that and
    // not the start of the file.
    folder.Write("damaged.mxl", archive.substr(0, archive.size() - 30));
    folder.Write("bare.mxl", test::MakeZip({{"score.xml", test::ReadFile(VOXTREL_EXAMPLE_SONG)}}));
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        std::vector<std::string> arguments = {VOXTREL_RENDER_TOOL};
        for (const std::string& argument : refusal.arguments)
        {
            // SONG and OUT are replaced only as whole arguments, FOLDER also as a prefix:
            // "FOLDER/none/out.wav" keeps "/none/out.wav" after the folder's path, and "FOLDER"
            // alone becomes the folder itself. Options and their values pass unchanged, the empty
            // string included.
            std::string value = argument;
            if (value == "SONG")
                value = VOXTREL_EXAMPLE_SONG;
            else if (value == "OUT")
                value = folder.File("out.wav");
            else if (value.rfind("FOLDER", 0) == 0)
                value = folder.Path() + value.substr(6);
            arguments.push_back(value);
        }
        const test::ProgramResult result = test::RunProgram(arguments);
        EXPECT_EQ(result.status, refusal.status);
        EXPECT_NE(result.errors.find(refusal.message), std::string::npos) << result.errors;
        // Counting line ends also catches a last line without its newline. With the usage there
        // must be at least three: the error's own line and two or more after it.
        if (refusal.withUsage)
            EXPECT_GT(std::count(result.errors.begin(), result.errors.end(), '\n'), 2) << result.errors;
        else
            EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_TRUE(result.output.empty()) << result.output;
        std::vector<std::string> left;
        // Subfolders are listed as well, so creating "none" for the output in a missing folder
        // would fail here.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (std::find(inputs.begin(), inputs.end(), entry.path().filename().string()) == inputs.end())
                left.push_back(entry.path().filename().string());
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

// Help that was asked for is a success: status 0, with the usage on standard output and nothing on
// standard error, the reverse of the refusals above.
TEST(RenderErrors, HelpPrintsTheUsage)
{
    for (const char* option : {"--help", "-h"})
    {
        SCOPED_TRACE(option);
        const test::ProgramResult result = test::RunProgram({VOXTREL_RENDER_TOOL, option});
        EXPECT_EQ(result.status, 0);
        // Searching backwards from position 0 can match only there, so this tests that the output
        // begins with the usage line.
        EXPECT_EQ(result.output.rfind("usage: voxtrel-render SONG OUT.wav", 0), 0u) << result.output;
        EXPECT_NE(result.output.find("--keep-lead-in"), std::string::npos);
        EXPECT_TRUE(result.errors.empty()) << result.errors;
    }
}

} // namespace
} // namespace hvsinger2
