// voxtrel-render SONG.musicxml OUT.wav [--voice FILE] [--languages LIST] [--sample-rate N]
//
// Sings a MusicXML song into a 16-bit mono WAV file through the public engine classes: the score
// is read, its lyrics analysed in the given languages (ja-JP unless told), and the voice (the
// default voice unless told) renders it at the given sampling frequency (48000 Hz unless told).
// Every failure is one line on standard error and a non-zero exit status; OUT.wav is written only
// when the whole song has been rendered.

#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voice/base/HVAnalyzedScore.h"
#include "engine/voice/base/HVAnalyzer.h"
#include "engine/voice/base/HVScore.h"
#include "engine/voice/base/IHVNotifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef VOXTREL_DEFAULT_VOICE
#error "the build names the default voice"
#endif
#ifndef VOXTREL_DICTIONARY_FOLDER
#error "the build names the dictionary folder"
#endif

namespace
{

// Exit statuses.
constexpr int kUsage = 2;
constexpr int kFailure = 1;

struct Failure : std::runtime_error
{
    Failure(const std::string& message, int status = kFailure) : std::runtime_error(message), status(status) {}
    int status;
};

struct Options
{
    std::string song;
    std::string output;
    std::string voice = VOXTREL_DEFAULT_VOICE;
    std::string languages = "ja-JP";
    uint64_t samplingFrequency = 48000;
};

constexpr const char* kUsageText =
    "usage: voxtrel-render SONG.musicxml OUT.wav [--voice FILE] [--languages LIST] [--sample-rate N]";

Options ParseArguments(const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--voice" || argument == "--languages" || argument == "--sample-rate")
        {
            if (i + 1 >= arguments.size())
                throw Failure(argument + " needs a value", kUsage);
            const std::string& value = arguments[++i];
            if (argument == "--voice")
                options.voice = value;
            else if (argument == "--languages")
                options.languages = value;
            else
            {
                char* end = nullptr;
                errno = 0;
                const unsigned long long rate = std::strtoull(value.c_str(), &end, 10);
                if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0 || rate == 0 || rate > 192000)
                    throw Failure("--sample-rate takes a number of hertz from 1 to 192000, not \"" + value + "\"",
                                  kUsage);
                options.samplingFrequency = rate;
            }
        }
        else if (argument.size() > 1 && argument[0] == '-')
            throw Failure("unknown option " + argument, kUsage);
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2)
        throw Failure(kUsageText, kUsage);
    options.song = positional[0];
    options.output = positional[1];
    return options;
}

// "ja-JP,en-US" as the analyser's converter letters ("je").
std::string ConverterLetters(const std::string& list)
{
    static const std::map<std::string, char> letters = {{"ja-JP", 'j'}, {"en-US", 'e'}, {"zh-CN", 'c'},
                                                        {"zh-TW", 't'}, {"ko-KR", 'k'}, {"fr-FR", 'f'}};
    std::string result;
    size_t begin = 0;
    while (begin <= list.size())
    {
        size_t end = list.find(',', begin);
        if (end == std::string::npos)
            end = list.size();
        const std::string code = list.substr(begin, end - begin);
        const auto found = letters.find(code);
        if (found == letters.end())
            throw Failure("unknown language \"" + code + "\" (known: ja-JP, en-US, zh-CN, zh-TW, ko-KR, fr-FR)");
        if (result.find(found->second) == std::string::npos)
            result += found->second;
        begin = end + 1;
    }
    return result;
}

// Fails unless a file can be created beside the output, so that a long render does not end in an
// error about the output; what the test leaves behind is removed.
void CheckOutput(const std::string& output)
{
    const std::filesystem::path path(output);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw Failure("cannot write " + output + ": it is a folder");
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string probe = (folder / ".voxtrel-render-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        throw Failure("cannot write " + output + ": " + std::strerror(errno));
    close(fd);
    unlink(probe.c_str());
    if (access(output.c_str(), F_OK) == 0 && access(output.c_str(), W_OK) != 0)
        throw Failure("cannot write " + output + ": " + std::strerror(errno));
}

// A progress line on the terminal, rewritten as the samples come.
class Progress : public hvsinger2::IHVNotifier
{
public:
    explicit Progress(double seconds) : seconds_(seconds), terminal_(isatty(STDERR_FILENO) != 0) {}

    void NotifyBegin(uint64_t samplingFrequency) override
    {
        rate_ = samplingFrequency;
        samples_ = 0;
        shown_ = -1;
        Show();
    }

    uint64_t NotifySamples(const std::vector<double>& samples) override
    {
        samples_ += samples.size();
        Show();
        return std::max<uint64_t>(rate_ / 10, 1);
    }

    void NotifyEnd(int64_t result) override
    {
        if (result == 0)
        {
            shown_ = -1;
            Show(true);
        }
        if (terminal_)
            std::fputc('\n', stderr);
    }

private:
    void Show(bool done = false)
    {
        const double rendered = rate_ == 0 ? 0.0 : static_cast<double>(samples_) / static_cast<double>(rate_);
        int percent = seconds_ > 0.0 ? static_cast<int>(100.0 * rendered / seconds_) : 0;
        percent = done ? 100 : std::min(percent, 99);
        // A terminal gets every percent; a log file every tenth.
        if (percent == shown_ || (!terminal_ && percent % 10 != 0 && !done))
            return;
        shown_ = percent;
        std::fprintf(stderr,
                     terminal_ ? "\rvoxtrel-render: rendering %3d%% (%.1f s of %.1f s)"
                               : "voxtrel-render: rendering %3d%% (%.1f s of %.1f s)\n",
                     percent, rendered, seconds_);
        std::fflush(stderr);
    }

    double seconds_;
    bool terminal_;
    uint64_t rate_ = 0;
    uint64_t samples_ = 0;
    int shown_ = -1;
};

void Render(const Options& options)
{
    const std::string letters = ConverterLetters(options.languages);
    if (access(options.song.c_str(), R_OK) != 0)
        throw Failure("cannot read the song " + options.song + ": " + std::strerror(errno));
    if (access(options.voice.c_str(), R_OK) != 0)
        throw Failure("cannot read the voice " + options.voice + ": " + std::strerror(errno));
    CheckOutput(options.output);

    hvsinger2::HVScore score;
    if (score.ReadMusicXml(options.song) != 0)
        throw Failure("cannot read the song " + options.song + ": not a MusicXML score this program can sing");
    hvsinger2::HVAnalyzer analyzer;
    if (analyzer.Load(letters, VOXTREL_DICTIONARY_FOLDER, "") != 0)
        throw Failure("cannot load the language data for " + options.languages);
    hvsinger2::HVAnalyzedScore analyzed;
    if (analyzer.Analyze(score, analyzed) != 0)
        throw Failure("cannot analyse the song " + options.song);
    const auto& labels = analyzed.GetAnalyzedScore().GetLabels();
    if (labels.GetSize() == 0)
        throw Failure("the song " + options.song + " has no notes");
    const double seconds = labels.GetEndTime(labels.GetSize() - 1);

    hvsinger2::HVNeuralVoice voice;
    const std::string voiceFolder = std::filesystem::path(options.voice).parent_path().string();
    if (voice.Load(options.voice, {voiceFolder.empty() ? "." : voiceFolder}) != 0)
        throw Failure("cannot load the voice " + options.voice + ": not a voice file");
    hvsinger2::HVSinger singer;
    if (singer.Initialize(voice, false) != 0)
        throw Failure("the voice " + options.voice + " cannot sing");
    if (singer.SetSamplingFrequency(options.samplingFrequency) != 0)
        throw Failure("the voice cannot sing at " + std::to_string(options.samplingFrequency) + " Hz");
    if (singer.SetScore(analyzed) != 0)
        throw Failure("the voice cannot sing the song " + options.song);

    Progress progress(seconds);
    hvsinger2::HVSynthCondition condition;
    condition.SetSavingFile(options.output, 0);
    condition.SetNotifier(&progress);
    const int64_t result = singer.Synthesize(condition, false);
    if (result != 0)
        throw Failure("rendering failed (engine result " + std::to_string(result) + "); " + options.output +
                      " was not written");
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        Render(ParseArguments(std::vector<std::string>(argv + 1, argv + argc)));
        return 0;
    }
    catch (const Failure& failure)
    {
        std::fprintf(stderr, "voxtrel-render: %s\n", failure.what());
        return failure.status;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "voxtrel-render: %s\n", error.what());
        return kFailure;
    }
}
