#pragma once
// The RIFF/WAVE header of the engine's WAV files: format fields, optional fmt extension and the
// data size. Written as the 44-byte canonical header (46 plus the extension for an 18-byte fmt chunk).

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <vector>

namespace hvsinger2
{

class WavHeader : public IStreamable
{
public:
    WavHeader() = default;

    // Each keeps block align and byte rate consistent; setting the stored value changes nothing.
    void SetSamplingFrequency(uint32_t frequency);
    void SetBitsPerSample(uint16_t bits);
    // Raises std::out_of_range when the RIFF size would not fit in 32 bits.
    void SetDataSize(uint64_t bytes);
    uint32_t GetHeaderSize() const;

    // Set directly: nothing derived is updated.
    void SetFormatTag(uint16_t tag) { formatTag_ = tag; }
    void SetChannels(uint16_t channels) { channels_ = channels; }

    uint32_t GetRiffChunkSize() const { return riffChunkSize_; }
    uint32_t GetFmtChunkSize() const { return fmtChunkSize_; }
    uint16_t GetFormatTag() const { return formatTag_; }
    uint16_t GetChannels() const { return channels_; }
    uint32_t GetSamplingFrequency() const { return samplingFrequency_; }
    uint32_t GetByteRate() const { return byteRate_; }
    uint16_t GetBlockAlign() const { return blockAlign_; }
    uint16_t GetBitsPerSample() const { return bitsPerSample_; }
    uint16_t GetExtensionSize() const { return extensionSize_; }
    const std::vector<uint8_t>& GetExtension() const { return extension_; }
    uint32_t GetDataSize() const { return dataChunkSize_; }

    // Reads up to the start of the samples; chunks other than "fmt " and "data" are skipped.
    IInputStream& FromStream(IInputStream& input) override;
    IOutputStream& ToStream(IOutputStream& output) const override;

private:
    uint32_t riffChunkSize_ = 36;
    uint32_t fmtChunkSize_ = 16;
    uint16_t formatTag_ = 1;
    uint16_t channels_ = 1;
    uint32_t samplingFrequency_ = 0;
    uint32_t byteRate_ = 0;
    uint16_t blockAlign_ = 2;
    uint16_t bitsPerSample_ = 16;
    uint16_t extensionSize_ = 0;
    std::vector<uint8_t> extension_;
    uint32_t dataChunkSize_ = 0;
};

} // namespace hvsinger2
