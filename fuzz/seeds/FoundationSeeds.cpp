// Seeds for the foundation readers.
#include "engine/foundation/BinaryImage.h"
#include "engine/foundation/Configuration.h"
#include "fuzz/seeds/SeedWriter.h"

namespace hvsinger2::fuzz
{
namespace
{

std::string Image(char kind, const IStreamWritable& writable)
{
    MemoryStream stream;
    stream << static_cast<uint8_t>(kind) << writable;
    return BytesOf(stream);
}

const bool kConfigurationText = RegisterSeeds(
    "ConfigurationText",
    []
    {
        return std::vector<Seed>{
            {"voice", "SYNTHESIZER_NUM_THREADS = 4\r\nLIBRARY_NAME = \"lib voice\"\n;;; comment\nLIST = a,b\\,c,,d\n"},
            {"quotes", "key = 'x y'\nname;;;comment = 5\n = 5\n"},
        };
    });

const bool kBinaryImages = RegisterSeeds("BinaryImages",
                                         []
                                         {
                                             StringMap strings{{"alpha", "1"}, {"beta", "two"}};
                                             UInt64Map numbers{{1, 2}, {30, 40}};
                                             StreamableStringList list;
                                             list.Add("one");
                                             list.Add("");
                                             list.Add("three");
                                             Configuration config;
                                             config.Set("KEY", "value");
                                             return std::vector<Seed>{
                                                 {"string", Image(0, StreamWritableString("hello"))},
                                                 {"string-map", Image(1, StreamWritableMap<StringMap>(strings))},
                                                 {"number-map", Image(2, StreamWritableMap<UInt64Map>(numbers))},
                                                 {"string-list", Image(3, list)},
                                                 {"configuration", Image(4, config)},
                                             };
                                         });

} // namespace
} // namespace hvsinger2::fuzz
