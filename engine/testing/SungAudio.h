#pragma once
// Listening to sung audio in tests: 16-bit WAV files read back, the pitch track of aubiopitch
// (aubio-tools, installed by ./setup), the first two formants of a stretch of voiced sound, and the
// notes of the score it was sung from.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hvsinger2::test
{

struct Wav
{
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    // 16-bit data only, on the 16-bit scale.
    std::vector<double> samples;
};

Wav ReadWav(const std::string& path);

// aubiopitch's yinfft track of a file (TrackPitch of Aubiopitch.h): (seconds, MIDI note number)
// pairs, 0 where unvoiced. std::runtime_error when aubiopitch cannot run or fails.
std::vector<std::pair<double, double>> TrackPitch(const std::string& wav);

// NaN for no values.
double Median(std::vector<double> values);

// The first two formants of a stretch of voiced sound: the two lowest peaks above 200 Hz of the
// envelope of a 12th-order LPC (autocorrelation method, pre-emphasis, 25 ms Hamming windows) at
// 11025 Hz, each the median over the frames.
struct Formants
{
    double f1;
    double f2;
};

Formants MeasureFormants(const std::vector<double>& signal, uint32_t rate, double begin, double end);

// The formants of a recording's steady middle: 30 to 70 % of the stretch between its first and
// last sample above 300 on the 16-bit scale (where the default voice's spectra were taken).
Formants SteadyMiddleFormants(const Wav& recording);

// A note of a score, in seconds from the score's start.
struct WrittenNote
{
    double begin;
    double end;
    int midi; // 0 for a rest
};

// The notes and rests, in order, of a MusicXML text written as the tests' songs are: one part, one
// tempo (`secondsPerDivision`), each <note> with its <duration>.
std::vector<WrittenNote> ReadWrittenNotes(const std::string& musicXml, double secondsPerDivision);

} // namespace hvsinger2::test
