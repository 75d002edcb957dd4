#include "document/BinaryTreeReader.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// The markers juce::var writes before each value.
enum : uint8_t
{
    kInt = 1,
    kBoolTrue = 2,
    kBoolFalse = 3,
    kDouble = 4,
    kString = 5,
    kInt64 = 6,
    kArray = 7,
    kBinary = 8,
};

// The fewest bytes each counted item can take, so that a count larger than the rest could hold is
// refused before anything is read: a tree is a one-byte type, its terminator and two counts; a
// property a one-byte name, its terminator and an empty value; an array element an empty value.
constexpr size_t kMinTreeBytes = 4;
constexpr size_t kMinPropertyBytes = 3;
constexpr size_t kMinElementBytes = 1;

// Well-formed UTF-8 only: no stray or missing continuation byte, no overlong form, no surrogate,
// nothing past U+10FFFF. juce::String keeps other bytes as they are but measures them as it decodes
// them, so writing such a text back reads past its end and gives bytes no reader can parse.
bool IsWellFormedUtf8(const std::string& text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end)
    {
        const unsigned char lead = *at++;
        if (lead < 0x80)
            continue;
        int extra = 0;
        uint32_t code = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            code = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            code = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            code = lead & 0x07u;
        }
        else
        {
            return false;
        }
        if (end - at < extra)
            return false;
        for (int i = 0; i < extra; ++i)
        {
            if ((at[i] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (at[i] & 0x3fu);
        }
        at += extra;
        const uint32_t smallest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

juce::String TextOf(const std::string& bytes)
{
    return juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size()));
}

class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : start(bytes), next(bytes), end(bytes + size) {}

    juce::ValueTree readTree(int depth)
    {
        if (depth > kMaxBinaryTreeDepth)
            return fail();
        std::string typeBytes;
        if (!readText(typeBytes) || !IsWellFormedUtf8(typeBytes))
            return fail();
        const juce::String type = TextOf(typeBytes);
        if (type.isEmpty())
            return fail();
        juce::ValueTree tree{juce::Identifier(type)};

        int numProperties = 0;
        if (!readCount(numProperties, kMinPropertyBytes))
            return fail();
        for (int i = 0; i < numProperties; ++i)
        {
            std::string nameBytes;
            if (!readText(nameBytes) || !IsWellFormedUtf8(nameBytes))
                return fail();
            const juce::String name = TextOf(nameBytes);
            juce::var value;
            // A name twice is no tree JUCE writes (and comparing the two values can reach undefined
            // behaviour inside JUCE, for two empty binary blocks).
            if (name.isEmpty() || tree.hasProperty(name) || !readValue(value, 1))
                return fail();
            tree.setProperty(name, value, nullptr);
        }

        int numChildren = 0;
        if (!readCount(numChildren, kMinTreeBytes))
            return fail();
        for (int i = 0; i < numChildren; ++i)
        {
            juce::ValueTree child = readTree(depth + 1);
            if (!child.isValid())
                return fail();
            tree.appendChild(child, nullptr);
        }
        return tree;
    }

    size_t consumed() const { return static_cast<size_t>(next - start); }

private:
    size_t remaining() const { return static_cast<size_t>(end - next); }

    juce::ValueTree fail()
    {
        failed = true;
        return {};
    }

    bool readByte(uint8_t& value)
    {
        if (next == end)
            return false;
        value = *next++;
        return true;
    }

    bool readBytes(void* destination, size_t count)
    {
        if (count > remaining())
            return false;
        std::memcpy(destination, next, count);
        next += count;
        return true;
    }

    // As OutputStream::writeCompressedInt writes it: a byte with the sign in bit 7 and the number of
    // little-endian magnitude bytes (at most 4) below it.
    bool readCompressedInt(int& value)
    {
        uint8_t head = 0;
        if (!readByte(head))
            return false;
        const int numBytes = head & 0x7f;
        if (numBytes > 4)
            return false;
        uint8_t magnitude[4] = {};
        if (!readBytes(magnitude, static_cast<size_t>(numBytes)))
            return false;
        const uint32_t bits = static_cast<uint32_t>(magnitude[0]) | (static_cast<uint32_t>(magnitude[1]) << 8) |
                              (static_cast<uint32_t>(magnitude[2]) << 16) | (static_cast<uint32_t>(magnitude[3]) << 24);
        if (bits > static_cast<uint32_t>(INT32_MAX))
            return false;
        value = (head & 0x80) != 0 ? -static_cast<int>(bits) : static_cast<int>(bits);
        return true;
    }

    bool readCount(int& count, size_t minBytesEach)
    {
        if (!readCompressedInt(count) || count < 0)
            return false;
        return static_cast<size_t>(count) <= remaining() / minBytesEach;
    }

    // A zero-terminated text (OutputStream::writeString); the terminator is consumed, not kept.
    bool readText(std::string& text)
    {
        const void* terminator = std::memchr(next, 0, remaining());
        if (terminator == nullptr)
            return false;
        const auto* stop = static_cast<const uint8_t*>(terminator);
        text.assign(reinterpret_cast<const char*>(next), static_cast<size_t>(stop - next));
        next = stop + 1;
        return true;
    }

    template <typename T>
    bool readLittleEndian(T& value)
    {
        uint8_t bytes[sizeof(T)];
        if (!readBytes(bytes, sizeof(T)))
            return false;
        uint64_t bits = 0;
        for (size_t i = sizeof(T); i-- > 0;)
            bits = (bits << 8) | bytes[i];
        if constexpr (sizeof(T) == 4)
        {
            const auto narrow = static_cast<uint32_t>(bits);
            std::memcpy(&value, &narrow, sizeof(T));
        }
        else
        {
            std::memcpy(&value, &bits, sizeof(T));
        }
        return true;
    }

    // As var::writeToStream writes it: the byte count of marker and payload, the marker, the payload.
    // A count that does not fit its marker is refused; an unknown marker is skipped as juce::var does.
    bool readValue(juce::var& value, int depth)
    {
        if (depth > kMaxBinaryTreeDepth)
            return false;
        int numBytes = 0;
        if (!readCompressedInt(numBytes) || numBytes < 0)
            return false;
        if (numBytes == 0)
        {
            value = juce::var();
            return true;
        }
        const auto payload = static_cast<size_t>(numBytes - 1);
        uint8_t marker = 0;
        if (!readByte(marker) || payload > remaining())
            return false;
        const uint8_t* const payloadEnd = next + payload;
        switch (marker)
        {
        case kInt:
        {
            int32_t number = 0;
            if (payload != sizeof number || !readLittleEndian(number))
                return false;
            value = number;
            return true;
        }
        case kInt64:
        {
            int64_t number = 0;
            if (payload != sizeof number || !readLittleEndian(number))
                return false;
            value = static_cast<juce::int64>(number);
            return true;
        }
        case kDouble:
        {
            double number = 0;
            if (payload != sizeof number || !readLittleEndian(number))
                return false;
            value = number;
            return true;
        }
        case kBoolTrue:
        case kBoolFalse:
            if (payload != 0)
                return false;
            value = marker == kBoolTrue;
            return true;
        case kString:
        {
            // The payload carries its own terminator; the text ends at the first zero byte.
            const void* terminator = std::memchr(next, 0, payload);
            const size_t length =
                terminator != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(terminator) - next) : payload;
            const std::string text(reinterpret_cast<const char*>(next), length);
            next = payloadEnd;
            if (!IsWellFormedUtf8(text))
                return false;
            value = TextOf(text);
            return true;
        }
        case kBinary:
        {
            value = juce::MemoryBlock(next, payload);
            next = payloadEnd;
            return true;
        }
        case kArray:
        {
            int numElements = 0;
            if (!readCount(numElements, kMinElementBytes))
                return false;
            juce::Array<juce::var> elements;
            for (int i = 0; i < numElements; ++i)
            {
                juce::var element;
                if (!readValue(element, depth + 1))
                    return false;
                elements.add(element);
            }
            if (next != payloadEnd)
                return false;
            value = std::move(elements);
            return true;
        }
        default:
            next = payloadEnd;
            value = juce::var();
            return true;
        }
    }

    const uint8_t* const start;
    const uint8_t* next;
    const uint8_t* const end;

public:
    bool failed = false;
};

} // namespace

juce::ValueTree readBinaryTree(const void* data, size_t size, size_t* used)
{
    if (used != nullptr)
        *used = 0;
    if (data == nullptr || size == 0)
        return {};
    Reader reader(static_cast<const uint8_t*>(data), size);
    juce::ValueTree tree = reader.readTree(1);
    if (reader.failed)
        return {};
    if (used != nullptr)
        *used = reader.consumed();
    return tree;
}
