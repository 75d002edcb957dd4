#pragma once
// The receivers a synthesis run can hand its samples to besides the caller's notifier: WAV writers
// for 16-bit and 24-bit integer and 32-bit float files, the receiver for an unknown sample format,
// and the buffer notifier that appends to the caller's vector. Samples are mono doubles on a 16-bit
// scale (full scale +-32768).
//
// A WAV writer renders into a temporary file beside the target and renames it over the target only
// when the run ended with status 0 and the file was completed; otherwise the target stays as it was.

#include "engine/foundation/WavFile.h"
#include "engine/voicebase/SynthesisNotifier.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hvsinger2
{

// Conversions of one sample: nearest value, halves away from zero, clamped to the format's range;
// a NaN becomes silence.
int16_t ConvertTo16Bit(double sample);
// Little-endian, low byte first.
std::array<uint8_t, 3> ConvertTo24Bit(double sample);
float ConvertTo32BitFloat(double sample);

class ISavingNotifier : public ISynthesisNotifier
{
public:
    void NotifyEnd(const StatusCode& status) override { Complete(status); }
    // Ends the run's file: false when a run that ended with status 0 could not be saved.
    virtual bool Complete(const StatusCode& status) = 0;
};

class WavSavingNotifier : public ISavingNotifier
{
public:
    ~WavSavingNotifier() override;

    // Raises StreamException "Fail to open wav file." when the temporary file cannot be created.
    void NotifyBegin(uint64_t samplingFrequency) override;
    // Raises StreamException "cannot write to IOutputStream" when the file refuses the samples.
    uint64_t NotifySamples(const std::vector<double>& samples) override;
    bool Complete(const StatusCode& status) override;

    const std::string& GetPath() const { return path_; }
    // Where the samples go until the run ends; empty before NotifyBegin.
    const std::string& GetTemporaryPath() const { return temporaryPath_; }

protected:
    explicit WavSavingNotifier(std::string path) : path_(std::move(path)) {}
    virtual void SetFormat(WavHeader& header) = 0;
    // Converts the block into bytes ready to write.
    virtual const void* Convert(const std::vector<double>& samples, uint64_t& bytes) = 0;

private:
    void Discard();

    std::string path_;
    std::string temporaryPath_;
    WavFile file_;
};

class SavingNotifier : public WavSavingNotifier
{
public:
    explicit SavingNotifier(std::string path) : WavSavingNotifier(std::move(path)) {}

private:
    void SetFormat(WavHeader&) override {}
    const void* Convert(const std::vector<double>& samples, uint64_t& bytes) override;

    std::vector<int16_t> converted_;
};

class SavingNotifier24 : public WavSavingNotifier
{
public:
    explicit SavingNotifier24(std::string path) : WavSavingNotifier(std::move(path)) {}

private:
    void SetFormat(WavHeader& header) override { header.SetBitsPerSample(24); }
    const void* Convert(const std::vector<double>& samples, uint64_t& bytes) override;

    std::vector<std::array<uint8_t, 3>> converted_;
};

class SavingNotifier32 : public WavSavingNotifier
{
public:
    explicit SavingNotifier32(std::string path) : WavSavingNotifier(std::move(path)) {}

private:
    void SetFormat(WavHeader& header) override
    {
        header.SetBitsPerSample(32);
        header.SetFormatTag(3);
    }
    const void* Convert(const std::vector<double>& samples, uint64_t& bytes) override;

    std::vector<float> converted_;
};

// For a sample format code other than 0, 1 and 2: the run fails at its start.
class InvalidSavingNotifier : public ISavingNotifier
{
public:
    // Raises StreamException "Invalid saving notifier".
    void NotifyBegin(uint64_t samplingFrequency) override;
    uint64_t NotifySamples(const std::vector<double>& samples) override { return samples.size(); }
    bool Complete(const StatusCode&) override { return true; }
};

class WaveformBufferNotifier : public ISynthesisNotifier
{
public:
    // `buffer` is not owned and must outlive the run.
    explicit WaveformBufferNotifier(std::vector<double>* buffer) : buffer_(buffer) {}

    // Empties the caller's vector (its storage kept).
    void NotifyBegin(uint64_t) override { buffer_->clear(); }
    uint64_t NotifySamples(const std::vector<double>& samples) override;
    void NotifyEnd(const StatusCode&) override {}

private:
    std::vector<double>* buffer_;
};

} // namespace hvsinger2
