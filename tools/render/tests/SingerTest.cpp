// How the default voice sings, measured on what voxtrel-render writes: vibrato on long notes only,
// notes that still average their pitch, breath in the vowels (noise between the harmonics of the
// upper bands, a harmonic-to-noise ratio of a sung vowel rather than of a buzzer), vowels that move
// into each other, and short notes whose vowel outlasts their coda. Times are taken from the sound
// itself (the voiced runs aubiopitch finds, or the offset that best lays the score on the pitch
// track), never from where the song starts in the file.

#include "engine/dsp/FastFourierTransform.h"
#include "engine/foundation/FileStream.h"
#include "engine/foundation/WavHeader.h"
#include "engine/testing/Aubiopitch.h"
#include "engine/testing/RunProgram.h"
#include "engine/testing/SungAudio.h"
#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

struct Samples
{
    uint32_t rate = 0;
    std::vector<double> values;
};

Samples ReadSamples(const std::string& path)
{
    InputFile file(path);
    EXPECT_TRUE(file.IsOpen()) << path;
    WavHeader header;
    header.FromStream(file);
    EXPECT_EQ(header.GetBitsPerSample(), 16u);
    EXPECT_EQ(header.GetChannels(), 1u);
    std::vector<int16_t> raw(std::min<uint64_t>(header.GetDataSize(), file.GetRemainingBytes()) / 2);
    raw.resize(file.Read(raw.data(), raw.size() * 2) / 2);
    return {header.GetSamplingFrequency(), std::vector<double>(raw.begin(), raw.end())};
}

// A sung pitch, seconds and cents (MIDI × 100; 0 where unvoiced).
using Track = std::vector<std::pair<double, double>>;

Track CentsTrack(const std::string& wav)
{
    Track track;
    for (const test::PitchEstimate& estimate : test::TrackPitch(wav, {"-p", "yinfft", "-u", "midi"}))
        track.emplace_back(estimate.seconds, estimate.pitch * 100.0);
    return track;
}

// The pitch between two times, as a series; with `around`, only the estimates within three semitones
// of it (a consonant's noise next to the note can be taken for a pitch far above it).
std::vector<double> Between(const Track& track, double begin, double end, double around = 0.0)
{
    std::vector<double> cents;
    for (const auto& [time, value] : track)
        if (time >= begin && time <= end && value > 0.0 && (around == 0.0 || std::abs(value - around) < 300.0))
            cents.push_back(value);
    return cents;
}

double Mean(const std::vector<double>& values)
{
    return values.empty() ? NAN : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

struct Swing
{
    double mean;  // cents
    double depth; // cents, the amplitude of a sine of the same power
    double rate;  // Hz, from the crossings of the mean
};

Swing SwingOf(const std::vector<double>& cents, double seconds)
{
    const double mean = Mean(cents);
    double power = 0.0;
    size_t crossings = 0;
    size_t first = 0;
    size_t last = 0;
    for (size_t i = 0; i < cents.size(); ++i)
    {
        power += (cents[i] - mean) * (cents[i] - mean) / cents.size();
        if (i > 0 && (cents[i - 1] - mean) * (cents[i] - mean) < 0.0)
        {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    // Half cycles between the first crossing and the last, over the time between them: whole half
    // cycles only, however the window cuts the swing.
    const double between = static_cast<double>(last - first) * seconds / static_cast<double>(cents.size());
    const double rate = crossings < 3 ? crossings / 2.0 / seconds : (crossings - 1) / 2.0 / between;
    return {mean, std::sqrt(2.0 * power), rate};
}

// Voiced runs of the track (begin, end in seconds) at least `shortest` long; gaps up to 30 ms are
// bridged.
std::vector<std::pair<double, double>> VoicedRuns(const Track& track, double shortest)
{
    std::vector<std::pair<double, double>> runs;
    double begin = -1.0;
    double last = -1.0;
    for (const auto& [time, value] : track)
    {
        if (value <= 0.0)
            continue;
        if (begin < 0.0 || time - last > 0.03)
        {
            if (begin >= 0.0 && last - begin >= shortest)
                runs.emplace_back(begin, last);
            begin = time;
        }
        last = time;
    }
    if (begin >= 0.0 && last - begin >= shortest)
        runs.emplace_back(begin, last);
    return runs;
}

// The offset (seconds, in 5 ms steps within ±1.5 s) that lays the most voiced frames of the track
// within a semitone of the score's note, counting only the held part of each note (0.1 s in from
// either end, where the glides into the notes and the consonants between them are not). A range of
// offsets does about as well; its middle is taken.
double ScoreOffset(const Track& track, const std::vector<test::WrittenNote>& notes)
{
    std::vector<std::pair<double, size_t>> counts;
    size_t bestCount = 0;
    for (int step = -300; step <= 300; ++step)
    {
        const double offset = step * 0.005;
        size_t count = 0;
        size_t n = 0;
        for (const auto& [time, value] : track)
        {
            while (n < notes.size() && notes[n].end + offset <= time)
                ++n;
            if (n < notes.size() && value > 0.0 && notes[n].midi > 0 && time >= notes[n].begin + offset + 0.1 &&
                time < notes[n].end + offset - 0.1 && std::abs(value - notes[n].midi * 100.0) < 100.0)
                ++count;
        }
        counts.emplace_back(offset, count);
        bestCount = std::max(bestCount, count);
    }
    double first = NAN;
    double last = NAN;
    for (const auto& [offset, count] : counts)
        if (count >= bestCount * 0.995)
        {
            if (std::isnan(first))
                first = offset;
            last = offset;
        }
    return (first + last) / 2.0;
}

// Power spectrum (bins of rate / size) of a Hann-windowed stretch.
std::vector<double> Spectrum(const std::vector<double>& signal, size_t first, size_t size)
{
    FastFourierTransform fft(size);
    std::vector<double> real(size, 0.0);
    std::vector<double> imaginary(size, 0.0);
    for (size_t i = 0; i < size && first + i < signal.size(); ++i)
        real[i] = signal[first + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size));
    EXPECT_TRUE(fft.Forward(real.data(), imaginary.data()));
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = real[k] * real[k] + imaginary[k] * imaginary[k];
    return power;
}

// Harmonic-to-noise ratio in dB of a steady voiced stretch: the normalised autocorrelation r at the
// pitch period (searched within 3 % of it), 10 log10(r / (1 - r)), the median over 40 ms frames.
double HarmonicToNoise(const std::vector<double>& signal, uint32_t rate, double begin, double end, double hz)
{
    const size_t window = rate / 25;
    const double period = rate / hz;
    std::vector<double> ratios;
    for (size_t first = static_cast<size_t>(begin * rate);
         first + window + static_cast<size_t>(period * 1.05) < std::min(signal.size(), size_t(end * rate));
         first += window / 2)
    {
        double best = 0.0;
        for (auto lag = static_cast<size_t>(period * 0.97); lag <= static_cast<size_t>(period * 1.03) + 1; ++lag)
        {
            double xy = 0.0;
            double xx = 0.0;
            double yy = 0.0;
            for (size_t i = first; i < first + window; ++i)
            {
                xy += signal[i] * signal[i + lag];
                xx += signal[i] * signal[i];
                yy += signal[i + lag] * signal[i + lag];
            }
            if (xx > 0.0 && yy > 0.0)
                best = std::max(best, xy / std::sqrt(xx * yy));
        }
        best = std::min(best, 1.0 - 1e-9);
        ratios.push_back(10.0 * std::log10(best / (1.0 - best)));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? NAN : ratios[ratios.size() / 2];
}

// The offset of a stretch: its mean weighted by a Hann window, so that the part periods at its ends
// (which a plain mean counts as offset on a low note) fade out.
double HannMean(const std::vector<double>& signal, size_t first, size_t length)
{
    double sum = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < length && first + i < signal.size(); ++i)
    {
        const double weight = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / length);
        sum += signal[first + i] * weight;
        weights += weight;
    }
    return sum / weights;
}

double DecibelsOfFullScale(double value)
{
    return 20.0 * std::log10(std::abs(value) / 32768.0 + 1e-30);
}

// The largest offset of any 0.24 s of the rendering, taken every 10 ms.
double WorstOffset(const Samples& wav)
{
    const size_t length = wav.rate * 24 / 100;
    std::vector<double> weights(length);
    double total = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        weights[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 0.5) / length);
        total += weights[i];
    }
    double worst = 0.0;
    for (size_t first = 0; first + length <= wav.values.size(); first += wav.rate / 100)
    {
        double sum = 0.0;
        for (size_t i = 0; i < length; ++i)
            sum += wav.values[first + i] * weights[i];
        worst = std::max(worst, std::abs(sum / total));
    }
    return worst;
}

class SingerTest : public ::testing::Test
{
protected:
    // Renders the song into out.wav with this build's voice and returns its samples. The Release copy
    // of voxtrel-render sings: what is measured here is the voice, and a sanitised Debug engine takes
    // many times longer over it.
    Samples Render(const std::string& song, const std::string& languages = "ja-JP")
    {
        const test::ProgramResult result = test::RunProgram(
            {VOXTREL_RELEASE_RENDER_TOOL, song, Out(), "--languages", languages, "--voice", VOXTREL_DEFAULT_VOICE});
        EXPECT_EQ(result.status, 0) << result.errors;
        return ReadSamples(Out());
    }

    std::string Out() const { return folder_.File("out.wav"); }

    test::TempFolder folder_{"singer"};
};

// A one-part score at tempo 60 with four divisions per quarter (0.25 s each): a rest of a second,
// then the notes (pitch, lyric, divisions), each followed by a rest of `rest` divisions (a second),
// the lyrics in `language`.
std::string Song(const std::vector<std::tuple<std::string, std::string, int>>& notes, int rest = 4,
                 const std::string& language = "ja")
{
    std::string song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
                       "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4</divisions></attributes>"
                       "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>4</duration></note>";
    for (const auto& [pitch, lyric, length] : notes)
        song += "<note><pitch><step>" + pitch.substr(0, 1) + "</step><octave>" + pitch.substr(1) +
                "</octave></pitch><duration>" + std::to_string(length) + "</duration><lyric><text xml:lang=\"" +
                language + "\">" + lyric + "</text></lyric></note><note><rest/><duration>" + std::to_string(rest) +
                "</duration></note>";
    return song + "</measure></part></score-partwise>";
}

// The same, sung legato: the notes follow each other with no rest between, and a rest of a second ends them.
std::string LegatoSong(const std::vector<std::tuple<std::string, std::string, int>>& notes)
{
    std::string song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
                       "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4</divisions></attributes>"
                       "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>4</duration></note>";
    for (const auto& [pitch, lyric, length] : notes)
        song += "<note><pitch><step>" + pitch.substr(0, 1) + "</step><octave>" + pitch.substr(1) +
                "</octave></pitch><duration>" + std::to_string(length) + "</duration><lyric><text xml:lang=\"ja\">" +
                lyric + "</text></lyric></note>";
    return song + "<note><rest/><duration>4</duration></note></measure></part></score-partwise>";
}

TEST_F(SingerTest, LongNotesSwingAndShortNotesHoldTheirPitch)
{
    // A4 for 2 s, then two notes of 0.25 s, each on its own between rests.
    const Samples wav =
        Render(folder_.Write("vibrato.musicxml", Song({{"A4", "あ", 8}, {"C5", "あ", 1}, {"E4", "お", 1}})));
    ASSERT_EQ(wav.rate, 48000u);
    const Track track = CentsTrack(Out());
    const auto runs = VoicedRuns(track, 0.15);
    ASSERT_EQ(runs.size(), 3u);
    const double pitches[] = {6900.0, 7200.0, 6400.0};

    const auto& [begin, end] = runs[0];
    EXPECT_NEAR(end - begin, 2.0, 0.1);
    // The vibrato has settled from 0.5 s on; whole cycles are averaged only roughly, so the window
    // runs over many of them.
    const Swing swing = SwingOf(Between(track, begin + 0.5, end - 0.1), end - 0.1 - begin - 0.5);
    EXPECT_NEAR(swing.mean, pitches[0], 10.0);
    EXPECT_GE(swing.depth, 30.0);
    EXPECT_LE(swing.depth, 50.0);
    EXPECT_GE(swing.rate, 5.0);
    EXPECT_LE(swing.rate, 6.0);
    // Before the vibrato starts the note is steady.
    EXPECT_LT(SwingOf(Between(track, begin + 0.03, begin + 0.2), 0.17).depth, 8.0);

    for (size_t n = 1; n < 3; ++n)
    {
        SCOPED_TRACE("short note " + std::to_string(n));
        const Swing still =
            SwingOf(Between(track, runs[n].first + 0.02, runs[n].second - 0.02), runs[n].second - runs[n].first - 0.04);
        EXPECT_NEAR(still.mean, pitches[n], 10.0);
        EXPECT_LT(still.depth, 8.0);
    }
}

TEST_F(SingerTest, TheExampleSongSwingsOnItsLongNotesAndAveragesEveryNote)
{
    const Samples wav = Render(VOXTREL_EXAMPLE_SONG);
    ASSERT_FALSE(wav.values.empty());
    // Tempo 120 with one division per quarter note.
    const std::vector<test::WrittenNote> notes = test::ReadWrittenNotes(test::ReadFile(VOXTREL_EXAMPLE_SONG), 0.5);
    const Track track = CentsTrack(Out());
    const double offset = ScoreOffset(track, notes);

    size_t longNotes = 0;
    for (const test::WrittenNote& note : notes)
    {
        const double length = note.end - note.begin;
        if (note.midi == 0 || length < 0.4)
            continue;
        SCOPED_TRACE("note " + std::to_string(note.midi) + " at " + std::to_string(note.begin) + " s");
        const double begin = note.begin + offset;
        const double end = note.end + offset;
        const Swing held = SwingOf(Between(track, begin + 0.1, end - 0.1, note.midi * 100.0), length - 0.2);
        EXPECT_NEAR(held.mean, note.midi * 100.0, 10.0);
        if (length < 0.9)
            continue;
        ++longNotes;
        const Swing swing = SwingOf(Between(track, begin + 0.45, end - 0.1, note.midi * 100.0), length - 0.55);
        EXPECT_GE(swing.depth, 30.0);
        EXPECT_LE(swing.depth, 50.0);
        EXPECT_GE(swing.rate, 5.0);
        EXPECT_LE(swing.rate, 6.0);
    }
    EXPECT_GE(longNotes, 4u);
    // No offset anywhere, held notes, joins, consonants and the ends of phrases alike.
    EXPECT_LT(DecibelsOfFullScale(WorstOffset(wav)), -60.0);
}

// The energy halfway between the harmonics of f0 above 12 kHz against the energy on them (dB), three
// bins each, in a power spectrum of 8192 samples (0.17 s): near 0 where noise fills the band, far below
// where a comb of pulse harmonics runs through it.
double UpperBreath(const std::vector<double>& power, uint32_t rate, double f0)
{
    const size_t size = 2 * (power.size() - 1);
    const auto bin = [&](double hz) { return static_cast<size_t>(std::lround(hz * size / rate)); };
    double on = 0.0;
    double between = 0.0;
    for (int h = static_cast<int>(12000.0 / f0) + 1; (h + 1) * f0 < 23000.0; ++h)
        for (int d = -1; d <= 1; ++d)
        {
            on += power[bin(h * f0) + d];
            between += power[bin((h + 0.5) * f0) + d];
        }
    return 10.0 * std::log10(between / on);
}

TEST_F(SingerTest, VowelsBreatheAndTheirUpperBandsAreMostlyNoise)
{
    const Samples wav = Render(folder_.Write("breath.musicxml", Song({{"A3", "あ", 4}, {"A3", "い", 4}})));
    const Track track = CentsTrack(Out());
    const auto runs = VoicedRuns(track, 0.5);
    ASSERT_EQ(runs.size(), 2u);
    constexpr double kHz = 220.0;
    for (const auto& [begin, end] : runs)
    {
        SCOPED_TRACE("vowel at " + std::to_string(begin) + " s");
        // The vowel's core before its vibrato starts: the pitch is steady there.
        const double hnr = HarmonicToNoise(wav.values, wav.rate, begin + 0.06, begin + 0.26, kHz);
        EXPECT_GE(hnr, 15.0);
        EXPECT_LE(hnr, 25.0);

        constexpr size_t kSize = 8192;
        const std::vector<double> power = Spectrum(wav.values, static_cast<size_t>((begin + 0.08) * wav.rate), kSize);
        EXPECT_NEAR(UpperBreath(power, wav.rate, kHz), 0.0, 6.0);
    }
}

TEST_F(SingerTest, ANoteIsReachedByAGlide)
{
    // A3, E4 and A3 again for 0.5 s each, legato: a step of seven semitones up, then down.
    Render(folder_.Write("glide.musicxml", LegatoSong({{"A3", "あ", 2}, {"E4", "あ", 2}, {"A3", "あ", 2}})));
    const Track track = CentsTrack(Out());
    const auto runs = VoicedRuns(track, 1.2);
    ASSERT_EQ(runs.size(), 1u);
    const double pitches[] = {5700.0, 6400.0, 5700.0};
    for (size_t n = 1; n < 3; ++n)
    {
        SCOPED_TRACE("step into note " + std::to_string(n));
        const double join = runs[0].first + 0.5 * n;
        const double from = pitches[n - 1];
        const double step = pitches[n] - from;
        // The times at which the pitch has come a tenth and nine tenths of the way.
        double tenth = NAN;
        double ninetieth = NAN;
        for (const auto& [time, cents] : track)
        {
            if (time < join - 0.15 || time > join + 0.25 || cents <= 0.0)
                continue;
            const double along = (cents - from) / step;
            if (std::isnan(tenth) && along > 0.1)
                tenth = time;
            if (std::isnan(ninetieth) && along > 0.9)
                ninetieth = time;
        }
        ASSERT_FALSE(std::isnan(tenth) || std::isnan(ninetieth));
        EXPECT_GE(ninetieth - tenth, 0.040);
        EXPECT_LE(ninetieth - tenth, 0.100);
        // Settled on the note once the glide is over.
        EXPECT_NEAR(Mean(Between(track, join + 0.2, join + 0.4)), pitches[n], 10.0);
    }
}

// The stretches (first, end sample) where 5 ms frames run louder than -45 dBFS for at least 0.1 s.
std::vector<std::pair<size_t, size_t>> LoudRuns(const Samples& wav)
{
    const size_t hop = wav.rate / 200;
    std::vector<std::pair<size_t, size_t>> runs;
    size_t first = 0;
    bool loud = false;
    for (size_t at = 0; at + hop <= wav.values.size(); at += hop)
    {
        double power = 0.0;
        for (size_t i = at; i < at + hop; ++i)
            power += wav.values[i] * wav.values[i] / hop;
        const bool now = 10.0 * std::log10(power / (32768.0 * 32768.0) + 1e-30) > -45.0;
        if (now && !loud)
            first = at;
        if (!now && loud && at - first >= wav.rate / 10)
            runs.emplace_back(first, at);
        loud = now;
    }
    return runs;
}

TEST_F(SingerTest, FromC3ToC6EachVowelKeepsItsLevelAndShapeWithNothingBelowItsPitch)
{
    // あいうえお on a scale from C3 to C6, 0.5 s each with rests of 0.25 s between.
    const char* const vowels[] = {"あ", "い", "う", "え", "お"};
    const char* const pitches[] = {"C3", "E3", "G3", "A3", "C4", "E4", "G4", "A4", "C5", "E5", "G5", "A5", "C6"};
    constexpr size_t kA4 = 7;
    constexpr size_t kC6 = 12;
    const double midi[] = {48, 52, 55, 57, 60, 64, 67, 69, 72, 76, 79, 81, 84};
    std::vector<std::tuple<std::string, std::string, int>> notes;
    for (const char* pitch : pitches)
        for (const char* vowel : vowels)
            notes.emplace_back(pitch, vowel, 2);
    const Samples wav = Render(folder_.Write("levels.musicxml", Song(notes, 1)));
    const auto runs = LoudRuns(wav);
    ASSERT_EQ(runs.size(), notes.size());
    std::vector<double> levels;
    // Per note, the levels of its harmonics below 4 kHz (dB) against its strongest one: the shape of
    // the vowel's spectrum as its harmonics sample it.
    std::vector<std::vector<double>> shapes;
    for (size_t n = 0; n < runs.size(); ++n)
    {
        SCOPED_TRACE(std::string(pitches[n / 5]) + " " + vowels[n % 5]);
        const double f0 = 440.0 * std::pow(2.0, (midi[n / 5] - 69.0) / 12.0);
        // Level (dBFS) and offset over the middle 0.24 s of the note.
        const size_t half = wav.rate * 12 / 100;
        const size_t middle = (runs[n].first + runs[n].second) / 2;
        double power = 0.0;
        for (size_t i = middle - half; i < middle + half; ++i)
            power += wav.values[i] * wav.values[i];
        levels.push_back(10.0 * std::log10(power / (2 * half) / (32768.0 * 32768.0)));
        EXPECT_NEAR(levels[n], levels[n % 5], 6.0);
        EXPECT_LT(DecibelsOfFullScale(HannMean(wav.values, middle - half, 2 * half)), -60.0);
        // Breath in the vowel's core before its vibrato, up to A4 (above it the pulses' rounding to
        // whole samples blurs い and う as much as the breath does).
        if (n / 5 <= kA4)
        {
            const double hnr =
                HarmonicToNoise(wav.values, wav.rate, static_cast<double>(runs[n].first) / wav.rate + 0.06,
                                static_cast<double>(runs[n].first) / wav.rate + 0.26, f0);
            EXPECT_GE(hnr, 15.0);
            EXPECT_LE(hnr, 25.0);
        }

        constexpr size_t kSize = 8192;
        const std::vector<double> spectrum = Spectrum(wav.values, middle - kSize / 2, kSize);
        const auto energy = [&](double from, double to)
        {
            double sum = 1e-30;
            for (size_t k = 0; k < spectrum.size(); ++k)
            {
                const double at = static_cast<double>(k) * wav.rate / kSize;
                if (at >= from && at < to)
                    sum += spectrum[k];
            }
            return sum;
        };
        // Nothing of note below the fundamental: a formant under it must not show the noise there,
        // nor may the pulses' offset.
        EXPECT_LT(10.0 * std::log10(energy(0.0, 0.8 * f0) / energy(0.0, wav.rate / 2.0)), -40.0);
        // Above 12 kHz mostly noise at every pitch.
        EXPECT_NEAR(UpperBreath(spectrum, wav.rate, f0), 0.0, 6.0);
        std::vector<double> shape;
        for (int h = 1; h * f0 < 4000.0; ++h)
            shape.push_back(10.0 * std::log10(energy(0.9 * h * f0, 1.1 * h * f0)));
        const double strongest = *std::max_element(shape.begin(), shape.end());
        for (double& value : shape)
            value -= strongest;
        shapes.push_back(shape);
    }
    // On high notes too the vowels stay apart: any two differ by 6 dB or more on one harmonic at least.
    for (const size_t row : {kA4, kC6})
        for (size_t a = 0; a < 5; ++a)
            for (size_t b = a + 1; b < 5; ++b)
            {
                SCOPED_TRACE(std::string(pitches[row]) + " " + vowels[a] + " against " + vowels[b]);
                double apart = 0.0;
                for (size_t h = 0; h < shapes[row * 5 + a].size(); ++h)
                    apart = std::max(apart, std::abs(shapes[row * 5 + a][h] - shapes[row * 5 + b][h]));
                EXPECT_GE(apart, 6.0);
            }
}

TEST_F(SingerTest, EveryLanguageKeepsItsLevelFromC3ToC6WithNothingBelowItsPitch)
{
    // Words of the other languages at C3 and C6, 0.5 s each with rests of 0.25 s between.
    const std::pair<const char*, std::vector<const char*>> languages[] = {
        {"en-US", {"friend", "moon", "way"}},
        {"fr-FR", {"lune", "peu"}},
        {"ko-KR", {"으", "이"}},
        {"zh-CN", {"绿", "五"}},
    };
    for (const auto& [language, words] : languages)
    {
        std::vector<std::tuple<std::string, std::string, int>> notes;
        for (const char* pitch : {"C3", "C6"})
            for (const char* word : words)
                notes.emplace_back(pitch, word, 2);
        const Samples wav = Render(folder_.Write("words.musicxml", Song(notes, 1, language)), language);
        const auto runs = LoudRuns(wav);
        ASSERT_EQ(runs.size(), notes.size()) << language;
        std::vector<double> levels;
        for (size_t n = 0; n < runs.size(); ++n)
        {
            SCOPED_TRACE(std::string(language) + " " + words[n % words.size()] + (n < words.size() ? " C3" : " C6"));
            const double f0 = n < words.size() ? 130.81 : 1046.5;
            // The middle of the note: its vowel.
            const size_t middle = (runs[n].first + runs[n].second) / 2;
            constexpr size_t kSize = 8192;
            const std::vector<double> spectrum = Spectrum(wav.values, middle - kSize / 2, kSize);
            double below = 1e-30;
            double all = 1e-30;
            for (size_t k = 0; k < spectrum.size(); ++k)
            {
                all += spectrum[k];
                if (static_cast<double>(k) * wav.rate / kSize < 0.8 * f0)
                    below += spectrum[k];
            }
            levels.push_back(10.0 * std::log10(all));
            EXPECT_NEAR(levels[n], levels[n % words.size()], 6.0);
            EXPECT_LT(10.0 * std::log10(below / all), -40.0);
        }
    }
}

TEST_F(SingerTest, JoinedVowelsKeepTheirLevel)
{
    // あいうえお legato on A3, 0.5 s each.
    const Samples wav = Render(folder_.Write(
        "joins.musicxml",
        LegatoSong({{"A3", "あ", 2}, {"A3", "い", 2}, {"A3", "う", 2}, {"A3", "え", 2}, {"A3", "お", 2}})));
    const auto runs = VoicedRuns(CentsTrack(Out()), 2.0);
    ASSERT_EQ(runs.size(), 1u);
    // The level (dB) of five pitch periods (23 ms) from `time` on: whole periods, so that the pulses
    // counted do not depend on where the window falls.
    const auto level = [&](double time)
    {
        const size_t first = static_cast<size_t>(time * wav.rate);
        const size_t length = wav.rate * 5 / 220;
        double power = 0.0;
        for (size_t i = first; i < first + length; ++i)
            power += wav.values[i] * wav.values[i];
        return 10.0 * std::log10(power / length + 1e-30);
    };
    for (int n = 1; n < 5; ++n)
    {
        SCOPED_TRACE("join " + std::to_string(n));
        const double join = runs[0].first + 0.5 * n;
        // The two vowels' steady levels, then every 10 ms step across the join.
        double before = 0.0;
        double after = 0.0;
        for (int k = 0; k < 10; ++k)
        {
            before += level(join - 0.3 + 0.01 * k) / 10.0;
            after += level(join + 0.2 + 0.01 * k) / 10.0;
        }
        EXPECT_NEAR(after, before, 2.0);
        for (double time = join - 0.1; time < join + 0.1; time += 0.01)
        {
            EXPECT_NEAR(level(time + 0.01), level(time), 2.0) << "at " << time - join << " s";
            // Nor does the join sink between them (vowels whose formants lie apart lose level in
            // their blend).
            EXPECT_GT(level(time), std::min(before, after) - 1.5) << "at " << time - join << " s";
        }
    }
}

// The log energy of 40 bands 125 Hz apart, 250 Hz wide, from 0 to 5 kHz (wide enough to hold a
// harmonic at any pitch of a low voice) of the 1024 samples around `centre`, less its mean: the
// shape of the spectrum, not its level.
std::vector<double> BandShape(const Samples& wav, double centre)
{
    constexpr size_t kSize = 1024;
    const std::vector<double> power = Spectrum(wav.values, static_cast<size_t>(centre * wav.rate) - kSize / 2, kSize);
    std::vector<double> shape(40, 0.0);
    for (size_t b = 0; b < shape.size(); ++b)
    {
        double sum = 1e-3;
        for (size_t k = 0; k < power.size(); ++k)
        {
            const double hz = static_cast<double>(k) * wav.rate / kSize;
            if (hz >= b * 125.0 && hz < b * 125.0 + 250.0)
                sum += power[k];
        }
        shape[b] = std::log(sum);
    }
    const double mean = Mean(shape);
    for (double& value : shape)
        value -= mean;
    return shape;
}

// The time (seconds) the band shape takes, in 5 ms frames from `begin` to `end`, to come from a tenth
// to nine tenths of the way from `from` to `to`; NaN when it does not get there.
double MoveTime(const Samples& wav, const std::vector<double>& from, const std::vector<double>& to, double begin,
                double end)
{
    const auto progress = [&](double time)
    {
        const std::vector<double> shape = BandShape(wav, time);
        double along = 0.0;
        double whole = 0.0;
        for (size_t k = 0; k < shape.size(); ++k)
        {
            along += (shape[k] - from[k]) * (to[k] - from[k]);
            whole += (to[k] - from[k]) * (to[k] - from[k]);
        }
        return along / whole;
    };
    double tenth = NAN;
    double ninetieth = NAN;
    for (double time = begin; time < end; time += 0.005)
    {
        const double p = progress(time);
        if (std::isnan(tenth) && p > 0.1)
            tenth = time;
        if (std::isnan(ninetieth) && p > 0.9)
            ninetieth = time;
    }
    return ninetieth - tenth;
}

TEST_F(SingerTest, AVowelMovesIntoTheNextOverFortyToEightyMilliseconds)
{
    // あ then い, a second each on A3, sung legato.
    const std::string song =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
        "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4</divisions></attributes>"
        "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>4</duration></note>"
        "<note><pitch><step>A</step><octave>3</octave></pitch><duration>4</duration>"
        "<lyric><text xml:lang=\"ja\">あ</text></lyric></note>"
        "<note><pitch><step>A</step><octave>3</octave></pitch><duration>4</duration>"
        "<lyric><text xml:lang=\"ja\">い</text></lyric></note><note><rest/><duration>4</duration></note>"
        "</measure></part></score-partwise>";
    const Samples wav = Render(folder_.Write("transition.musicxml", song));
    const auto runs = VoicedRuns(CentsTrack(Out()), 1.5);
    ASSERT_EQ(runs.size(), 1u);
    const double join = runs[0].first + 1.0;
    // Each vowel's shape, averaged over 0.3 s of its steady part.
    std::vector<double> from(40, 0.0);
    std::vector<double> to(40, 0.0);
    for (int f = 0; f < 60; ++f)
    {
        const std::vector<double> a = BandShape(wav, join - 0.7 + f * 0.005);
        const std::vector<double> b = BandShape(wav, join + 0.4 + f * 0.005);
        for (size_t k = 0; k < 40; ++k)
        {
            from[k] += a[k] / 60.0;
            to[k] += b[k] / 60.0;
        }
    }
    const double move = MoveTime(wav, from, to, join - 0.3, join + 0.3);
    EXPECT_GE(move, 0.040);
    EXPECT_LE(move, 0.080);
}

TEST_F(SingerTest, AConsonantMovesIntoItsVowelOverFortyToEightyMilliseconds)
{
    // Each syllable on A3 for a second after a rest: from where its consonant begins (the voice's
    // first sound) its spectrum moves on to the vowel's.
    for (const char* syllable : {"さ", "ま", "な", "しゃ"})
    {
        SCOPED_TRACE(syllable);
        const Samples wav = Render(folder_.Write("syllable.musicxml", Song({{"A3", syllable, 4}})));
        const auto runs = LoudRuns(wav);
        ASSERT_FALSE(runs.empty());
        const double onset = static_cast<double>(runs[0].first) / wav.rate;
        // The consonant's shape once it sounds, and the vowel's averaged over 0.2 s of its steady part.
        const std::vector<double> from = BandShape(wav, onset + 0.015);
        std::vector<double> to(40, 0.0);
        for (int f = 0; f < 40; ++f)
        {
            const std::vector<double> shape = BandShape(wav, onset + 0.35 + f * 0.005);
            for (size_t k = 0; k < 40; ++k)
                to[k] += shape[k] / 40.0;
        }
        const double move = MoveTime(wav, from, to, onset + 0.015, onset + 0.3);
        EXPECT_GE(move, 0.040);
        EXPECT_LE(move, 0.080);
    }
}

TEST_F(SingerTest, TheMuteEOfAFrenchSyllableOnItsOwnNoteIsSung)
{
    // "Frè-re Jac-ques" on F4 G4 A4 F4, 0.5 s each: "ques" has no vowel of its own.
    const std::pair<const char*, const char*> syllables[] = {{"F", "Frè"}, {"G", "re"}, {"A", "Jac"}, {"F", "ques"}};
    const char* const syllabic[] = {"begin", "end", "begin", "end"};
    std::string song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
                       "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>2</divisions></attributes>"
                       "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>2</duration></note>";
    for (size_t n = 0; n < 4; ++n)
        song += std::string("<note><pitch><step>") + syllables[n].first +
                "</step><octave>4</octave></pitch><duration>1</duration><lyric><syllabic>" + syllabic[n] +
                "</syllabic><text xml:lang=\"fr\">" + syllables[n].second + "</text></lyric></note>";
    song += "<note><rest/><duration>2</duration></note></measure></part></score-partwise>";
    Render(folder_.Write("jacques.musicxml", song), "fr-FR");

    // The runs of at least 0.15 s sung within a semitone of one of the notes, in order.
    const double pitches[] = {6500.0, 6700.0, 6900.0};
    std::vector<double> sung;
    double runPitch = 0.0;
    double runBegin = 0.0;
    double last = 0.0;
    const auto close = [&]
    {
        if (runPitch > 0.0 && last - runBegin >= 0.15)
            sung.push_back(runPitch);
    };
    for (const auto& [time, cents] : CentsTrack(Out()))
    {
        double pitch = 0.0;
        for (const double candidate : pitches)
            if (std::abs(cents - candidate) < 100.0)
                pitch = candidate;
        if (pitch == 0.0)
            continue;
        if (pitch != runPitch || time - last > 0.03)
        {
            close();
            runPitch = pitch;
            runBegin = time;
        }
        last = time;
    }
    close();
    EXPECT_EQ(sung, (std::vector<double>{6500.0, 6700.0, 6900.0, 6500.0}));
}

TEST_F(SingerTest, AShortNoteKeepsItsVowelBeforeItsCoda)
{
    for (const std::string word : {"that's", "West"})
    {
        SCOPED_TRACE(word);
        // Tempo 60, 25 divisions per quarter: "oh" (a vowel alone, so its voiced run starts on its
        // note) for 0.52 s, a rest of 0.48 s, then the word for 0.36 s.
        const std::string song =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
            "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
            "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>25</divisions></attributes>"
            "<direction><sound tempo=\"60\"/></direction><note><rest/><duration>25</duration></note>"
            "<note><pitch><step>C</step><octave>4</octave></pitch><duration>13</duration>"
            "<lyric><text xml:lang=\"en\">oh</text></lyric></note><note><rest/><duration>12</duration></note>"
            "<note><pitch><step>E</step><octave>4</octave></pitch><duration>9</duration>"
            "<lyric><text xml:lang=\"en\">" +
            word +
            "</text></lyric></note><note><rest/><duration>25</duration></note></measure></part></score-partwise>";
        Render(folder_.Write("coda.musicxml", song), "en-US");
        const Track track = CentsTrack(Out());
        const auto runs = VoicedRuns(track, 0.3);
        ASSERT_FALSE(runs.empty());
        const double note = runs[0].first + 1.0;
        // The share of the note sung at its pitch (the coda is noise, the vowel is not): the coda
        // takes at most a third.
        size_t voiced = 0;
        size_t frames = 0;
        for (const auto& [time, cents] : track)
            if (time >= note && time < note + 0.36)
            {
                ++frames;
                if (std::abs(cents - 6400.0) < 100.0)
                    ++voiced;
            }
        ASSERT_GT(frames, 0u);
        EXPECT_GE(static_cast<double>(voiced) / frames, 2.0 / 3.0);
    }
}

} // namespace
} // namespace hvsinger2
