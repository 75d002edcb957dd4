// The client's hash, Base64 and bounded JSON reader on known values.
#include "services/web/BoundedJson.h"
#include "services/web/CorvelApiClient.h"
#include "services/web/WebCrypto.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Leaves out the terminating zero, and would stop at a zero byte inside the text.
juce::MemoryBlock bytesOf(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

// Bytes run 0, 1, 2 and wrap after 255, so a block of 257 ends with 0 again.
juce::MemoryBlock counting(int size)
{
    juce::MemoryBlock block(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        static_cast<std::uint8_t*>(block.getData())[i] = static_cast<std::uint8_t>(i);
    return block;
}
} // namespace

TEST(CorvelApiClient, ComputeHmacTakesOnlySixtyFourByteKeys)
{
    struct Case
    {
        int keySize;
        const char* message;
        const char* expected;
    };
    // The sizes 63 and 65 lie directly on either side of the one accepted length, so neither
    // padding a short key nor shortening a long one would pass.
    for (const auto& c : {Case{64, "", "3499f163f48604c0b15ac89e4e7c66f314fb3b203b8ac2f564828e62f6be9d9d"},
                          Case{64, R"({"access":"a","refresh":"r","user_info":{}})",
                               "84b1a51ea037d21de9300e47f09f6e5773acd1957e5b8745284752a41cb11ad8"},
                          Case{63, "", ""}, Case{65, "x", ""}, Case{0, "", ""}})
    {
        SCOPED_TRACE(c.keySize);
        const auto digest = CorvelApiClient::computeHmac(counting(c.keySize), bytesOf(c.message));
        // A group size of 0 makes JUCE write the hex digits without spaces between the bytes.
        EXPECT_EQ(juce::String::toHexString(digest.getData(), static_cast<int>(digest.getSize()), 0), c.expected);
    }
}

TEST(WebCrypto, Base64RoundTripsAndDecodesOnlyTheStrictForm)
{
    EXPECT_EQ(webcrypto::base64Encode(bytesOf("abcdef:Gh7!kL2#mN9q")), "YWJjZGVmOkdoNyFrTDIjbU45cQ==");
    // Sizes 250 to 257 cover each remainder of division by three, so no padding, one sign and two
    // signs all occur, as do byte values above 127.
    for (int size = 0; size < 8; ++size)
    {
        const auto block = counting(size + 250);
        const auto decoded = webcrypto::base64DecodeStrict(webcrypto::base64Encode(block));
        // An ASSERT, because the next line dereferences the value.
        ASSERT_TRUE(decoded.has_value()) << size;
        EXPECT_TRUE(*decoded == block) << size;
    }
    // Besides wrong lengths, stray characters and misplaced padding, this holds YR==, whose unused
    // low bits are not zero: a lenient decoder would read it as the same byte as YQ==.
    for (const char* bad : {"YWJj ZGVm", "YWJjZGVm\n", "YWJ", "YW=j", "YQ==YQ==", "YR==", "YWI=x",
                            "Y===", "====", "YWJj-GVm", "\xc3\xa9YWJ"})
        EXPECT_FALSE(webcrypto::base64DecodeStrict(juce::String::fromUTF8(bad)).has_value()) << bad;
    EXPECT_TRUE(webcrypto::base64DecodeStrict("").has_value());
}

TEST(WebCrypto, RandomBytesDiffer)
{
    const auto a = webcrypto::randomBytes(32);
    const auto b = webcrypto::randomBytes(32);
    EXPECT_EQ(a.getSize(), 32u);
    EXPECT_FALSE(a == b);
}

TEST(BoundedJson, RefusesDeepNestingLargeTextAndBadUtf8BeforeParsing)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The third argument is the size limit. Set to the text's own length, it cannot cause the
    // refusal, which leaves the nesting as the reason.
    EXPECT_FALSE(boundedjson::parse(deep.data(), deep.size(), deep.size()).has_value());
    // Sixty-four levels are the deepest accepted.
    const std::string limit = std::string(64, '[') + std::string(64, ']');
    EXPECT_TRUE(boundedjson::parse(limit.data(), limit.size()).has_value());
    // The object around the 64 arrays counts as a level too, which makes 65.
    const std::string over = "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}";
    EXPECT_FALSE(boundedjson::parse(over.data(), over.size()).has_value());
    // Brackets inside texts are not nesting.
    const std::string inText = "[\"" + std::string(1000, '[') + "\\\"\"]";
    ASSERT_TRUE(boundedjson::parse(inText.data(), inText.size()).has_value());

    const std::string text = R"({"editor": {"version": "1.12.3"}})";
    EXPECT_EQ((*boundedjson::parse(text.data(), text.size()))["editor"]["version"].toString(), "1.12.3");
    // The same valid text is refused once the limit is one byte below its length.
    EXPECT_FALSE(boundedjson::parse(text.data(), text.size(), text.size() - 1).has_value());
    // The byte 0xFF cannot occur in UTF-8. The length is passed by hand: nine bytes, with the
    // escapes counted as one each.
    EXPECT_FALSE(boundedjson::parse("{\"a\":\"\xff\"}", 9).has_value());
    EXPECT_FALSE(boundedjson::parse("not json", 8).has_value());
}

TEST(BoundedJson, RefusesNumbersTooLongForTheParsersCountersAndKeepsEverythingElse)
{
    // The flag says whether the text parses. Any 18 digits fit a signed 64-bit integer, whose
    // largest value has 19 digits and starts with 922. For exponents the cases put the edge
    // between eight digits and nine.
    const std::pair<const char*, bool> cases[] = {
        {R"({"n": 123456789012345678})", true}, // 18 digits
        {R"({"n": -123456789012345678})", true},
        {R"({"n": 1234567890123456789})", false}, // 19: could overflow 64 bits
        {R"([1, 99999999999999999999999999])", false},
        {R"({"n": 1234567890123456789.5})", false},    // read as an integer up to the point
        {R"({"n": 0.12345678901234567890123})", true}, // a fraction is a double's digits
        {R"({"n": 1e12345678})", true},
        {R"({"n": 1.5E-00000000000012345678})", true}, // leading zeros are not counted
        {R"({"n": 1e123456789})", false},
        {R"({"n": 1.5E+1234567890123456789})", false},
        {R"({"s": "1234567890123456789012345"})", true},   // a text
        {R"({"s": "\"1234567890123456789012345"})", true}, // after an escaped quote, still a text
    };
    for (const auto& [text, parsed] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(boundedjson::parse(text, std::strlen(text)).has_value(), parsed);
    }
}
