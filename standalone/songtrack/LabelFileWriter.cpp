#include "standalone/songtrack/LabelFileWriter.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace
{

struct LabelEntry
{
    double start = 0.0;
    double end = 0.0;
    std::string phoneme;
};

// Seconds in units of 100 ns, truncated; negative times are 0. Times past 2^64 units are refused with
// the file, as the values that are not finite.
bool ToLabelUnits(double seconds, uint64_t& units)
{
    if (!std::isfinite(seconds))
        return false;
    const double scaled = seconds * 10'000'000.0;
    if (scaled >= 18446744073709551616.0)
        return false;
    units = scaled <= 0.0 ? 0 : static_cast<uint64_t>(scaled);
    return true;
}

std::vector<LabelEntry> BuildEntries(const std::vector<double>& timing, const std::vector<std::string>& phonemes,
                                     size_t group)
{
    std::vector<LabelEntry> entries{{0.0, timing[group - 1], phonemes[0]}};
    for (size_t i = 1; i < phonemes.size() && group * i + group - 1 < timing.size(); ++i)
    {
        std::string phoneme = phonemes[i];
        if (phoneme == "sil" || phoneme == "br")
            phoneme = "pau";
        entries.push_back({timing[group * i - 1], timing[group * i + group - 1], std::move(phoneme)});
    }
    return entries;
}

// One line per entry, except that a "pau" that is not the last entry takes every directly following
// "pau" but the last entry into one line.
bool FormatLines(const std::vector<LabelEntry>& entries, std::string& text)
{
    const auto line = [&text](double start, double end, const std::string& phoneme)
    {
        uint64_t from = 0;
        uint64_t to = 0;
        if (!ToLabelUnits(start, from) || !ToLabelUnits(end, to))
            return false;
        text += std::to_string(from) + ' ' + std::to_string(to) + ' ' + phoneme + '\n';
        return true;
    };
    const size_t last = entries.size() - 1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].phoneme == "pau" && i != last)
        {
            size_t runEnd = i;
            while (runEnd + 1 < last && entries[runEnd + 1].phoneme == "pau")
                ++runEnd;
            if (!line(entries[i].start, entries[runEnd].end, "pau"))
                return false;
            i = runEnd;
        }
        else if (!line(entries[i].start, entries[i].end, entries[i].phoneme))
        {
            return false;
        }
    }
    return true;
}

} // namespace

juce::File LabelFileFor(const juce::File& wavFile)
{
    const juce::String name = wavFile.getFileName();
    const int dot = name.lastIndexOfChar('.');
    const juce::String base = dot > 0 ? name.substring(0, dot) : name;
    return wavFile.getParentDirectory().getChildFile(base + ".lab");
}

bool WriteLabelFile(const std::vector<double>& timing, const std::vector<std::string>& phonemes, int valuesPerPhoneme,
                    const juce::File& target)
{
    if (valuesPerPhoneme < 1 || timing.size() < static_cast<size_t>(valuesPerPhoneme) || phonemes.empty())
        return false;
    // A damaged timing tree refuses the whole file rather than write times from undefined conversions.
    for (double value : timing)
        if (!std::isfinite(value))
            return false;

    std::string text;
    if (!FormatLines(BuildEntries(timing, phonemes, static_cast<size_t>(valuesPerPhoneme)), text))
        return false;
    if (target.isDirectory() || !target.getParentDirectory().isDirectory())
        return false;

    // Written beside the target and moved over it only when complete, so that a failed write (a full
    // disk) never leaves a cut label in place of an older one.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream(temporary.getFile(), 16384);
        if (!stream.openedOk() || !stream.write(text.data(), text.size()))
            return false;
        stream.flush();
        if (!stream.getStatus().wasOk())
            return false;
    }
    if (temporary.getFile().getSize() != static_cast<juce::int64>(text.size()))
        return false;
    // rename() replaces the target in one step; it fails on a folder.
    std::error_code error;
    std::filesystem::rename(temporary.getFile().getFullPathName().toStdString(), target.getFullPathName().toStdString(),
                            error);
    return !error;
}
