#include "engine/testing/SungAudio.h"

#include "engine/foundation/FileStream.h"
#include "engine/foundation/WavHeader.h"
#include "engine/testing/Aubiopitch.h"
#include "engine/voice/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace hvsinger2::test
{
namespace
{

std::vector<double> Resample(const std::vector<double>& input, uint32_t from, uint32_t to)
{
    Resampler resampler;
    if (!resampler.Initialize(from, to, Resampler::kQuality))
        throw std::runtime_error("Resample() cannot convert the rate");
    std::vector<float> in(input.begin(), input.end());
    in.resize(in.size() + resampler.GetLatency(), 0.0f);
    std::vector<float> out(in.size() * to / from + 64);
    uint64_t done = 0;
    uint64_t made = 0;
    while (done < in.size())
    {
        uint64_t consumed = 0;
        uint64_t produced = 0;
        if (!resampler.Process(in.data() + done, in.size() - done, out.data() + made, out.size() - made, consumed,
                               produced) ||
            consumed + produced == 0)
            break;
        done += consumed;
        made += produced;
    }
    return std::vector<double>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(made));
}

} // namespace

Wav ReadWav(const std::string& path)
{
    InputFile file(path);
    if (!file.IsOpen())
        throw std::runtime_error("ReadWav() Cannot open " + path + ".");
    WavHeader header;
    header.FromStream(file);
    Wav wav;
    wav.rate = header.GetSamplingFrequency();
    wav.channels = header.GetChannels();
    wav.bits = header.GetBitsPerSample();
    if (wav.bits == 16)
    {
        std::vector<int16_t> raw(std::min<uint64_t>(header.GetDataSize(), file.GetRemainingBytes()) / 2);
        raw.resize(file.Read(raw.data(), raw.size() * sizeof(int16_t)) / sizeof(int16_t));
        wav.samples.assign(raw.begin(), raw.end());
    }
    return wav;
}

std::vector<std::pair<double, double>> TrackPitch(const std::string& wav)
{
    std::vector<std::pair<double, double>> track;
    for (const PitchEstimate& estimate : TrackPitch(wav, {"-p", "yinfft", "-u", "midi"}))
        track.emplace_back(estimate.seconds, estimate.pitch);
    return track;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Formants MeasureFormants(const std::vector<double>& signal, uint32_t rate, double begin, double end)
{
    constexpr uint32_t kRate = 11025;
    constexpr size_t kOrder = 12;
    const size_t first = static_cast<size_t>(begin * rate);
    const size_t last = std::min(signal.size(), static_cast<size_t>(end * rate));
    const std::vector<double> part(signal.begin() + static_cast<std::ptrdiff_t>(std::min(first, last)),
                                   signal.begin() + static_cast<std::ptrdiff_t>(last));
    const std::vector<double> x = Resample(part, rate, kRate);
    const size_t window = kRate / 40;
    std::vector<double> f1s;
    std::vector<double> f2s;
    for (size_t start = 0; start + window + 1 < x.size(); start += window / 2)
    {
        std::vector<double> frame(window);
        for (size_t i = 0; i < window; ++i)
            frame[i] = (x[start + i + 1] - 0.97 * x[start + i]) *
                       (0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (window - 1)));
        std::vector<double> r(kOrder + 1, 0.0);
        for (size_t lag = 0; lag <= kOrder; ++lag)
            for (size_t i = lag; i < window; ++i)
                r[lag] += frame[i] * frame[i - lag];
        if (r[0] <= 0.0)
            continue;
        // Levinson-Durbin.
        std::vector<double> a(kOrder + 1, 0.0);
        a[0] = 1.0;
        double error = r[0];
        for (size_t i = 1; i <= kOrder; ++i)
        {
            double k = -r[i];
            for (size_t j = 1; j < i; ++j)
                k -= a[j] * r[i - j];
            k /= error;
            std::vector<double> next = a;
            for (size_t j = 1; j < i; ++j)
                next[j] = a[j] + k * a[i - j];
            next[i] = k;
            a = next;
            error *= 1.0 - k * k;
        }
        constexpr size_t kBins = 1024;
        std::vector<double> envelope(kBins);
        for (size_t b = 0; b < kBins; ++b)
        {
            const double w = std::numbers::pi * static_cast<double>(b) / kBins;
            double re = 0.0;
            double im = 0.0;
            for (size_t j = 0; j <= kOrder; ++j)
            {
                re += a[j] * std::cos(w * static_cast<double>(j));
                im -= a[j] * std::sin(w * static_cast<double>(j));
            }
            envelope[b] = -std::log(re * re + im * im);
        }
        std::vector<double> peaks;
        for (size_t b = 1; b + 1 < kBins && peaks.size() < 2; ++b)
        {
            const double hz = static_cast<double>(b) * kRate / 2.0 / kBins;
            if (hz > 200.0 && envelope[b] > envelope[b - 1] && envelope[b] >= envelope[b + 1])
                peaks.push_back(hz);
        }
        if (peaks.size() == 2)
        {
            f1s.push_back(peaks[0]);
            f2s.push_back(peaks[1]);
        }
    }
    return {Median(f1s), Median(f2s)};
}

Formants SteadyMiddleFormants(const Wav& recording)
{
    const std::vector<double>& samples = recording.samples;
    size_t first = 0;
    size_t last = samples.size();
    while (first < last && std::abs(samples[first]) < 300.0)
        ++first;
    while (last > first && std::abs(samples[last - 1]) < 300.0)
        --last;
    const double seconds = static_cast<double>(last - first) / recording.rate;
    const double start = static_cast<double>(first) / recording.rate;
    return MeasureFormants(samples, recording.rate, start + 0.3 * seconds, start + 0.7 * seconds);
}

std::vector<WrittenNote> ReadWrittenNotes(const std::string& musicXml, double secondsPerDivision)
{
    const std::regex note("<note>(.*?)</note>");
    const std::regex pitch("<step>([A-G])</step>(?:<alter>(-?\\d)</alter>)?<octave>(\\d)</octave>");
    const std::regex duration("<duration>(\\d+)</duration>");
    const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    std::vector<WrittenNote> notes;
    double time = 0.0;
    for (auto it = std::sregex_iterator(musicXml.begin(), musicXml.end(), note); it != std::sregex_iterator(); ++it)
    {
        const std::string body = (*it)[1];
        std::smatch found;
        if (!std::regex_search(body, found, duration))
            throw std::runtime_error("ReadWrittenNotes() A note has no duration.");
        const double length = std::stoi(found[1]) * secondsPerDivision;
        int midi = 0;
        if (std::regex_search(body, found, pitch))
            midi = 12 * (std::stoi(found[3]) + 1) + steps[found[1].str()[0] - 'A'] +
                   (found[2].matched ? std::stoi(found[2]) : 0);
        notes.push_back({time, time + length, midi});
        time += length;
    }
    return notes;
}

} // namespace hvsinger2::test
