/*
 * Tests DnnModel and DnnEngine with fake processors, so no inference runtime takes part.
 * RecordingProcessor derives each output row from the first value of its input row, and the
 * fixture's Frames gives every frame a different first value, so ExpectAnswers can tell which
 * frame an output row came from. The recorded pointers show whether the engine handed over the
 * caller's buffer or a padded copy. OverlapProcessor checks that two engines can be inside one
 * model at the same time.
 */
#include "engine/voicemodel/DnnEngine.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/voicemodel/DnnModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::MessageOf;

Configuration SizeSettings(const std::string& name, const char* inputs, const char* outputs, const char* segment)
{
    Configuration settings;
    settings.Set(name + "_NUM_INPUT_DIMENSIONS", inputs);
    settings.Set(name + "_NUM_OUTPUT_DIMENSIONS", outputs);
    settings.Set(name + "_SEGMENT_LENGTH", segment);
    return settings;
}

// Keeps every segment it is given and answers output[r][j] = 10 input[r][0] + j.
class RecordingProcessor : public IDnnManager::IProcessor
{
public:
    // The sizes must match those set on the model, because Run reads segment * inputs floats and
    // writes segment * outputs.
    RecordingProcessor(uint64_t segment, uint64_t inputs, uint64_t outputs)
        : segment_(segment), inputs_(inputs), outputs_(outputs)
    {
    }
    bool Run(const float* input, float* output) override
    {
        // The address is kept beside the copied values: equal contents alone would not show
        // whether a segment was run in place.
        pointers.push_back(input);
        segments.emplace_back(input, input + segment_ * inputs_);
        // With two outputs, a row that starts with 3 is answered by 30 and 31.
        for (uint64_t r = 0; r < segment_; ++r)
            for (uint64_t j = 0; j < outputs_; ++j)
                output[r * outputs_ + j] = 10.0f * input[r * inputs_] + static_cast<float>(j);
        // The output is filled in either case; only the returned flag makes a run fail.
        return succeeds;
    }

    std::vector<const float*> pointers;
    std::vector<std::vector<float>> segments;
    bool succeeds = true;

private:
    uint64_t segment_, inputs_, outputs_;
};

TEST(DnnModel, SizesComeFromTheSettingsOfItsName)
{
    RecordingProcessor processor(4, 3, 2);
    DnnModel model;
    // The blank in " 2" is deliberate: leading white space must not spoil the number.
    ASSERT_EQ(model.Set("en_US_DURNN", &processor, SizeSettings("en_US_DURNN", "3", " 2", "4"), true).GetCode(),
              StatusCode::kSuccess);
    EXPECT_EQ(model.GetProcessor(), &processor);
    EXPECT_EQ(model.GetNumInputDimensions(), 3u);
    EXPECT_EQ(model.GetNumOutputDimensions(), 2u);
    EXPECT_EQ(model.GetSegmentLength(), 4u);
    EXPECT_TRUE(model.IsSegmented());

    // Each row spoils one setting: a key is absent or empty, the segment length is 0 or not a
    // number, or a size is too large. The last row's output count is 2^64 - 1, which times a
    // segment of 4 does not fit 64 bits.
    const struct
    {
        const char* inputs; // null: key absent
        const char* outputs;
        const char* segment;
    } refused[] = {
        {nullptr, "2", "4"}, {"3", "", "4"},     {"3", "2", nullptr},
        {"3", "2", "0"},     {"3", "2", "none"}, {"3", "18446744073709551615", "4"},
    };
    for (const auto& c : refused)
    {
        Configuration settings;
        if (c.inputs != nullptr)
            settings.Set("FFNN_NUM_INPUT_DIMENSIONS", c.inputs);
        if (c.outputs != nullptr)
            settings.Set("FFNN_NUM_OUTPUT_DIMENSIONS", c.outputs);
        if (c.segment != nullptr)
            settings.Set("FFNN_SEGMENT_LENGTH", c.segment);
        // The model was set successfully above, so the first refusal also shows that a failed Set
        // drops the earlier processor and sizes.
        EXPECT_EQ(model.Set("FFNN", &processor, settings, true).GetCode(), StatusCode::kStreamError);
        EXPECT_EQ(model.GetProcessor(), nullptr);
        EXPECT_EQ(model.GetSegmentLength(), 0u);
    }
    // A number that does not parse reads as 0, which a dimension may be.
    EXPECT_EQ(model.Set("FFNN", &processor, SizeSettings("FFNN", "x", "2", "4"), true).GetCode(), StatusCode::kSuccess);
    EXPECT_EQ(model.GetNumInputDimensions(), 0u);
}

TEST(DnnModel, RunReportsTheProcessorsAnswer)
{
    DnnModel model;
    float in[1] = {};
    float out[1] = {};
    // Running an unset model is a programming error and throws, whereas a processor's failure
    // comes back as a status.
    EXPECT_EQ(MessageOf<std::logic_error>([&] { model.Run(in, out); }), "DnnModel::Run() Not set.");
    RecordingProcessor processor(1, 1, 1);
    ASSERT_TRUE(model.Set("FFNN", &processor, SizeSettings("FFNN", "1", "1", "1"), true).IsSuccess());
    EXPECT_EQ(model.Run(in, out).GetCode(), StatusCode::kSuccess);
    processor.succeeds = false;
    EXPECT_EQ(model.Run(in, out).GetCode(), StatusCode::kStreamError);
    model.Clear();
    EXPECT_EQ(MessageOf<std::logic_error>([&] { model.Run(in, out); }), "DnnModel::Run() Not set.");
}

// Counts how many runs are inside it at once; each run waits (a few seconds at most) for a second one.
class OverlapProcessor : public IDnnManager::IProcessor
{
public:
    bool Run(const float*, float* output) override
    {
        const int inside = ++inside_;
        int seen = mostInside.load();
        // Raises the maximum without a lock. When another thread changes mostInside first, the
        // failed exchange reloads `seen` and the loop tests again, so a larger value is not
        // overwritten by a smaller one.
        while (inside > seen && !mostInside.compare_exchange_weak(seen, inside))
        {
        }
        // The wait is bounded at 5000 sleeps of a millisecond or more, so runs that took turns
        // would fail the test instead of hanging it.
        for (int i = 0; i < 5000 && mostInside.load() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        output[0] = 1.0f;
        --inside_;
        return true;
    }
    std::atomic<int> mostInside{0};

private:
    std::atomic<int> inside_{0};
};

// Synthesizers sharing a voice do not take turns on its models: the model holds no lock of its own
// (the processor keeps runs apart where its runtime needs it).
TEST(DnnModel, RunsOfSeveralEnginesOverOneModelOverlap)
{
    OverlapProcessor processor;
    DnnModel model;
    ASSERT_TRUE(model.Set("FFNN", &processor, SizeSettings("FFNN", "1", "1", "1"), true).IsSuccess());
    // Each thread has its own engine over the shared model, as the stages of several synthesizers do.
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&model]
            {
                DnnEngine engine;
                engine.SetModel(&model);
                std::vector<float> output;
                engine.Run(std::vector<float>(1, 0.0f), output);
            });
    for (std::thread& thread : threads)
        thread.join();
    // Two threads make one run each, so 2 is also the highest possible value.
    EXPECT_EQ(processor.mostInside.load(), 2);
}

class DnnEngineTest : public ::testing::Test
{
protected:
    static constexpr uint64_t kInputs = 3;
    static constexpr uint64_t kOutputs = 2;

    // An ASSERT in a helper ends only the helper; the test itself goes on after it.
    void SetModel(const char* segment, bool segmented)
    {
        // A new processor for each call starts with empty records, so the run counts of one case
        // do not include those of another.
        processor_ = std::make_unique<RecordingProcessor>(std::stoul(segment), kInputs, kOutputs);
        ASSERT_TRUE(model_.Set("M", processor_.get(), SizeSettings("M", "3", "2", segment), segmented).IsSuccess());
        engine_.SetModel(&model_);
    }
    // Frame f holds f + 1, f + 1.25, f + 1.5.
    static std::vector<float> Frames(uint64_t count)
    {
        std::vector<float> frames;
        // Steps of 0.25 are exact in float, so the tests can compare with EXPECT_EQ.
        for (uint64_t f = 0; f < count; ++f)
            for (uint64_t c = 0; c < kInputs; ++c)
                frames.push_back(static_cast<float>(f + 1) + 0.25f * static_cast<float>(c));
        return frames;
    }
    static void ExpectAnswers(const std::vector<float>& output, uint64_t frames)
    {
        // A wrong size ends the check here, before the loop could index past the output.
        ASSERT_EQ(output.size(), frames * kOutputs);
        for (uint64_t f = 0; f < frames; ++f)
            for (uint64_t j = 0; j < kOutputs; ++j)
                EXPECT_EQ(output[f * kOutputs + j], 10.0f * static_cast<float>(f + 1) + static_cast<float>(j));
    }

    // Destroyed in reverse order: the engine, then the model it points to, then the processor the
    // model points to.
    std::unique_ptr<RecordingProcessor> processor_;
    DnnModel model_;
    DnnEngine engine_;
};

TEST_F(DnnEngineTest, SegmentedModelRunsWholeSegmentsInPlaceThenOnePaddedSegment)
{
    SetModel("4", true);
    const std::vector<float> input = Frames(10);
    std::vector<float> output;
    ASSERT_EQ(engine_.Run(input, output).GetCode(), StatusCode::kSuccess);
    ExpectAnswers(output, 10);
    // Ten frames in segments of 4 make three runs: frames 1 to 4, 5 to 8, and 9 and 10 with
    // padding.
    ASSERT_EQ(processor_->pointers.size(), 3u);
    EXPECT_EQ(processor_->pointers[0], input.data());
    // The second segment starts 4 * 3 = 12 floats into the caller's buffer.
    EXPECT_EQ(processor_->pointers[1], input.data() + 4 * kInputs);
    // The last run sees frames 9 and 10, then two more copies of frame 10.
    const std::vector<float>& padded = processor_->segments[2];
    const std::vector<float> frame10(input.end() - kInputs, input.end());
    EXPECT_EQ(std::vector<float>(padded.begin(), padded.begin() + kInputs),
              std::vector<float>(input.begin() + 8 * kInputs, input.begin() + 9 * kInputs));
    // Row 1 is frame 10 itself; rows 2 and 3 are the padding.
    for (uint64_t row = 1; row < 4; ++row)
        EXPECT_EQ(std::vector<float>(padded.begin() + row * kInputs, padded.begin() + (row + 1) * kInputs), frame10);
}

TEST_F(DnnEngineTest, ModelThatRunsOnceTakesAtMostOneSegment)
{
    // All cases run 10 frames. A segment of 4 is too short and nothing runs, 10 fits exactly and
    // needs no copy, and 16 needs six padding rows, hence a buffer other than the caller's.
    const struct
    {
        const char* segment;
        uint8_t status;
        size_t runs;
        bool inPlace;
    } cases[] = {{"4", StatusCode::kArgumentError, 0, false},
                 {"10", StatusCode::kSuccess, 1, true},
                 {"16", StatusCode::kSuccess, 1, false}};
    for (const auto& c : cases)
    {
        SetModel(c.segment, false);
        const std::vector<float> input = Frames(10);
        // The 7 is a marker: a refused run must leave the output as it was.
        std::vector<float> output = {7.0f};
        EXPECT_EQ(engine_.Run(input, output).GetCode(), c.status) << c.segment;
        ASSERT_EQ(processor_->pointers.size(), c.runs) << c.segment;
        if (c.runs == 0)
        {
            EXPECT_EQ(output, std::vector<float>{7.0f});
            continue;
        }
        // Also with a segment of 16 the output has 10 frames, so the rows answered for padding are
        // cut off.
        ExpectAnswers(output, 10);
        EXPECT_EQ(processor_->pointers[0] == input.data(), c.inPlace) << c.segment;
    }
}

TEST_F(DnnEngineTest, RefusedInputsAndFailedRuns)
{
    std::vector<float> output = {7.0f};
    EXPECT_EQ(engine_.Run(Frames(2), output).GetCode(), StatusCode::kLogicError) << "no model";

    SetModel("4", true);
    std::vector<float> ragged = Frames(2);
    // Five values are left, which is no whole number of 3-value frames.
    ragged.pop_back();
    EXPECT_EQ(engine_.Run(ragged, output).GetCode(), StatusCode::kArgumentError);
    EXPECT_EQ(output, std::vector<float>{7.0f});
    EXPECT_TRUE(processor_->pointers.empty());

    // Empty input is no error, but unlike a refused one it empties the output.
    EXPECT_EQ(engine_.Run({}, output).GetCode(), StatusCode::kSuccess);
    EXPECT_TRUE(output.empty());

    processor_->succeeds = false;
    // Five frames start with a whole segment and two need only a padded one, so a failure is
    // checked on both paths.
    EXPECT_EQ(engine_.Run(Frames(5), output).GetCode(), StatusCode::kFailure);
    EXPECT_EQ(engine_.Run(Frames(2), output).GetCode(), StatusCode::kFailure);

    // DnnModel accepts 0 input dimensions, but the engine cannot divide the input into frames of
    // no values and refuses.
    RecordingProcessor processor(4, 0, 2);
    DnnModel noInputs;
    ASSERT_TRUE(noInputs.Set("M", &processor, SizeSettings("M", "0", "2", "4"), true).IsSuccess());
    engine_.SetModel(&noInputs);
    EXPECT_EQ(engine_.Run(Frames(2), output).GetCode(), StatusCode::kLogicError);
    engine_.Clear();
    EXPECT_EQ(engine_.GetModel(), nullptr);
}

} // namespace
} // namespace hvsinger2
