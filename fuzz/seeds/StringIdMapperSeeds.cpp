// Seeds for the string-ID mapper images.
#include "engine/foundation/StringIdMap.h"
#include "engine/foundation/StringIdTree.h"
#include "fuzz/seeds/SeedWriter.h"

namespace hvsinger2::fuzz
{
namespace
{

template <typename Mapper>
std::string Image(char kind, std::initializer_list<const char*> words)
{
    Mapper mapper;
    for (const char* word : words)
        mapper.Add(word);
    MemoryStream stream;
    stream << static_cast<uint8_t>(kind) << mapper;
    return BytesOf(stream);
}

const bool kStringIdMappers = RegisterSeeds(
    "StringIdMappers",
    []
    {
        return std::vector<Seed>{
            {"tree-empty", Image<StringIdTree>(0, {})},
            {"tree-words", Image<StringIdTree>(0, {"a", "ab", "abc", "b", "hello", "help", "\xe3\x81\x82"})},
            {"map-words", Image<StringIdMap>(1, {"a", "ab", "b", "word"})},
        };
    });

} // namespace
} // namespace hvsinger2::fuzz
