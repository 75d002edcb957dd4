// Seeds for the English and French dict.bin: the test data compiled by the analyzers' own writers.
#include "fuzz/TextDictionaries.h"
#include "fuzz/seeds/SeedWriter.h"

namespace hvsinger2::fuzz
{
namespace
{

const bool kEnglishDictionary = RegisterSeeds("EnglishDictionary",
                                              [] {
                                                  return std::vector<Seed>{{"test-data", EnglishData().dictionary}};
                                              });

const bool kFrenchDictionary = RegisterSeeds("FrenchDictionary",
                                             [] {
                                                 return std::vector<Seed>{{"test-data", FrenchCompiledDictionary()}};
                                             });

} // namespace
} // namespace hvsinger2::fuzz
