// Talk-unit metadata as project documents carry it. A first byte of 0 takes the rest as the metadata
// text itself; anything else takes it as the decoded blocks, one after another, each Base64-encoded
// here and joined with ";", so that mutations reach the phrases and fields. What converts is
// well-formed markup; what fails leaves both outputs untouched.
#include "data/TalkMetadata.h"
#include "engine/foundation/XmlParser.h"
#include "fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// Its readers document no failure besides StreamException.
const std::vector<hvsinger2::fuzz::DocumentedFailure> hvsinger2::fuzz::kDocumentedFailures = {};

namespace
{

std::string EncodeBase64(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const uint32_t group = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                               static_cast<uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kAlphabet[(group >> shift) & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2)
            group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        for (size_t k = 0; k <= rest; ++k)
            text += kAlphabet[(group >> (18 - 6 * k)) & 63];
        text.append(3 - rest, '=');
    }
    return text;
}

void ExpectMarkup(const std::string& markup)
{
    hvsinger2::fuzz::ExpectOnlyCleanFailures(
        [&]
        {
            hvsinger2::ConverterFromStringToInputStream input("<text>" + markup + "</text>");
            std::string encoding;
            try
            {
                (void)hvsinger2::XmlParser().Parse(input, encoding, false);
            }
            catch (const hvsinger2::StreamException& e)
            {
                std::fprintf(stderr, "fuzz: the markup does not parse (%s): %s\n", e.what(), markup.c_str());
                std::abort();
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace hvsynthesisdata;
    if (size == 0)
        return 0;
    const std::string rest = hvsinger2::fuzz::AsString(data + 1, size - 1);
    std::string metadata;
    if (data[0] == 0)
    {
        metadata = rest;
    }
    else
    {
        for (const std::string& block : hvsinger2::fuzz::SplitParts(rest, 3))
        {
            const std::string encoded = EncodeBase64(block);
            if (DecodeBase64(encoded) != block)
                std::abort();
            metadata += encoded + ";";
        }
    }
    std::string edited = "untouched";
    std::string base = "untouched";
    if (ConvertTalkMetadata(metadata, edited, base) != 0)
    {
        if (edited != "untouched" || base != "untouched")
            std::abort();
        return 0;
    }
    ExpectMarkup(edited);
    ExpectMarkup(base);
    return 0;
}
