#include "services/web/WebCrypto.h"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <new>

namespace webcrypto
{
namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

juce::MemoryBlock hmacSha256(const juce::MemoryBlock& key, const void* message, std::size_t size)
{
    juce::MemoryBlock digest(32);
    static const char nothing = 0;
    if (gnutls_hmac_fast(GNUTLS_MAC_SHA256, key.getData(), key.getSize(), size > 0 ? message : &nothing, size,
                         digest.getData()) != 0)
        return {};
    return digest;
}

juce::MemoryBlock randomBytes(std::size_t count)
{
    juce::MemoryBlock bytes(count);
    if (count > 0 && gnutls_rnd(GNUTLS_RND_RANDOM, bytes.getData(), count) != 0)
        throw std::bad_alloc();
    return bytes;
}

juce::String base64Encode(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3)
    {
        const std::uint32_t b0 = bytes[i];
        const std::uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0;
        const std::uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < size ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < size ? alphabet[group & 63] : '=';
    }
    return juce::String(text);
}

std::optional<juce::MemoryBlock> base64DecodeStrict(const juce::String& text)
{
    const int length = text.length();
    if (length % 4 != 0)
        return std::nullopt;
    juce::MemoryOutputStream out;
    for (int i = 0; i < length; i += 4)
    {
        const bool last = i + 4 == length;
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j)
        {
            const auto c = text[i + j];
            if (c == '=' && last && j >= 2)
            {
                values[j] = 0;
                ++padding;
                continue;
            }
            // Padding only at the very end, and nothing after it.
            if (padding > 0)
                return std::nullopt;
            values[j] = valueOf(c);
            if (values[j] < 0)
                return std::nullopt;
        }
        const std::uint32_t group =
            (static_cast<std::uint32_t>(values[0]) << 18) | (static_cast<std::uint32_t>(values[1]) << 12) |
            (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
        // Bits below the last whole byte must be zero, so that each byte string has one form.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0))
            return std::nullopt;
        out.writeByte(static_cast<char>((group >> 16) & 0xff));
        if (padding < 2)
            out.writeByte(static_cast<char>((group >> 8) & 0xff));
        if (padding < 1)
            out.writeByte(static_cast<char>(group & 0xff));
    }
    return out.getMemoryBlock();
}

bool constantTimeEquals(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a.getSize() != b.getSize())
        return false;
    const auto* x = static_cast<const std::uint8_t*>(a.getData());
    const auto* y = static_cast<const std::uint8_t*>(b.getData());
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.getSize(); ++i)
        difference = static_cast<std::uint8_t>(difference | (x[i] ^ y[i]));
    return difference == 0;
}
} // namespace webcrypto
