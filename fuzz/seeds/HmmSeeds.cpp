// Seeds for the HMM voice reader: a generated voice file and its image.
#include "engine/hmm/HmmVoice.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/HmmVoiceFixture.h"
#include "fuzz/seeds/SeedWriter.h"

#include <cstdio>
#include <cstdlib>

namespace hvsinger2::fuzz
{
namespace
{

const bool kHmmVoice =
    RegisterSeeds("HmmVoice",
                  []
                  {
                      const std::string file = test::SmallVoice().Build();
                      static const LabelAnalyzer analyzer(kSingingLabelFormat);
                      HmmVoice voice(&analyzer);
                      MemoryStream stream;
                      stream.Write(file.data(), file.size());
                      if (!voice.Load(stream))
                      {
                          std::fprintf(stderr, "fuzz_make_seeds: the HMM voice seed does not load\n");
                          std::exit(1);
                      }
                      MemoryStream image;
                      voice.ToStream(image);
                      return std::vector<Seed>{{"file", std::string(1, '\0') + file},
                                               {"image", std::string(1, '\1') + BytesOf(image)}};
                  });

} // namespace
} // namespace hvsinger2::fuzz
