#pragma once
// A WAV file written while audio is rendered: Open leaves room for the header, Write appends
// sample bytes, Close fills in the final sizes. Set the header's format before Open.

#include "engine/foundation/FileStream.h"
#include "engine/foundation/WavHeader.h"

#include <string>

namespace hvsinger2
{

class WavFile : public IOutputStream
{
public:
    WavFile() = default;
    // Closes the file without writing the header.
    ~WavFile() override = default;

    WavHeader& GetHeader() { return header_; }
    const WavHeader& GetHeader() const { return header_; }

    // Creates or truncates the file and moves behind the header area.
    bool Open(const std::string& path);
    // Raises StreamException "OutputStreamWrapper::write()" when the file refuses the bytes.
    uint64_t Write(const void* data, uint64_t count) override;
    // Writes the header with the final sizes; false when the file failed, holds more than a WAV
    // header can describe, or did not close cleanly.
    bool Close();

private:
    WavHeader header_;
    OutputFile file_;
};

} // namespace hvsinger2
