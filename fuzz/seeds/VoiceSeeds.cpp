// Seeds for the voice-file, matrix and talk-metadata readers, written by the test voice-file
// builder, the matrix writer and from a project's talk metadata.
#include "data/TalkMetadata.h"
#include "engine/stages/Matrix.h"
#include "engine/testing/HmmVoiceFixture.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/VoiceFileWriter.h"
#include "engine/voice/NeuralVoice.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/seeds/SeedWriter.h"
#include "fuzz/seeds/TalkMetadataSeed.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace hvsinger2::fuzz
{
namespace
{

void Set(Configuration& settings, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values)
        settings.Set(key, value);
}

// A few questions of each kind a label compiler knows.
const char* const kQuestions = "C-Phone_a {*-a+*}\n"
                               "C-Phone_sil {*-sil+*}\n"
                               "C-Note_Len {*@%d#*} MIN=0 MAX=499 CLIP_MAX=300\n"
                               "C-Note_Dynamic<=p4 {*-p4^*}\n"
                               "Pos_Cos_C-Frame_in_Phone(0110) MIN=0 MAX=1\n"
                               "Idx_C-State_in_Phone(4) MIN=0 MAX=1\n";

// A singing voice with an HMM voice and a neural vocoder that fits its 60 MGC columns.
test::VoiceFileImage HmmAndVocoderVoice()
{
    test::VoiceFileImage image;
    image.hmmVoiceSets = {{test::SmallVoice().Build()}};
    test::AddSmallVocoder(image, test::ReadOnnxTestModel("vocoder_4_2_3_1_1_1"));
    return image;
}

// Two languages with their context groups and HMM sets, styles, codes and duration rules.
test::VoiceFileImage TwoLanguageVoice()
{
    test::VoiceFileImage image;
    Set(image.settings, {{"LANGUAGE", "ja_JP,en_US"},
                         {"EMOTION_CONTEXT_DIMENSIONS", "2"},
                         {"EMOTION_CODE", "1,0;0,1"},
                         {"MAX_ALPHA", "0.6,0.7"},
                         {"ja_JP_HMM_DUR_CODE", "1,2;3"},
                         {"DUR_MODIFICATION", "[0-4][MEAN][MULTIPLY]:*^a-*,1.2;[2-][VARIANCE][CEIL]:*,3"},
                         {"PDUR_MODIFICATION", "[0-][MEAN][ADD]:*-sil+*,0.5"},
                         {"SKIPPING_PATTERNS", "*-sil+*[0-2],*-pau+*"}});
    image.commonQuestions = kQuestions;
    image.uniqueContext = {{kQuestions, {}}, {kQuestions, {}}};
    image.commonContext.questions = kQuestions;
    image.hmmVoiceSets = {{test::SmallVoice().Build()}, {}};
    return image;
}

// Every acoustic network over the tiny test models, sized as the settings say: FFNN 4 -> 2, CNN1
// 1 + 2 -> 2 and CNN2 1 + 2 + 2 -> 3 over 256 frames, DURNN 4 -> 10.
test::VoiceFileImage NetworkVoice()
{
    test::VoiceFileImage image;
    Set(image.settings, {{"PHONEME_CONTEXT_DIMENSIONS", "3"},
                         {"STATE_CONTEXT_DIMENSIONS", "1"},
                         {"LF0_CONTEXT_DIMENSIONS", "1"},
                         {"ACOUSTIC_FEATURES", "LF0,MGC"},
                         {"ACOUSTIC_FEATURE_DIMENSIONS", "2,3"},
                         {"CNN_MIN_FRAMES", "128"},
                         {"FFNN_NUM_INPUT_DIMENSIONS", "4"},
                         {"FFNN_NUM_OUTPUT_DIMENSIONS", "2"},
                         {"FFNN_SEGMENT_LENGTH", "1"},
                         {"CNN1_NUM_INPUT_DIMENSIONS", "3"},
                         {"CNN1_NUM_OUTPUT_DIMENSIONS", "2"},
                         {"CNN1_SEGMENT_LENGTH", "256"},
                         {"CNN2_NUM_INPUT_DIMENSIONS", "5"},
                         {"CNN2_NUM_OUTPUT_DIMENSIONS", "3"},
                         {"CNN2_SEGMENT_LENGTH", "256"},
                         {"DURNN_NUM_INPUT_DIMENSIONS", "4"},
                         {"DURNN_NUM_OUTPUT_DIMENSIONS", "10"},
                         {"DURNN_SEGMENT_LENGTH", "1"}});
    image.commonQuestions = kQuestions;
    image.ffnn = test::OnnxModelSetImage({test::ReadOnnxTestModel("affine_1_4_2")});
    image.cnn1 = test::OnnxModelSetImage({test::ReadOnnxTestModel("conv_256_3_2")});
    image.cnn2 = test::OnnxModelSetImage({test::ReadOnnxTestModel("conv_256_5_3")});
    image.durnn = test::OnnxModelSetImage({test::ReadOnnxTestModel("affine_1_4_10")});
    return image;
}

std::string LoadedVoiceFile(const std::string& name, const test::VoiceFileImage& image)
{
    const std::string bytes = test::VoiceFileBytes(image);
    static const test::TempFolder folder("voice-seeds");
    NeuralVoice voice;
    if (!voice.Load(folder.Write(name, bytes), {}).IsSuccess())
    {
        std::fprintf(stderr, "fuzz_make_seeds: the voice-file seed %s does not load\n", name.c_str());
        std::exit(1);
    }
    return bytes;
}

const bool kVoiceFileSeeds =
    RegisterSeeds("VoiceFile",
                  []
                  {
                      test::VoiceFileImage talker;
                      talker.kind = 2;
                      return std::vector<Seed>{
                          {"smallest", LoadedVoiceFile("smallest", {})},
                          {"talker", LoadedVoiceFile("talker", talker)},
                          {"hmm-vocoder", LoadedVoiceFile("hmm-vocoder", HmmAndVocoderVoice())},
                          {"languages", LoadedVoiceFile("languages", TwoLanguageVoice())},
                          {"networks", LoadedVoiceFile("networks", NetworkVoice())},
                      };
                  });

template <typename T>
std::string MatrixImage(const Matrix<T>& matrix)
{
    MemoryStream image;
    matrix.ToStream(image);
    return BytesOf(image);
}

const bool kMatrixSeeds = RegisterSeeds("Matrix",
                                        []
                                        {
                                            Matrix<double> values(3, 2);
                                            for (uint64_t i = 0; i < 6; ++i)
                                                values.GetData()[i] = 0.5 * static_cast<double>(i) - 1.0;
                                            Matrix<uint32_t> marks(2, 2);
                                            marks(1, 0) = 1;
                                            return std::vector<Seed>{
                                                {"doubles", std::string(1, '\0') + MatrixImage(values)},
                                                {"empty", std::string(1, '\0') + MatrixImage(Matrix<double>(0, 5))},
                                                {"marks", std::string(1, '\1') + MatrixImage(marks)},
                                            };
                                        });

const bool kTalkMetadataSeeds =
    RegisterSeeds("TalkMetadata",
                  []
                  {
                      std::vector<std::string> blocks;
                      for (const std::string& block : hvsynthesisdata::SplitText(kTalkMetadata, ';', true))
                          blocks.push_back(hvsynthesisdata::DecodeBase64(block));
                      return std::vector<Seed>{
                          {"text", std::string(1, '\0') + kTalkMetadata},
                          {"blocks", std::string(1, '\1') + JoinParts(blocks)},
                      };
                  });

} // namespace
} // namespace hvsinger2::fuzz
