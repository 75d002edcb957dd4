#include "engine/foundation/StreamDictionary.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace hvsinger2
{
namespace
{

TEST(StreamDictionary, KeysFromPaths)
{
    struct Case
    {
        bool keepTwo;
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {true, "data/en_US/dict.bin", "en_US/dict.bin"},
        {false, "data/en_US/dict.bin", "dict.bin"},
        {true, "dict.bin", "dict.bin"},
        {false, "dict.bin", "dict.bin"},
        {true, "/dict.bin", "dict.bin"},
        {true, "en_US/dict.bin", "en_US/dict.bin"},
        {false, "folder/", ""},
        {true, "a\\b/c", "a\\b/c"},
        {true, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StreamDictionary::MakeKey(c.keepTwo, c.path), c.key) << c.path;
}

TEST(StreamDictionary, GetSeeksBackToTheRegisteredPosition)
{
    ConverterFromStringToInputStream first(std::string(200, 'x'));
    ConverterFromStringToInputStream second("other");
    first.Seek(100, 0);
    StreamDictionary dictionary;
    dictionary.Add(true, "data/ja/table", first);
    dictionary.Add(false, "elsewhere/ja/table", second);
    dictionary.Add(true, "x/ja/table", second);
    EXPECT_TRUE(dictionary.Contains("ja/table"));
    EXPECT_TRUE(dictionary.Contains("table"));

    for (int round = 0; round < 2; ++round)
    {
        IInputRandomAccessStream& stream = dictionary.Get("ja/table");
        EXPECT_EQ(&stream, &first);
        EXPECT_EQ(stream.GetPosition(), 100);
        char buffer[50];
        stream.Read(buffer, sizeof buffer);
    }
    EXPECT_EQ(&dictionary.GetByPath("ja", "/table"), &first);
    EXPECT_EQ(&dictionary.GetByPath(nullptr, "/table"), &second);
}

TEST(StreamDictionary, UnknownKeysAndFailedSeeks)
{
    ConverterFromStringToInputStream stream("abc");
    StreamDictionary dictionary;
    dictionary.Add(true, "en_US/dict.bin", stream);
    EXPECT_FALSE(dictionary.Contains("en_USdict.bin"));
    try
    {
        dictionary.GetByPath("en_US", "dict.bin");
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "StreamDictionary::Get(): unknown key: en_USdict.bin");
    }

    // A stream that cannot return to its start: the seek reports another position.
    class StuckStream : public IInputRandomAccessStream
    {
    public:
        uint64_t Read(void*, uint64_t) override { return 0; }
        int64_t Seek(int32_t, int32_t) override { return 0; }
        int64_t GetPosition() override { return position; }
        int64_t position = 7;
    } stuck;
    dictionary.Add(false, "stuck", stuck);
    try
    {
        dictionary.Get("stuck");
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "StreamDictionary::Get(): failed to seek to the beginning of the stream: stuck");
    }
    stuck.position = int64_t{1} << 32;
    dictionary.Add(false, "far", stuck);
    EXPECT_THROW(dictionary.Get("far"), std::runtime_error);
}

} // namespace
} // namespace hvsinger2
