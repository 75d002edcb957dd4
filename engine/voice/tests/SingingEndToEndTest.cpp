// A song sung end to end through the public classes: MusicXML read, lyrics analysed with the
// installed dictionaries, sung by the synthetic voice loaded from a voice file into a 48 kHz 16-bit
// WAV file, which an independent pitch tracker (aubiopitch) then listens to.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/ImageBytes.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/SyntheticSong.h"
#include "engine/testing/TempFolder.h"

namespace hvsinger2
{
namespace
{

// The song as written in song.musicxml, restated by hand: 4/4 at 160 crotchets a minute, so a beat
// is 0.375 s. The analysis puts a rest of one measure before the first note and, as the last note
// ends on a bar line, one after it.
constexpr double kBeat = 60.0 / 160.0;
constexpr double kLeadingRestBeats = 4.0;
constexpr double kSongBeats = 4.0 + 20.0 + 4.0;

struct SongNote
{
    double beat;
    double beats;
    int midi;
};

constexpr SongNote kNotes[] = {
    {0, 1, 64},  {1, 1, 67},  {2, 1, 69},  {3, 1, 67},  {4, 1, 64},  {5, 1, 62},  {6, 1, 60},  {8, 1, 62},  {9, 1, 64},
    {10, 1, 67}, {11, 1, 69}, {12, 1, 72}, {13, 1, 71}, {14, 1, 69}, {15, 1, 67}, {16, 2, 64}, {18, 1, 62}, {19, 1, 60},
};

// Runs a program (no shell) and returns what it wrote to its standard output; std::runtime_error
// when it cannot start or does not exit with 0.
std::string RunProgram(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw std::runtime_error(arguments[0] + " does not start (./setup installs aubio-tools)");
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
    return output;
}

struct PitchEstimate
{
    double seconds;
    double hertz;
};

// YIN over 2048 samples every 256. The synthetic voice's flat spectrum makes its excitation pulses
// single samples, a fractional period apart, so the tracker needs its loosest tolerance; and the
// voice is quiet, so nothing is taken for silence.
std::vector<PitchEstimate> TrackPitch(const std::string& wav)
{
    std::istringstream lines(RunProgram(
        {"aubiopitch", "-i", wav, "-p", "yin", "-l", "0.7", "-s", "-120", "-B", "2048", "-H", "256", "-u", "hertz"}));
    std::vector<PitchEstimate> estimates;
    PitchEstimate estimate{};
    while (lines >> estimate.seconds >> estimate.hertz)
        estimates.push_back(estimate);
    return estimates;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST(SingingEndToEnd, AMusicXmlSongBecomesAWavFileAtTheScorePitches)
{
    test::SyntheticSong song(test::OnnxTestModelFolder());
    test::TempFolder folder("end-to-end");
    const std::string wav = folder.File("song.wav");
    HVSynthCondition condition;
    condition.SetSavingFile(wav, 0);
    ASSERT_EQ(song.GetSinger().Synthesize(condition, false), 0);

    const std::string bytes = test::ReadFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(test::LeAt<uint16_t>(bytes, 20), 1u);
    EXPECT_EQ(test::LeAt<uint16_t>(bytes, 22), 1u);
    EXPECT_EQ(test::LeAt<uint32_t>(bytes, 24), 48000u);
    EXPECT_EQ(test::LeAt<uint16_t>(bytes, 34), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const uint64_t samples = test::LeAt<uint32_t>(bytes, 40) / 2;
    EXPECT_EQ(bytes.size(), 44 + 2 * samples);
    EXPECT_EQ(samples, static_cast<uint64_t>(std::llround(kSongBeats * kBeat * 48000)));

    // Each note from just after its onset to just before the next consonant: the vowel sings on the
    // beat.
    const std::vector<PitchEstimate> estimates = TrackPitch(wav);
    ASSERT_FALSE(estimates.empty());
    for (const SongNote& note : kNotes)
    {
        SCOPED_TRACE(note.beat);
        const double begin = (kLeadingRestBeats + note.beat + 0.15 * note.beats) * kBeat;
        const double end = (kLeadingRestBeats + note.beat + 0.9 * note.beats) * kBeat;
        std::vector<double> heard;
        for (const PitchEstimate& estimate : estimates)
        {
            if (estimate.seconds >= begin && estimate.seconds <= end && estimate.hertz > 0.0)
                heard.push_back(estimate.hertz);
        }
        ASSERT_GE(heard.size(), 10u);
        const double expected = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
        EXPECT_NEAR(1200.0 * std::log2(Median(heard) / expected), 0.0, 20.0);
    }
}

} // namespace
} // namespace hvsinger2
