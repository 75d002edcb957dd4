/*
 * Drives the ONNX Runtime wrapper and the model set built on it with small generated models whose
 * results can be worked out by hand. The wrapper tests load an image from memory, pass arrays of
 * input and output pointers to Run, and compare every float that matters. The model set tests
 * write settings and images into a memory section, rewind it, read it back with FromStream, and
 * then run models by index. Refusals come in several forms, a false result, a status code or an
 * exception, and the tests pin down which one each case gives.
 */
#include "engine/foundation/MemoryStream.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/ImageBytes.h"
#include "engine/testing/OnnxTestModels.h"
#include "engine/voicemodel/OnnxRuntimeModelSet.h"
#include "engine/voicemodel/OnnxRuntimeWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::MessageOf;
using test::OneThreadSettings;
using test::ReadOnnxTestModel;
using test::WriteOnnxModelSet;

// The image is a local string that is freed on return, so every later Run in these tests works
// after the caller's model bytes are gone.
bool LoadTestModel(OnnxRuntimeWrapper& wrapper, const std::string& name, int32_t threads = 1)
{
    const std::string image = ReadOnnxTestModel(name);
    return wrapper.Load(image.data(), image.size(), threads);
}

// The inputs run from -5.5 to 5.5 in steps of one. Their doubles are exact in float, so results
// are compared with plain equality.
TEST(OnnxRuntimeWrapper, RunsAFixedShapeModelThroughItsOwnBuffers)
{
    OnnxRuntimeWrapper wrapper;
    ASSERT_TRUE(LoadTestModel(wrapper, "double_4_3"));
    ASSERT_EQ(wrapper.GetInputCount(), 1u);
    ASSERT_EQ(wrapper.GetOutputCount(), 1u);
    EXPECT_EQ(wrapper.GetInputShape(0), (std::vector<int64_t>{4, 3}));
    EXPECT_EQ(wrapper.GetOutputElementCount(0), 12u);

    std::vector<float> x(12);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(i) - 5.5f;
    // One float past the tensor on each side shows that exactly the tensor is copied.
    std::vector<float> y(14, -1.0f);
    const float* inputs[] = {x.data()};
    // The tensor starts at y[1] and its 12 floats end at y[12], which leaves y[0] and y[13] as the
    // guards checked below.
    float* outputs[] = {y.data() + 1};
    ASSERT_TRUE(wrapper.Run(inputs, outputs));
    EXPECT_EQ(y.front(), -1.0f);
    EXPECT_EQ(y.back(), -1.0f);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(y[i + 1], 2.0f * x[i]) << i;

    // Loading again replaces the model.
    ASSERT_TRUE(LoadTestModel(wrapper, "vocoder_4_2_3_1_1_1"));
    // The counts must now describe the new model: two inputs instead of one, and 4 output floats
    // instead of 12.
    EXPECT_EQ(wrapper.GetInputCount(), 2u);
    EXPECT_EQ(wrapper.GetInputElementCount(0), 8u);
    EXPECT_EQ(wrapper.GetInputElementCount(1), 12u);
    EXPECT_EQ(wrapper.GetOutputElementCount(0), 4u);
}

// A stage hands the same window arrays run after run, which are then read and written in place:
// each run must still see the values of its own call, write exactly the tensor, and an array that
// another of the run's arrays overlaps (here a model doubling its input in place) still comes out
// right, as do arrays that change from run to run.
TEST(OnnxRuntimeWrapper, RepeatedArraysGiveEachRunItsOwnValues)
{
    OnnxRuntimeWrapper wrapper;
    ASSERT_TRUE(LoadTestModel(wrapper, "double_4_3"));
    std::vector<float> x(12);
    std::vector<float> other(12);
    std::vector<float> y(14);
    std::vector<float> inPlace(12);
    // Refills the input before each run, so the same array address carries new values every time.
    // A run that kept the values of an earlier call would give wrong doubles.
    const auto run = [&](std::vector<float>& input, float first, float* output)
    {
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = first + static_cast<float>(i);
        const float* inputs[] = {input.data()};
        float* outputs[] = {output};
        return wrapper.Run(inputs, outputs);
    };
    // The order matters: x three times in a row, a switch to another array, x again twice, and
    // then three runs where input and output are one array. One wrapper serves all of them, so
    // whatever it keeps about the arrays of one step meets the next.
    const struct
    {
        const char* what;
        std::vector<float>* input;
        bool inPlace;
    } steps[] = {{"first", &x, false},
                 {"second", &x, false},
                 {"third", &x, false},
                 {"another input", &other, false},
                 {"back", &x, false},
                 {"again", &x, false},
                 {"in place", &inPlace, true},
                 {"in place again", &inPlace, true},
                 {"in place, third", &inPlace, true}};
    // Raised by 10 before each run, so the first step starts at 10.5 and expects 21 in element 0,
    // the second starts at 20.5 and expects 41. Each element differs by 20 between neighbouring
    // steps, so a stale result cannot pass.
    float first = 0.5f;
    for (const auto& step : steps)
    {
        // Clears the doubles of the step before, so a run that writes nothing fails, and sets the
        // guards at both ends again.
        std::fill(y.begin(), y.end(), -1.0f);
        first += 10.0f;
        float* output = step.inPlace ? step.input->data() : y.data() + 1;
        ASSERT_TRUE(run(*step.input, first, output)) << step.what;
        // The expected value is computed from first and not read from the input, because an
        // in-place run has already overwritten its input with the result.
        for (size_t i = 0; i < 12; ++i)
            ASSERT_EQ(output[i], 2.0f * (first + static_cast<float>(i))) << step.what << " " << i;
        // In-place steps write over the input and leave y alone, so the guards and the unchanged
        // input are checked for the other steps.
        if (!step.inPlace)
        {
            EXPECT_EQ(y.front(), -1.0f) << step.what;
            EXPECT_EQ(y.back(), -1.0f) << step.what;
            EXPECT_EQ((*step.input)[0], first) << step.what;
        }
    }
}

// Tracks sharing a voice run its models at once: every run gets its own buffers, so each thread
// gets its own input doubled, and no more buffer sets exist than runs ever overlapped.
TEST(OnnxRuntimeWrapper, ConcurrentRunsOfOneSessionKeepTheirOwnValues)
{
    OnnxRuntimeWrapper wrapper;
    ASSERT_TRUE(LoadTestModel(wrapper, "double_4_3"));
    // Loading alone already makes one set of buffers, before the first run.
    EXPECT_EQ(wrapper.GetRunSetCount(), 1u);
    constexpr int kThreads = 6;
    constexpr int kRuns = 300;
    // Each thread adds to its own element, so the counters need no lock. They are read after the
    // join.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<float> x(12);
                std::vector<float> y(12);
                for (int run = 0; run < kRuns; ++run)
                {
                    // Thread 2 in run 5 uses 2005 to 2016. The run number and index add at most
                    // 299 + 11 = 310, less than the 1000 between threads, so no two threads share
                    // an input value and a mixed-up buffer shows as a wrong result.
                    for (size_t i = 0; i < x.size(); ++i)
                        x[i] = static_cast<float>(t * 1000 + run) + static_cast<float>(i);
                    const float* inputs[] = {x.data()};
                    float* outputs[] = {y.data()};
                    if (!wrapper.Run(inputs, outputs))
                        ++wrong[t];
                    for (size_t i = 0; i < x.size(); ++i)
                        if (y[i] != 2.0f * x[i])
                            ++wrong[t];
                }
            });
    }
    // Every thread must be joined before the counters are compared, and before the vector is
    // destroyed, since destroying a joinable std::thread ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    // The 6 threads make 1800 runs, but at most 6 can overlap. A count above 6 would mean that a
    // finished run's buffers were not used again.
    EXPECT_GE(wrapper.GetRunSetCount(), 1u);
    EXPECT_LE(wrapper.GetRunSetCount(), static_cast<uint64_t>(kThreads));
}

// An empty shape is valid and means one element, the product over no dimensions, not zero
// elements. This model adds one, so 41 becomes 42.
TEST(OnnxRuntimeWrapper, TensorWithoutDimensionsHoldsOneFloat)
{
    OnnxRuntimeWrapper wrapper;
    ASSERT_TRUE(LoadTestModel(wrapper, "scalar"));
    EXPECT_TRUE(wrapper.GetInputShape(0).empty());
    EXPECT_EQ(wrapper.GetInputElementCount(0), 1u);
    const float x = 41.0f;
    float y = 0.0f;
    const float* inputs[] = {&x};
    float* outputs[] = {&y};
    ASSERT_TRUE(wrapper.Run(inputs, outputs));
    EXPECT_EQ(y, 42.0f);
}

TEST(OnnxRuntimeWrapper, NonFiniteResultsComeThroughUnchanged)
{
    OnnxRuntimeWrapper wrapper;
    ASSERT_TRUE(LoadTestModel(wrapper, "naninf_2_2"));
    const float x[] = {1.0f, -2.0f, 0.0f, 3.0f};
    float y[4] = {};
    const float* inputs[] = {x};
    float* outputs[] = {y};
    ASSERT_TRUE(wrapper.Run(inputs, outputs));
    EXPECT_EQ(y[0], INFINITY);
    EXPECT_EQ(y[1], -INFINITY);
    // NaN compares unequal even to itself, so this element needs isnan where the infinities can
    // use equality.
    EXPECT_TRUE(std::isnan(y[2]));
}

TEST(OnnxRuntimeWrapper, RefusedLoadsLeaveNothingToRun)
{
    OnnxRuntimeWrapper wrapper;
    const float x[12] = {};
    float y[12] = {};
    const float* inputs[] = {x};
    float* outputs[] = {y};
    // Running without a session gives false and does not throw, even though one input pointer does
    // not match an input count of zero. The missing session is therefore noticed before the
    // pointer counts are compared.
    EXPECT_FALSE(wrapper.Run(inputs, outputs)) << "never loaded";

    // A dimension that is not fixed refuses the model and drops the session with it.
    EXPECT_FALSE(LoadTestModel(wrapper, "symbolic_3"));
    EXPECT_FALSE(wrapper.IsLoaded());
    EXPECT_EQ(wrapper.GetInputCount(), 0u);
    EXPECT_FALSE(wrapper.Run(inputs, outputs));

    // Bad arguments change nothing, not even a loaded model.
    ASSERT_TRUE(LoadTestModel(wrapper, "double_4_3"));
    const std::string image = ReadOnnxTestModel("scalar");
    EXPECT_FALSE(wrapper.Load(nullptr, image.size(), 1));
    EXPECT_FALSE(wrapper.Load(image.data(), 0, 1));
    EXPECT_FALSE(wrapper.Load(image.data(), image.size(), -2));
    // Twelve elements show that double_4_3 is still the loaded model. The scalar model offered in
    // the refused calls would give 1.
    EXPECT_EQ(wrapper.GetInputElementCount(0), 12u);
    EXPECT_TRUE(wrapper.Run(inputs, outputs));

    wrapper.Reset();
    EXPECT_FALSE(wrapper.Run(inputs, outputs));
}

// Bytes the runtime cannot parse raise its own exception out of Load, unlike the refused arguments
// and shapes above, which return false. Callers have to handle both.
TEST(OnnxRuntimeWrapper, BrokenImageRaisesTheRuntimeError)
{
    OnnxRuntimeWrapper wrapper;
    const std::string garbage = "this is not a model";
    try
    {
        wrapper.Load(garbage.data(), garbage.size(), 1);
        // Reached when Load returns normally. FAIL records the failure and leaves the test at
        // once.
        FAIL() << "no exception";
    }
    catch (const Ort::Exception& e)
    {
        EXPECT_NE(e.GetOrtErrorCode(), ort::ORT_OK);
        EXPECT_NE(std::string(e.what()), "");
    }
    EXPECT_FALSE(wrapper.IsLoaded());
}

// Run learns the number of pointers from the arrays it is given. A mismatch throws and does not
// return false, and with both counts wrong the message names the inputs, as the first case shows.
TEST(OnnxRuntimeWrapper, WrongPointerCountsAreRefusedInputsFirst)
{
    OnnxRuntimeWrapper wrapper;
    ASSERT_TRUE(LoadTestModel(wrapper, "double_4_3"));
    float buffer[12] = {};
    const float* twoInputs[] = {buffer, buffer};
    const float* oneInput[] = {buffer};
    float* oneOutput[] = {buffer};
    float* twoOutputs[] = {buffer, buffer};
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { wrapper.Run(twoInputs, twoOutputs); }),
              "OnnxRuntimeWrapper::Run() Given number of inputs differs from expected one");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { wrapper.Run(oneInput, twoOutputs); }),
              "OnnxRuntimeWrapper::Run() Given number of outputs differs from expected one");
    EXPECT_EQ(MessageOf<std::invalid_argument>([&] { wrapper.Run(twoInputs, oneOutput); }),
              "OnnxRuntimeWrapper::Run() Given number of inputs differs from expected one");
}

TEST(OnnxRuntimeModelSet, ThreadCountFromSettings)
{
    // An absent or empty value gives -1, and text without a number gives 0. The value -2 is passed
    // on as it is, and it is Load that refuses it later.
    const struct
    {
        const char* value; // null: key absent
        int32_t threads;
    } cases[] = {{nullptr, -1}, {"", -1}, {"0", 0}, {"1", 1}, {"-1", -1}, {"-2", -2}, {"many", 0}};
    for (const auto& c : cases)
    {
        Configuration settings;
        if (c.value != nullptr)
            settings.Set("NUM_THREADS", c.value);
        EXPECT_EQ(OnnxRuntimeModelSet::GetThreadCount(settings), c.threads) << (c.value ? c.value : "(absent)");
    }
    // No more than the machine's hardware threads, however many the voice asks for.
    const auto cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    // With 8 hardware threads, " 2" gives 2 despite the leading space, "8" gives 8 and the larger
    // values give 8. On a single core even " 2" gives 1. The lower bound of 1 on cores covers
    // hardware_concurrency returning 0 when the number is unknown.
    for (const auto& [value, threads] : std::vector<std::pair<std::string, int32_t>>{
             {" 2", std::min(2, cores)}, {std::to_string(cores), cores}, {"100000", cores}, {"2147483647", cores}})
    {
        Configuration settings;
        settings.Set("NUM_THREADS", value);
        EXPECT_EQ(OnnxRuntimeModelSet::GetThreadCount(settings), threads) << value;
    }
}

// Holds one section and the set read from it. A test calls Write first, then FromStream or
// ReadMessage, both of which read from the current position of the section.
class OnnxRuntimeModelSetTest : public ::testing::Test
{
protected:
    void Write(const Configuration& settings, const std::vector<std::string>& names)
    {
        // Writing leaves the position at the end of the data, so the section must be rewound
        // before a set can read it.
        WriteOnnxModelSet(section_, settings, names);
        section_.Rewind();
    }
    std::string ReadMessage()
    {
        return MessageOf<StreamException>([&] { set_.FromStream(section_); });
    }

    MemoryStream section_;
    OnnxRuntimeModelSet set_;
};

TEST_F(OnnxRuntimeModelSetTest, ReadsEveryModelAndRunsByIndex)
{
    Write(OneThreadSettings(), {"scalar", "double_4_3"});
    set_.FromStream(section_);
    // The read must stop exactly at the end of the last model, so that whatever follows in a
    // larger stream would be read from the right place.
    EXPECT_EQ(section_.GetRemainingBytes(), 0u);
    ASSERT_EQ(set_.GetSize(), 2u);
    EXPECT_EQ(set_.GetSettings().GetValue("NUM_THREADS"), "1");
    const float x = 2.0f;
    float y = 0.0f;
    const float* inputs[] = {&x};
    float* outputs[] = {&y};
    EXPECT_EQ(set_.Run(0, inputs, outputs).GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(y, 3.0f);
    // Index 2 equals the size, the first one past the end. A bad index throws, while the outcome
    // of a run comes back as a status.
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { set_.Run(2, inputs, outputs); }),
              "OnnxRuntimeModelSet::Run() Index is out of range");
}

// Sets read with one share run a model whose image and thread count were seen before through
// the session made then, which outlives the set that made it, as long as the share may keep the
// image.
TEST(OnnxRuntimeModelSet, SharesASessionOnlyForTheSameImageAndThreadCount)
{
    Configuration twoThreads;
    twoThreads.Set("NUM_THREADS", "2");
    // Writes and reads a fresh section for each set, so sessions can be matched by the content of
    // the image but not by where its bytes lie. A null share reads the set without sharing.
    const auto read = [](OnnxRuntimeModelSet& set, const Configuration& settings, const std::vector<std::string>& names,
                         OnnxRuntimeModelSet::SessionShare* share)
    {
        MemoryStream section;
        WriteOnnxModelSet(section, settings, names);
        section.Rewind();
        set.FromStream(section, share);
        return set.GetSize() == names.size();
    };
    OnnxRuntimeModelSet::SessionShare share;
    auto first = std::make_unique<OnnxRuntimeModelSet>();
    OnnxRuntimeModelSet same, otherThreads, unshared;
    ASSERT_TRUE(read(*first, OneThreadSettings(), {"scalar", "double_4_3"}, &share));
    ASSERT_TRUE(read(same, OneThreadSettings(), {"double_4_3", "scalar"}, &share));
    ASSERT_TRUE(read(otherThreads, twoThreads, {"double_4_3"}, &share));
    ASSERT_TRUE(read(unshared, OneThreadSettings(), {"double_4_3"}, nullptr));
    // The names were given in the opposite order, so model 0 here must be the very object that is
    // model 1 in the first set. Comparing addresses tells a shared session from an equal one.
    EXPECT_EQ(&same.GetModel(0), &first->GetModel(1));
    EXPECT_EQ(&same.GetModel(1), &first->GetModel(0));
    EXPECT_NE(&otherThreads.GetModel(0), &first->GetModel(1));
    EXPECT_NE(&unshared.GetModel(0), &first->GetModel(1));

    // Only a share that may keep the whole image shares its session.
    const uint64_t size = test::ReadOnnxTestModel("double_4_3").size();
    // A limit of exactly the image size still keeps the image, and one byte less does not. The two
    // sets then share a model in the first round and have separate ones in the second.
    for (const uint64_t most : {size, size - 1})
    {
        OnnxRuntimeModelSet::SessionShare bounded(most);
        OnnxRuntimeModelSet made, again;
        ASSERT_TRUE(read(made, OneThreadSettings(), {"double_4_3"}, &bounded));
        ASSERT_TRUE(read(again, OneThreadSettings(), {"double_4_3"}, &bounded));
        EXPECT_EQ(&made.GetModel(0) == &again.GetModel(0), most == size) << most;
    }

    // Destroys the set that made the session. Model 0 of the other set must still run afterwards
    // and turn 1.5 into 3.0.
    first.reset();
    std::vector<float> x(12, 1.5f);
    std::vector<float> y(12, 0.0f);
    const float* inputs[] = {x.data()};
    float* outputs[] = {y.data()};
    ASSERT_EQ(same.Run(0, inputs, outputs).GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(y, std::vector<float>(12, 3.0f));
}

TEST_F(OnnxRuntimeModelSetTest, ARunTheRuntimeFailsIsAResult)
{
    // The reshape to four elements loads but cannot run on three.
    Write(OneThreadSettings(), {"reshape_3_4"});
    set_.FromStream(section_);
    ASSERT_EQ(set_.GetSize(), 1u);
    const float x[3] = {1.0f, 2.0f, 3.0f};
    float y[4] = {};
    const float* inputs[] = {x};
    float* outputs[] = {y};
    // The failure inside the runtime arrives as a status code, not as the exception a broken image
    // raises from Load.
    EXPECT_EQ(set_.Run(0, inputs, outputs).GetCode(), StatusCode::kStreamError);
}

TEST_F(OnnxRuntimeModelSetTest, EmptySectionHoldsNoModel)
{
    Write(Configuration(), {});
    set_.FromStream(section_);
    EXPECT_EQ(set_.GetSize(), 0u);
    // With no models even index 0 is out of range, and this is reported although the pointer lists
    // are empty too.
    EXPECT_EQ(MessageOf<std::out_of_range>([&] { set_.Run(0, {}, {}); }),
              "OnnxRuntimeModelSet::Run() Index is out of range");
}

TEST_F(OnnxRuntimeModelSetTest, RefusedModelsFailTheRead)
{
    const std::string failed = "Failed to load ONNX model. ONNX model is broken or ONNXRuntime support is disabled.";
    // The symbolic model is refused; the set keeps the wrapper it appended, now without a session.
    Write(OneThreadSettings(), {"scalar", "symbolic_3"});
    EXPECT_EQ(ReadMessage(), failed);
    ASSERT_EQ(set_.GetSize(), 2u);
    const float x = 0.0f;
    float y = 0.0f;
    const float* inputs[] = {&x};
    float* outputs[] = {&y};
    // Index 1 is in range, so this is a logic error status and not an exception. The model read
    // before the refused one stays usable, as the next check shows.
    EXPECT_EQ(set_.Run(1, inputs, outputs).GetCode(), StatusCode::kLogicError);
    EXPECT_EQ(set_.Run(0, inputs, outputs).GetCode(), StatusCode::kSuccess);

    Configuration tooFewThreads;
    tooFewThreads.Set("NUM_THREADS", "-2");
    // The old section must be emptied first, or the read would start with the bytes of the earlier
    // set.
    section_.Clear();
    Write(tooFewThreads, {"scalar"});
    // The scalar model itself is good. The count of -2 reaches Load unchanged and is refused
    // there, which gives the same message as a refused model.
    EXPECT_EQ(ReadMessage(), failed);
}

TEST_F(OnnxRuntimeModelSetTest, SectionThatEndsEarlyFailsTheRead)
{
    Write(OneThreadSettings(), {"double_4_3"});
    // Takes a copy of the complete section, so the shortened one can be built as a separate
    // stream.
    const std::string whole(reinterpret_cast<const char*>(section_.GetData()), section_.GetSize());
    // Cut inside the model image, then inside its length.
    const std::string cutImage = whole.substr(0, whole.size() - 10);
    MemoryStream shortImage;
    WriteExactly(shortImage, cutImage.data(), cutImage.size());
    shortImage.Rewind();
    EXPECT_EQ(MessageOf<StreamException>([&] { set_.FromStream(shortImage); }),
              "Failed to load ONNX model. ONNX model is broken or ONNXRuntime support is disabled.");

    // Complete settings, a model count of one in a single byte, and then just one byte of the
    // model's length. The read fails in the stream before there is an image to load, hence the
    // different message.
    const std::string settingsAndCount = test::ImageOf(OneThreadSettings()) + test::Le<uint8_t>(1) + "\x05";
    MemoryStream shortLength;
    WriteExactly(shortLength, settingsAndCount.data(), settingsAndCount.size());
    shortLength.Rewind();
    EXPECT_EQ(MessageOf<StreamException>([&] { set_.FromStream(shortLength); }), "cannot read from IInputStream");
}

} // namespace
} // namespace hvsinger2
