// Songs as notation programs write them, sung through voxtrel-render: lyrics in any language or
// none, pickups, tempo marks in the piano part, several verses, and the installed program.

#include "engine/testing/RunProgram.h"
#include "engine/testing/SungAudio.h"
#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::ProgramResult;
using test::ReadWav;
using test::Wav;

constexpr double kFrame = 0.005;
// Above the vocoder's silence (at most 1), at the start of a sung vowel's rise (16-bit scale).
constexpr double kSounding = 8.0;

std::string Lyric(const std::string& text, const std::string& language = "", const std::string& number = "")
{
    return "<lyric" + (number.empty() ? "" : " number=\"" + number + "\"") + "><text" +
           (language.empty() ? "" : " xml:lang=\"" + language + "\"") + ">" + text + "</text></lyric>";
}

// `duration` in divisions (two a quarter note).
std::string Note(const std::string& pitch, int duration, const std::string& lyrics = "")
{
    return "<note><pitch><step>" + pitch.substr(0, 1) + "</step><octave>" + pitch.substr(1) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + lyrics + "</note>";
}

std::string Rest(int duration)
{
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration></note>";
}

std::string Part(const std::string& id, const std::vector<std::string>& measures, const std::string& first)
{
    std::string part = "<part id=\"" + id + "\">";
    for (size_t i = 0; i < measures.size(); ++i)
        part +=
            "<measure number=\"" + std::to_string(i + 1) + "\">" + (i == 0 ? first : "") + measures[i] + "</measure>";
    return part + "</part>";
}

const std::string kAttributes = "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                "</time></attributes>";

std::string Tempo(int tempo)
{
    return "<direction><sound tempo=\"" + std::to_string(tempo) + "\"/></direction>";
}

// A one-part song in 4/4 at 60 crotchets a minute unless the measures say otherwise.
std::string Song(const std::vector<std::string>& measures, const std::string& first = kAttributes + Tempo(60))
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\"><part-list>"
           "<score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>" +
           Part("P1", measures, first) + "</score-partwise>";
}

double Seconds(const Wav& wav)
{
    return static_cast<double>(wav.samples.size()) / wav.rate;
}

// The first time from `from` at which the voice sounds.
double Onset(const Wav& wav, double from)
{
    for (size_t i = static_cast<size_t>(from * wav.rate); i < wav.samples.size(); ++i)
        if (std::abs(wav.samples[i]) > kSounding)
            return static_cast<double>(i) / wav.rate;
    return INFINITY;
}

// The median pitch (MIDI) between two times, NaN where unvoiced.
double PitchBetween(const std::vector<std::pair<double, double>>& track, double begin, double end)
{
    std::vector<double> found;
    for (const auto& [time, midi] : track)
        if (midi > 0.0 && time >= begin && time <= end)
            found.push_back(midi);
    return test::Median(found);
}

class RealSongsTest : public ::testing::Test
{
protected:
    // The program as built here, with its sanitisers.
    ProgramResult Render(const std::string& song, std::vector<std::string> options = {})
    {
        return Run(VOXTREL_RENDER_TOOL, song, std::move(options));
    }
    // The songs that are listened to: the Release copy sings them with this build's voice, as the
    // sanitised Debug engine takes many times longer over a song.
    ProgramResult Sing(const std::string& song, std::vector<std::string> options = {})
    {
        options.insert(options.end(), {"--voice", VOXTREL_DEFAULT_VOICE});
        return Run(VOXTREL_RELEASE_RENDER_TOOL, song, std::move(options));
    }

    std::string Out() const { return folder_.File("out.wav"); }

    test::TempFolder folder_{"real-songs"};

private:
    ProgramResult Run(const std::string& program, const std::string& song, std::vector<std::string> options)
    {
        std::vector<std::string> arguments = {program, song, Out()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return test::RunProgram(arguments);
    }
};

TEST_F(RealSongsTest, ASongThatSingsNothingFailsAndWritesNothing)
{
    const struct
    {
        const char* what;
        std::string song;
        std::vector<std::string> options;
        std::vector<std::string> messages;
    } cases[] = {
        {"no lyrics", Song({Note("A3", 4) + Note("C4", 4)}), {}, {"sings nothing: it has no lyrics"}},
        {"German lyrics",
         Song({Note("A3", 4, Lyric("ich", "de")) + Note("C4", 4, Lyric("bin", "de"))}),
         {},
         {"2 notes in de are not sung: the voice sings ja-JP, en-US, zh-CN, zh-TW, ko-KR, fr-FR\n",
          "sings nothing: none of its lyrics is in a language that is sung"}},
        {"Japanese lyrics without a language, read as English",
         Song({Note("A3", 4, Lyric("さ")) + Note("C4", 4, Lyric("く"))}),
         {"--languages", "en-US"},
         {"2 notes have lyrics that cannot be read as en-US and are not sung\n",
          "sings nothing: none of its lyrics can be read as en-US"}},
        {"English lyrics left out by --languages",
         Song({Note("A3", 8, Lyric("sing", "en-US"))}),
         {"--languages", "ja-JP"},
         {"1 note in en-US is not sung: --languages names only ja-JP\n", "sings nothing"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProgramResult result = Render(folder_.Write("song.musicxml", c.song), c.options);
        EXPECT_EQ(result.status, 1);
        for (const std::string& message : c.messages)
            EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
}

TEST_F(RealSongsTest, LyricsWithoutALanguageAreReadInTheirScriptsLanguage)
{
    const std::string guessed = "lyrics without a language read as ";
    const struct
    {
        const char* what;
        std::string song;
        std::vector<std::string> options;
        std::string said; // empty: nothing guessed
    } cases[] = {
        {"English", Song({Note("A3", 4, Lyric("sing")) + Note("C4", 4, Lyric("love"))}), {}, "en-US"},
        {"French",
         Song({Note("A3", 4, Lyric("Frère")) + Note("C4", 4, Lyric("Jacques")),
               Note("D4", 4, Lyric("dormez")) + Note("E4", 4, Lyric("vous"))}),
         {},
         "fr-FR"},
        {"Korean", Song({Note("A3", 4, Lyric("작")) + Note("C4", 4, Lyric("은"))}), {}, "ko-KR"},
        {"--languages decides",
         Song({Note("A3", 4, Lyric("sing")) + Note("C4", 4, Lyric("love"))}),
         {"--languages", "en-US"},
         ""},
        {"a file with its language",
         Song({Note("A3", 4, Lyric("sing", "en-US")) + Note("C4", 4, Lyric("love", "en-US"))}),
         {},
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProgramResult result = Sing(folder_.Write("song.musicxml", c.song), c.options);
        ASSERT_EQ(result.status, 0) << result.errors;
        if (c.said.empty())
            EXPECT_EQ(result.errors.find(guessed), std::string::npos) << result.errors;
        else
            EXPECT_NE(result.errors.find(guessed + c.said + "; --languages sets it\n"), std::string::npos)
                << result.errors;
        // Every note is sung in the language it was read as: none is unreadable there.
        EXPECT_EQ(result.errors.find("not sung"), std::string::npos) << result.errors;
    }
}

TEST_F(RealSongsTest, JapaneseNotesAreSungAndGermanOnesReported)
{
    // ja, de, ja, de: two seconds each.
    const std::string song = Song({Note("A3", 4, Lyric("あ", "ja")) + Note("C4", 4, Lyric("ich", "de")),
                                   Note("E4", 4, Lyric("い", "ja")) + Note("G4", 4, Lyric("bin", "de"))});
    const ProgramResult result = Sing(folder_.Write("mixed.musicxml", song));
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.errors.find("2 notes in de are not sung: the voice sings ja-JP, en-US, zh-CN, zh-TW, ko-KR, "
                                 "fr-FR\n"),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("wrote " + Out() + " (8.00 s): 2 notes sung, 2 not sung (2 in de"), std::string::npos)
        << result.errors;
    const Wav wav = ReadWav(Out());
    const auto track = test::TrackPitch(Out());
    EXPECT_NEAR(PitchBetween(track, 0.4, 1.6), 57.0, 0.2);
    EXPECT_NEAR(PitchBetween(track, 4.4, 5.6), 64.0, 0.2);
    // The German notes are rests.
    EXPECT_GT(Onset(wav, 2.5), 3.5);
    EXPECT_GT(Onset(wav, 6.5), 8.0);
}

TEST_F(RealSongsTest, TimeZeroIsTheScoresFirstWrittenBeat)
{
    // A first note on beat 1: sound within 0.1 s (its consonant may start at 0).
    const std::string downbeat =
        folder_.Write("downbeat.musicxml", Song({Note("A3", 4, Lyric("か")) + Note("C4", 4, Lyric("あ"))}));
    ProgramResult result = Sing(downbeat);
    ASSERT_EQ(result.status, 0) << result.errors;
    Wav wav = ReadWav(Out());
    EXPECT_LE(Onset(wav, 0.0), 0.1);
    // Two notes of 2 s and their release.
    EXPECT_GE(Seconds(wav), 4.0);
    EXPECT_LE(Seconds(wav), 4.5);
    // The engine's own timeline: a measure of silence before and after the song.
    result = Sing(downbeat, {"--keep-lead-in"});
    ASSERT_EQ(result.status, 0) << result.errors;
    wav = ReadWav(Out());
    EXPECT_NEAR(Seconds(wav), 12.0, kFrame);
    EXPECT_GT(Onset(wav, 0.0), 3.5);

    // A pickup of one beat: an eighth note and an eighth rest, then the first full measure.
    const std::string pickup = folder_.Write(
        "pickup.musicxml", Song({Note("A3", 1, Lyric("あ")) + Rest(1), Note("C4", 4, Lyric("あ")) + Rest(4)}));
    result = Sing(pickup);
    ASSERT_EQ(result.status, 0) << result.errors;
    wav = ReadWav(Out());
    EXPECT_LE(Onset(wav, 0.0), kFrame);
    EXPECT_NEAR(Onset(wav, 0.75), 1.0, kFrame);
    EXPECT_NEAR(Seconds(wav), 5.0, kFrame);
}

TEST_F(RealSongsTest, TempoMarksInThePianoPartAreSung)
{
    // The voice holds a whole note a measure; the piano alone marks 60, then 120 from measure 5.
    const char* const pitches[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"};
    const char* const lyrics[] = {"さ", "く", "ら", "さ", "く", "ら", "や", "よ"};
    std::vector<std::string> voice;
    std::vector<std::string> piano;
    for (size_t m = 0; m < 8; ++m)
    {
        voice.push_back(Note(pitches[m], 8, Lyric(lyrics[m], "ja")));
        piano.push_back((m == 4 ? Tempo(120) : "") + Note("C3", 4) + Note("G3", 4) +
                        "<backup><duration>8</duration></backup>" + Note("E3", 8));
    }
    voice.push_back(Rest(8));
    piano.push_back(Rest(8));
    const std::string song =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\"><part-list>"
        "<score-part id=\"P1\"><part-name>Voice</part-name></score-part><score-part id=\"P2\"><part-name>Piano"
        "</part-name></score-part></part-list>" +
        Part("P1", voice, kAttributes) + Part("P2", piano, kAttributes + Tempo(60)) + "</score-partwise>";
    const ProgramResult result = Sing(folder_.Write("piano.musicxml", song));
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.errors.find("tempo 60, then 120 beats per minute"), std::string::npos) << result.errors;
    const Wav wav = ReadWav(Out());
    // Four measures of 4 s, four of 2 s, the closing rest of 2 s.
    EXPECT_NEAR(Seconds(wav), 26.0, kFrame);
    const auto track = test::TrackPitch(Out());
    const double starts[] = {0, 4, 8, 12, 16, 18, 20, 22, 24};
    for (size_t m = 0; m < 8; ++m)
    {
        const double length = starts[m + 1] - starts[m];
        const int midi = 12 * (pitches[m][1] - '0' + 1) + std::string("C D EF G A B").find(pitches[m][0]);
        EXPECT_NEAR(PitchBetween(track, starts[m] + 0.2 * length, starts[m + 1] - 0.2 * length), midi, 0.2)
            << "measure " << m + 1;
    }
}

// The first two formants of one of the default voice's own renderings, in its steady middle.
test::Formants RenderingFormants(const std::string& vowel)
{
    return test::SteadyMiddleFormants(ReadWav(std::string(VOXTREL_VOICE_RENDERINGS) + "/ja_JP_" + vowel + ".wav"));
}

TEST_F(RealSongsTest, VerseOneIsSungUnlessAnotherIsAskedFor)
{
    // Verse 2 is written first, as some programs do.
    const std::string song = folder_.Write(
        "verses.musicxml", Song({Note("A2", 4, Lyric("い", "ja", "2") + Lyric("あ", "ja", "1")) + Rest(4)}));
    const struct
    {
        std::vector<std::string> options;
        const char* vowel;
    } cases[] = {{{}, "a"}, {{"--verse", "2"}, "i"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vowel);
        const ProgramResult result = Sing(song, c.options);
        ASSERT_EQ(result.status, 0) << result.errors;
        const Wav wav = ReadWav(Out());
        const test::Formants sung = test::MeasureFormants(wav.samples, wav.rate, 0.5, 1.5);
        const test::Formants spoken = RenderingFormants(c.vowel);
        EXPECT_NEAR(sung.f1, spoken.f1, 0.15 * spoken.f1);
        EXPECT_NEAR(sung.f2, spoken.f2, 0.15 * spoken.f2);
    }
}

// cmake --install puts the program, the default voice and the dictionaries under a prefix; the
// installed program sings from any working folder with the data installed beside it.
TEST(InstalledRender, SingsWithTheDataBesideIt)
{
    const test::TempFolder folder("installed-render");
    const std::string prefix = folder.File("prefix");
    const ProgramResult install =
        test::RunProgram({VOXTREL_CMAKE, "--install", VOXTREL_BUILD_FOLDER, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.output << install.errors;
    const std::string program = prefix + "/bin/voxtrel-render";
    const std::string song = folder.Write("song.musicxml", Song({Note("A3", 4, Lyric("あ")) + Rest(4)}));
    const std::string work = folder.File("work");
    std::filesystem::create_directories(work);
    // Run from another folder, with a relative output.
    const ProgramResult sung =
        test::RunProgram({"/bin/sh", "-c", "cd '" + work + "' && exec '" + program + "' '" + song + "' out.wav"});
    ASSERT_EQ(sung.status, 0) << sung.errors;
    EXPECT_GE(Seconds(ReadWav(work + "/out.wav")), 4.0);

    // The data it uses is the installed copy: spoil each and the program names it.
    std::filesystem::remove(work + "/out.wav");
    const std::string voice = prefix + "/share/voxtrel/voices/Default.voice";
    std::ofstream(voice, std::ios::trunc) << "not a voice";
    ProgramResult spoiled = test::RunProgram({program, song, work + "/out.wav"});
    EXPECT_EQ(spoiled.status, 1);
    EXPECT_NE(spoiled.errors.find("cannot load the voice " + voice), std::string::npos) << spoiled.errors;
    const std::string dictionaries = prefix + "/share/voxtrel/dict";
    std::filesystem::remove_all(dictionaries);
    std::filesystem::create_directories(dictionaries);
    spoiled = test::RunProgram({program, song, work + "/out.wav", "--voice", VOXTREL_DEFAULT_VOICE});
    EXPECT_EQ(spoiled.status, 1);
    EXPECT_NE(spoiled.errors.find("from " + dictionaries), std::string::npos) << spoiled.errors;
    EXPECT_FALSE(std::filesystem::exists(work + "/out.wav"));
}

} // namespace
} // namespace hvsinger2
