/*
 * Tests DnnOnnxRuntimeManager on acoustic-model sections that each test writes into a memory
 * stream. A section starts with the common label compiler; if languages are listed, a compiler and
 * a model set follow for each one and then for the common context; the FFNN, CNN1, CNN2 and DURNN
 * sets come last. Load in the fixture rewinds the stream and passes it to the manager together
 * with the settings that declare the model sizes. The test models' names carry their sizes, so
 * affine_2_7_4 has a segment of 2 frames, 7 inputs and 4 outputs.
 */
#include "engine/voicemodel/DnnOnnxRuntimeManager.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/voicemodel/DnnEngine.h"
#include "engine/voicemodel/ModelName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

// The sizes of the test models below, as a voice's settings declare them.
Configuration VoiceSettings()
{
    Configuration settings;
    const auto sizes = [&](const std::string& name, const char* inputs, const char* outputs, const char* segment)
    {
        settings.Set(name + "_NUM_INPUT_DIMENSIONS", inputs);
        settings.Set(name + "_NUM_OUTPUT_DIMENSIONS", outputs);
        settings.Set(name + "_SEGMENT_LENGTH", segment);
    };
    sizes("FFNN", "5", "3", "4");
    sizes("CNN1", "4", "3", "256");
    sizes("CNN2", "7", "2", "256");
    sizes("DURNN", "6", "2", "4");
    // Languages 1 and 2 take their sizes from the ja_JP and en_US entries, language 0 from the one
    // without a prefix.
    sizes("ja_JP_UNIQUE_CTXNN", "7", "4", "2");
    sizes("en_US_UNIQUE_CTXNN", "8", "1", "2");
    sizes("UNIQUE_CTXNN", "7", "4", "2");
    sizes("COMMON_CTXNN", "9", "2", "3");
    return settings;
}

// The writing helpers are public because the table of refused sections calls them through a
// reference to this class, which protected access would not allow from a derived test.
class DnnOnnxRuntimeManagerTest : public ::testing::Test
{
public:
    // A label compiler image: its question text (empty by default).
    void Compiler(const std::string& text = "")
    {
        // The length goes first as 64 bits and no terminator follows, so an empty text is just a
        // length of 0.
        section_ << static_cast<uint64_t>(text.size());
        WriteExactly(section_, text.data(), text.size());
    }
    void Models(const std::vector<std::string>& names)
    {
        test::WriteOnnxModelSet(section_, test::OneThreadSettings(), names);
    }
    void CommonModels(const char* ffnn, const char* cnn1, const char* cnn2, const char* durnn)
    {
        // A null name still writes a set, with no models in it, because the four sets are told
        // apart only by their order.
        for (const char* name : {ffnn, cnn1, cnn2, durnn})
            Models(name != nullptr ? std::vector<std::string>{name} : std::vector<std::string>{});
    }

protected:
    StatusCode Load(const std::vector<uint32_t>& languages, const Configuration& settings = VoiceSettings())
    {
        // Writing and an earlier load both move the stream's position; going back to the start
        // lets one section be loaded twice.
        section_.Rewind();
        return manager_.Load(settings, section_, languages);
    }
    void ExpectEmpty()
    {
        for (int32_t kind = 1; kind <= 6; ++kind)
            EXPECT_EQ(manager_.GetModel(kind, 0), nullptr) << kind;
        EXPECT_EQ(manager_.GetLabelCompiler(1, 0), nullptr);
    }

    // The pool points to the analyzer and the manager to both, so they are declared first and
    // destroyed last.
    LabelAnalyzer analyzer_;
    LabelPatternPool pool_{&analyzer_};
    DnnOnnxRuntimeManager manager_{&analyzer_, &pool_};
    MemoryStream section_;
};

TEST_F(DnnOnnxRuntimeManagerTest, ReadsTheModelsOfEveryKindAndLanguage)
{
    // Written in order: the common compiler, compiler and model for language 1, the same for
    // language 2, the common-context pair, and the four sets of kinds 1 to 4.
    Compiler();
    Compiler("C-a {*-a+*}\n");
    Models({"affine_2_7_4"});
    Compiler("C-i {*-i+*}\n");
    Models({"affine_2_8_1"});
    Compiler("C-u {*-u+*}\n");
    Models({"affine_3_9_2"});
    CommonModels("affine_4_5_3", "conv_256_4_3", "conv_256_7_2", "affine_4_6_2");
    ASSERT_EQ(Load({1, 2}).GetCode(), StatusCode::kSuccess);
    // Nothing left over means that every part was consumed and none was skipped at the end.
    EXPECT_EQ(section_.GetRemainingBytes(), 0u);

    // The two CNN kinds are the ones not segmented: they take their input in a single run of up to
    // 256 frames. Language 1's affine_2_7_4 comes back as the row {5, 1, 7, 4, 2, true}.
    const struct
    {
        int32_t kind, language;
        uint64_t inputs, outputs, segment;
        bool segmented;
    } expected[] = {{1, 0, 5, 3, 4, true}, {2, 0, 4, 3, 256, false}, {3, 0, 7, 2, 256, false}, {4, 0, 6, 2, 4, true},
                    {5, 1, 7, 4, 2, true}, {5, 2, 8, 1, 2, true},    {6, 0, 9, 2, 3, true}};
    for (const auto& e : expected)
    {
        const DnnModel* model = manager_.GetModel(e.kind, e.language);
        ASSERT_NE(model, nullptr) << BuildModelName(e.kind, e.language);
        EXPECT_EQ(model->GetNumInputDimensions(), e.inputs);
        EXPECT_EQ(model->GetNumOutputDimensions(), e.outputs);
        EXPECT_EQ(model->GetSegmentLength(), e.segment);
        EXPECT_EQ(model->IsSegmented(), e.segmented);
        EXPECT_EQ(std::as_const(manager_).GetModel(e.kind, e.language), model);
    }
    // Kinds 1 to 4 share the first label compiler; each context network has its own text here.
    const DnnLabelCompiler* common = manager_.GetLabelCompiler(1, 0);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(manager_.GetLabelCompiler(4, 0), common);
    EXPECT_NE(manager_.GetLabelCompiler(5, 1), common);
    EXPECT_NE(manager_.GetLabelCompiler(5, 2), manager_.GetLabelCompiler(5, 1));
    EXPECT_NE(manager_.GetLabelCompiler(6, 0), common);
    // Another language falls back to language 0, which only kinds 1 to 4 and 6 have here.
    EXPECT_EQ(manager_.GetModel(1, 2), manager_.GetModel(1, 0));
    // Kind 5 was loaded for languages 1 and 2 only, so language 3 finds neither its own model nor
    // one of language 0.
    EXPECT_EQ(manager_.GetModel(5, 3), nullptr);
    EXPECT_EQ(manager_.GetLabelCompiler(5, 3), nullptr);

    manager_.Clear();
    ExpectEmpty();
}

TEST_F(DnnOnnxRuntimeManagerTest, NetworksWithTheSameQuestionTextShareOneCompiler)
{
    // The same text is written for the common compiler, language 1 and the common context, while
    // language 2 has a shorter one. Equal texts must give the same object, not merely equal ones,
    // hence the pointer comparisons.
    const std::string questions = "C-a {*-a+*}\nC-i {*-i+*}\n";
    Compiler(questions);
    Compiler(questions);
    Models({"affine_2_7_4"});
    Compiler("C-a {*-a+*}\n");
    Models({"affine_2_8_1"});
    Compiler(questions);
    Models({"affine_3_9_2"});
    CommonModels("affine_4_5_3", nullptr, nullptr, nullptr);
    ASSERT_EQ(Load({1, 2}).GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(section_.GetRemainingBytes(), 0u);
    const DnnLabelCompiler* common = manager_.GetLabelCompiler(1, 0);
    ASSERT_NE(common, nullptr);
    // One element for each question line: two here, one in language 2's own text.
    EXPECT_EQ(common->GetElementCount(), 2u);
    EXPECT_EQ(manager_.GetLabelCompiler(5, 1), common);
    EXPECT_EQ(manager_.GetLabelCompiler(6, 0), common);
    const DnnLabelCompiler* own = manager_.GetLabelCompiler(5, 2);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, common);
    EXPECT_EQ(own->GetElementCount(), 1u);

    // A reload compiles afresh.
    ASSERT_EQ(Load({1, 2}).GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(manager_.GetLabelCompiler(5, 1), manager_.GetLabelCompiler(1, 0));
    EXPECT_EQ(manager_.GetLabelCompiler(1, 0)->GetElementCount(), 2u);
}

TEST_F(DnnOnnxRuntimeManagerTest, AQuestionTextLongerThanItsSectionIsReadAsFarAsItGoes)
{
    // A length no memory holds: the text is read piece by piece up to the section's end, which
    // then leaves no model set to read.
    section_ << (uint64_t{1} << 60);
    const std::string text = "C-a {*-a+*}\nC-i {*-i+*}\n";
    WriteExactly(section_, text.data(), text.size());
    EXPECT_THROW(Load({}), StreamException);
    // The exception leaves Load half way, yet no model or label compiler may remain visible.
    ExpectEmpty();
}

TEST_F(DnnOnnxRuntimeManagerTest, ModelsRunThroughTheEngineWithExactResults)
{
    Compiler();
    CommonModels("affine_4_5_3", "conv_256_4_3", nullptr, nullptr);
    // Without languages the section has no context parts, so the four model sets follow the common
    // compiler directly.
    ASSERT_TRUE(Load({}).IsSuccess());

    // FFNN: y[t][o] = sum_i (i + 1) x[t][i] + o, over one whole and one padded segment.
    DnnEngine ffnn;
    ffnn.SetModel(manager_.GetModel(1, 0));
    std::vector<float> x;
    // Frame 1 is 1, 0, -1, -2, -3, whose weighted sum is 1 + 0 - 3 - 8 - 15 = -25, so its outputs
    // are -25, -24 and -23.
    for (int t = 0; t < 6; ++t)
        for (int i = 0; i < 5; ++i)
            x.push_back(static_cast<float>(t - i));
    std::vector<float> y;
    // With a segment of 4, the second run holds frames 4 and 5 and two padding rows, which must
    // not appear in the 6 output frames.
    ASSERT_EQ(ffnn.Run(x, y).GetCode(), StatusCode::kSuccess);
    ASSERT_EQ(y.size(), 6u * 3);
    for (int t = 0; t < 6; ++t)
    {
        float sum = 0.0f;
        for (int i = 0; i < 5; ++i)
            sum += static_cast<float>((i + 1) * (t - i));
        for (int o = 0; o < 3; ++o)
            EXPECT_EQ(y[t * 3 + o], sum + static_cast<float>(o)) << t << "," << o;
    }

    // CNN1 over 200 of its 256 frames: y[t][o] = sum_c (x[t-1][c] + 2 x[t][c] + x[t+1][c]) + o, where the
    // padding repeats frame 199 and rows outside the segment read as 0.
    DnnEngine cnn;
    cnn.SetModel(manager_.GetModel(2, 0));
    // The sum of frame t over its four channels: t % 7 four times, plus 0 + 1 + 2 + 3 = 6. The
    // minimum stands for the padding, so frame 200 counts as frame 199, giving 4 * 3 + 6 = 18.
    const auto frameSum = [](int t) { return t < 0 ? 0.0f : static_cast<float>(4 * (std::min(t, 199) % 7) + 6); };
    x.clear();
    for (int t = 0; t < 200; ++t)
        for (int c = 0; c < 4; ++c)
            x.push_back(static_cast<float>(t % 7 + c));
    ASSERT_EQ(cnn.Run(x, y).GetCode(), StatusCode::kSuccess);
    ASSERT_EQ(y.size(), 200u * 3);
    // Both edges are covered. Output 0 of frame 0 is 0 + 2 * 6 + 10 = 22, with nothing before it;
    // that of frame 199 is 14 + 2 * 18 + 18 = 68, with a padded row after it.
    for (int t = 0; t < 200; ++t)
        for (int o = 0; o < 3; ++o)
            ASSERT_EQ(y[t * 3 + o], frameSum(t - 1) + 2 * frameSum(t) + frameSum(t + 1) + static_cast<float>(o))
                << t << "," << o;
}

TEST_F(DnnOnnxRuntimeManagerTest, LanguageZeroServesLanguagesWithoutTheirOwnModel)
{
    // The first compiler is the common one and the second belongs to language 0, which is listed
    // like any other language.
    Compiler();
    Compiler();
    Models({"affine_2_7_4"});
    Compiler();
    // The common context must still have its set in the section; being empty, it yields no model
    // of kind 6.
    Models({});
    CommonModels("affine_4_5_3", nullptr, nullptr, nullptr);
    ASSERT_TRUE(Load({0}).IsSuccess());
    const DnnModel* shared = manager_.GetModel(5, 0);
    ASSERT_NE(shared, nullptr);
    // Language 3 was not loaded, so both lookups fall back to language 0 and return the same
    // objects.
    EXPECT_EQ(manager_.GetModel(5, 3), shared);
    EXPECT_EQ(manager_.GetLabelCompiler(5, 3), manager_.GetLabelCompiler(5, 0));
    EXPECT_EQ(manager_.GetModel(6, 0), nullptr);
}

TEST_F(DnnOnnxRuntimeManagerTest, EmptySetsAndMissingSizesLeaveKindsOut)
{
    Compiler();
    CommonModels("affine_4_5_3", "conv_256_4_3", nullptr, nullptr);
    Configuration settings = VoiceSettings();
    // A blank size drops the FFNN although its model is in the section. CNN1 comes after it and
    // must still load, so the dropped set is read past.
    settings.Set("FFNN_SEGMENT_LENGTH", "");
    ASSERT_EQ(Load({}, settings).GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(manager_.GetModel(1, 0), nullptr);
    EXPECT_NE(manager_.GetModel(2, 0), nullptr);
    // Kinds 3 and 4 have sizes in the settings but empty sets, which leaves them out without an
    // error.
    EXPECT_EQ(manager_.GetModel(3, 0), nullptr);
    EXPECT_EQ(manager_.GetModel(4, 0), nullptr);
    EXPECT_EQ(manager_.GetModel(5, 1), nullptr);
}

TEST_F(DnnOnnxRuntimeManagerTest, RefusedSectionsLeaveTheManagerEmpty)
{
    // The writers are lambdas without captures, so they convert to plain function pointers and get
    // the fixture as an argument. Each row breaks one thing in a section that is otherwise in the
    // right order.
    const struct
    {
        const char* what;
        void (*write)(DnnOnnxRuntimeManagerTest&);
        std::vector<uint32_t> languages;
        uint8_t status;
    } cases[] = {
        {"a language listed twice",
         [](DnnOnnxRuntimeManagerTest& t)
         {
             // Both groups for language 1 are well formed; the repeated entry in the language list
             // is what gets refused.
             t.Compiler();
             t.Compiler();
             t.Models({"affine_2_7_4"});
             t.Compiler();
             t.Models({"affine_2_7_4"});
         },
         {1, 1},
         StatusCode::kArgumentError},
        {"a first label compiler that does not compile",
         [](DnnOnnxRuntimeManagerTest& t) { t.Compiler("bad {open"); },
         {},
         StatusCode::kArgumentError},
        {"a language's label compiler that does not compile",
         [](DnnOnnxRuntimeManagerTest& t)
         {
             // The common compiler is fine here, so the failure comes after part of the section
             // has been accepted.
             t.Compiler();
             t.Compiler("bad {open");
         },
         {1},
         StatusCode::kArgumentError},
        {"a model whose tensors differ from its settings",
         [](DnnOnnxRuntimeManagerTest& t)
         {
             // A model with 7 inputs and 2 outputs stands in the CNN1 place, where the settings
             // declare 4 and 3.
             t.Compiler();
             t.CommonModels("affine_4_5_3", "conv_256_7_2", nullptr, nullptr);
         },
         {},
         StatusCode::kStreamError},
        {"a model with two inputs",
         [](DnnOnnxRuntimeManagerTest& t)
         {
             t.Compiler();
             t.CommonModels("vocoder_4_2_3_1_1_1", nullptr, nullptr, nullptr);
         },
         {},
         StatusCode::kStreamError},
    };
    for (const auto& c : cases)
    {
        // The helpers append, so without this each case would start with the bytes of the one
        // before.
        section_.Clear();
        c.write(*this);
        EXPECT_EQ(Load(c.languages).GetCode(), c.status) << c.what;
        // The same manager serves all cases, so each refusal is checked to leave nothing for the
        // next one.
        ExpectEmpty();
    }
}

TEST_F(DnnOnnxRuntimeManagerTest, StreamFailuresPassThrough)
{
    // Only the first model set is written, because the load already throws at its model.
    Compiler();
    Models({"symbolic_3"});
    EXPECT_EQ(MessageOf<StreamException>([&] { Load({}); }),
              "Failed to load ONNX model. ONNX model is broken or ONNXRuntime support is disabled.");

    section_.Clear();
    // The section ends after the common compiler, so reading the first model set runs out of bytes
    // and the stream's own exception comes through.
    Compiler();
    EXPECT_EQ(MessageOf<StreamException>([&] { Load({}); }), "cannot read from IInputStream");
}

} // namespace
} // namespace hvsinger2
