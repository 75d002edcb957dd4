// Seeds for the English readers: word dictionary text and its image.
#include "engine/english/WordDictionary.h"
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/StringIdTree.h"
#include "fuzz/seeds/SeedWriter.h"

#include <cstdio>
#include <cstdlib>

namespace hvsinger2::fuzz
{
namespace
{

const char* const kDictionaryText = ";;; small\n"
                                    "read [r,iy1,d] POS=verb ;;; present\n"
                                    "read [r,eh1,d] POS=verb,TENSE='past, participle'\n"
                                    "lead [l,iy1,d]\n"
                                    "empty []\n"
                                    "it's [ih1,t,s] A=\"x=y,z\"\n";

const bool kWordDictionary =
    RegisterSeeds("WordDictionary",
                  []
                  {
                      WordDictionary dictionary;
                      StringIdTree vocabulary;
                      ConverterFromStringToInputStream text(kDictionaryText);
                      if (!dictionary.LoadTextFromStream(text, vocabulary))
                      {
                          std::fprintf(stderr, "fuzz_make_seeds: the word dictionary "
                                               "seed does not load\n");
                          std::exit(1);
                      }
                      MemoryStream image;
                      dictionary.ToStream(image);
                      return std::vector<Seed>{{"text", std::string(1, '\0') + kDictionaryText},
                                               {"image", std::string(1, '\1') + BytesOf(image)}};
                  });

} // namespace
} // namespace hvsinger2::fuzz
