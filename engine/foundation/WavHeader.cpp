#include "engine/foundation/WavHeader.h"

#include "engine/foundation/ByteArrayStream.h"

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace hvsinger2
{

namespace
{

using ChunkId = std::array<char, 4>;

ChunkId ReadChunkId(IInputStream& input)
{
    ChunkId id{};
    ByteArrayReader(id.data(), id.size()).FromStream(input);
    return id;
}

bool IsChunk(const ChunkId& id, const char* name)
{
    return std::memcmp(id.data(), name, 4) == 0;
}

void WriteChunkId(IOutputStream& output, const char* name)
{
    ByteArrayWriter(name, 4).ToStream(output);
}

// Discards `count` bytes without holding them: a chunk size comes from the file.
void Skip(IInputStream& input, uint64_t count)
{
    std::array<uint8_t, 4096> buffer{};
    while (count > 0)
    {
        const uint64_t n = std::min<uint64_t>(count, buffer.size());
        ByteArrayReader(buffer.data(), n).FromStream(input);
        count -= n;
    }
}

} // namespace

void WavHeader::SetSamplingFrequency(uint32_t frequency)
{
    if (frequency == samplingFrequency_)
        return;
    samplingFrequency_ = frequency;
    byteRate_ = frequency * blockAlign_;
}

void WavHeader::SetBitsPerSample(uint16_t bits)
{
    if (bits == bitsPerSample_)
        return;
    bitsPerSample_ = bits;
    blockAlign_ = static_cast<uint16_t>((bits / 8) * channels_);
    byteRate_ = blockAlign_ * samplingFrequency_;
}

void WavHeader::SetDataSize(uint64_t bytes)
{
    const uint64_t riff = GetHeaderSize() + bytes - 8;
    if (bytes > std::numeric_limits<uint32_t>::max() || riff > std::numeric_limits<uint32_t>::max())
        throw std::out_of_range("WavHeader::SetDataSize() Data size does not fit in a WAV file.");
    if (bytes == dataChunkSize_)
        return;
    dataChunkSize_ = static_cast<uint32_t>(bytes);
    riffChunkSize_ = static_cast<uint32_t>(riff);
}

uint32_t WavHeader::GetHeaderSize() const
{
    return fmtChunkSize_ <= 16 ? 44 : 46 + extensionSize_;
}

IInputStream& WavHeader::FromStream(IInputStream& input)
{
    if (!IsChunk(ReadChunkId(input), "RIFF"))
        throw StreamException("WaveHeader::FromStream() invalid format (RIFF)");
    input >> riffChunkSize_;
    if (!IsChunk(ReadChunkId(input), "WAVE"))
        throw StreamException("WaveHeader::FromStream() invalid format (WAVE)");
    for (;;)
    {
        const ChunkId id = ReadChunkId(input);
        uint32_t size = 0;
        input >> size;
        if (IsChunk(id, "fmt "))
        {
            fmtChunkSize_ = size;
            input >> formatTag_ >> channels_ >> samplingFrequency_ >> byteRate_ >> blockAlign_ >> bitsPerSample_;
            if (size < 16)
                throw StreamException("WaveHeader::FromStream() fmt chunk size < 16");
            if (size == 16)
                continue;
            if (size == 17)
                throw StreamException("WaveHeader::FromStream() fmt chunk size is wrong");
            input >> extensionSize_;
            if (extensionSize_ != size - 18)
                throw StreamException("WaveHeader::FromStream() fmt chunk is wrong");
            extension_.assign(extensionSize_, 0);
            if (extensionSize_ > 0)
                ByteArrayReader(extension_.data(), extension_.size()).FromStream(input);
        }
        else if (IsChunk(id, "data"))
        {
            dataChunkSize_ = size;
            return input;
        }
        else
            Skip(input, size);
    }
}

IOutputStream& WavHeader::ToStream(IOutputStream& output) const
{
    if (fmtChunkSize_ >= 17 && fmtChunkSize_ != 18)
        throw StreamException("WavHeader::ToStream() Unexpected fmt chunk size.");
    WriteChunkId(output, "RIFF");
    output << riffChunkSize_;
    WriteChunkId(output, "WAVE");
    WriteChunkId(output, "fmt ");
    output << fmtChunkSize_ << formatTag_ << channels_ << samplingFrequency_ << byteRate_ << blockAlign_
           << bitsPerSample_;
    if (fmtChunkSize_ == 18)
    {
        output << extensionSize_;
        if (!extension_.empty())
            ByteArrayWriter(extension_.data(), extension_.size()).ToStream(output);
    }
    WriteChunkId(output, "data");
    output << dataChunkSize_;
    return output;
}

} // namespace hvsinger2
