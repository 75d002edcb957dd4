// voxtrel-render SONG OUT.wav [options]: sings a MusicXML song (plain or compressed) into a 16-bit
// mono WAV file through the public engine classes.
//
// Each lyric is sung in its own language (the file's xml:lang, else --languages, else the language its
// script reads as, said on standard error), with
// the language data the song needs; notes in a language the voice cannot sing are rests, reported
// per language. The WAV starts at the score's first written beat and ends when the last note's
// release ends: the silence the engine sings before and after the song is cut. Every failure is a
// line on standard error and a non-zero exit status; OUT.wav is written only when the whole song
// has been rendered, and not at all when nothing would be sung.

#include "engine/lyric/LyricLanguageGuess.h"
#include "engine/score/ScoreElements.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/HVSinger.h"
#include "engine/voice/HVSynthCondition.h"
#include "engine/voice/SavingNotifiers.h"
#include "engine/voicebase/HVAnalyzedScore.h"
#include "engine/voicebase/HVAnalyzer.h"
#include "engine/voicebase/HVScore.h"
#include "engine/voicebase/IHVNotifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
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

// Where an installed program finds its data, from its own folder (<prefix>/bin).
constexpr const char* kInstalledVoice = "../share/voxtrel/voices/Default.voice";
constexpr const char* kInstalledDictionaries = "../share/voxtrel/dict";

// The analysis's tempo for a score that names none.
constexpr double kDefaultTempo = 100.0;
// The longest release kept after the last note, and the level (16-bit scale) below which the
// voice counts as silent.
constexpr double kMaxRelease = 0.5;
constexpr double kSilence = 1.0;

struct Failure : std::runtime_error
{
    Failure(const std::string& message, int status = kFailure) : std::runtime_error(message), status(status) {}
    int status;
};

// Asked for help: the usage goes to standard output.
struct HelpRequest
{
};

struct Options
{
    std::string song;
    std::string output;
    std::string voice;
    // Empty: each lyric's own language, ja-JP where the file names none.
    std::string languages;
    uint64_t verse = 1;
    bool keepLeadIn = false;
    uint64_t samplingFrequency = 48000;
};

constexpr const char* kUsageText =
    "usage: voxtrel-render SONG OUT.wav [--voice FILE] [--languages LIST] [--verse N] [--keep-lead-in]\n"
    "                      [--sample-rate N]\n"
    "Sings SONG (MusicXML, .musicxml, .xml or compressed .mxl) into OUT.wav (16-bit mono).\n"
    "  --voice FILE      the voice file (default: the installed default voice)\n"
    "  --languages LIST  comma-separated languages to sing (ja-JP, en-US, zh-CN, zh-TW, ko-KR, fr-FR, or ja,\n"
    "                    en, ko, fr); the first is used for lyrics the file gives no language; notes in\n"
    "                    other languages are not sung (default: every language the lyrics name, and\n"
    "                    for the others the language their script reads as)\n"
    "  --verse N         the verse to sing (default 1)\n"
    "  --keep-lead-in    keep the engine's silence before and after the song\n"
    "  --sample-rate N   output sampling frequency in Hz, 1 to 192000 (default 48000)\n"
    "  --help            this text\n";

uint64_t ParseCount(const std::string& option, const std::string& value, uint64_t max, const char* what)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
    if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0 || number == 0 || number > max)
        throw Failure(option + " takes " + what + ", not \"" + value + "\"", kUsage);
    return number;
}

Options ParseArguments(const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            throw HelpRequest();
        if (argument == "--keep-lead-in")
            options.keepLeadIn = true;
        else if (argument == "--voice" || argument == "--languages" || argument == "--sample-rate" ||
                 argument == "--verse")
        {
            if (i + 1 >= arguments.size())
                throw Failure(argument + " needs a value", kUsage);
            const std::string& value = arguments[++i];
            if (argument == "--voice")
                options.voice = value;
            else if (argument == "--languages")
            {
                options.languages = value;
                if (value.empty())
                    throw Failure("unknown language \"\" (known: ja-JP, en-US, zh-CN, zh-TW, ko-KR, fr-FR)");
            }
            else if (argument == "--verse")
                options.verse = ParseCount(argument, value, 1000, "a verse number from 1");
            else
                options.samplingFrequency = ParseCount(argument, value, 192000, "a number of hertz from 1 to 192000");
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            const std::string usage = kUsageText;
            throw Failure("unknown option " + argument + "\n" + usage.substr(0, usage.size() - 1), kUsage);
        }
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2)
        throw Failure(std::string(kUsageText, std::strchr(kUsageText, '\n')), kUsage);
    options.song = positional[0];
    options.output = positional[1];
    return options;
}

// The language numbers of a list such as "ja-JP,en" (every spelling the score reader accepts).
std::vector<uint32_t> ParseLanguages(const std::string& list)
{
    std::vector<uint32_t> result;
    size_t begin = 0;
    while (begin <= list.size())
    {
        size_t end = list.find(',', begin);
        if (end == std::string::npos)
            end = list.size();
        const std::string code = list.substr(begin, end - begin);
        const uint32_t language = hvsinger2::LanguageCodeFromString(code);
        if (language == hvsinger2::kLanguageNone)
            throw Failure("unknown language \"" + code + "\" (known: ja-JP, en-US, zh-CN, zh-TW, ko-KR, fr-FR)");
        if (std::find(result.begin(), result.end(), language) == result.end())
            result.push_back(language);
        begin = end + 1;
    }
    return result;
}

// The analyser's converter letter of a language.
char ConverterLetter(uint32_t language)
{
    static const char kLetters[] = {'?', 'j', 'e', 'c', 't', 'k', 'f'};
    return language < sizeof kLetters ? kLetters[language] : '?';
}

std::string LanguageList(const std::vector<uint32_t>& languages)
{
    std::string text;
    for (const uint32_t language : languages)
        text += (text.empty() ? "" : ", ") + hvsinger2::GetLanguageTag(language);
    return text;
}

// The folder of this program, for the installed data beside it.
std::filesystem::path ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// The installed file when this program is installed, else the one of the build tree.
std::string DataPath(const char* installed, const char* built)
{
    const std::filesystem::path folder = ProgramFolder();
    if (!folder.empty())
    {
        std::error_code error;
        const std::filesystem::path candidate = (folder / installed).lexically_normal();
        if (std::filesystem::exists(candidate, error))
            return candidate.string();
    }
    return built;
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

// The reader's reason, without the engine's "Class::Method() " in front of a sentence.
std::string Reason(const std::string& text)
{
    const size_t call = text.find("() ");
    if (call != std::string::npos && text.find(' ') > call && call + 3 < text.size() &&
        std::isupper(static_cast<unsigned char>(text[call + 3])))
        return text.substr(call + 3);
    return text.empty() ? "not a MusicXML score" : text;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string Notes(uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " note" : " notes");
}

// The words of the lyrics the file gives no language, syllables of one word joined.
class UnnamedLyrics : public hvsinger2::IHVScore
{
public:
    int64_t AddKeyMark(uint64_t, int32_t) override { return 0; }
    int64_t AddBeatMark(uint64_t, uint64_t) override { return 0; }
    int64_t AddTempoMark(double) override { return 0; }
    int64_t AddSuddenDynamicsMark(uint64_t) override { return 0; }
    int64_t AddGradualDynamicsMark(uint64_t) override { return 0; }
    int64_t AddNote(uint64_t, const std::string& lyric, uint64_t, bool, bool, uint64_t, uint64_t, uint64_t syllabic,
                    bool, uint64_t language) override
    {
        if (lyric.empty() || language != hvsinger2::kLanguageNone)
            return 0;
        const bool continues = syllabic == kSyllabicMiddle || syllabic == kSyllabicEnd;
        if (continues && !words_.empty())
            words_.back() += lyric;
        else
            words_.push_back(lyric);
        return 0;
    }
    int64_t AddRest(uint64_t) override { return 0; }

    const std::vector<std::string>& Words() const { return words_; }

private:
    std::vector<std::string> words_;
};

// The notes that are sung, as the song is copied for analysis: each lyric gets its language (the
// fallback where the file names none), and a lyric in a language that is not sung becomes a rest,
// counted per language. Remembers the tempo marks and whether the song starts and ends on a note.
class SungScore : public hvsinger2::IHVScore
{
public:
    SungScore(hvsinger2::HVScore& target, std::vector<uint32_t> sung, uint32_t fallback)
        : target_(target), sung_(std::move(sung)), fallback_(fallback)
    {
    }

    int64_t AddKeyMark(uint64_t mode, int32_t fifths) override { return target_.AddKeyMark(mode, fifths); }
    int64_t AddBeatMark(uint64_t beats, uint64_t beatType) override { return target_.AddBeatMark(beats, beatType); }
    int64_t AddTempoMark(double tempo) override
    {
        tempos_.push_back(tempo);
        return target_.AddTempoMark(tempo);
    }
    int64_t AddSuddenDynamicsMark(uint64_t dynamics) override { return target_.AddSuddenDynamicsMark(dynamics); }
    int64_t AddGradualDynamicsMark(uint64_t span) override { return target_.AddGradualDynamicsMark(span); }
    int64_t AddNote(uint64_t duration, const std::string& lyric, uint64_t pitch, bool accent, bool staccato,
                    uint64_t tie, uint64_t slur, uint64_t syllabic, bool breath, uint64_t language) override
    {
        if (!lyric.empty())
        {
            if (language == hvsinger2::kLanguageNone)
                language = fallback_;
            if (std::find(sung_.begin(), sung_.end(), language) == sung_.end())
            {
                ++unsung_[language];
                return AddRest(duration);
            }
            ++sungNotes_;
            if (std::find(used_.begin(), used_.end(), language) == used_.end())
                used_.push_back(static_cast<uint32_t>(language));
        }
        startsOnNote_ = startsOnNote_.value_or(true);
        endsOnNote_ = true;
        return target_.AddNote(duration, lyric, pitch, accent, staccato, tie, slur, syllabic, breath, language);
    }
    int64_t AddRest(uint64_t duration) override
    {
        startsOnNote_ = startsOnNote_.value_or(false);
        endsOnNote_ = false;
        return target_.AddRest(duration);
    }

    uint64_t SungNotes() const { return sungNotes_; }
    // Per language number, the lyric notes not sung.
    const std::map<uint64_t, uint64_t>& UnsungNotes() const { return unsung_; }
    // The languages of the sung notes, in the order met.
    const std::vector<uint32_t>& UsedLanguages() const { return used_; }
    const std::vector<double>& Tempos() const { return tempos_; }
    bool StartsOnNote() const { return startsOnNote_.value_or(false); }
    bool EndsOnNote() const { return endsOnNote_; }

private:
    hvsinger2::HVScore& target_;
    std::vector<uint32_t> sung_;
    uint32_t fallback_;
    uint64_t sungNotes_ = 0;
    std::map<uint64_t, uint64_t> unsung_;
    std::vector<uint32_t> used_;
    std::vector<double> tempos_;
    std::optional<bool> startsOnNote_;
    bool endsOnNote_ = false;
};

bool Silent(const std::string& phoneme)
{
    return phoneme == "sil" || phoneme == "pau";
}

// The sounding notes whose phonemes are all "xx": lyrics their converter could not read.
uint64_t UnreadableNotes(const hvsinger2::HVAnalyzedScore& analyzed)
{
    std::vector<std::string> phonemes;
    std::vector<uint64_t> flags;
    analyzed.GetLabels(phonemes, false);
    analyzed.GetLabelFlags(flags);
    uint64_t count = 0;
    bool unread = false;
    bool sounds = false;
    for (size_t i = 0; i < phonemes.size() && i < flags.size(); ++i)
    {
        if ((flags[i] & 1) != 0)
            unread = sounds = false;
        if (phonemes[i] == "xx")
            unread = true;
        else if (!Silent(phonemes[i]))
            sounds = true;
        if ((flags[i] & 2) != 0 && unread && !sounds)
            ++count;
    }
    return count;
}

// Where the written song lies on the analysis's timeline: the engine sings a measure of silence
// before a song that starts on a note and after one that ends on one.
struct Timeline
{
    double songBegin = 0.0;
    double songEnd = 0.0;
    double lastNoteEnd = 0.0;
    double total = 0.0;
};

Timeline FindTimeline(const hvsinger2::HVAnalyzedScore& analyzed, const SungScore& song)
{
    std::vector<std::string> phonemes;
    std::vector<uint64_t> flags;
    std::vector<double> begins;
    std::vector<double> ends;
    analyzed.GetLabels(phonemes, false);
    analyzed.GetLabelFlags(flags);
    analyzed.GetLabelTimes(begins, ends);
    Timeline timeline;
    if (phonemes.empty())
        return timeline;
    // The labels that open a note, each at the note's time.
    std::vector<size_t> openings;
    for (size_t i = 0; i < flags.size(); ++i)
    {
        if ((flags[i] & 1) != 0 && begins[i] >= 0.0)
            openings.push_back(i);
    }
    timeline.total = std::max(0.0, ends.back());
    timeline.songEnd = timeline.total;
    if (song.StartsOnNote() && openings.size() > 1)
        timeline.songBegin = begins[openings[1]];
    if (song.EndsOnNote() && openings.size() > 1)
        timeline.songEnd = begins[openings.back()];
    // The end of the last note that makes a sound.
    timeline.lastNoteEnd = timeline.songBegin;
    for (size_t i = phonemes.size(); i-- > 0;)
    {
        if (Silent(phonemes[i]) || phonemes[i] == "xx")
            continue;
        for (size_t close = i; close < phonemes.size(); ++close)
        {
            if ((flags[close] & 2) != 0 && ends[close] >= 0.0)
            {
                timeline.lastNoteEnd = ends[close];
                break;
            }
        }
        break;
    }
    return timeline;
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

// The first sample of a run that begins at `seconds`, as the engine counts it.
uint64_t SampleAt(uint64_t rate, double seconds)
{
    return static_cast<uint64_t>(static_cast<double>(rate) * seconds + 0.5);
}

// Hands a run's samples to the engine's WAV writer as they come, but for those from sample `held`
// on (the last note's end), which it keeps until the run has ended and the release is known; shows
// the progress. A failure to write ends the run.
class Recorder : public hvsinger2::IHVNotifier
{
public:
    Recorder(const std::string& output, uint64_t held, Progress& progress)
        : saving_(output), held_(held), progress_(progress)
    {
    }

    void NotifyBegin(uint64_t samplingFrequency) override
    {
        progress_.NotifyBegin(samplingFrequency);
        written_ = 0;
        tail_.clear();
        failed_ = !Guard([&] { saving_.NotifyBegin(samplingFrequency); });
    }

    uint64_t NotifySamples(const std::vector<double>& samples) override
    {
        const uint64_t next = progress_.NotifySamples(samples);
        if (failed_)
            return 0;
        const size_t now =
            written_ < held_ ? static_cast<size_t>(std::min<uint64_t>(held_ - written_, samples.size())) : 0;
        if (now > 0)
        {
            block_.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(now));
            failed_ = !Guard([&] { saving_.NotifySamples(block_); });
            written_ += now;
        }
        tail_.insert(tail_.end(), samples.begin() + static_cast<std::ptrdiff_t>(now), samples.end());
        return failed_ ? 0 : next;
    }

    void NotifyEnd(int64_t result) override { progress_.NotifyEnd(result); }

    // The samples kept from `held` on.
    const std::vector<double>& Tail() const { return tail_; }
    uint64_t Written() const { return written_; }

    // Writes the first `count` kept samples and completes the file; false when it could not be.
    bool Finish(size_t count)
    {
        if (failed_)
            return false;
        tail_.resize(std::min(count, tail_.size()));
        return Guard(
            [&]
            {
                if (!tail_.empty())
                    saving_.NotifySamples(tail_);
                if (!saving_.Complete(hvsinger2::StatusCode()))
                    throw Failure("incomplete");
            });
    }

private:
    template <typename F>
    static bool Guard(F&& f)
    {
        try
        {
            f();
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    hvsinger2::SavingNotifier saving_;
    uint64_t held_;
    Progress& progress_;
    uint64_t written_ = 0;
    bool failed_ = false;
    std::vector<double> block_;
    std::vector<double> tail_;
};

// How long the voice still sounds in `tail` (the samples from the last note's end on), up to
// `longest` samples, in samples.
size_t MeasureRelease(const std::vector<double>& tail, size_t longest)
{
    size_t last = std::min(longest, tail.size());
    while (last > 0 && std::abs(tail[last - 1]) < kSilence)
        --last;
    return last;
}

void Render(const Options& options)
{
    const std::string voicePath =
        options.voice.empty() ? DataPath(kInstalledVoice, VOXTREL_DEFAULT_VOICE) : options.voice;
    const std::string dictionaries = DataPath(kInstalledDictionaries, VOXTREL_DICTIONARY_FOLDER);
    const std::vector<uint32_t> asked =
        options.languages.empty() ? std::vector<uint32_t>{} : ParseLanguages(options.languages);
    if (access(options.song.c_str(), R_OK) != 0)
        throw Failure("cannot read the song " + options.song + ": " + std::strerror(errno));
    if (access(voicePath.c_str(), R_OK) != 0)
        throw Failure("cannot read the voice " + voicePath + ": " + std::strerror(errno));
    CheckOutput(options.output);

    hvsinger2::HVScore written;
    if (written.ReadMusicXml(options.song, options.verse) != 0)
        throw Failure("cannot read the song " + options.song + ": " + Reason(written.GetReadError()));

    hvsinger2::HVNeuralVoice voice;
    const std::string voiceFolder = std::filesystem::path(voicePath).parent_path().string();
    if (voice.Load(voicePath, {voiceFolder.empty() ? "." : voiceFolder}) != 0)
        throw Failure("cannot load the voice " + voicePath + ": not a voice file");
    std::vector<uint32_t> voiceLanguages;
    for (const uint32_t language : voice.GetLanguages())
    {
        if (language != hvsinger2::kLanguageNone)
            voiceLanguages.push_back(language);
    }
    if (voiceLanguages.empty())
        voiceLanguages = {1, 2, 3, 4, 5, 6};
    std::sort(voiceLanguages.begin(), voiceLanguages.end());
    voiceLanguages.erase(std::unique(voiceLanguages.begin(), voiceLanguages.end()), voiceLanguages.end());
    // Sung: what the voice sings, narrowed to --languages when given.
    std::vector<uint32_t> sung;
    for (const uint32_t language : voiceLanguages)
    {
        if (asked.empty() || std::find(asked.begin(), asked.end(), language) != asked.end())
            sung.push_back(language);
    }
    uint32_t fallback = asked.empty() ? hvsinger2::kLanguageJapanese : asked.front();
    if (asked.empty())
    {
        UnnamedLyrics unnamed;
        if (written.CopyTo(unnamed) != 0)
            throw Failure("cannot read the song " + options.song + ": the engine refuses its contents");
        const uint32_t guessed = hvsinger2::GuessLyricLanguage(unnamed.Words());
        if (guessed != hvsinger2::kLanguageNone)
        {
            fallback = guessed;
            std::fprintf(stderr, "voxtrel-render: lyrics without a language read as %s; --languages sets it\n",
                         hvsinger2::GetLanguageTag(guessed).c_str());
        }
    }

    hvsinger2::HVScore score;
    SungScore song(score, sung, fallback);
    if (written.CopyTo(song) != 0)
        throw Failure("cannot read the song " + options.song + ": the engine refuses its contents");

    // Every language that is not sung, once, with its notes.
    struct Unsung
    {
        uint64_t notes;
        std::string language;
        bool leftOut; // by --languages, not by the voice
    };
    std::vector<Unsung> unsung;
    for (const auto& [language, notes] : written.GetUnsungLyrics())
        unsung.push_back({notes, language, false});
    for (const auto& [language, notes] : song.UnsungNotes())
    {
        const bool voiceHasIt =
            std::find(voiceLanguages.begin(), voiceLanguages.end(), language) != voiceLanguages.end();
        unsung.push_back({notes, hvsinger2::GetLanguageTag(static_cast<uint32_t>(language)), voiceHasIt});
    }
    uint64_t unsungNotes = 0;
    std::string unsungSummary;
    for (const Unsung& each : unsung)
    {
        unsungNotes += each.notes;
        std::fprintf(stderr, "voxtrel-render: %llu %s in %s %s not sung: %s\n",
                     static_cast<unsigned long long>(each.notes), each.notes == 1 ? "note" : "notes",
                     each.language.c_str(), each.notes == 1 ? "is" : "are",
                     each.leftOut ? ("--languages names only " + LanguageList(asked)).c_str()
                                  : ("the voice sings " + LanguageList(voiceLanguages)).c_str());
        unsungSummary += (unsungSummary.empty() ? "" : "; ") + std::to_string(each.notes) + " in " + each.language +
                         (each.leftOut ? ", left out by --languages" : ", a language the voice does not sing");
    }
    if (song.SungNotes() == 0)
        throw Failure("the song " + options.song + " sings nothing: " +
                      (unsungNotes == 0 ? "it has no lyrics" : "none of its lyrics is in a language that is sung") +
                      "; " + options.output + " was not written");

    std::string letters;
    for (const uint32_t language : song.UsedLanguages())
        letters += ConverterLetter(language);
    hvsinger2::HVAnalyzer analyzer;
    if (analyzer.Load(letters, dictionaries, "") != 0)
        throw Failure("cannot load the language data for " + LanguageList(song.UsedLanguages()) + " from " +
                      dictionaries);
    hvsinger2::HVAnalyzedScore analyzed;
    if (analyzer.Analyze(score, analyzed) != 0)
        throw Failure("cannot analyse the song " + options.song);
    // A lyric that no reading in its language knows is analysed as "xx", which is silent.
    const uint64_t unreadable = UnreadableNotes(analyzed);
    if (unreadable > 0)
    {
        std::fprintf(stderr, "voxtrel-render: %s %s lyrics that cannot be read as %s and %s not sung\n",
                     Notes(unreadable).c_str(), unreadable == 1 ? "has" : "have",
                     LanguageList(song.UsedLanguages()).c_str(), unreadable == 1 ? "is" : "are");
        unsungNotes += unreadable;
        unsungSummary += (unsungSummary.empty() ? "" : "; ") + std::to_string(unreadable) + " unreadable as " +
                         LanguageList(song.UsedLanguages());
    }
    const uint64_t sungNotes = song.SungNotes() > unreadable ? song.SungNotes() - unreadable : 0;
    if (sungNotes == 0)
        throw Failure("the song " + options.song + " sings nothing: none of its lyrics can be read as " +
                      LanguageList(song.UsedLanguages()) + "; " + options.output + " was not written");
    const Timeline timeline = FindTimeline(analyzed, song);
    if (timeline.total <= 0.0)
        throw Failure("the song " + options.song + " has no notes");

    std::string tempos;
    for (const double tempo : song.Tempos())
        tempos += (tempos.empty() ? "" : ", then ") + std::to_string(static_cast<int64_t>(std::lround(tempo)));
    if (tempos.empty())
        tempos = std::to_string(static_cast<int64_t>(kDefaultTempo)) + " (the score names no tempo)";
    std::fprintf(stderr, "voxtrel-render: tempo %s beats per minute\n", tempos.c_str());

    hvsinger2::HVSinger singer;
    if (singer.Initialize(voice, false) != 0)
        throw Failure("the voice " + voicePath + " cannot sing");
    if (singer.SetSamplingFrequency(options.samplingFrequency) != 0)
        throw Failure("the voice cannot sing at " + std::to_string(options.samplingFrequency) + " Hz");
    if (singer.SetScore(analyzed) != 0)
        throw Failure("the voice cannot sing the song " + options.song);

    // One run sings the song and the release after its last note; the file ends where the release
    // falls silent. A run of its own for the release would sing the whole song twice, since the
    // engine reaches a time by singing what comes before it.
    double begin = 0.0;
    double until = timeline.total;
    if (!options.keepLeadIn)
    {
        begin = timeline.songBegin;
        until = std::min(std::max(timeline.songEnd, timeline.lastNoteEnd + kMaxRelease), timeline.total);
    }
    const uint64_t rate = options.samplingFrequency;
    const uint64_t first = SampleAt(rate, begin);
    const auto since = [&](double seconds)
    {
        const uint64_t at = SampleAt(rate, seconds);
        return at - std::min(first, at);
    };
    const uint64_t held = options.keepLeadIn ? std::numeric_limits<uint64_t>::max() : since(timeline.lastNoteEnd);

    Progress progress(until - begin);
    Recorder recorder(options.output, held, progress);
    hvsinger2::HVSynthCondition condition;
    condition.SetBeginTime(begin);
    condition.SetEndTime(until);
    condition.SetNotifier(&recorder);
    const int64_t result = singer.Synthesize(condition, false);
    if (result != 0)
        throw Failure("rendering failed (engine result " + std::to_string(result) + "); " + options.output +
                      " was not written");
    double end = until;
    size_t kept = recorder.Tail().size();
    if (!options.keepLeadIn)
    {
        const double releaseEnd = std::min(timeline.total, timeline.lastNoteEnd + kMaxRelease);
        const size_t release =
            releaseEnd <= timeline.lastNoteEnd ? 0 : MeasureRelease(recorder.Tail(), since(releaseEnd) - held);
        end = std::min(
            std::max(timeline.songEnd, timeline.lastNoteEnd + static_cast<double>(release) / static_cast<double>(rate)),
            timeline.total);
        const uint64_t total = since(end);
        kept = static_cast<size_t>(total - std::min(total, recorder.Written()));
    }
    if (!recorder.Finish(kept))
        throw Failure("cannot write " + options.output + ": the file could not be completed");
    if (unsungNotes > 0)
        std::fprintf(stderr, "voxtrel-render: wrote %s (%s): %s sung, %llu not sung (%s)\n", options.output.c_str(),
                     Seconds(end - begin).c_str(), Notes(sungNotes).c_str(),
                     static_cast<unsigned long long>(unsungNotes), unsungSummary.c_str());
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The file is complete: the process ends here rather than take the engine apart (its caches,
    // its threads, the model runtime's sessions and tables), which the system does at once.
    // Sanitizer builds take it apart, so that their checks still see it.
    std::fflush(nullptr);
    std::_Exit(0);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        Render(ParseArguments(std::vector<std::string>(argv + 1, argv + argc)));
        return 0;
    }
    catch (const HelpRequest&)
    {
        std::fputs(kUsageText, stdout);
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
