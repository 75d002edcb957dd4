#include "engine/foundation/BufferedInputStream.h"
#include "engine/foundation/ByteArrayStream.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/FileStream.h"
#include "engine/foundation/InputStreamConnector.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/SizeRestrictedInputStream.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/TestStreams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::StringOutputStream;
using test::TrickleInputStream;

TEST(TypedStreamOperators, ReadLittleEndianAcrossShortReads)
{
    TrickleInputStream input(std::string("\x01\x02\x03\x04\xff", 5), 1);
    uint32_t value = 0;
    uint8_t last = 0;
    input >> value >> last;
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(last, 0xff);
    EXPECT_EQ(input.reads, 5);
}

TEST(TypedStreamOperators, ShortStreamRaisesAndConsumes)
{
    TrickleInputStream input("abc", 2);
    int32_t value = 0;
    try
    {
        input >> value;
        FAIL();
    }
    catch (const StreamException& e)
    {
        EXPECT_STREQ(e.what(), "cannot read from IInputStream");
    }
    uint8_t byte = 0;
    EXPECT_THROW(input >> byte, StreamException);
}

TEST(TypedStreamOperators, WriteExactBytesAndRefusal)
{
    StringOutputStream out;
    out << uint16_t{0x0102} << int64_t{-2} << 1.0;
    EXPECT_EQ(out.bytes.substr(0, 2), std::string("\x02\x01", 2));
    EXPECT_EQ(out.bytes.substr(2, 8), std::string("\xfe\xff\xff\xff\xff\xff\xff\xff", 8));
    EXPECT_EQ(out.bytes.size(), 18u);
    test::RefusingOutputStream refusing;
    try
    {
        refusing << uint8_t{1};
        FAIL();
    }
    catch (const StreamException& e)
    {
        EXPECT_STREQ(e.what(), "cannot write to IOutputStream");
    }
}

TEST(ByteArrayStreams, ReadWholeBufferOrFail)
{
    TrickleInputStream input("hello", 2);
    char buffer[5] = {};
    ByteArrayReader(buffer, 5).FromStream(input);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    TrickleInputStream empty("");
    ByteArrayReader(buffer, 0).FromStream(empty);
    EXPECT_EQ(empty.reads, 0);

    TrickleInputStream shortInput("ab");
    EXPECT_THROW(
        {
            try
            {
                ByteArrayReader(buffer, 3).FromStream(shortInput);
            }
            catch (const StreamException& e)
            {
                EXPECT_STREQ(e.what(), "ByteArrayReader::FromStream() end of stream");
                throw;
            }
        },
        StreamException);

    test::RefusingOutputStream refusing;
    try
    {
        ByteArrayWriter(buffer, 1).ToStream(refusing);
        FAIL();
    }
    catch (const StreamException& e)
    {
        EXPECT_STREQ(e.what(), "ByteArrayWriter::ToStream() end of stream");
    }
}

TEST(MemoryStream, SeekPastEndThenWriteZeroFillsTheGap)
{
    MemoryStream stream;
    stream.Write("abcd", 4);
    EXPECT_EQ(stream.Seek(10, 0), 10);
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Write("xy", 2), 2u);
    ASSERT_EQ(stream.GetSize(), 12u);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(stream.GetData()[i], 0) << i;
    EXPECT_EQ(stream.GetData()[10], 'x');
    EXPECT_EQ(stream.Tell(), 12u);
}

TEST(MemoryStream, SeekErrors)
{
    MemoryStream stream;
    try
    {
        stream.Seek(0, 2);
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "Failed to seek memory stream. Unknown base.");
    }
    try
    {
        stream.Seek(-1, 1);
        FAIL();
    }
    catch (const std::range_error& e)
    {
        EXPECT_STREQ(e.what(), "Failed to seek memory stream. Out of range.");
    }
}

TEST(MemoryStream, RelativeSeekUses64BitPositions)
{
    // A stream positioned beyond 2 GiB (the position is only a number; nothing is allocated).
    MemoryStream stream;
    const int32_t step = 0x7fffffff;
    stream.Seek(step, 0);
    EXPECT_EQ(stream.Seek(step, 1), int64_t{step} * 2);
    EXPECT_EQ(stream.Seek(-step, 1), int64_t{step});
}

TEST(MemoryStream, SharedPositionAndOverwrite)
{
    MemoryStream stream;
    stream.Write("hello", 5);
    stream.Rewind();
    char two[2];
    EXPECT_EQ(stream.Read(two, 2), 2u);
    stream.Write("LL", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize()), "heLLo");
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.Tell(), 0u);
}

TEST(MemoryStream, ReserveAndGrowth)
{
    MemoryStream stream;
    stream.Reserve(10);
    EXPECT_GE(stream.GetCapacity(), 10u + MemoryStream::kChunkSize);
    MemoryStream growing;
    growing.Write("abc", 3);
    EXPECT_GE(growing.GetCapacity(), 6u);
}

TEST(MemoryStream, FromStreamOfExactlyOneChunkReadsAgainAndStops)
{
    std::string bytes(MemoryStream::kChunkSize, 'z');
    TrickleInputStream input(bytes, MemoryStream::kChunkSize);
    MemoryStream stream;
    stream.Write("old", 3);
    stream.FromStream(input);
    EXPECT_EQ(stream.GetSize(), MemoryStream::kChunkSize);
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(input.reads, 2);

    StringOutputStream out;
    stream.ToStream(out);
    EXPECT_EQ(out.bytes, bytes);
}

TEST(ConverterFromStringToInputStream, SeekAndRead)
{
    ConverterFromStringToInputStream stream("abc");
    EXPECT_EQ(stream.Seek(-1, 2), 2);
    char buffer[5] = {};
    EXPECT_EQ(stream.Read(buffer, 5), 1u);
    EXPECT_EQ(buffer[0], 'c');
    EXPECT_EQ(stream.Seek(5, 0), 5);
    EXPECT_EQ(stream.Read(buffer, 5), 0u);
    EXPECT_THROW(stream.Seek(0, 3), std::invalid_argument);
    try
    {
        stream.Seek(-10, 1);
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "ConvertFromStringToInputStream::Seek() Target offset is smaller than zero.");
    }
}

// Taking the rest in place reads exactly what Read would have delivered, and leaves nothing to read.
TEST(ConverterFromStringToInputStream, ReadInPlaceTakesTheRestWhereItLies)
{
    ConverterFromStringToInputStream stream("abcdef");
    char buffer[2] = {};
    ASSERT_EQ(stream.Read(buffer, 2), 2u);
    EXPECT_EQ(stream.ReadInPlace(), "cdef");
    EXPECT_EQ(stream.GetRemainingBytes(), 0u);
    EXPECT_EQ(stream.Read(buffer, 2), 0u);
    EXPECT_EQ(stream.ReadInPlace(), "");
    // Past the end (after a seek there) there is nothing, and the position stays where it was.
    EXPECT_EQ(stream.Seek(9, 0), 9);
    EXPECT_EQ(stream.ReadInPlace(), "");
    EXPECT_EQ(stream.GetPosition(), 9);
}

TEST(SizeRestrictedInputStream, LimitsAndNeverCallsInnerAtLimit)
{
    TrickleInputStream inner("abcdef", 10);
    SizeRestrictedInputStream zero(inner, 0);
    char buffer[8];
    EXPECT_EQ(zero.Read(buffer, 8), 0u);
    EXPECT_EQ(inner.reads, 0);

    SizeRestrictedInputStream four(inner, 4);
    EXPECT_EQ(four.Read(buffer, 8), 4u);
    EXPECT_EQ(four.Read(buffer, 8), 0u);
    EXPECT_EQ(inner.reads, 1);
}

TEST(InputStreamConnector, SkipsEmptyStreamsInOrder)
{
    TrickleInputStream empty("");
    TrickleInputStream two("hi", 10);
    TrickleInputStream three("xyz", 10);
    InputStreamConnector connector;
    connector.Add(empty);
    connector.Add(two);
    connector.Add(three);
    char buffer[8];
    EXPECT_EQ(connector.Read(buffer, 0), 0u);
    EXPECT_EQ(connector.Read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "hi");
    EXPECT_EQ(connector.Read(buffer, 8), 3u);
    EXPECT_EQ(connector.Read(buffer, 8), 0u);
}

TEST(BufferedInputStream, ZeroReadTouchesNothingAndLargeReadsSpanRefills)
{
    std::string bytes(BufferedInputStream::kBufferSize + 10, 'q');
    bytes.back() = 'e';
    TrickleInputStream inner(bytes, BufferedInputStream::kBufferSize);
    BufferedInputStream buffered(inner);
    char byte;
    EXPECT_EQ(buffered.Read(&byte, 0), 0u);
    EXPECT_EQ(inner.reads, 0);

    std::vector<char> all(bytes.size() + 5);
    EXPECT_EQ(buffered.Read(all.data(), all.size()), bytes.size());
    EXPECT_EQ(all[bytes.size() - 1], 'e');
    EXPECT_EQ(buffered.Read(&byte, 1), 0u);
}

class FileStreamTest : public ::testing::Test
{
protected:
    test::TempFolder temp_{"file-stream"};
    const std::filesystem::path folder_{temp_.Path()};
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
};

TEST_F(FileStreamTest, MissingFileIsNotOpenWithoutException)
{
    InputFile file(PathOf("missing.bin"));
    EXPECT_FALSE(file.IsOpen());
    char byte;
    EXPECT_THROW(file.Read(&byte, 1), StreamException);
}

TEST_F(FileStreamTest, WriteThenReadBackWithSeeks)
{
    {
        OutputFile out(PathOf("data.bin"));
        ASSERT_TRUE(out.IsOpen());
        out << uint32_t{0xdeadbeef} << uint8_t{7};
        EXPECT_EQ(out.GetPosition(), 5);
        EXPECT_TRUE(out.Close());
    }
    InputFile in(PathOf("data.bin"));
    ASSERT_TRUE(in.IsOpen());
    EXPECT_EQ(in.GetRemainingBytes(), 5u);
    uint32_t word = 0;
    in >> word;
    EXPECT_EQ(word, 0xdeadbeefu);
    EXPECT_EQ(in.Seek(4, 0), 4);
    uint8_t last = 0;
    in >> last;
    EXPECT_EQ(last, 7);
    char byte;
    EXPECT_EQ(in.Read(&byte, 1), 0u);
    EXPECT_EQ(in.Seek(0, 0), 0);
    in >> word;
    EXPECT_EQ(word, 0xdeadbeefu);
}

TEST_F(FileStreamTest, WrapperPositionsAreRelativeToWhereTheStreamStood)
{
    {
        std::ofstream raw(PathOf("big.bin"), std::ios::binary);
        for (int i = 0; i < 200; ++i)
            raw.put(static_cast<char>(i));
    }
    std::ifstream raw(PathOf("big.bin"), std::ios::binary);
    raw.seekg(100);
    InputRandomAccessFileWrapper wrapper(raw);
    EXPECT_EQ(wrapper.GetPosition(), 0);
    uint8_t byte = 0;
    wrapper >> byte;
    EXPECT_EQ(byte, 100);
    EXPECT_EQ(wrapper.Seek(0, 0), 0);
    wrapper >> byte;
    EXPECT_EQ(byte, 100);
}

TEST_F(FileStreamTest, OutputFileOpenAndCloseTwice)
{
    OutputFile out;
    EXPECT_FALSE(out.IsOpen());
    out.Open(PathOf("x.bin"));
    EXPECT_TRUE(out.IsOpen());
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.Close());

    OutputFile bad(PathOf("no-such-folder/x.bin"));
    EXPECT_FALSE(bad.IsOpen());
}

} // namespace
} // namespace hvsinger2
