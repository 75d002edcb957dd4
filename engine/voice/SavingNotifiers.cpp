#include "engine/voice/SavingNotifiers.h"

#include "engine/foundation/Stream.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace hvsinger2
{

static_assert(sizeof(std::array<uint8_t, 3>) == 3, "24-bit samples are written as packed 3-byte groups");

int16_t ConvertTo16Bit(double sample)
{
    if (std::isnan(sample))
        return 0;
    if (sample > 32767.0)
        return 32767;
    if (sample < -32768.0)
        return -32768;
    // std::round without its call per sample: within this range the cut-off part is exact, and
    // the result stays in range.
    const auto whole = static_cast<int32_t>(sample);
    const double rest = sample - static_cast<double>(whole);
    return static_cast<int16_t>(whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

std::array<uint8_t, 3> ConvertTo24Bit(double sample)
{
    constexpr double kHighest = 8388607.0;
    constexpr double kLowest = -8388608.0;
    const double scaled = std::isnan(sample) ? 0.0 : sample * 256.0;
    int32_t value = 0;
    if (scaled > kHighest)
        value = static_cast<int32_t>(kHighest);
    else if (scaled < kLowest)
        value = static_cast<int32_t>(kLowest);
    else
        value = static_cast<int32_t>(std::round(scaled));
    const auto bits = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16)};
}

float ConvertTo32BitFloat(double sample)
{
    if (std::isnan(sample))
        return 0.0f;
    const double scaled = sample / 32768.0;
    if (scaled > 1.0)
        return 1.0f;
    if (scaled < -1.0)
        return -1.0f;
    return static_cast<float>(scaled);
}

namespace
{

// Beside the target, so that the final rename stays within one file system; unique per process
// and run.
std::string TemporaryPathFor(const std::string& path)
{
    static std::atomic<uint64_t> counter{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
}

} // namespace

WavSavingNotifier::~WavSavingNotifier()
{
    // A notifier replaced or dropped before its run ended leaves no temporary file behind.
    Discard();
}

void WavSavingNotifier::Discard()
{
    if (temporaryPath_.empty())
        return;
    file_.Close();
    std::error_code ignored;
    std::filesystem::remove(temporaryPath_, ignored);
    temporaryPath_.clear();
}

void WavSavingNotifier::NotifyBegin(uint64_t samplingFrequency)
{
    Discard();
    WavHeader& header = file_.GetHeader();
    header.SetSamplingFrequency(static_cast<uint32_t>(samplingFrequency));
    SetFormat(header);
    temporaryPath_ = TemporaryPathFor(path_);
    if (!file_.Open(temporaryPath_))
    {
        Discard();
        throw StreamException("Fail to open wav file.");
    }
}

uint64_t WavSavingNotifier::NotifySamples(const std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    uint64_t bytes = 0;
    const void* data = Convert(samples, bytes);
    WriteExactly(file_, data, bytes);
    return samples.size();
}

bool WavSavingNotifier::Complete(const StatusCode& status)
{
    if (temporaryPath_.empty())
        return !status.IsSuccess();
    if (!status.IsSuccess())
    {
        Discard();
        return true;
    }
    const bool closed = file_.Close();
    std::error_code error;
    if (closed)
        std::filesystem::rename(temporaryPath_, path_, error);
    if (!closed || error)
    {
        Discard();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

const void* SavingNotifier::Convert(const std::vector<double>& samples, uint64_t& bytes)
{
    converted_.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        converted_[i] = ConvertTo16Bit(samples[i]);
    bytes = converted_.size() * sizeof(int16_t);
    return converted_.data();
}

const void* SavingNotifier24::Convert(const std::vector<double>& samples, uint64_t& bytes)
{
    converted_.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        converted_[i] = ConvertTo24Bit(samples[i]);
    bytes = converted_.size() * 3;
    return converted_.data();
}

const void* SavingNotifier32::Convert(const std::vector<double>& samples, uint64_t& bytes)
{
    converted_.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        converted_[i] = ConvertTo32BitFloat(samples[i]);
    bytes = converted_.size() * sizeof(float);
    return converted_.data();
}

void InvalidSavingNotifier::NotifyBegin(uint64_t)
{
    throw StreamException("Invalid saving notifier");
}

uint64_t WaveformBufferNotifier::NotifySamples(const std::vector<double>& samples)
{
    buffer_->insert(buffer_->end(), samples.begin(), samples.end());
    return samples.size();
}

} // namespace hvsinger2
