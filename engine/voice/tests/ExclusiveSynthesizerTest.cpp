#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/TempFolder.h"
#include "engine/voice/ExclusiveSynthesizer.h"
#include "engine/voice/tests/FakeSynthesizer.h"
#include "engine/voicebase/IHVNotifier.h"
#include "engine/voicebase/NotifierAdapter.h"

namespace hvsinger2
{
namespace
{

using RunCondition = ExclusiveSynthesizer::Condition<IHVNotifier, NotifierAdapter>;

// Hands out one prepared synthesizer (then none) and records the settings it was asked with.
class FakeCreator : public ISynthesizerCreator
{
public:
    std::unique_ptr<test::FakeSynthesizer> next = std::make_unique<test::FakeSynthesizer>();
    test::FakeSynthesizer* last = nullptr;
    Configuration settings;

    std::unique_ptr<ISynthesizer> CreateSynthesizer(const Configuration& given) override
    {
        settings = given;
        last = next.get();
        return std::move(next);
    }
    const LabelAnalyzer* GetLabelAnalyzer() const override { return &analyzer; }

    LabelAnalyzer analyzer;
};

// Records a run's events; answers `answer` (0: the block's length) and can hold the worker on a
// block until released.
class RecordingNotifier : public IHVNotifier
{
public:
    void NotifyBegin(uint64_t rate) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back("begin " + std::to_string(rate));
    }
    uint64_t NotifySamples(const std::vector<double>& samples) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++blocks_;
        samples_ += samples.size();
        if (first_ < 0 && !samples.empty())
            first_ = samples[0];
        changed_.notify_all();
        return stopAfterFirst ? 0 : samples.size();
    }
    void NotifyEnd(int64_t result) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back("end " + std::to_string(result));
        changed_.notify_all();
    }

    bool WaitForBlock()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return blocks_ > 0; });
    }
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [this] { return !events_.empty() && events_.back().rfind("end", 0) == 0; });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    uint64_t Blocks()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_;
    }
    uint64_t Samples()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return samples_;
    }
    double First()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return first_;
    }

    bool stopAfterFirst = false;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    uint64_t blocks_ = 0;
    uint64_t samples_ = 0;
    double first_ = -1.0;
};

AnalyzedLabel LabelsEndingAt(double seconds)
{
    AnalyzedLabel labels;
    labels.Add(AnalyzedContext(), 0, LabelTime{0.0, seconds});
    return labels;
}

class Singer : public ::testing::Test
{
protected:
    // Initialises over a fake synthesizer and opens it on a score of `seconds`.
    test::FakeSynthesizer& Ready(double seconds = 2.0, uint64_t rate = 48000, uint64_t framePeriod = 240)
    {
        creator.next = std::make_unique<test::FakeSynthesizer>(rate, framePeriod);
        test::FakeSynthesizer& fake = *creator.next;
        EXPECT_EQ(singer.Initialize(creator, false), 0);
        EXPECT_EQ(singer.SetScore(LabelsEndingAt(seconds)), 0);
        return fake;
    }

    FakeCreator creator;
    ExclusiveSynthesizer singer;
};

TEST_F(Singer, EveryOperationBeforeInitializeIsALogicError)
{
    std::vector<double> values;
    RunCondition condition;
    const int64_t results[] = {singer.SetSamplingFrequency(44100),
                               singer.SetScore(LabelsEndingAt(1.0)),
                               singer.GetParameter(6, values, 0.0, 1.0, false),
                               singer.SetParameter(6, {1.0}),
                               singer.UnsetParameter(6),
                               singer.SetGlobalParameter(ExclusiveSynthesizer::kAlpha, 0.5),
                               singer.SetVocoderLogF0Shift(0.1),
                               singer.SetGlobalInterpolationRatio({1.0}, false),
                               singer.GetGlobalInterpolationRatio(values, true),
                               singer.Synthesize(condition, false)};
    for (const int64_t result : results)
        EXPECT_EQ(result, 6);
    EXPECT_EQ(test::MessageOf<std::logic_error>([&] { singer.GetGlobalParameter(ExclusiveSynthesizer::kAlpha); }),
              "Synthesizer is not initialized.");
    EXPECT_EQ(singer.Finalize(), 0);
    EXPECT_EQ(singer.Stop().GetCode(), 0);
    EXPECT_FALSE(singer.IsBusy());
}

TEST_F(Singer, AFailedInitializeLeavesNoSynthesizer)
{
    Ready();
    // The voice gives no synthesizer: the old one is gone all the same.
    EXPECT_EQ(singer.Initialize(creator, true), 1);
    EXPECT_EQ(creator.settings.GetValue("SYNTHESIZER_USE_GIVEN_EXCITATION"), "on");
    EXPECT_EQ(singer.GetCreator(), nullptr);
    EXPECT_EQ(singer.SetGlobalParameter(ExclusiveSynthesizer::kHusky, 1.0), 6);

    // A synthesizer whose output cannot be set up is not kept half-usable.
    bool destroyed = false;
    creator.next = std::make_unique<test::FakeSynthesizer>(0, 240);
    creator.next->destroyed = &destroyed;
    EXPECT_EQ(singer.Initialize(creator, false), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(singer.SetScore(LabelsEndingAt(1.0)), 6);
    EXPECT_EQ(singer.GetCreator(), nullptr);

    Ready();
    EXPECT_EQ(singer.GetCreator(), &creator);
    EXPECT_EQ(creator.settings.GetValue("SYNTHESIZER_USE_GIVEN_EXCITATION"), "");
    EXPECT_FALSE(creator.settings.GetValue("SYNTHESIZER_NUM_THREADS").empty());
}

TEST_F(Singer, ParametersPassToTheSynthesizerByKind)
{
    test::FakeSynthesizer& fake = Ready();
    fake.calls.clear();
    std::vector<double> values;
    const double whole = ExclusiveSynthesizer::kWholeRange;
    EXPECT_EQ(singer.GetParameter(1, values, whole, whole, false), 0);
    EXPECT_EQ(values, fake.parameterValues);
    EXPECT_EQ(singer.GetParameter(0, values, whole, whole, false), 0);
    // Timing and duration series are only read whole; the synthesizer is not asked.
    EXPECT_EQ(singer.GetParameter(1, values, 0.0, whole, false), 5);
    EXPECT_EQ(singer.GetParameter(0, values, whole, 0.0, false), 5);
    EXPECT_EQ(singer.GetParameter(101, values, 2.0, 3.5, true), 0);
    EXPECT_EQ(singer.SetParameter(8, {1.0}), 0);
    EXPECT_EQ(singer.UnsetParameter(8307), 0);
    for (const uint64_t outside : {15, 100, 105, 8300, 8308})
    {
        EXPECT_EQ(singer.GetParameter(outside, values, 0.0, 1.0, false), 5) << outside;
        EXPECT_EQ(singer.SetParameter(outside, {1.0}), 5) << outside;
        EXPECT_EQ(singer.UnsetParameter(outside), 5) << outside;
    }
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"GetDurationParameter 2", "GetTimingParameter 1",
                                                    "GetFrameParameter 9 2.000000 3.500000 complete",
                                                    "SetFrameParameter 5", "UnsetFrameParameter 21"}));

    // What the synthesizer refuses: setters 5, getters and unsetters 1.
    fake.accept = false;
    EXPECT_EQ(singer.GetParameter(6, values, 0.0, 1.0, false), 1);
    EXPECT_EQ(singer.SetParameter(1, {1.0}), 5);
    EXPECT_EQ(singer.UnsetParameter(1), 1);
    EXPECT_EQ(singer.SetGlobalParameter(ExclusiveSynthesizer::kHusky, 1.0), 5);
    EXPECT_EQ(singer.SetVocoderLogF0Shift(0.5), 5);
    EXPECT_EQ(singer.SetGlobalInterpolationRatio({0.5, 0.5}, false), 1);
    fake.accept = true;

    EXPECT_EQ(singer.SetGlobalParameter(ExclusiveSynthesizer::kAlpha, 1.7), 0);
    EXPECT_EQ(singer.GetGlobalParameter(ExclusiveSynthesizer::kAlpha), 1.0);
    EXPECT_EQ(singer.SetGlobalParameter(ExclusiveSynthesizer::kAlpha, -3.0), 0);
    EXPECT_EQ(singer.GetGlobalParameter(ExclusiveSynthesizer::kAlpha), -1.0);
    EXPECT_EQ(singer.SetGlobalParameter(ExclusiveSynthesizer::kHusky, 1.7), 0);
    EXPECT_EQ(singer.GetGlobalParameter(ExclusiveSynthesizer::kHusky), 1.7);
    EXPECT_EQ(singer.SetVocoderLogF0Shift(0.25), 0);
    EXPECT_EQ(fake.GetVocoderParameter(5), 0.25);

    EXPECT_EQ(singer.SetGlobalInterpolationRatio({0.25, 0.75}, true), 0);
    EXPECT_EQ(singer.GetGlobalInterpolationRatio(values, true), 0);
    EXPECT_EQ(values, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(singer.GetGlobalInterpolationRatio(values, false), 0);
    EXPECT_EQ(values, std::vector<double>{1.0});
}

TEST_F(Singer, ABlockAlignedSynthesizerKeepsItsOwnSamplingFrequency)
{
    creator.next->blockAligned = true;
    ASSERT_EQ(singer.Initialize(creator, false), 0);
    EXPECT_EQ(singer.SetSamplingFrequency(44100), 5);
    creator.next = std::make_unique<test::FakeSynthesizer>();
    ASSERT_EQ(singer.Initialize(creator, false), 0);
    EXPECT_EQ(singer.SetSamplingFrequency(192001), 5);
    EXPECT_EQ(singer.SetSamplingFrequency(44100), 0);
}

// Which samples a synchronous run delivers for a time range.
TEST_F(Singer, ARunDeliversTheSamplesOfItsRange)
{
    const struct
    {
        double begin, end;
        bool blockAligned;
        uint64_t framePeriod;
        uint64_t samples;
        double first;
    } cases[] = {
        // 0.75 x 44100 + 0.5 = 33075.5, truncated.
        {0.5, 0.75, false, 441, 33075 - 22050, test::SampleValue(22050)},
        // Rounded down to blocks of 256: 22016 to 33024.
        {0.5, 0.75, true, 256, 33024 - 22016, test::SampleValue(0)},
        // From 1 s to the end of the 2 s score.
        {1.0, -1.0, false, 441, 44100, test::SampleValue(44100)},
        // An empty range still begins and ends.
        {2.0, 1.0, false, 441, 0, -1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.begin << " " << c.end << " " << c.blockAligned);
        creator.next = std::make_unique<test::FakeSynthesizer>(44100, c.framePeriod);
        creator.next->blockAligned = c.blockAligned;
        ASSERT_EQ(singer.Initialize(creator, false), 0);
        ASSERT_EQ(singer.SetScore(LabelsEndingAt(2.0)), 0);
        RunCondition condition;
        condition.GetTimeSpan().SetBeginTime(c.begin);
        if (c.end >= 0)
            condition.GetTimeSpan().SetEndTime(c.end);
        RecordingNotifier notifier;
        condition.SetNotifier(&notifier);
        EXPECT_EQ(singer.Synthesize(condition, false), 0);
        EXPECT_EQ(notifier.Samples(), c.samples);
        // Every run is one decibel up.
        EXPECT_NEAR(notifier.First(), c.first < 0 ? -1.0 : c.first * std::pow(10.0, 1.0 / 20.0), 1e-9);
        EXPECT_EQ(notifier.Events(), (std::vector<std::string>{"begin 44100", "end 0"}));
    }
}

TEST_F(Singer, ARunEndsWithItsCode)
{
    test::FakeSynthesizer& fake = Ready();
    std::vector<double> buffer{5.0};
    {
        // The caller's notifier asks to stop after the first block: a valid, shorter run.
        RunCondition condition;
        RecordingNotifier notifier;
        notifier.stopAfterFirst = true;
        condition.SetNotifier(&notifier);
        condition.SetWaveformBuffer(&buffer);
        EXPECT_EQ(singer.Synthesize(condition, false), 0);
        EXPECT_EQ(notifier.Blocks(), 1u);
        EXPECT_EQ(buffer.size(), 240u);
    }
    {
        // An unknown sample format fails at the start; the buffer is not even emptied.
        test::TempFolder folder("voice-singer");
        RunCondition condition;
        condition.SetSavingFile(folder.File("song.wav"), 7);
        condition.SetWaveformBuffer(&buffer);
        const uint64_t reads = fake.reads;
        EXPECT_EQ(singer.Synthesize(condition, false), 2);
        EXPECT_EQ(buffer.size(), 240u);
        EXPECT_EQ(fake.reads, reads);
    }
    {
        // A first sample beyond reach is a failure, not an empty success.
        RunCondition condition;
        condition.GetTimeSpan().SetBeginTime(1e300);
        RecordingNotifier notifier;
        condition.SetNotifier(&notifier);
        EXPECT_EQ(singer.Synthesize(condition, false), 4);
        EXPECT_EQ(notifier.Events().back(), "end 4");
    }
    {
        // The whole score, excitation or not, and with prefetching unless the condition forbids it.
        RunCondition condition;
        condition.SetWaveformBuffer(&buffer);
        condition.SetNoPrefetch();
        EXPECT_EQ(singer.Synthesize(condition, false), 0);
        EXPECT_EQ(buffer.size(), 96000u);
        EXPECT_FALSE(fake.prefetch);
    }
}

TEST_F(Singer, AGivenExcitationShorterThanTheRangeIsPaddedWithSilence)
{
    creator.next->givenExcitation = true;
    ASSERT_EQ(singer.Initialize(creator, true), 0);
    ASSERT_EQ(singer.SetScore(LabelsEndingAt(0.01)), 0);
    const std::vector<double> excitation(100, 1.0);
    std::vector<double> buffer;
    RunCondition condition;
    condition.SetGivenExcitation(&excitation);
    condition.SetWaveformBuffer(&buffer);
    EXPECT_EQ(singer.Synthesize(condition, false), 0);
    ASSERT_EQ(buffer.size(), 480u);
    const double gain = std::pow(10.0, 1.0 / 20.0);
    EXPECT_NEAR(buffer[99], 2.0 * gain, 1e-12);
    EXPECT_EQ(buffer[100], 0.0);
    EXPECT_EQ(buffer[479], 0.0);
}

TEST_F(Singer, AnyCallStopsARunningAsynchronousRun)
{
    // Long enough never to end by itself within the test.
    Ready(100000.0);
    RunCondition condition;
    RecordingNotifier notifier;
    condition.SetNotifier(&notifier);
    ASSERT_EQ(singer.Synthesize(condition, true), 0);
    ASSERT_TRUE(notifier.WaitForBlock());
    EXPECT_TRUE(singer.IsBusy());
    // The setter returns only after the run has told its end: it was stopped, not finished.
    EXPECT_EQ(singer.SetGlobalParameter(ExclusiveSynthesizer::kPitchTune, 0.5), 0);
    EXPECT_EQ(notifier.Events(), (std::vector<std::string>{"begin 48000", "end 1"}));
    EXPECT_FALSE(singer.IsBusy());

    // So do Stop and the global getters.
    for (int call = 0; call < 2; ++call)
    {
        RecordingNotifier next;
        condition.SetNotifier(&next);
        ASSERT_EQ(singer.Synthesize(condition, true), 0);
        ASSERT_TRUE(next.WaitForBlock());
        if (call == 0)
            EXPECT_EQ(singer.Stop().GetCode(), 0);
        else
            EXPECT_EQ(singer.GetGlobalParameter(ExclusiveSynthesizer::kPitchTune), 0.5);
        EXPECT_EQ(next.Events().back(), "end 1");
    }
}

TEST_F(Singer, AnAsynchronousRunReportsThroughItsNotifier)
{
    test::TempFolder folder("voice-singer");
    Ready(0.5);
    RunCondition condition;
    RecordingNotifier notifier;
    condition.SetNotifier(&notifier);
    condition.SetSavingFile(folder.File("song.wav"), 0);
    ASSERT_EQ(singer.Synthesize(condition, true), 0);
    // The description was copied: changing it now does not touch the run.
    condition.SetSavingFile("", 0);
    ASSERT_TRUE(notifier.WaitForEnd());
    EXPECT_EQ(notifier.Events(), (std::vector<std::string>{"begin 48000", "end 0"}));
    EXPECT_EQ(notifier.Samples(), 24000u);
    EXPECT_EQ(test::ReadFile(folder.File("song.wav")).size(), 44u + 48000u);
}

TEST(SingerLifetime, DestroyingTheSingerStopsItsRunFirst)
{
    test::TempFolder folder("voice-singer");
    RecordingNotifier notifier;
    {
        FakeCreator creator;
        ExclusiveSynthesizer singer;
        ASSERT_EQ(singer.Initialize(creator, false), 0);
        ASSERT_EQ(singer.SetScore(LabelsEndingAt(100000.0)), 0);
        RunCondition condition;
        condition.SetNotifier(&notifier);
        condition.SetSavingFile(folder.File("cut.wav"), 0);
        ASSERT_EQ(singer.Synthesize(condition, true), 0);
        ASSERT_TRUE(notifier.WaitForBlock());
    }
    EXPECT_EQ(notifier.Events(), (std::vector<std::string>{"begin 48000", "end 1"}));
    // An export cut short leaves no file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("cut.wav")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
} // namespace hvsinger2
