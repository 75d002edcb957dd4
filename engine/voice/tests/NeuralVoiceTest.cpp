#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/HmmVoiceFixture.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/testing/StageTestSupport.h"
#include "engine/testing/SyntheticVoice.h"
#include "engine/testing/TempFolder.h"
#include "engine/testing/VoiceFileWriter.h"
#include "engine/voice/HVNeuralVoice.h"
#include "engine/voice/NeuralVoice.h"
#include "engine/voicebase/SynthesisConfiguration.h"

namespace hvsinger2
{
namespace
{

class NeuralVoiceLoad : public ::testing::Test
{
protected:
    uint8_t Load(const test::VoiceFileImage& image)
    {
        return voice.Load(test::WriteVoiceFile(folder.File("voice.bin"), image), {}).GetCode();
    }
    uint8_t LoadBytes(const std::string& bytes) { return voice.Load(folder.Write("voice.bin", bytes), {}).GetCode(); }

    static void AddVocoder(test::VoiceFileImage& image)
    {
        test::AddSmallVocoder(image, test::ReadOnnxTestModel("vocoder_4_2_3_1_1_1"));
    }

    test::TempFolder folder{"voice-file"};
    NeuralVoice voice;
};

TEST_F(NeuralVoiceLoad, TheSmallestVoiceLoadsAndClearsAgain)
{
    ASSERT_EQ(Load({}), 0);
    EXPECT_TRUE(voice.IsLoaded());
    EXPECT_STREQ(voice.GetKindName(), "SINGER");
    EXPECT_NE(voice.GetDnnVoice().GetDnnManager(), nullptr);
    // No LANGUAGE: one HMM voice set, for language 0.
    ASSERT_EQ(voice.GetHmmVoiceSets().GetModuleCount(), 1u);
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModule(0)->GetLanguage(), 0);
    EXPECT_EQ(voice.GetNeuralVocoder().GetType(), 0);

    voice.Clear();
    EXPECT_FALSE(voice.IsLoaded());
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModuleCount(), 0u);
    EXPECT_EQ(voice.GetDnnVoice().GetDnnManager(), nullptr);
    EXPECT_STREQ(voice.GetKindName(), "SINGER");
}

TEST_F(NeuralVoiceLoad, ReadsOneHmmVoiceSetPerLanguageInOrder)
{
    test::VoiceFileImage image;
    image.settings.Set("LANGUAGE", "en_US,ja_JP");
    image.uniqueContext.resize(2);
    image.hmmVoiceSets = {{}, {}};
    ASSERT_EQ(Load(image), 0);
    ASSERT_EQ(voice.GetHmmVoiceSets().GetModuleCount(), 2u);
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModule(0)->GetLanguage(), 2);
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModule(1)->GetLanguage(), 1);

    // One set short: the file ends inside the sets.
    image.hmmVoiceSets = {{}};
    EXPECT_EQ(Load(image), 2);
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModuleCount(), 0u);
}

TEST_F(NeuralVoiceLoad, EveryLengthIsCheckedAgainstTheFile)
{
    // An HMM voice, then the vocoder section: each section ends where its lengths say.
    test::VoiceFileImage image;
    image.hmmVoiceSets = {{test::SmallVoice().Build()}};
    AddVocoder(image);
    ASSERT_EQ(Load(image), 0);
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModule(0)->GetVoiceSet().GetVoiceCount(), 1u);
    EXPECT_EQ(voice.GetNeuralVocoder().GetType(), 1);

    // A size that claims more than the file holds refuses the voice rather than taking the
    // vocoder section for the rest of the HMM voice.
    std::string bytes = test::VoiceFileBytes(image);
    const std::string set = test::HmmVoiceSetImage(image.hmmVoiceSets[0]);
    const size_t sizeField = bytes.find(set) + 1;
    ASSERT_NE(sizeField, std::string::npos + 1);
    const uint64_t claimed = bytes.size();
    bytes.replace(sizeField, sizeof claimed, reinterpret_cast<const char*>(&claimed), sizeof claimed);
    EXPECT_EQ(LoadBytes(bytes), 2);

    // Cut anywhere, the file is refused.
    const std::string whole = test::VoiceFileBytes(image);
    for (const size_t cut : {size_t{100}, bytes.find(set) + 5, whole.size() - 1})
        EXPECT_EQ(LoadBytes(whole.substr(0, cut)), 2) << cut;
}

TEST_F(NeuralVoiceLoad, RefusesWhatIsNotAWholeVoice)
{
    EXPECT_EQ(voice.Load(folder.File("missing.bin"), {}).GetCode(), 2);
    EXPECT_EQ(voice.Load("", {}).GetCode(), 2);
    EXPECT_FALSE(voice.IsLoaded());

    const std::string whole = test::VoiceFileBytes({});
    // Too short for the two header words, the kind byte, or anything after it.
    for (const size_t length : {size_t{0}, size_t{7}, size_t{8}, size_t{9}, size_t{20}})
        EXPECT_EQ(LoadBytes(whole.substr(0, length)), 2) << length;
    EXPECT_FALSE(voice.IsLoaded());

    test::VoiceFileImage image;
    image.kind = 3;
    EXPECT_EQ(Load(image), 2);
    // The kind of the last header read stays.
    EXPECT_STREQ(voice.GetKindName(), "SINGER");
    for (const uint8_t kind : {1, 2})
    {
        image.kind = kind;
        EXPECT_EQ(Load(image), 0);
    }
    EXPECT_STREQ(voice.GetKindName(), "TALKER_ja_JP");

    // A settings text the voice refuses, and a vocoder section that is not one.
    image = {};
    image.settings.Set("CNN_MIN_FRAMES", "0");
    EXPECT_EQ(Load(image), 2);
    image = {};
    image.vocoderSettings = Configuration();
    image.vocoderSettings->Set("NEURAL_VOCODER_TYPE", "1");
    EXPECT_EQ(Load(image), 2);
    EXPECT_FALSE(voice.IsLoaded());
    EXPECT_EQ(voice.GetHmmVoiceSets().GetModuleCount(), 0u);
}

TEST_F(NeuralVoiceLoad, TheNeuralVocoderMustFitTheAcousticModel)
{
    test::VoiceFileImage image;
    AddVocoder(image);
    ASSERT_EQ(Load(image), 0);
    EXPECT_EQ(voice.GetNeuralVocoder().GetType(), 1);

    // MGC 60 wide is MGC0 and MGC1 together, not MGC0 alone.
    test::VoiceFileImage narrow = image;
    narrow.settings.Set("ACOUSTIC_FEATURES", "MGC0");
    narrow.settings.Set("ACOUSTIC_FEATURE_DIMENSIONS", "1");
    EXPECT_EQ(Load(narrow), 2);
    test::VoiceFileImage gamma = image;
    gamma.vocoderSettings->Set("GAMMA", "3");
    EXPECT_EQ(Load(gamma), 2);
    // The voice's styles must enclose the vocoder's alpha range.
    test::VoiceFileImage alpha = image;
    alpha.settings.Set("MAX_ALPHA", "0.58");
    EXPECT_EQ(Load(alpha), 2);
    EXPECT_FALSE(voice.IsLoaded());
}

// Synthesizers of the synthetic voice, with the engine's default settings over `changes`.
class NeuralVoiceSynthesizers : public NeuralVoiceLoad
{
protected:
    void LoadSyntheticVoice()
    {
        ASSERT_EQ(
            voice.Load(test::WriteSyntheticVoiceFile(folder.File("synthetic.bin"), test::OnnxTestModelFolder()), {})
                .GetCode(),
            0);
    }
    std::unique_ptr<ISynthesizer> Create(const std::vector<std::pair<std::string, std::string>>& changes = {})
    {
        Configuration settings;
        SetDefaultSynthesizerSettings(settings);
        for (const auto& [key, value] : changes)
            settings.Set(key, value);
        return voice.CreateSynthesizer(settings);
    }
    // The first 0.6 s of the synthetic phrase.
    static std::vector<std::vector<double>> Sing(ISynthesizer& synthesizer)
    {
        const AnalyzedLabel phrase = test::SyntheticPhrase();
        if (!synthesizer.Open(phrase))
            return {};
        const uint64_t frames = 120;
        GeneratedParameters<double> samples(frames, synthesizer.GetFramePeriod());
        const uint64_t got = synthesizer.Read(frames, samples);
        synthesizer.Close();
        return test::Rows(samples, got);
    }
};

TEST_F(NeuralVoiceSynthesizers, OnlyALoadedVoiceThatBuildsItsGraphGivesOne)
{
    // Not loaded.
    EXPECT_EQ(Create(), nullptr);
    // Loaded, but without the networks the graph needs.
    ASSERT_EQ(Load({}), 0);
    EXPECT_EQ(Create(), nullptr);

    LoadSyntheticVoice();
    for (const auto& refused : std::vector<std::pair<std::string, std::string>>{
             {"SYNTHESIZER_PITCH_ADAPTATION", "sometimes"}, {"SYNTHESIZER_LABEL_DELIMITERS_FOR_TONE", "/E:"}})
        EXPECT_EQ(Create({refused}), nullptr) << refused.first;
    const std::unique_ptr<ISynthesizer> synthesizer = Create();
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_EQ(synthesizer->GetSamplingFrequency(), test::SyntheticVoice::kSamplingFrequency);
    EXPECT_EQ(synthesizer->GetFramePeriod(), test::SyntheticVoice::kFramePeriod);
    EXPECT_EQ(Sing(*synthesizer).size(), 120u);
}

// Two singers sharing a voice build their synthesizers at the same moment; the builds take turns,
// and each synthesizer sings what one built alone sings (ThreadSanitizer watches the voice).
TEST_F(NeuralVoiceSynthesizers, TwoThreadsOnOneVoiceBuildOneAfterTheOther)
{
    LoadSyntheticVoice();
    std::unique_ptr<ISynthesizer> alone = Create();
    ASSERT_NE(alone, nullptr);
    const std::vector<std::vector<double>> expected = Sing(*alone);
    ASSERT_EQ(expected.size(), 120u);

    std::unique_ptr<ISynthesizer> built[2];
    std::vector<std::vector<double>> sung[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread(
            [&, i]
            {
                built[i] = Create();
                if (built[i] != nullptr)
                    sung[i] = Sing(*built[i]);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(built[i], nullptr);
        EXPECT_EQ(sung[i], expected);
    }
}

TEST(HVNeuralVoice, ResultCodes)
{
    test::TempFolder folder("voice-file");
    HVNeuralVoice voice;
    EXPECT_EQ(voice.Load(folder.File("missing.bin"), {folder.Path()}), 2);
    EXPECT_FALSE(voice.GetVoice().IsLoaded());
    EXPECT_EQ(voice.Load(test::WriteVoiceFile(folder.File("voice.bin"), {}), {folder.Path()}), 0);
    voice.Clear();
    EXPECT_FALSE(voice.GetVoice().IsLoaded());
}

} // namespace
} // namespace hvsinger2
