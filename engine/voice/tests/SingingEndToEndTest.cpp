// A song sung end to end through the public classes: MusicXML read, lyrics analysed with the
// installed dictionaries, sung by the synthetic voice loaded from a voice file into a 48 kHz 16-bit
// WAV file, which an independent pitch tracker (aubiopitch) then listens to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/Aubiopitch.h"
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

// YIN over 2048 samples every 256. The synthetic voice's flat spectrum makes its excitation pulses
// single samples, a fractional period apart, so the tracker needs its loosest tolerance; and the
// voice is quiet, so nothing is taken for silence.
std::vector<test::PitchEstimate> TrackPitch(const std::string& wav)
{
    return test::TrackPitch(wav, {"-p", "yin", "-l", "0.7", "-s", "-120", "-B", "2048", "-H", "256", "-u", "hertz"});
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
    const std::vector<test::PitchEstimate> estimates = TrackPitch(wav);
    ASSERT_FALSE(estimates.empty());
    for (const SongNote& note : kNotes)
    {
        SCOPED_TRACE(note.beat);
        const double begin = (kLeadingRestBeats + note.beat + 0.15 * note.beats) * kBeat;
        const double end = (kLeadingRestBeats + note.beat + 0.9 * note.beats) * kBeat;
        std::vector<double> heard;
        for (const test::PitchEstimate& estimate : estimates)
        {
            if (estimate.seconds >= begin && estimate.seconds <= end && estimate.pitch > 0.0)
                heard.push_back(estimate.pitch);
        }
        ASSERT_GE(heard.size(), 10u);
        const double expected = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
        EXPECT_NEAR(1200.0 * std::log2(Median(heard) / expected), 0.0, 20.0);
    }
}

} // namespace
} // namespace hvsinger2
