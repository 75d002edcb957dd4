// The synthetic voice loads in each of its forms, and its networks compute what the graph tests
// rely on.

#include "engine/testing/SyntheticVoice.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/NeuralVoice.h"
#include "engine/voicemodel/DnnEngine.h"
#include "engine/voicemodel/ModelName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::SyntheticVoice;
using test::SyntheticVoiceOptions;

TEST(SyntheticVoice, LoadsInEachForm)
{
    std::vector<SyntheticVoiceOptions> forms(6);
    forms[1].languages = {"ja_JP", "en_US"};
    forms[2].languages = {"ja_JP"};
    forms[2].commonContext = false;
    forms[3].durationModel = false;
    forms[4].neuralVocoderType = 1;
    forms[5].neuralVocoderType = 2;
    test::TempFolder folder("synthetic-voice");
    for (const SyntheticVoiceOptions& options : forms)
    {
        SyntheticVoice voice(test::OnnxTestModelFolder(), options);
        const IDnnManager* models = voice.GetVoice().GetDnnManager();
        ASSERT_NE(models, nullptr);
        EXPECT_EQ(models->GetModel(kDnnModelDurnn, 0) != nullptr, options.durationModel);
        EXPECT_EQ(models->GetModel(kDnnModelCommonContext, 0) != nullptr,
                  !options.languages.empty() && options.commonContext);
        EXPECT_EQ(voice.GetNeuralVocoder().GetType(), options.neuralVocoderType);
        EXPECT_EQ(voice.GetVoice().GetFeatureRange("BAP"), (std::pair<uint64_t, uint64_t>{13, 35}));

        // The same voice as a voice file: an HMM voice set per language, the vocoder fitting.
        NeuralVoice fromFile;
        ASSERT_EQ(
            fromFile
                .Load(test::WriteSyntheticVoiceFile(folder.File("voice.bin"), test::OnnxTestModelFolder(), options), {})
                .GetCode(),
            0);
        EXPECT_EQ(fromFile.GetDnnVoice().languages, voice.GetVoice().languages);
        EXPECT_EQ(fromFile.GetHmmVoiceSets().GetModuleCount(), std::max<size_t>(1, options.languages.size()));
        EXPECT_EQ(fromFile.GetNeuralVocoder().GetType(), options.neuralVocoderType);
    }
}

TEST(SyntheticVoice, FirstNetworkSingsTheScorePitchAndCountsItsRuns)
{
    SyntheticVoice voice(test::OnnxTestModelFolder());
    DnnEngine engine;
    ASSERT_TRUE(engine.SetModel(voice.GetVoice().GetDnnManager()->GetModel(kDnnModelCnn1, 0)).IsSuccess());
    // Two frames: a note at log F0 5.5, then a rest.
    std::vector<float> input(256 * 6, 0.0f);
    input[0] = 5.5f;
    input[6] = 5.0f;
    input[6 + 1] = 1.0f;
    std::vector<float> output;
    ASSERT_TRUE(engine.Run(input, output).IsSuccess());
    EXPECT_EQ(std::vector<float>(output.begin(), output.begin() + 12),
              (std::vector<float>{5.5f, 1, 0, 6, 1, 4, 5.0f, 0, 0, 6, 0, 4}));
    EXPECT_EQ(voice.GetRunCount(kDnnModelCnn1), 1u);
    EXPECT_EQ(voice.GetRunCount(kDnnModelCnn2), 0u);
    voice.ResetRunCounts();
    EXPECT_EQ(voice.GetRunCount(kDnnModelCnn1), 0u);
}

} // namespace
} // namespace hvsinger2
