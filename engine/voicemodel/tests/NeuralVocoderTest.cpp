/*
 * Loads neural vocoders from settings sections and runs them through two kinds of module: a
 * dynamic library that logs the calls it gets, and an ONNX network stored in the section. The
 * fixture keeps the settings and the vocoder as members, so a test changes a key or two and loads
 * again. The call log shows what reached the library and in what order, and an empty log shows
 * that it was never loaded.
 */
#include "engine/voicemodel/NeuralVocoder.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/voicemodel/NeuralVocoderModule.h"
#include "engine/voicemodel/NeuralVocoderOnnxRuntimeModule.h"
#include "engine/voicemodel/tests/TestLibraries.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace hvsinger2
{
namespace
{

using CallList = std::vector<std::string>;
using test::MessageOf;

class NeuralVocoderTest : public test::TestLibraryFolders
{
protected:
    void SetUp() override
    {
        // The base set-up has to run before Install, which puts the libraries into the folders it
        // prepares.
        TestLibraryFolders::SetUp();
        // A library vocoder with segments of 4 frames, one frame on each side kept out of the
        // output, one sample per frame: 2 output samples per run.
        settings_.Set("NEURAL_VOCODER_TYPE", "1");
        settings_.Set("SEGMENT_LENGTH", "4");
        settings_.Set("LEFT_MARGIN_LENGTH", "1");
        settings_.Set("RIGHT_MARGIN_LENGTH", "1");
        settings_.Set("FRAME_PERIOD", "1");
        settings_.Set("LIBRARY_NAME", "testvocoder");
        Install("testvocoder", "second");
        Install("testvocoder_plain", "second");
    }
    // The section: the settings image, then the model set that the ONNX runtime reads.
    StatusCode Load(const std::vector<std::string>& models = {})
    {
        MemoryStream section;
        settings_.ToStream(section);
        // Only the ONNX runtime reads a model set; for a library the section ends with the
        // settings.
        if (settings_.GetValue("RUNTIME_TYPE") == "onnxruntime")
            test::WriteOnnxModelSet(section, test::OneThreadSettings(), models);
        section.Rewind();
        return vocoder_.Load(section, folders_);
    }
    // Settings that fit vocoder_4_2_3_1_1_1: 4-frame segments, 2 samples a frame, 3 frame features,
    // 1 sample feature, margins of 1; it computes y[k] = samples[2 + k] + 10 frames[1 + k / 2][0].
    void UseOnnxRuntime()
    {
        // With these settings a run gives (4 - 1 - 1) frames of 2 samples, so 4 outputs.
        settings_.Set("RUNTIME_TYPE", "onnxruntime");
        settings_.Set("FRAME_PERIOD", "2");
        settings_.Set("FRAME_FEATURE_DIMENSION", "3");
        settings_.Set("SAMPLE_FEATURE_DIMENSION", "1");
    }
    // The thread count depends on the machine, so the expected log line is computed and not
    // written out.
    std::string Initialized() const
    {
        return "Initialize " + std::to_string(GetNeuralVocoderThreadCount(std::thread::hardware_concurrency())) +
               " 4 1";
    }

    Configuration settings_;
    NeuralVocoder vocoder_;
};

TEST_F(NeuralVocoderTest, SectionWithoutAVocoderTypeHasNoVocoder)
{
    // Only the low eight bits of the type count: 256 leaves 0, which means no vocoder, and 257 in
    // the next test leaves 1. Having no vocoder is a success, while a stream without any settings
    // is an error.
    for (const char* type : {"", "0", "256"})
    {
        settings_.Set("NEURAL_VOCODER_TYPE", type);
        EXPECT_EQ(Load().GetCode(), StatusCode::kSuccess) << type;
        EXPECT_EQ(vocoder_.GetType(), 0) << type;
        EXPECT_EQ(vocoder_.GetModel().GetModule(), nullptr);
    }
    EXPECT_TRUE(Calls().empty());

    MemoryStream empty;
    EXPECT_EQ(vocoder_.Load(empty, folders_).GetCode(), StatusCode::kStreamError);
}

TEST_F(NeuralVocoderTest, SettingsAndTheirDefaults)
{
    settings_.Set("NEURAL_VOCODER_TYPE", "257");
    settings_.Set("ACOUSTIC_FEATURES", "LF0, BAP");
    settings_.Set("ACOUSTIC_FEATURE_DIMENSIONS", "1,5");
    settings_.Set("GAMMA", "3");
    settings_.Set("SAMPLING_FREQUENCY", "24000");
    ASSERT_EQ(Load().GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(vocoder_.GetType(), 1);
    EXPECT_EQ(vocoder_.GetGamma(), 3u);
    EXPECT_EQ(vocoder_.GetAlpha(), 0.55);
    EXPECT_EQ(vocoder_.GetMinAlpha(), 0.5);
    EXPECT_EQ(vocoder_.GetMaxAlpha(), 0.6000000000000001);
    EXPECT_EQ(vocoder_.GetAcousticFeatureNames(), (std::vector<std::string>{"LF0", "BAP"}));
    EXPECT_EQ(vocoder_.GetAcousticFeatureDimensions(), (std::vector<uint64_t>{1, 5}));
    const NeuralVocoderModel& model = vocoder_.GetModel();
    // With no FRAME_FEATURE_DIMENSION set, the dimension is derived from the acoustic features and
    // is one more than their 1 + 5 columns.
    EXPECT_EQ(model.GetFrameFeatureDimension(), 7u);
    EXPECT_EQ(model.GetSampleFeatureDimension(), 0u);
    EXPECT_EQ(model.GetSamplingFrequency(), 24000u);
    EXPECT_EQ(model.GetSegmentLength(), 4u);
    // Four frames less one margin frame on each side, at one sample per frame, leave 2.
    EXPECT_EQ(model.GetOutputCount(), 2u);
    EXPECT_EQ(Calls(), (CallList{"load", Initialized()}));

    vocoder_.Clear();
    EXPECT_EQ(vocoder_.GetType(), 0);
    EXPECT_TRUE(vocoder_.GetAcousticFeatureNames().empty());
    EXPECT_EQ(vocoder_.GetModel().GetModule(), nullptr);
    // Finalize has to come before unload, because it runs code inside the library.
    EXPECT_EQ(Calls(), (CallList{"load", Initialized(), "Finalize 77", "unload"}));
}

// The hardware count is clamped to 1 to 4. Zero is what the standard library reports when the
// count is unknown.
TEST(NeuralVocoderModule, LibraryThreadsAreTheHardwareThreadsFromOneToFour)
{
    const struct
    {
        unsigned hardware;
        int32_t threads;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {16, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GetNeuralVocoderThreadCount(c.hardware), c.threads) << c.hardware;
}

TEST_F(NeuralVocoderTest, RefusedSettings)
{
    // Each case spoils one key of settings that otherwise load. A right margin of 3 plus the left
    // margin of 1 uses up all 4 frames and leaves no output.
    const struct
    {
        const char* what;
        const char* key;
        const char* value;
    } cases[] = {
        {"lists of different lengths", "ACOUSTIC_FEATURE_DIMENSIONS", "1,5,2"},
        {"no segment", "SEGMENT_LENGTH", "0"},
        {"margins that fill the segment", "RIGHT_MARGIN_LENGTH", "3"},
        {"runtime in other case", "RUNTIME_TYPE", "ONNXRuntime"},
        {"unknown runtime", "RUNTIME_TYPE", "cuda"},
        {"no library", "LIBRARY_NAME", ""},
        {"library outside the folders", "LIBRARY_NAME", "../second/testvocoder"},
        {"library not installed", "LIBRARY_NAME", "testvocoder_missing"},
    };
    settings_.Set("ACOUSTIC_FEATURES", "LF0,BAP");
    settings_.Set("ACOUSTIC_FEATURE_DIMENSIONS", "1,5");
    for (const auto& c : cases)
    {
        // The old value is copied before the change and put back afterwards, so that no case fails
        // because of the one before it.
        const std::string kept = settings_.GetValue(c.key);
        settings_.Set(c.key, c.value);
        EXPECT_EQ(Load().GetCode(), StatusCode::kStreamError) << c.what;
        EXPECT_EQ(vocoder_.GetModel().GetModule(), nullptr) << c.what;
        settings_.Set(c.key, kept);
    }
    // No library was even loaded: the refusals come before any library code can run.
    EXPECT_TRUE(Calls().empty());

    // Margins of 1 and 2 leave one frame of a 4-frame segment.
    settings_.Set("RIGHT_MARGIN_LENGTH", "2");
    EXPECT_EQ(Load().GetCode(), StatusCode::kSuccess);
}

TEST_F(NeuralVocoderTest, LibraryThatFailsToInitialiseIsUnloadedAndNothingElseIsCalled)
{
    setenv("VOXTREL_TEST_LIBRARY_INIT", "fail", 1);
    EXPECT_EQ(Load().GetCode(), StatusCode::kStreamError);
    // After a failed Initialize there is nothing to finalize, so unload follows directly.
    EXPECT_EQ(Calls(), (CallList{"load", Initialized(), "unload"}));
}

TEST_F(NeuralVocoderTest, LibraryRunsGetNullForEmptyFeatureArrays)
{
    for (const char* library : {"testvocoder", "testvocoder_plain"})
    {
        // Clearing the log lets each library be compared with the same full list of calls.
        std::filesystem::remove(folder_ / "calls.log");
        settings_.Set("LIBRARY_NAME", library);
        settings_.Set("FRAME_FEATURE_DIMENSION", "2");
        settings_.Set("SAMPLE_FEATURE_DIMENSION", "0");
        ASSERT_EQ(Load().GetCode(), StatusCode::kSuccess) << library;
        // This reference is used again after the second load, so GetModel() must keep giving the
        // same object, with its contents replaced.
        const NeuralVocoderModel& model = vocoder_.GetModel();
        std::vector<float> frames(8, 1.5f);
        std::vector<float> output(2);
        // Empty arrays reach the library as null pointers, which the log records as "null null".
        // The frames hold 4 x 2 = 8 values.
        ASSERT_EQ(model.Run(0, frames, {}, {}, output).GetCode(), StatusCode::kSuccess);
        EXPECT_EQ(output, (std::vector<float>{3.0f, 4.0f}));

        settings_.Set("SAMPLE_FEATURE_DIMENSION", "1");
        settings_.Set("RECURRENT_FEATURE_DIMENSION", "3");
        // Loading over a loaded vocoder first finalizes and unloads the old library, as the log
        // below shows between the two runs.
        ASSERT_EQ(Load().GetCode(), StatusCode::kSuccess) << library;
        const std::vector<float> samples(4);
        std::vector<float> recurrent(3);
        ASSERT_EQ(model.Run(1, frames, samples, recurrent, output).GetCode(), StatusCode::kSuccess);
        // Arrays of other sizes never reach the library.
        EXPECT_EQ(model.Run(1, frames, samples, {}, output).GetCode(), StatusCode::kArgumentError);
        frames.pop_back();
        // Seven frame values do not fill 4 x 2. Neither this call nor the one before it appears in
        // the log, which has a single run for the second load.
        EXPECT_EQ(model.Run(1, frames, samples, recurrent, output).GetCode(), StatusCode::kArgumentError);
        vocoder_.Clear();
        settings_.Set("SAMPLE_FEATURE_DIMENSION", "");
        // Without this reset the first load for the next library would still ask for 3 recurrent
        // values, and its run with none would be refused.
        settings_.Set("RECURRENT_FEATURE_DIMENSION", "");

        EXPECT_EQ(Calls(), (CallList{"load", Initialized(), "Run 77 0 null null", "Finalize 77", "unload", "load",
                                     Initialized(), "Run 77 1 samples recurrent", "Finalize 77", "unload"}))
            << library;
    }
}

TEST_F(NeuralVocoderTest, OnnxRuntimeNetworkRunsTheSectionsModel)
{
    UseOnnxRuntime();
    ASSERT_EQ(Load({"vocoder_4_2_3_1_1_1"}).GetCode(), StatusCode::kSuccess);
    const NeuralVocoderModel& model = vocoder_.GetModel();
    const std::vector<float> frames = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    const std::vector<float> samples = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<float> output(4);
    ASSERT_EQ(model.Run(0, frames, samples, {}, output).GetCode(), StatusCode::kSuccess);
    // The two margin frames give no output. The first value is samples[2] + 10 x 2 = 22, from
    // frame 1; the third is samples[4] + 10 x 3 = 34, from frame 2.
    EXPECT_EQ(output, (std::vector<float>{22, 23, 34, 35}));

    // The module keeps no recurrent state: a voice that declares some cannot run.
    settings_.Set("RECURRENT_FEATURE_DIMENSION", "2");
    // The load itself succeeds, because the mismatch only matters once recurrent values are passed
    // to a run.
    ASSERT_EQ(Load({"vocoder_4_2_3_1_1_1"}).GetCode(), StatusCode::kSuccess);
    std::vector<float> recurrent(2);
    EXPECT_EQ(model.Run(0, frames, samples, recurrent, output).GetCode(), StatusCode::kStreamError);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(NeuralVocoderTest, OnnxRuntimeNetworkMustFitTheSettings)
{
    UseOnnxRuntime();
    settings_.Set("FRAME_FEATURE_DIMENSION", "4");
    EXPECT_EQ(Load({"vocoder_4_2_3_1_1_1"}).GetCode(), StatusCode::kStreamError);
    // The size is put back to what the network has, so the failures that follow come from the
    // model set alone: other networks, or none at all.
    settings_.Set("FRAME_FEATURE_DIMENSION", "3");
    EXPECT_EQ(Load({"double_4_3"}).GetCode(), StatusCode::kStreamError);
    EXPECT_EQ(Load({}).GetCode(), StatusCode::kStreamError);
    EXPECT_EQ(Load({"symbolic_3"}).GetCode(), StatusCode::kStreamError);
}

// Calls the module directly, where a refusal is a plain false and not a status code. The accepted
// sizes are 4 x 3 frame values, 4 x 2 sample values and 4 outputs; a missing array, 7 samples or
// any recurrent value is refused.
TEST(NeuralVocoderOnnxRuntimeModule, RecurrentFeaturesAreRefusedWithoutRunning)
{
    MemoryStream section;
    test::WriteOnnxModelSet(section, test::OneThreadSettings(), {"vocoder_4_2_3_1_1_1"});
    section.Rewind();
    NeuralVocoderOnnxRuntimeModule module;
    ASSERT_TRUE(module.Load(section).IsSuccess());
    const std::vector<float> frames(12), samples(8);
    std::vector<float> recurrent(1);
    std::vector<float> output(4);
    EXPECT_TRUE(module.Run(0, frames, samples, {}, output));
    EXPECT_FALSE(module.Run(0, frames, samples, recurrent, output));
    EXPECT_FALSE(module.Run(0, {}, samples, {}, output));
    EXPECT_FALSE(module.Run(0, frames, samples, {}, {}));
    EXPECT_FALSE(module.Run(0, frames, std::vector<float>(7), {}, output));
    module.Finalize();
    // Finalize gives up the network, so the same call that worked before now returns false.
    EXPECT_FALSE(module.Run(0, frames, samples, {}, output));
}

// Running a model that was never set is a mistake in the calling code, so it throws instead of
// returning a status, even though the arrays passed here are empty too.
TEST(NeuralVocoderModel, UnsetModelRaises)
{
    NeuralVocoderModel model;
    std::vector<float> output(1);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { model.Run(0, {}, {}, {}, output); }),
              "NeuralVocoderModel::Run() Not set.");
}

} // namespace
} // namespace hvsinger2
