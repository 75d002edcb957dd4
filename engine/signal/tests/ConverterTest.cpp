/*
 * Checks the stages that turn sung labels into numeric frames, run such frames through a neural
 * network model, and make an excitation signal from log F0 and aperiodicity. The processors
 * defined below play the network's part: they return ten times the first input plus the column
 * number, so an output tells which input frame it came from. Frame sources with predictable or
 * editable values sit behind the converters and move along with them. A converter is opened, moved
 * with Seek and then read; a read that falls short must leave its source at the last frame
 * delivered.
 */
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/signal/DnnLabelConverter.h"
#include "engine/signal/DnnParameterConverter.h"
#include "engine/signal/ExcitationGenerator.h"
#include "engine/stages/GeneratedParameters.h"
#include "engine/stages/ParameterMarkers.h"
#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/ImageBytes.h"
#include "engine/testing/OnnxDnnModel.h"
#include "engine/testing/RealisticQuestions.h"
#include "engine/testing/ScalePhrase.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hvsinger2
{
namespace
{

using test::FixedTiming;
using test::FrameSource;
using test::MessageOf;
using test::Rows;

// Keeps every segment it is given; output[r][j] = 10 input[r][0] + j.
class RecordingProcessor : public IDnnManager::IProcessor
{
public:
    RecordingProcessor(uint64_t segment, uint64_t inputs, uint64_t outputs)
        : segment_(segment), inputs_(inputs), outputs_(outputs)
    {
    }
    bool Run(const float* input, float* output) override
    {
        // Input and output are flat blocks of segment_ rows, row after row. With first input 401
        // and two outputs, the row written is 4010, 4011.
        for (uint64_t r = 0; r < segment_; ++r)
        {
            // Copies the row, since the tests look at it after the run has returned. Padding rows
            // are recorded like real ones.
            frames.emplace_back(input + r * inputs_, input + (r + 1) * inputs_);
            for (uint64_t j = 0; j < outputs_; ++j)
                output[r * outputs_ + j] = 10.0f * input[r * inputs_] + static_cast<float>(j);
        }
        ++runs;
        return succeeds;
    }

    std::vector<std::vector<float>> frames;
    int runs = 0;
    bool succeeds = true;

private:
    uint64_t segment_, inputs_, outputs_;
};

Configuration Sizes(uint64_t inputs, uint64_t outputs, uint64_t segment)
{
    Configuration settings;
    settings.Set("M_NUM_INPUT_DIMENSIONS", std::to_string(inputs));
    settings.Set("M_NUM_OUTPUT_DIMENSIONS", std::to_string(outputs));
    settings.Set("M_SEGMENT_LENGTH", std::to_string(segment));
    return settings;
}

// A recording processor behind a model of its sizes, and an engine that runs the model.
struct RecordedModel
{
    RecordedModel(uint64_t segment, uint64_t inputs, uint64_t outputs, bool segmented)
        : processor(segment, inputs, outputs)
    {
        // GoogleTest's fatal ASSERT macros cannot be used in a constructor, so a failure here is
        // recorded and the wiring goes on.
        EXPECT_TRUE(model.Set("M", &processor, Sizes(inputs, outputs, segment), segmented).IsSuccess());
        engine.SetModel(&model);
    }

    // The order of the members matters twice. The model refers to the processor and the engine to
    // the model, and destruction in reverse order removes the users first; the tests also unpack
    // the struct by position, as processor, model, engine. They bind by reference: a copy would
    // still point into the original.
    RecordingProcessor processor;
    DnnModel model;
    DnnEngine engine;
};

const test::TestLabels kLabels = test::TestLabels::OfSize(1);

TEST(DnnParameterConverter, PadsToWholeBlocksWithTheLastFrameAndReturnsTheRealFrames)
{
    // Inner rows of 3 values; the model reads columns 1 and 2 and runs windows of 2 frames.
    FrameSource inner(20, 3);
    RecordedModel recorded(2, 2, 2, true);
    auto& [processor, model, engine] = recorded;
    // The numbers are the first input column, the count of inputs, the count of outputs, and the
    // block to which a read is rounded up: 5 frames become 8, two blocks of 4.
    DnnParameterConverter converter(&engine, &inner, 1, 2, 2, 4, "FFNN");
    ASSERT_TRUE(converter.Open(kLabels));

    GeneratedParameters<double> out(5, 2);
    EXPECT_EQ(converter.Read(5, out), 5u);
    // Eight frames reach the model: five real ones, then the last one three times more.
    ASSERT_EQ(processor.frames.size(), 8u);
    for (uint64_t i = 0; i < 8; ++i)
    {
        // Frames 5 to 7 repeat frame 4, so the model sees 401 and 402 in the last four rows.
        const double f = static_cast<double>(std::min<uint64_t>(i, 4));
        EXPECT_EQ(processor.frames[i],
                  (std::vector<float>{static_cast<float>(f * 100 + 1), static_cast<float>(f * 100 + 2)}))
            << i;
    }
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(Rows(out, 5)[i], (std::vector<double>{i * 1000.0 + 10, i * 1000.0 + 11}));
    EXPECT_EQ(converter.GetPosition(), 5);

    // A short inner stream pads from its own last frame.
    processor.frames.clear();
    // Frames 18 and 19 are what is left of 20. They fill half a block, and frame 19 fills the
    // rest, which puts 1901 in the last row.
    ASSERT_EQ(converter.Seek(18, FROM_BEGIN), 18);
    EXPECT_EQ(converter.Read(5, out), 2u);
    EXPECT_EQ(processor.frames.size(), 4u);
    EXPECT_EQ(processor.frames[3][0], 1901.0f);
}

TEST(DnnParameterConverter, RunsGeneratedModelsAndWritesNonFiniteOutputsAsZero)
{
    // Y[t, o] = sum_i (i + 1) X[t, i] + o over windows of 4 frames.
    test::OnnxDnnModel affine("affine_4_3_2", 4, 3, 2, true);
    FrameSource inner(10, 3);
    DnnEngine engine;
    engine.SetModel(affine.Get());
    DnnParameterConverter converter(&engine, &inner, 0, 3, 2, 1, "FFNN");
    ASSERT_TRUE(converter.Open(kLabels));
    GeneratedParameters<double> out(6, 2);
    ASSERT_EQ(converter.Read(6, out), 6u);
    for (uint64_t t = 0; t < 6; ++t)
    {
        const double x = t * 100.0;
        // Frame 1 gives 100 + 2 * 101 + 3 * 102 = 608, then 609 in the second column. These whole
        // numbers fit a float exactly, so exact comparison holds.
        const double sum = 1 * x + 2 * (x + 1) + 3 * (x + 2);
        EXPECT_EQ(Rows(out, 6)[t], (std::vector<double>{sum, sum + 1})) << t;
    }

    // Y = X / 0: infinities of both signs and NaN where X is 0.
    test::OnnxDnnModel naninf("naninf_4_2", 4, 2, 2, true);
    FrameSource signs({{0.0, 1.0}, {-1.0, 0.0}, {2.0, -3.0}});
    engine.SetModel(naninf.Get());
    DnnParameterConverter zeros(&engine, &signs, 0, 2, 2, 1, "FFNN");
    ASSERT_TRUE(zeros.Open(kLabels));
    GeneratedParameters<double> nonFinite(3, 2);
    ASSERT_EQ(zeros.Read(3, nonFinite), 3u);
    // The quotients are NaN and +inf, -inf and NaN, +inf and -inf. A NaN let through would fail
    // the comparison, as it equals nothing, itself included.
    EXPECT_EQ(Rows(nonFinite, 3), (std::vector<std::vector<double>>(3, {0.0, 0.0})));
}

// Rows of one value that a test may change between reads.
class EditableFrames : public IRandomAccessParameter<double>
{
public:
    explicit EditableFrames(uint64_t length) : values(length)
    {
        for (uint64_t i = 0; i < length; ++i)
            values[i] = static_cast<double>(i);
    }
    // Opening and closing change neither the values nor the position, so an edit made between two
    // reads outlives a reopening.
    bool Open(const ILabel&) override { return true; }
    void Close() override {}
    int64_t Seek(int32_t offset, int32_t origin) override
    {
        // Stopping at the end keeps values.size() - position_ in Read from wrapping round, as both
        // are unsigned.
        position_ = std::min<uint64_t>(ComputeSeekPosition(position_, offset, origin), values.size());
        return static_cast<int64_t>(position_);
    }
    int64_t GetPosition() override { return static_cast<int64_t>(position_); }
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        const uint64_t n = std::min<uint64_t>(count, values.size() - position_);
        // Column 0 is the one written; a wider row keeps whatever its other columns held, which
        // NarrowingFrames builds on.
        for (uint64_t i = 0; i < n; ++i)
            out.GetVector(i)[0] = values[position_ + i];
        position_ += n;
        return n;
    }

    std::vector<double> values;

private:
    uint64_t position_ = 0;
};

TEST(DnnParameterConverter, KeptRunsAnswerAWindowWhoseInputIsUnchangedWithoutTheModel)
{
    EditableFrames inner(12);
    RecordedModel recorded(4, 1, 2, true);
    auto& [processor, model, engine] = recorded;
    DnnParameterConverter converter(&engine, &inner, 0, 1, 2, 4, "CNN1");
    converter.KeepRuns(true);
    ASSERT_TRUE(converter.Open(kLabels));
    GeneratedParameters<double> out(4, 2);
    const auto windowAt = [&](int32_t frame)
    {
        converter.Seek(frame, FROM_BEGIN);
        EXPECT_EQ(converter.Read(4, out), 4u);
        return Rows(out, 4);
    };
    const auto first = windowAt(0);
    const auto second = windowAt(4);
    ASSERT_EQ(processor.runs, 2);

    // firstChanged: the first frame whose output differs from the run kept before (the window's
    // start when none was kept).
    constexpr uint64_t kNone = DnnParameterConverter::kNoChange;
    // The runs field counts the model runs a case adds to those before it. The cases depend on
    // their order: the last one finds the edited window kept because the case before it ran it.
    const struct
    {
        const char* what;
        int32_t frame;
        int runs;
        uint64_t firstChanged;
    } cases[] = {
        {"the first window again", 0, 0, kNone},   {"the second window again, past a reopening", 4, 0, kNone},
        {"a window the model never ran", 8, 1, 8}, {"the first window's input changed in its last frame", 0, 1, 3},
        {"the changed window again", 0, 0, kNone},
    };
    for (const auto& c : cases)
    {
        // Frame 4 marks the case that reopens the converter: runs kept before Close must still
        // answer after the next Open.
        if (c.frame == 4)
        {
            converter.Close();
            ASSERT_TRUE(converter.Open(kLabels));
        }
        // The words in the case's name trigger the edit, so renaming that case would silently skip
        // it. Frame 3 goes from 3 to 30, frames 0 to 2 keep their outputs, and the first change is
        // reported at 3.
        if (std::string(c.what).find("changed in") != std::string::npos)
            inner.values[3] = 30.0;
        const int before = processor.runs;
        // Starts the watch anew before the read. The last case expects no change right after the
        // one before it reported frame 3.
        converter.WatchChanges();
        const auto rows = windowAt(c.frame);
        EXPECT_EQ(processor.runs - before, c.runs) << c.what;
        EXPECT_EQ(converter.GetFirstChangedFrame(), c.firstChanged) << c.what;
        // Whether run or remembered, the rows are what the model makes of the input.
        for (uint64_t i = 0; i < 4; ++i)
            EXPECT_EQ(rows[i][0], 10.0 * inner.values[c.frame + i]) << c.what << " " << i;
    }
    EXPECT_EQ(second, windowAt(4));
    EXPECT_NE(first, windowAt(0));
    // Two runs at the start, one for the window at 8 and one for the edited window; the rest were
    // answered from kept runs.
    EXPECT_EQ(converter.GetModelRunCount(), 4u);

    // Not kept: every read runs the model.
    converter.KeepRuns(false);
    const int before = processor.runs;
    windowAt(4);
    windowAt(4);
    EXPECT_EQ(processor.runs - before, 2);
}

// output[r][j] = 10 input[r][0] + j, from any thread; while `meet` is set, a run waits (for at
// most 20 s, a hang guard) until another one runs beside it.
class ConcurrentProcessor : public IDnnManager::IProcessor
{
public:
    ConcurrentProcessor(uint64_t segment, uint64_t outputs) : segment_(segment), outputs_(outputs) {}
    bool Run(const float* input, float* output) override
    {
        const int running = ++running_;
        most = std::max(most.load(), running);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Another run may start and finish before this thread looks again, which drops running_
        // back to 1. The stored peak of 2 still ends the wait then, and it also spares later runs
        // from waiting once two have met.
        while (meet && running_ < 2 && most < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        for (uint64_t r = 0; r < segment_; ++r)
        {
            for (uint64_t j = 0; j < outputs_; ++j)
                output[r * outputs_ + j] = 10.0f * input[r] + static_cast<float>(j);
        }
        ++runs;
        --running_;
        return true;
    }

    // Atomic because runs on two threads touch them, and the test thread reads and sets them too.
    std::atomic<int> runs{0};
    std::atomic<int> most{0};
    std::atomic<bool> meet{false};

private:
    uint64_t segment_, outputs_;
    std::atomic<int> running_{0};
};

TEST(DnnParameterConverter, AnEditedWindowRunsTheNextChangedWindowBesideIt)
{
    // Windows of 8 frames, each starting 4 before the previous one ends (a crossfader's reads).
    EditableFrames inner(20);
    ConcurrentProcessor processor(8, 2);
    DnnModel model;
    ASSERT_TRUE(model.Set("M", &processor, Sizes(1, 2, 8), true).IsSuccess());
    DnnEngine engine;
    engine.SetModel(&model);
    TaskManager tasks;
    ASSERT_TRUE(tasks.Initialize(1));
    DnnParameterConverter converter(&engine, &inner, 0, 1, 2, 8, "CNN2");
    converter.KeepRuns(true);
    converter.SetRunAhead(&tasks, 8, 4);
    ASSERT_TRUE(converter.Open(kLabels));
    GeneratedParameters<double> out(8, 2);
    const auto windowAt = [&](int32_t frame)
    {
        converter.Seek(frame, FROM_BEGIN);
        EXPECT_EQ(converter.Read(8, out), 8u) << frame;
        for (uint64_t i = 0; i < 8; ++i)
            EXPECT_EQ(out.GetVector(i)[1], 10.0 * inner.values[frame + i] + 1.0) << frame << " " << i;
    };
    // A first render runs each window alone.
    for (const int32_t frame : {0, 4, 8, 12})
        windowAt(frame);
    EXPECT_EQ(processor.runs, 4);
    EXPECT_EQ(converter.GetRunAheadCount(), 0u);
    EXPECT_EQ(processor.most, 1);

    const struct
    {
        const char* what;
        uint64_t edited;
        int runs;
        uint64_t ahead;
    } cases[] = {
        // Frame 6 is in the windows at 0 and 4: the second runs beside the first and is kept.
        {"an edit in two windows", 6, 2, 1},
        // Frame 1 is in the first window only: the next one's input is the kept run's.
        {"an edit in one window", 1, 1, 0},
    };
    for (const auto& c : cases)
    {
        // Adding to the value, not setting it, makes sure that the input differs from that of the
        // kept run.
        inner.values[c.edited] += 100.0;
        const int runs = processor.runs;
        const uint64_t ahead = converter.GetRunAheadCount();
        processor.meet = c.ahead != 0;
        converter.WatchChanges();
        windowAt(0);
        processor.meet = false;
        // The next window is answered from the run made beside, as it is when unchanged.
        windowAt(4);
        EXPECT_EQ(converter.GetRunAheadCount() - ahead, c.ahead) << c.what;
        // Frames 8 to 15 contain neither edit, so this window adds no run: the edit in frame 6
        // costs two runs over the three windows, not three.
        windowAt(8);
        EXPECT_EQ(processor.runs - runs, c.runs) << c.what;
        EXPECT_EQ(converter.GetFirstChangedFrame(), c.edited) << c.what;
        EXPECT_EQ(converter.GetModelRunCount(), static_cast<uint64_t>(processor.runs)) << c.what;
    }
    EXPECT_EQ(processor.most, 2);
}

// Column 0 holds the frame; column 1 only the first `wide` frames write, as a narrower language's
// model leaves the columns of a wider one alone.
class NarrowingFrames : public EditableFrames
{
public:
    NarrowingFrames(uint64_t length, uint64_t wide) : EditableFrames(length), wide_(wide) {}
    uint64_t Read(uint64_t count, IParameters<double>& out) override
    {
        // Taken before the base class reads, since that moves the position past these frames.
        const auto from = static_cast<uint64_t>(GetPosition());
        const uint64_t n = EditableFrames::Read(count, out);
        for (uint64_t i = 0; i < n; ++i)
            if (from + i < wide_)
                out.GetVector(i)[1] = 1000.0 + static_cast<double>(from + i);
        return n;
    }

private:
    uint64_t wide_;
};

TEST(DnnParameterConverter, ColumnsAnInnerRowLeavesAloneReachTheModelAsZeros)
{
    // A window of 100 frames is read in several pieces through one row buffer: the frames past
    // the wide ones must not see what an earlier piece wrote there.
    NarrowingFrames inner(100, 40);
    RecordedModel recorded(100, 2, 1, false);
    auto& [processor, model, engine] = recorded;
    DnnParameterConverter converter(&engine, &inner, 0, 2, 1, 100, "CNN1");
    ASSERT_TRUE(converter.Open(kLabels));
    GeneratedParameters<double> out(100, 1);
    ASSERT_EQ(converter.Read(100, out), 100u);
    ASSERT_EQ(processor.frames.size(), 100u);
    for (uint64_t f = 0; f < 100; ++f)
    {
        const auto frame = static_cast<float>(f);
        // Frame 39 arrives as 39 and 1039, frame 40 as 40 and 0, with nothing left over from an
        // earlier piece.
        EXPECT_EQ(processor.frames[f], (std::vector<float>{frame, f < 40 ? 1000.0f + frame : 0.0f})) << f;
    }
}

TEST(DnnParameterConverter, FingerprintsTellApartInputsThatDifferAnywhere)
{
    // Sizes around the word-by-word and the block-wise forms (64 floats is 256 bytes; a block of
    // the long form is 256 floats).
    for (const uint64_t size : {1u, 63u, 64u, 65u, 255u, 256u, 257u, 1000u, 512u * 678u})
    {
        std::vector<float> values(size);
        // Multiplying the index by a large odd number scatters the values but keeps them
        // repeatable; the product is formed in 64 bits and does not overflow at the largest size.
        // Index 0 gives 0 and index 1 gives 761 / 7.
        for (uint64_t i = 0; i < size; ++i)
            values[i] = static_cast<float>((i * 2654435761u) % 1000) / 7.0f;
        const auto print = DnnParameterConverter::FingerprintOf(values.data(), size);
        EXPECT_EQ(print, DnnParameterConverter::FingerprintOf(std::vector<float>(values).data(), size)) << size;
        EXPECT_EQ(print.size, size + 1);
        // One value changed by its lowest bit, at the ends and inside; two neighbours swapped; one
        // value fewer.
        for (const uint64_t at : {uint64_t{0}, size / 2, size - 1})
        {
            std::vector<float> changed = values;
            changed[at] = std::nextafter(changed[at], 1e9f);
            EXPECT_NE(print, DnnParameterConverter::FingerprintOf(changed.data(), size)) << size << " at " << at;
        }
        if (size > 1)
        {
            std::vector<float> swapped = values;
            std::swap(swapped[0], swapped[1]);
            // Swapping equal values would change nothing and make the next check fail for the
            // wrong reason.
            ASSERT_NE(values[0], values[1]);
            EXPECT_NE(print, DnnParameterConverter::FingerprintOf(swapped.data(), size)) << size;
            const auto shorter = DnnParameterConverter::FingerprintOf(values.data(), size - 1);
            // The stored sizes already differ, so first is compared alone; comparing whole prints
            // would prove little.
            EXPECT_NE(print.first, shorter.first) << size;
        }
    }
    // Frames of one phoneme state differ in a few columns: rows in another order differ.
    std::vector<float> frames(4 * 678, 0.25f);
    // The four rows of 678 values differ in their last column, which holds 0 to 3. Swapping rows 0
    // and 2 thus changes two floats among 2712.
    for (uint64_t f = 0; f < 4; ++f)
        frames[f * 678 + 677] = static_cast<float>(f);
    std::vector<float> reordered = frames;
    std::swap_ranges(reordered.begin(), reordered.begin() + 678, reordered.begin() + 2 * 678);
    EXPECT_NE(DnnParameterConverter::FingerprintOf(frames.data(), frames.size()),
              DnnParameterConverter::FingerprintOf(reordered.data(), reordered.size()));
}

TEST(DnnParameterConverter, FailedRunsDeliverNothingAndLeaveTheInnerStageWhereTheReadBegan)
{
    FrameSource inner(20, 2);
    RecordingProcessor processor(4, 2, 1);
    DnnModel model;
    ASSERT_TRUE(model.Set("M", &processor, Sizes(2, 1, 4), true).IsSuccess());
    DnnEngine engine;
    DnnParameterConverter converter(&engine, &inner, 0, 2, 1, 1, "FFNN");
    GeneratedParameters<double> out(4, 1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { converter.Read(4, out); }),
              "Failed to seek. Label compiler is not opened.");
    ASSERT_TRUE(converter.Open(kLabels));
    EXPECT_EQ(converter.Read(0, out), 0u);

    ASSERT_EQ(converter.Seek(3, FROM_BEGIN), 3);
    EXPECT_EQ(converter.Read(4, out), 0u) << "no model";
    EXPECT_EQ(converter.GetPosition(), 3);

    engine.SetModel(&model);
    processor.succeeds = false;
    EXPECT_EQ(converter.Read(4, out), 0u);
    EXPECT_EQ(converter.GetPosition(), 3);
    processor.succeeds = true;
    EXPECT_EQ(converter.Read(4, out), 4u);
    // Column 0 of frame 3 is 300, and ten times that is 3000: the retry begins at the frame of the
    // failed reads, without reopening.
    EXPECT_EQ(out.GetVector(0)[0], 3000.0);

    GeneratedParameters<double> narrow(4, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { converter.Read(4, narrow); }),
              "DnnParameterConverter::Read() Dimension of parameters is wrong.");
}

class DnnLabelConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 0: vowel a; 1: the frame's place in its phoneme (1-based) / 10; 2: nasal n.
        const std::string text = "C-Vowel {*-a+*}\nPos_C-Frame_in_Phone(Fw) MIN=0 MAX=10\nC-Nasal {*-n+*}\n";
        ConverterFromStringToInputStream input(test::Le64(text.size()) + text);
        ASSERT_TRUE(compiler_.FromStream(input).IsSuccess());
        ASSERT_EQ(compiler_.GetElementCount(), 3u);
    }

    // The pool stands before the compiler because the compiler is built with its address; members
    // are set up in this order and destroyed in reverse.
    LabelPatternPool pool_{&test::SingingAnalyzer()};
    DnnLabelCompiler compiler_{&test::SingingAnalyzer(), &pool_};
    AnalyzedLabel labels_ = test::SingingLabels({{"a"}, {"n"}});
    // Two phonemes of one state each, 2 and 3 frames long, so frames 0 and 1 belong to a and
    // frames 2 to 4 to n.
    FixedTiming timing_{{{2}, {3}}};
};

TEST_F(DnnLabelConverterTest, CompilesEachFramesLabelIntoItsRangesOverTheInnerRows)
{
    FrameSource inner(10, 4);
    DnnLabelConverter all(&compiler_, &inner, &timing_);
    ASSERT_TRUE(all.Open(labels_));
    GeneratedParameters<double> out(5, 4);
    ASSERT_EQ(all.Read(5, out), 5u);
    // Frame 3 is the second frame of n: 0 for the vowel, 2 / 10 for the place, 1 for the nasal.
    // Column 3 lies beyond the three questions and keeps the inner value 303.
    EXPECT_EQ(Rows(out, 5),
              (std::vector<std::vector<double>>{
                  {1, 0.1, 0, 3}, {1, 0.2, 0, 103}, {0, 0.1, 1, 203}, {0, 0.2, 1, 303}, {0, 0.3, 1, 403}}));

    // With ranges only those columns are compiled; the others keep the inner stage's values.
    DnnLabelConverter ranged(&compiler_, &inner, &timing_);
    // A range ends before its second number: 0, 1 covers column 0 alone, and column 1 keeps 101.
    // The range that starts at 2 is cut at the three questions, so column 3 keeps 103.
    ranged.AddRange(0, 1);
    ranged.AddRange(2, 100);
    ASSERT_TRUE(ranged.Open(labels_));
    ASSERT_EQ(ranged.Seek(1, FROM_BEGIN), 1);
    GeneratedParameters<double> two(2, 4);
    ASSERT_EQ(ranged.Read(2, two), 2u);
    EXPECT_EQ(Rows(two, 2), (std::vector<std::vector<double>>{{1, 101, 0, 103}, {0, 201, 1, 203}}));

    GeneratedParameters<double> narrow(2, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ranged.Read(2, narrow); }),
              "DnnLabelConverter::Read() Dimension of parameters is wrong.");
    ranged.Close();
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { ranged.Read(2, two); }),
              "Failed to seek. Label compiler is not opened.");
}

TEST_F(DnnLabelConverterTest, StopsAtTheFirstFrameItCannotCompile)
{
    FrameSource inner(10, 3);
    // From frame 3 on the timing has no answer, so a read of 5 gives 3 frames.
    timing_.SetUndecidedFrom(3);
    DnnLabelConverter converter(&compiler_, &inner, &timing_);
    ASSERT_TRUE(converter.Open(labels_));
    GeneratedParameters<double> out(5, 3);
    EXPECT_EQ(converter.Read(5, out), 3u);
    EXPECT_EQ(inner.GetPosition(), 3);
    EXPECT_EQ(converter.Read(5, out), 0u);
    EXPECT_EQ(inner.GetPosition(), 3);

    // A question that cannot be evaluated fails every frame.
    const std::string text = "Pos_Cos_C-Frame_in_Phone(2) MIN=0 MAX=1\n";
    ConverterFromStringToInputStream input(test::Le64(text.size()) + text);
    DnnLabelCompiler broken(&test::SingingAnalyzer(), &pool_);
    // The question is accepted on loading; its failure shows when a frame is compiled. Frames 1
    // and 2 have decided timing, so the empty read below comes from the question.
    ASSERT_TRUE(broken.FromStream(input).IsSuccess());
    DnnLabelConverter failing(&broken, &inner, &timing_);
    ASSERT_TRUE(failing.Open(labels_));
    ASSERT_EQ(failing.Seek(1, FROM_BEGIN), 1);
    EXPECT_EQ(failing.Read(2, out), 0u);
    EXPECT_EQ(inner.GetPosition(), 1);

    inner.SetOpenResult(false);
    EXPECT_FALSE(failing.Open(labels_));
    // A failed Open leaves the converter closed, even though it had been open before.
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { failing.Read(1, out); }),
              "Failed to seek. Label compiler is not opened.");
}

// What the converter wrote before it kept compiled rows: every frame's label compiled in full.
std::vector<std::vector<double>> CompiledFrameByFrame(const DnnLabelCompiler& compiler, const ILabel& labels,
                                                      ITimingInfoGetter& timing, uint64_t first, uint64_t count,
                                                      uint64_t width,
                                                      const std::vector<std::pair<uint64_t, uint64_t>>& ranges)
{
    std::vector<std::vector<double>> rows;
    for (uint64_t frame = first; frame < first + count; ++frame)
    {
        std::vector<double> row(width);
        // The row starts with the inner stage's values, so columns outside the ranges are compared
        // too.
        for (uint64_t j = 0; j < width; ++j)
            row[j] = FrameSource::ValueAt(frame, j);
        const TimingInfo& info = *timing.GetTimingInfo(frame);
        const AnalyzedContext& context = labels.GetContext(info.phonemeIndex);
        if (ranges.empty())
        {
            EXPECT_TRUE(compiler.Compile(context, info, row.data(), 0, compiler.GetElementCount()).IsSuccess());
        }
        for (const auto& [begin, end] : ranges)
        {
            EXPECT_TRUE(compiler.Compile(context, info, row.data(), begin, end).IsSuccess());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DnnLabelConverterRows, MatchTheLabelCompiledForEveryFrame)
{
    // A realistic question set over a sung phrase whose phonemes have states of 1 to 7 frames,
    // read in uneven blocks, after a seek back and after reopening with other labels, with the
    // first ones again (rows kept from an earlier opening) and with more phonemes than rows kept.
    LabelPatternPool pool(&test::SingingAnalyzer());
    DnnLabelCompiler compiler(&test::SingingAnalyzer(), &pool);
    const std::string text = test::RealisticQuestionText();
    ConverterFromStringToInputStream input(test::Le64(text.size()) + text);
    ASSERT_TRUE(compiler.FromStream(input).IsSuccess());
    const uint64_t dimensions = compiler.GetElementCount();
    ASSERT_GT(dimensions, 100u);

    const AnalyzedLabel phrase = test::ScalePhrase(6);
    const AnalyzedLabel other = test::ScalePhrase(8, 0.3);
    const AnalyzedLabel longer = test::ScalePhrase(40, 0.1);
    std::vector<std::vector<uint32_t>> states;
    // Built from the longest phrase so that the shorter ones find timing for their phonemes too.
    // Phoneme 0 gets states of 1, 2, 1, 7 and 2 frames, 13 in total; p % 4 is at most 3, so the
    // subtraction stays at 4 or more.
    for (uint64_t p = 0; p < longer.GetSize(); ++p)
        states.push_back({static_cast<uint32_t>(1 + p % 3), static_cast<uint32_t>(2 + p % 5), 1,
                          static_cast<uint32_t>(7 - p % 4), 2});
    FixedTiming timing(states);
    uint64_t frames = 0;
    for (const auto& lengths : states)
        for (uint32_t length : lengths)
            frames += length;

    // Three columns more than questions show whether the converter leaves the inner values there
    // alone. The second range set runs to dimensions + 10, past even the row's end, and must be
    // cut.
    const uint64_t width = dimensions + 3;
    const std::vector<std::vector<std::pair<uint64_t, uint64_t>>> rangeSets = {
        {}, {{0, 40}, {90, dimensions + 10}}, {{dimensions / 2, dimensions}}};
    for (const auto& ranges : rangeSets)
    {
        FrameSource inner(frames, width);
        DnnLabelConverter converter(&compiler, &inner, &timing);
        for (const auto& [begin, end] : ranges)
            converter.AddRange(begin, end);
        // One converter serves the four openings, so rows kept for one set of labels could turn up
        // under another if they were not told apart.
        for (const AnalyzedLabel* labels : {&phrase, &other, &phrase, &longer})
        {
            ASSERT_TRUE(converter.Open(*labels));
            uint64_t sung = 0; // the frames of this phrase's phonemes
            for (uint64_t p = 0; p < labels->GetSize(); ++p)
                for (uint32_t length : states[p])
                    sung += length;
            // Frame 5 lies inside the 7-frame state of phoneme 0, which spans frames 4 to 10, so
            // the second pass starts in the middle of a state.
            for (uint64_t start : {uint64_t{0}, uint64_t{5}})
            {
                ASSERT_EQ(converter.Seek(static_cast<int32_t>(start), FROM_BEGIN), static_cast<int64_t>(start));
                uint64_t frame = start;
                // The block lengths run 1, 3, 5, 7, 2, 4, 6, 8, 3 and so on, cut at the end of the
                // phrase, so block borders shift against the borders of the states.
                for (uint64_t block = 1; frame < sung; block = block % 7 + 2)
                {
                    const uint64_t count = std::min(block, sung - frame);
                    GeneratedParameters<double> out(count, width);
                    ASSERT_EQ(converter.Read(count, out), count);
                    ASSERT_EQ(Rows(out, count),
                              CompiledFrameByFrame(compiler, *labels, timing, frame, count, width, ranges))
                        << "frame " << frame << ", " << ranges.size() << " ranges";
                    frame += count;
                }
            }
        }
    }
}

constexpr uint64_t kFs = 48000;

TEST(ExcitationGenerator, PitchPeriodsFromLogF0)
{
    FrameSource logF0(1, 1), bap(1, 1);
    ExcitationGenerator generator(&logF0, &bap, kFs, 0, true, 0, 1);
    // Frequencies are held between 20 and 20000: 1.0 means about 2.7 Hz and gives 48000 / 20 =
    // 2400 samples, 12.0 means about 163000 Hz and gives 2.4. An unset value gives a period of 0.
    const struct
    {
        double logF0;
        double period;
    } cases[] = {
        {kUnsetValue, 0.0},    {std::log(20.0), kFs / 20.0},   {1.0, kFs / 20.0}, {std::log(20000.0), kFs / 20000.0},
        {12.0, kFs / 20000.0}, {std::log(200.0), kFs / 200.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(generator.PitchPeriodOf(c.logF0), c.period, 1e-9) << c.logF0;
    EXPECT_EQ(generator.PitchPeriodOf(2.995732273553991), kFs / 20.0);

    EXPECT_EQ(MessageOf<std::logic_error>([&] { ExcitationGenerator(&logF0, &bap, kFs, 4, true, 0, 1); }),
              "ExcitationGenerator() Unknown excitation type.");
}

TEST(ExcitationGenerator, OneRowOfSamplesPerFrameWithTheFramesPeriod)
{
    // Simple excitation: a voiced frame starts with a pulse of sqrt(T); an unvoiced one is noise.
    FrameSource logF0({{std::log(20.0)}, {kUnsetValue}, {std::log(20.0)}});
    FrameSource bap(10, 2);
    ExcitationGenerator generator(&logF0, &bap, kFs, 0, true, 0, 2);
    GeneratedParameters<double> out(4, 240);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Read(1, out); }),
              "ExcitationGenerator::Read() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Seek(0, FROM_BEGIN); }),
              "ExcitationGenerator::Seek() Not opened.");
    ASSERT_TRUE(generator.Open(kLabels));
    GeneratedParameters<double> empty(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Read(1, empty); }),
              "ExcitationGenerator::Read() Dimension of parameters is wrong.");

    // The log F0 source ends first: the aperiodicity source is moved back to stay aligned.
    ASSERT_EQ(generator.Read(4, out), 3u);
    // This source has 10 rows and could have given a fourth; left at 4 it would pair its frames
    // with the wrong pitch.
    EXPECT_EQ(bap.GetPosition(), 3);
    EXPECT_EQ(generator.GetPosition(), 3);
    // The period of 2400 samples is ten rows of 240, so this row holds one pulse at its start,
    // sqrt(2400) or about 49, and zeros after it.
    EXPECT_DOUBLE_EQ(out.GetVector(0)[0], std::sqrt(2400.0));
    for (uint64_t s = 1; s < 240; ++s)
        EXPECT_EQ(out.GetVector(0)[s], 0.0) << s;
    uint64_t noisy = 0;
    for (uint64_t s = 0; s < 240; ++s)
        noisy += out.GetVector(1)[s] != 0.0;
    EXPECT_EQ(noisy, 240u);

    // Seeking moves both sources; seeking to the same frame moves nothing.
    EXPECT_EQ(generator.Seek(-2, FROM_CURRENT), 1);
    EXPECT_EQ(logF0.GetPosition(), 1);
    EXPECT_EQ(bap.GetPosition(), 1);
    logF0.TakeReads();
    EXPECT_EQ(generator.Seek(1, FROM_BEGIN), 1);
    bap.SetSeekLimit(1);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Seek(2, FROM_BEGIN); }),
              "ExcitationGenerator::Seek() Failed to seek bap generator.");
    // Both sources now fail, and the log F0 message shows that log F0 is moved first.
    logF0.SetSeekLimit(0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.Seek(2, FROM_BEGIN); }),
              "ExcitationGenerator::Seek() Failed to seek log F0 generator.");

    // Close brings back the state before Open, in which even asking for the position throws.
    generator.Close();
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { generator.GetPosition(); }),
              "ExcitationGenerator::GetPosition() Not opened.");
}

} // namespace
} // namespace hvsinger2
