#pragma once
// The MD5 digest (RFC 1321) fed piece by piece, so that a long file can be digested in chunks and
// the work stopped between two of them. Voices are checked against the digests of their records.
// One thread at a time per object.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>

class Md5
{
public:
    Md5();
    void Update(const void* data, std::size_t size);
    // Lowercase hexadecimal, 32 characters. The object is finished afterwards.
    juce::String Finish();

    // The file's digest read in chunks of `chunkSize` bytes; empty when the file cannot be read or
    // `shouldStop` (asked before every chunk) says so.
    static juce::String OfFile(const juce::File& file, const std::function<bool()>& shouldStop = {},
                               std::size_t chunkSize = 1 << 16);

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 4> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::uint64_t length_ = 0;
};
