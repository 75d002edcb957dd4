// voxtrel-voice: the two steps of making the default voice that need the engine.
//
//   voxtrel-voice analyse RECIPE TABLE WORK_FOLDER
//       renders every phoneme of the recipe with espeak-ng, analyses it with the engine's
//       mel-cepstral analysis and writes one line per phoneme to TABLE;
//   voxtrel-voice assemble MODEL_FOLDER VOICE_FILE
//       writes the voice file from what make_default_voice_models.py left in MODEL_FOLDER
//       (settings.conf, questions.txt, models.txt and the ONNX files it names).
//
// The espeak-ng command for a phoneme is exactly
//     espeak-ng -v ESPEAK_VOICE -w WORK_FOLDER/<language>_<phoneme>.wav TEXT
// (22050 Hz, 16-bit mono), run without a shell. Its output is converted to the voice's sampling
// frequency by the engine's resampler (speexdsp, quality 10). Each analysis frame is a 512-sample
// Hann window every FRAME_PERIOD samples; the periodograms of the analysed frames are averaged,
// which smooths the harmonics away because the window is shorter than two pitch periods, and the
// average is analysed into a mel-cepstrum of MGC_ORDER and ALPHA (FFT length 1024). c0 is
// corrected for the window's energy, so that the filter's gain over an excitation of unit power
// gives the rendering's level. Everything is computed in a fixed order from fixed input, so the same
// espeak-ng release gives the same bytes on every run.

#include "engine/dsp/MelCepstralAnalysis.h"
#include "engine/foundation/FileStream.h"
#include "engine/foundation/WavHeader.h"
#include "engine/platform/ChildProcess.h"
#include "engine/score/ScoreElements.h"
#include "engine/voice/Resampler.h"
#include "engine/voicemodel/ModelName.h"
#include "engine/voicemodel/VoiceFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using hvsinger2::Configuration;

constexpr size_t kWindow = 512;
constexpr size_t kFftLength = 1024;
// Frames quieter than this, relative to the loudest frame of a rendering, are not part of the sound.
constexpr double kActiveLevel = 1e-3;
// Silence of a rest or closure: an amplitude of about 0.1 on the 16-bit scale.
constexpr double kSilenceC0 = -2.0;
// The longest stretch analysed as a consonant, in frames.
constexpr size_t kLongestConsonant = 30;

struct Entry
{
    std::string language;
    std::string name;
    std::string kind;
    std::string voicing;
    std::string espeakVoice;
    std::string text;
    std::string vowel;
};

struct Recipe
{
    struct Parameter
    {
        std::string value;
        // Where it was read, "recipe:line".
        std::string where;
    };

    std::string path;
    std::map<std::string, Parameter> parameters;
    std::string espeakVersion;
    std::vector<Entry> entries;

    double Number(const std::string& key) const
    {
        const auto found = parameters.find(key);
        if (found == parameters.end())
            throw std::runtime_error(path + ": the recipe has no parameter " + key);
        const std::string& text = found->second.value;
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            throw std::runtime_error(found->second.where + ": parameter " + key + ": \"" + text + "\" is not a number");
        return value;
    }
};

Recipe ReadRecipe(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the recipe " + path);
    Recipe recipe;
    recipe.path = path;
    std::string line;
    for (size_t number = 1; std::getline(file, line); ++number)
    {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
        if (fields.empty())
            continue;
        const std::string where = path + ":" + std::to_string(number);
        if (fields[0] == "parameter" && fields.size() == 3)
            recipe.parameters[fields[1]] = {fields[2], where};
        else if (fields[0] == "alias" && fields.size() == 3)
            continue; // read by the network step
        else if (fields[0] == "espeak" && fields.size() == 2)
            recipe.espeakVersion = fields[1];
        else if (fields.size() == 4 || fields.size() == 6 || fields.size() == 7)
        {
            Entry entry{fields[0], fields[1], fields[2], fields[3], "", "", ""};
            if (fields.size() >= 6)
            {
                entry.espeakVoice = fields[4];
                entry.text = fields[5];
            }
            if (fields.size() == 7)
                entry.vowel = fields[6];
            const bool silent = entry.kind == "rest" || entry.kind == "closure";
            const bool sustained = entry.kind == "vowel";
            if (silent != entry.text.empty() || (!silent && !sustained && entry.vowel.empty()))
                throw std::runtime_error(where + ": this phoneme class needs other fields");
            if (entry.voicing != "voiced" && entry.voicing != "unvoiced")
                throw std::runtime_error(where + ": voicing must be voiced or unvoiced");
            recipe.entries.push_back(entry);
        }
        else
            throw std::runtime_error(where + ": cannot read this line");
    }
    return recipe;
}

// A 16-bit mono PCM WAV file as samples on the 16-bit scale. A writer that could not seek back leaves
// the data size too large: what the file holds is taken.
std::vector<double> ReadWav(const std::string& path, uint32_t& rate)
{
    hvsinger2::InputFile file(path);
    if (!file.IsOpen())
        throw std::runtime_error("cannot read " + path);
    hvsinger2::WavHeader header;
    try
    {
        header.FromStream(file);
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error(path + " is not a WAV file (" + error.what() + ")");
    }
    if (header.GetFormatTag() != 1 || header.GetChannels() != 1 || header.GetBitsPerSample() != 16)
        throw std::runtime_error(path + " is not 16-bit mono PCM");
    rate = header.GetSamplingFrequency();
    const uint64_t size = std::min<uint64_t>(header.GetDataSize(), file.GetRemainingBytes());
    std::vector<int16_t> raw(size / 2);
    raw.resize(file.Read(raw.data(), raw.size() * sizeof(int16_t)) / sizeof(int16_t));
    if (raw.empty())
        throw std::runtime_error(path + " holds no samples");
    return std::vector<double>(raw.begin(), raw.end());
}

std::vector<double> Resample(const std::vector<double>& input, uint32_t from, uint32_t to)
{
    if (from == to)
        return input;
    hvsinger2::Resampler resampler;
    if (!resampler.Initialize(from, to, hvsinger2::Resampler::kQuality))
        throw std::runtime_error("cannot resample");
    std::vector<float> in(input.begin(), input.end());
    in.resize(in.size() + resampler.GetLatency(), 0.0f);
    std::vector<float> out(in.size() * to / from + 64);
    uint64_t consumed = 0;
    uint64_t produced = 0;
    uint64_t done = 0;
    uint64_t made = 0;
    while (done < in.size())
    {
        if (!resampler.Process(in.data() + done, in.size() - done, out.data() + made, out.size() - made, consumed,
                               produced) ||
            (consumed == 0 && produced == 0))
            throw std::runtime_error("the resampler stopped");
        done += consumed;
        made += produced;
    }
    return std::vector<double>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(made));
}

class Analyser
{
public:
    Analyser(const Recipe& recipe)
        : framePeriod_(static_cast<size_t>(recipe.Number("FRAME_PERIOD"))),
          order_(static_cast<size_t>(recipe.Number("MGC_ORDER"))),
          analysis_(kFftLength, order_, recipe.Number("ALPHA"), 30, 1e-6), window_(kWindow), fft_(kFftLength)
    {
        if (!analysis_.IsValid() || framePeriod_ == 0)
            throw std::runtime_error("the recipe's analysis parameters are refused");
        double energy = 0.0;
        for (size_t i = 0; i < kWindow; ++i)
        {
            window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kWindow);
            energy += window_[i] * window_[i];
        }
        windowGain_ = 0.5 * std::log(energy);
    }

    // Periodograms (kFftLength / 2 + 1 bins) of every frame of the signal.
    std::vector<std::vector<double>> Periodograms(const std::vector<double>& signal)
    {
        std::vector<std::vector<double>> frames;
        for (size_t centre = 0; centre < signal.size(); centre += framePeriod_)
        {
            std::vector<double> real(kFftLength, 0.0);
            std::vector<double> imaginary(kFftLength, 0.0);
            for (size_t i = 0; i < kWindow; ++i)
            {
                const std::ptrdiff_t at =
                    static_cast<std::ptrdiff_t>(centre + i) - static_cast<std::ptrdiff_t>(kWindow / 2);
                if (at >= 0 && at < static_cast<std::ptrdiff_t>(signal.size()))
                    real[i] = signal[static_cast<size_t>(at)] * window_[i];
            }
            Dft(real, imaginary);
            std::vector<double> power(kFftLength / 2 + 1);
            for (size_t k = 0; k < power.size(); ++k)
                power[k] = real[k] * real[k] + imaginary[k] * imaginary[k];
            frames.push_back(std::move(power));
        }
        return frames;
    }

    // The mel-cepstrum of the mean of frames [first, last).
    std::vector<double> Analyse(const std::vector<std::vector<double>>& frames, size_t first, size_t last)
    {
        std::vector<double> mean(kFftLength / 2 + 1, 0.0);
        for (size_t f = first; f < last; ++f)
            for (size_t k = 0; k < mean.size(); ++k)
                mean[k] += frames[f][k] / static_cast<double>(last - first);
        const double floor = *std::max_element(mean.begin(), mean.end()) * 1e-6;
        for (double& value : mean)
            value += floor;
        std::vector<double> mc(order_ + 1);
        if (!analysis_.Run(mean.data(), mc.data()))
            throw std::runtime_error("the mel-cepstral analysis failed");
        mc[0] -= windowGain_;
        return mc;
    }

    size_t GetOrder() const { return order_; }

private:
    void Dft(std::vector<double>& real, std::vector<double>& imaginary)
    {
        if (!fft_.Forward(real.data(), imaginary.data()))
            throw std::runtime_error("the FFT failed");
    }

    size_t framePeriod_;
    size_t order_;
    hvsinger2::MelCepstralAnalysis analysis_;
    std::vector<double> window_;
    double windowGain_ = 0.0;
    hvsinger2::FastFourierTransform fft_;
};

double Energy(const std::vector<double>& power)
{
    double sum = 0.0;
    for (double value : power)
        sum += value;
    return sum;
}

// Log spectrum below 8 kHz (bins of a 48 kHz frame), less its mean: the shape, not the level.
std::vector<double> Shape(const std::vector<double>& power, double floor)
{
    const size_t bins = std::min<size_t>(power.size(), kFftLength / 6);
    std::vector<double> shape(bins);
    double mean = 0.0;
    for (size_t k = 0; k < bins; ++k)
    {
        shape[k] = std::log(power[k] + floor);
        mean += shape[k] / static_cast<double>(bins);
    }
    for (double& value : shape)
        value -= mean;
    return shape;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

std::string CheckEspeak(const Recipe& recipe)
{
    const hvsinger2::platform::ProgramResult run = hvsinger2::platform::RunProgram({"espeak-ng", "--version"});
    if (run.status != 0)
        throw std::runtime_error("espeak-ng does not run (./setup installs it)");
    // Its first line names the version; the second, where its data is.
    const std::string version = run.output.substr(0, run.output.find('\n'));
    const std::string expected = "eSpeak NG text-to-speech: " + recipe.espeakVersion + " ";
    if (version.compare(0, expected.size(), expected) != 0)
        std::cerr << "voxtrel-voice: warning: the recipe was made with espeak-ng " << recipe.espeakVersion
                  << ", this is \"" << version << "\": the voice will differ from the recorded one\n";
    return version;
}

void Analyse(const std::string& recipePath, const std::string& tablePath, const std::string& work)
{
    const Recipe recipe = ReadRecipe(recipePath);
    CheckEspeak(recipe);
    const auto rate = static_cast<uint32_t>(recipe.Number("SAMPLING_FREQUENCY"));
    Analyser analyser(recipe);

    std::ostringstream table;
    table.precision(9);
    // A line at every tenth of the renderings: the step takes seconds.
    const size_t count = recipe.entries.size();
    size_t done = 0;
    size_t reported = 0;
    for (const Entry& entry : recipe.entries)
    {
        if (++done * 10 / count > reported * 10 / count || done == count)
        {
            reported = done;
            std::cerr << "voxtrel-voice: analysing " << done << " of " << count << " (" << entry.language << ' '
                      << entry.name << ")\n";
        }
        std::vector<double> mc(analyser.GetOrder() + 1, 0.0);
        mc[0] = kSilenceC0;
        if (!entry.text.empty())
        {
            const std::string wav = work + "/" + entry.language + "_" + entry.name + ".wav";
            const hvsinger2::platform::ProgramResult rendered =
                hvsinger2::platform::RunProgram({"espeak-ng", "-v", entry.espeakVoice, "-w", wav, entry.text});
            if (rendered.status != 0)
                throw std::runtime_error("espeak-ng failed on " + entry.text + ": " + rendered.errors);
            uint32_t wavRate = 0;
            const std::vector<double> samples = ReadWav(wav, wavRate);
            auto frames = analyser.Periodograms(Resample(samples, wavRate, rate));
            // A syllable-final consonant follows its vowel: read the rendering backwards.
            if (entry.vowel.starts_with('^'))
                std::reverse(frames.begin(), frames.end());
            double loudest = 0.0;
            for (const auto& frame : frames)
                loudest = std::max(loudest, Energy(frame));
            size_t first = frames.size();
            size_t last = 0;
            for (size_t f = 0; f < frames.size(); ++f)
                if (Energy(frames[f]) > loudest * kActiveLevel)
                {
                    first = std::min(first, f);
                    last = f + 1;
                }
            if (last < first + 10)
                throw std::runtime_error("espeak-ng rendered almost nothing for " + entry.text);
            const size_t length = last - first;
            if (entry.kind == "vowel")
            {
                // The steady middle of the sustained sound.
                mc = analyser.Analyse(frames, first + length / 5, last - length / 5);
            }
            else
            {
                // The vowel is the tail; the consonant ends where the spectrum first comes
                // halfway from its start towards the vowel's shape (a final consonant is read
                // backwards, so the same holds).
                const size_t tail = last - length * 2 / 5;
                const double floor = loudest * 1e-9;
                std::vector<double> vowel(Shape(frames[tail], floor).size(), 0.0);
                for (size_t f = tail; f < last; ++f)
                {
                    const std::vector<double> shape = Shape(frames[f], floor);
                    for (size_t k = 0; k < vowel.size(); ++k)
                        vowel[k] += shape[k] / static_cast<double>(last - tail);
                }
                std::vector<double> distances;
                for (size_t f = tail; f < last; ++f)
                    distances.push_back(Distance(Shape(frames[f], floor), vowel));
                std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
                const double settled = distances[distances.size() / 2];
                const double start = Distance(Shape(frames[first], floor), vowel);
                size_t onset = first + 1;
                while (onset < tail && Distance(Shape(frames[onset], floor), vowel) > (start + settled) / 2)
                    ++onset;
                // The last frames before the onset are already the transition into the vowel.
                onset = std::clamp(onset, first + 4, first + kLongestConsonant);
                mc = analyser.Analyse(frames, first, onset - 2);
            }
        }
        table << entry.language << ' ' << entry.name << ' ' << entry.kind << ' ' << entry.voicing;
        for (double value : mc)
            table << ' ' << value;
        table << '\n';
    }
    std::ofstream file(tablePath + ".part", std::ios::trunc);
    file << table.str();
    file.close();
    if (!file || std::rename((tablePath + ".part").c_str(), tablePath.c_str()) != 0)
        throw std::runtime_error("cannot write " + tablePath);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

uint32_t KindOf(const std::string& name)
{
    for (uint32_t kind = hvsinger2::kDnnModelFfnn; kind <= hvsinger2::kDnnModelCommonContext; ++kind)
        if (hvsinger2::GetDnnModelKindName(kind) == name)
            return kind;
    throw std::runtime_error("unknown model kind " + name);
}

void Assemble(const std::string& folder, const std::string& voicePath)
{
    hvsinger2::VoiceFileImage voice;
    std::istringstream settings(ReadAll(folder + "/settings.conf"));
    for (std::string line; std::getline(settings, line);)
    {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#')
            continue;
        if (equals == std::string::npos)
            throw std::runtime_error("settings.conf: no '=' in " + line);
        voice.settings.Set(line.substr(0, equals), line.substr(equals + 1));
    }
    voice.commonQuestions = ReadAll(folder + "/questions.txt");

    std::vector<std::string> languages;
    const std::string modelsPath = folder + "/models.txt";
    std::istringstream models(ReadAll(modelsPath));
    size_t modelCount = 0;
    size_t lineNumber = 0;
    for (std::string line; std::getline(models, line);)
    {
        ++lineNumber;
        std::istringstream words(line);
        const std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
        if (fields.empty() || fields[0].starts_with('#'))
            continue;
        const std::string where = modelsPath + ":" + std::to_string(lineNumber) + ": ";
        static const char* const kFieldNames[] = {"kind", "language", "file", "inputs", "outputs", "segment length"};
        if (fields.size() != 6)
            throw std::runtime_error(where +
                                     "a model line has 6 fields (kind language file inputs outputs segment "
                                     "length), this one " +
                                     std::to_string(fields.size()));
        uint64_t sizes[3] = {};
        for (size_t i = 0; i < 3; ++i)
        {
            const std::string& text = fields[3 + i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), sizes[i]);
            if (error != std::errc() || end != text.data() + text.size())
                throw std::runtime_error(where + "field " + std::to_string(4 + i) + " (" + kFieldNames[3 + i] +
                                         "): \"" + text + "\" is not a whole number");
        }
        const std::string& kindName = fields[0];
        const std::string& language = fields[1];
        const std::string& file = fields[2];
        const uint64_t inputs = sizes[0];
        const uint64_t outputs = sizes[1];
        const uint64_t segment = sizes[2];
        if (language != "-" && hvsinger2::LanguageCodeFromString(language) == 0)
            throw std::runtime_error(where + "field 2 (language): \"" + language + "\" is not a language");
        uint32_t kind = 0;
        try
        {
            kind = KindOf(kindName);
        }
        catch (const std::exception& error)
        {
            throw std::runtime_error(where + "field 1 (kind): " + error.what());
        }
        ++modelCount;
        const uint32_t number = language == "-" ? 0 : hvsinger2::LanguageCodeFromString(language);
        const std::string name = hvsinger2::BuildModelName(kind, number);
        voice.settings.Set(name + "_NUM_INPUT_DIMENSIONS", std::to_string(inputs));
        voice.settings.Set(name + "_NUM_OUTPUT_DIMENSIONS", std::to_string(outputs));
        voice.settings.Set(name + "_SEGMENT_LENGTH", std::to_string(segment));
        hvsinger2::OnnxModelSetImage set({ReadAll(folder + "/" + file)});
        switch (kind)
        {
        case hvsinger2::kDnnModelFfnn:
            voice.ffnn = set;
            break;
        case hvsinger2::kDnnModelCnn1:
            voice.cnn1 = set;
            break;
        case hvsinger2::kDnnModelCnn2:
            voice.cnn2 = set;
            break;
        case hvsinger2::kDnnModelDurnn:
            voice.durnn = set;
            break;
        case hvsinger2::kDnnModelUniqueContext:
            voice.uniqueContext.push_back({voice.commonQuestions, set});
            languages.push_back(language);
            break;
        default:
            voice.commonContext = {voice.commonQuestions, set};
            break;
        }
    }
    if (modelCount == 0)
        throw std::runtime_error(modelsPath + ": lists no model");
    // The duration network times the voice: every language's HMM voice set is empty.
    voice.hmmVoiceSets.assign(std::max<size_t>(languages.size(), 1), {});
    hvsinger2::WriteVoiceFile(voicePath, voice);
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() == 4 && arguments[0] == "analyse")
            Analyse(arguments[1], arguments[2], arguments[3]);
        else if (arguments.size() == 3 && arguments[0] == "assemble")
            Assemble(arguments[1], arguments[2]);
        else
        {
            std::cerr << "usage: voxtrel-voice analyse RECIPE TABLE WORK_FOLDER\n"
                         "       voxtrel-voice assemble MODEL_FOLDER VOICE_FILE\n";
            return 2;
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << "voxtrel-voice: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
