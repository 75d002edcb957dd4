#pragma once
// The small pieces of cryptography the web client needs, from GnuTLS (the TLS library that libcurl
// uses here): HMAC-SHA-256, random bytes from the cryptographic generator, Base64 in the RFC 4648
// alphabet with "=" padding (decoded strictly), and a comparison whose time does not depend on where
// two blocks differ. Any thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace webcrypto
{
// 32 bytes; empty when GnuTLS refuses (it never should).
juce::MemoryBlock hmacSha256(const juce::MemoryBlock& key, const void* message, std::size_t size);
// Throws std::bad_alloc when the generator cannot give them, so that no request goes with weak bytes.
juce::MemoryBlock randomBytes(std::size_t count);
juce::String base64Encode(const void* data, std::size_t size);
inline juce::String base64Encode(const juce::MemoryBlock& block)
{
    return base64Encode(block.getData(), block.getSize());
}
// Only the alphabet, whole groups of four and correct padding; no blanks, no line breaks.
std::optional<juce::MemoryBlock> base64DecodeStrict(const juce::String& text);
// True when both have the same size and bytes; the time depends on the size only.
bool constantTimeEquals(const juce::MemoryBlock& a, const juce::MemoryBlock& b);
} // namespace webcrypto
