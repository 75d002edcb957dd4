#pragma once
// Engine byte streams: the interfaces every engine reader and writer speaks, the exception that
// reports stream failures, and the exact-size little-endian typed reads and writes that binary
// images are made of. Streams are used by one thread at a time.

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace hvsinger2
{

static_assert(std::endian::native == std::endian::little, "binary images are little-endian in memory order");

class StreamException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class IInputStream
{
public:
    virtual ~IInputStream() = default;
    // Returns the bytes delivered; 0 means nothing more can be read.
    virtual uint64_t Read(void* buffer, uint64_t count) = 0;
};

class IOutputStream
{
public:
    virtual ~IOutputStream() = default;
    // Returns the bytes accepted; 0 means nothing could be written.
    virtual uint64_t Write(const void* data, uint64_t count) = 0;
};

// Seek origins: 0 from the start, 1 from the current position, 2 from the end.
class IInputStreamRandomAccessor
{
public:
    virtual ~IInputStreamRandomAccessor() = default;
    virtual int64_t Seek(int32_t offset, int32_t origin) = 0;
    virtual int64_t GetPosition() = 0;
};

class IOutputStreamRandomAccessor
{
public:
    virtual ~IOutputStreamRandomAccessor() = default;
    virtual int64_t Seek(int32_t offset, int32_t origin) = 0;
    virtual int64_t GetPosition() = 0;
};

class IInputRandomAccessStream : public IInputStream, public IInputStreamRandomAccessor
{
};

class IOutputRandomAccessStream : public IOutputStream, public IOutputStreamRandomAccessor
{
};

class IStreamReadable
{
public:
    virtual ~IStreamReadable() = default;
    virtual IInputStream& FromStream(IInputStream& input) = 0;
};

class IStreamWritable
{
public:
    virtual ~IStreamWritable() = default;
    virtual IOutputStream& ToStream(IOutputStream& output) const = 0;
};

class IStreamable : public IStreamReadable, public IStreamWritable
{
};

// Implemented by input streams that know how many bytes they can still deliver, so that readers
// of outside images refuse impossible lengths and counts before allocating for them.
class IStreamSizeHint
{
public:
    virtual ~IStreamSizeHint() = default;
    virtual uint64_t GetRemainingBytes() = 0;
};

// What `input` can still deliver when it can tell, else UINT64_MAX.
uint64_t GetRemainingBytes(IInputStream& input);

// Implemented by input streams over bytes held in memory, so that a reader that needs the whole rest
// of the stream at once can take it where it lies instead of copying it.
class IStreamInPlaceReader
{
public:
    virtual ~IStreamInPlaceReader() = default;
    // The bytes left, which stay valid while the stream lives and is not moved; the stream is then at
    // its end, as if they had been read.
    virtual std::string_view ReadInPlace() = 0;
};

template <typename T>
concept StreamScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&(sizeof(T) == 1 || sizeof(T) == 2 ||
                                                                        sizeof(T) == 4 || sizeof(T) == 8);

// Reads exactly `count` bytes, repeating short reads; raises StreamException(endOfStreamMessage) when
// the stream ends first (the bytes received stay consumed).
void ReadExactly(IInputStream& input, void* buffer, uint64_t count,
                 const char* endOfStreamMessage = "cannot read from IInputStream");
// Writes exactly `count` bytes; raises StreamException(refusedMessage) when a write is refused.
void WriteExactly(IOutputStream& output, const void* data, uint64_t count,
                  const char* refusedMessage = "cannot write to IOutputStream");

// Runs `read` and, when it throws, empties `object` with its Clear() before passing the exception on:
// an image read part-way must not leave an object that hands out indices it has no data for.
template <typename Clearable, typename Read>
void ReadAllOrClear(Clearable& object, Read&& read)
{
    try
    {
        read();
    }
    catch (...)
    {
        object.Clear();
        throw;
    }
}

template <StreamScalar T>
IInputStream& operator>>(IInputStream& input, T& value)
{
    ReadExactly(input, &value, sizeof(T));
    return input;
}

template <StreamScalar T>
IOutputStream& operator<<(IOutputStream& output, const T& value)
{
    WriteExactly(output, &value, sizeof(T));
    return output;
}

inline IInputStream& operator>>(IInputStream& input, IStreamReadable& readable)
{
    return readable.FromStream(input);
}

inline IInputStream& operator>>(IInputStream& input, IStreamReadable&& readable)
{
    return readable.FromStream(input);
}

inline IOutputStream& operator<<(IOutputStream& output, const IStreamWritable& writable)
{
    return writable.ToStream(output);
}

} // namespace hvsinger2
