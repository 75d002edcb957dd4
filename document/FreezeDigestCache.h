#pragma once
// The digests of freeze files, remembered for the life of the process by path, size and
// modification time, so that opening projects over a folder of large freeze files hashes each file
// once. A file whose size or time changed is hashed again.
//
// Any thread: one lock guards the table (a digest is computed outside it).

#include <juce_core/juce_core.h>

#include <cstdint>

class FreezeDigestCache
{
public:
    // The lowercase hexadecimal MD5 of the file's bytes; empty when it cannot be read.
    static juce::String Digest(const juce::File& file);
    // How many files were hashed so far (for tests and logs).
    static std::uint64_t HashedCount();
};
