#include "engine/synthesis/TimingDecider.h"
#include "engine/synthesis/TimingManager.h"

#include "engine/stages/SynthesizerException.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/SingingLabels.h"
#include "engine/testing/StageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hvsinger2
{
namespace
{

using test::MessageOf;
using test::SingingLabels;
using test::TestLabels;

constexpr uint64_t kUnfixed = ITimingDecider::kUnfixed;

struct DurationCall
{
    uint64_t first;
    uint64_t count;
    uint64_t total;
    bool operator==(const DurationCall&) const = default;
};

// Every state lasts `natural` frames; a required total is spread evenly, the remainder on the last
// states.
class FakeDurations : public IDurationDecider
{
public:
    explicit FakeDurations(uint64_t natural = 2) : natural_(natural) {}
    bool Open(const ILabel&) override { return true; }
    void Close() override {}
    bool DecideDuration(uint64_t first, uint64_t count, uint64_t total, std::vector<uint64_t>& out) override
    {
        calls.push_back({first, count, total});
        if (fail)
            return false;
        if (total == kFreeLength)
        {
            out.assign(count, natural_);
            return true;
        }
        out.clear();
        for (uint64_t j = 0; j < count; ++j)
            out.push_back(total / count + (j >= count - total % count ? 1 : 0));
        return true;
    }
    std::vector<DurationCall> calls;
    bool fail = false;

private:
    uint64_t natural_;
};

// A decider that fixes given ends and nothing else.
class FixedEnds : public ITimingDecider
{
public:
    explicit FixedEnds(std::vector<uint64_t> ends) : ends_(std::move(ends)) {}
    bool Open(const ILabel&) override { return true; }
    void Close() override {}
    bool DecideTiming(uint64_t first, uint64_t count, std::vector<uint64_t>& out) override
    {
        for (uint64_t i = 0; i < count && first + i < ends_.size(); ++i)
            out[i] = ends_[first + i];
        out.resize(count + extra, kUnfixed);
        return !fail;
    }
    bool fail = false;
    uint64_t extra = 0;

private:
    std::vector<uint64_t> ends_;
};

// The boundary vectors of `count` phonemes from `first`.
std::vector<std::vector<uint64_t>> ReadPhonemes(TimingDecider& decider, uint64_t first, uint64_t count, uint64_t n)
{
    GeneratedParameters<uint64_t> out(count, n + 1);
    decider.Seek(static_cast<int32_t>(first), FROM_BEGIN);
    const uint64_t got = decider.Read(count, out);
    std::vector<std::vector<uint64_t>> rows;
    for (uint64_t j = 0; j < got; ++j)
        rows.emplace_back(out.GetVector(j), out.GetVector(j) + n + 1);
    return rows;
}

TEST(TimingDecider, WithoutFixedEndsEverythingIsDecidedAtOnce)
{
    FakeDurations durations;
    TimingDecider decider(&durations, 2, false, nullptr);
    TestLabels labels = TestLabels::OfSize(3);
    ASSERT_TRUE(decider.Open(labels));
    EXPECT_EQ(ReadPhonemes(decider, 1, 1, 2), (std::vector<std::vector<uint64_t>>{{4, 6, 8}}));
    EXPECT_EQ(durations.calls, (std::vector<DurationCall>{{0, 6, kUnfixed}}));
    EXPECT_EQ(decider.GetBoundaries(), (std::vector<uint64_t>{0, 2, 4, 6, 8, 10, 12}));
    // Decided ends are kept; reading phoneme L delivers nothing.
    EXPECT_EQ(ReadPhonemes(decider, 0, 3, 2).size(), 3u);
    EXPECT_EQ(durations.calls.size(), 1u);
    EXPECT_TRUE(ReadPhonemes(decider, 3, 1, 2).empty());
}

TEST(TimingDecider, AFixedEndSplitsTheDecision)
{
    // Phoneme 3's last state (position 3 x 2 + 1) ends at frame 30.
    std::vector<uint64_t> user(7 * 2, kUnfixed);
    user[7] = 30;
    FakeDurations durations;
    TimingOverwriter overwriter(nullptr);
    TimingDecider decider(&durations, 2, false, &overwriter);
    TestLabels labels = TestLabels::OfSize(7);
    ASSERT_TRUE(decider.Open(labels));
    overwriter.SetTimings(user);
    EXPECT_EQ(ReadPhonemes(decider, 2, 1, 2), (std::vector<std::vector<uint64_t>>{{14, 18, 22}}));
    // Phonemes 0-3 fitted to exactly frame 30; nothing after it decided yet.
    EXPECT_EQ(durations.calls, (std::vector<DurationCall>{{0, 8, 30}}));
    EXPECT_EQ(decider.GetBoundaries()[9], kUnfixed);
    EXPECT_EQ(ReadPhonemes(decider, 5, 2, 2), (std::vector<std::vector<uint64_t>>{{34, 36, 38}, {38, 40, 42}}));
    EXPECT_EQ(durations.calls.back(), (DurationCall{8, 6, kUnfixed}));
}

TEST(TimingDecider, ReadsShareTheirBoundaryEntries)
{
    FakeDurations durations(1);
    TimingDecider decider(&durations, 5, false, nullptr);
    TestLabels labels = TestLabels::OfSize(8);
    ASSERT_TRUE(decider.Open(labels));
    const auto rows = ReadPhonemes(decider, 5, 2, 5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<uint64_t>{25, 26, 27, 28, 29, 30}));
    EXPECT_EQ(rows[1], (std::vector<uint64_t>{30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(decider.GetPosition(), 7);
}

TEST(TimingDecider, UserEndsKeepTheStatesBeforeThemLongEnough)
{
    const auto ends =
        [](std::vector<uint64_t> user, bool skipping, bool shortenedSilence, std::vector<test::SungLabel> sung)
    {
        FakeDurations durations(1);
        TimingOverwriter overwriter(nullptr);
        TimingDecider decider(&durations, 3, skipping, &overwriter);
        if (shortenedSilence)
            decider.EnableShortenedSilence(LabelContextExtractor(test::SingingAnalyzer(), "-", "+"));
        AnalyzedLabel labels = SingingLabels(sung);
        EXPECT_TRUE(decider.Open(labels));
        user.resize(labels.GetSize() * 3, kUnfixed);
        overwriter.SetTimings(user);
        ReadPhonemes(decider, 0, 1, 3);
        std::vector<uint64_t> fixed;
        for (size_t k = 0; k < user.size(); ++k)
            if (user[k] != kUnfixed)
                fixed.push_back(decider.GetBoundaries()[k + 1]);
        return fixed;
    };
    // Without skipping every state needs a frame: an end of 2 for state position 2 becomes 3.
    EXPECT_EQ(ends({kUnfixed, kUnfixed, 2}, false, false, {{"a"}, {"i"}}), (std::vector<uint64_t>{3}));
    // Ends already long enough stay, and the minimum runs on from them.
    EXPECT_EQ(ends({kUnfixed, 5, kUnfixed, 5}, false, false, {{"a"}, {"i"}}), (std::vector<uint64_t>{5, 7}));
    // With skipping, states may end together, but each phoneme keeps one frame.
    EXPECT_EQ(ends({0, 0, 0, 0, 0, 0}, true, false, {{"a"}, {"i"}}), (std::vector<uint64_t>{0, 0, 1, 1, 1, 2}));
    // Shortened silence lets only a first or last "sil" shrink.
    EXPECT_EQ(ends({0, 0, 0, 0, 0, 0, 0, 0, 0}, false, true, {{"sil"}, {"a"}, {"sil"}}),
              (std::vector<uint64_t>{0, 0, 1, 2, 3, 4, 4, 4, 5}));
    EXPECT_EQ(ends({0, 0, 0, 0, 0, 0}, false, true, {{"a"}, {"sil"}, {"a"}}),
              (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
}

TEST(TimingDecider, Failures)
{
    FakeDurations durations;
    FixedEnds inner({});
    TimingOverwriter overwriter(&inner);
    TimingDecider decider(&durations, 2, false, &overwriter);
    GeneratedParameters<uint64_t> out(1, 3);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { decider.Seek(0, FROM_BEGIN); }),
              "TimingDecider::Seek() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { decider.Read(1, out); }), "TimingDecider::Read() Not opened.");
    TestLabels labels = TestLabels::OfSize(2);
    ASSERT_TRUE(decider.Open(labels));
    GeneratedParameters<uint64_t> empty(1, 0);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { decider.Read(1, empty); }),
              "TimingDecider::Read() ParameterVectorLength is zero.");
    GeneratedParameters<uint64_t> narrow(1, 2);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { decider.Read(1, narrow); }),
              "TimingDecider::Read() ParameterVectorLength is too short.");
    inner.fail = true;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { decider.Read(1, out); }),
              "TimingDecider::Read() Failed to get parameters for overwriting.");
    inner.fail = false;
    inner.extra = 1;
    EXPECT_EQ(MessageOf<std::logic_error>([&] { decider.Read(1, out); }),
              "TimingOverwriter::DecideTiming() Size of state elapsed timing list is too large.");
    inner.extra = 0;
    // A duration decision that fails ends the read.
    durations.fail = true;
    EXPECT_EQ(decider.Read(1, out), 0u);
}

TEST(TimingOverwriter, UserTimingsBelongToOneOpening)
{
    FixedEnds inner({kUnfixed, 9, kUnfixed, 20});
    TimingOverwriter overwriter(&inner);
    TestLabels labels = TestLabels::OfSize(2);
    overwriter.SetTimings({3});
    ASSERT_TRUE(overwriter.Open(labels));
    std::vector<uint64_t> out;
    ASSERT_TRUE(overwriter.DecideTiming(0, 4, out));
    EXPECT_EQ(out, (std::vector<uint64_t>{kUnfixed, 9, kUnfixed, 20}));
    overwriter.SetTimings({kUnfixed, 5, 7});
    EXPECT_FALSE(overwriter.IsChanged({kUnfixed, 5, 7}));
    EXPECT_TRUE(overwriter.IsChanged({kUnfixed, 5}));
    ASSERT_TRUE(overwriter.DecideTiming(1, 3, out));
    EXPECT_EQ(out, (std::vector<uint64_t>{5, 7, 20}));
    overwriter.Close();
    EXPECT_TRUE(overwriter.IsChanged({kUnfixed, 5, 7}));
}

TEST(ConverterFromDurationToTime, EndFramesFromTheSpanStart)
{
    FakeDurations durations(3);
    ConverterFromDurationToTime converter(&durations);
    TestLabels labels = TestLabels::OfSize(2);
    ASSERT_TRUE(converter.Open(labels));
    std::vector<uint64_t> out;
    converter.SetSpan(10, kUnfixed);
    ASSERT_TRUE(converter.DecideTiming(1, 3, out));
    EXPECT_EQ(out, (std::vector<uint64_t>{13, 16, 19}));
    converter.SetSpan(10, 7);
    ASSERT_TRUE(converter.DecideTiming(0, 2, out));
    EXPECT_EQ(out, (std::vector<uint64_t>{13, 17}));
    ASSERT_TRUE(converter.DecideTiming(0, 0, out));
    EXPECT_TRUE(out.empty());
}

// Both managers answer alike; the exclusive one also from several threads.
template <typename Manager>
class TimingManagerTest : public ::testing::Test
{
protected:
    // Three phonemes of two states, 2 frames each: phoneme p covers frames 4p .. 4p + 3.
    FakeDurations durations_;
    TimingDecider decider_{&durations_, 2, false, nullptr};
    Manager manager_{&decider_, 2};
    TestLabels labels_ = TestLabels::OfSize(3);
};

using Managers = ::testing::Types<TimingManager, ExclusiveTimingManager>;
TYPED_TEST_SUITE(TimingManagerTest, Managers);

TYPED_TEST(TimingManagerTest, FramesAreDescribedFromTheDecisions)
{
    auto& manager = this->manager_;
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { manager.GetTimingInfo(0); }),
              "TimingManager::GetTimingInfo() Not opened.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { manager.GetPdfDuration(0, 0); }),
              "TimingDecider::Seek() Not opened.");
    ASSERT_TRUE(manager.Open(this->labels_));
    const TimingInfo* record = manager.GetTimingInfo(7);
    EXPECT_EQ(record->phonemeIndex, 1);
    EXPECT_EQ(record->stateIndex, 1);
    EXPECT_EQ(record->frameInPhoneme, 3u);
    EXPECT_EQ(record->frameInState, 1u);
    EXPECT_EQ(record->phonemeLength, 4u);
    EXPECT_EQ(record->stateLength, 2u);
    EXPECT_EQ(record->statesPerPhoneme, 2);
    // Beyond the last phoneme: the empty record, the phonemes on the way described.
    EXPECT_FALSE(manager.GetTimingInfo(12)->IsDescribed());
    EXPECT_FALSE(manager.GetTimingInfo(uint64_t{1} << 40)->IsDescribed());
    EXPECT_TRUE(manager.GetTimingInfo(11)->IsDescribed());
    EXPECT_EQ(manager.GetTimingInfo(0)->phonemeIndex, 0);

    EXPECT_EQ(manager.GetPdfDuration(2, 0) + manager.GetPdfDuration(2, 1), manager.GetTimingInfo(8)->phonemeLength);
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { manager.GetPdfDuration(0, 2); }),
              "TimingManager::GetPdfDuration() PDF index is invalid.");
    EXPECT_EQ(MessageOf<SynthesizerException>([&] { manager.GetPdfDuration(3, 0); }),
              "TimingManager::GetPdfDuration() Unknown error.");

    // Records handed out stay where they are; after a release they are empty until generated again.
    manager.ReleaseCache();
    this->decider_.ReleaseCache();
    EXPECT_FALSE(record->IsDescribed());
    EXPECT_EQ(manager.GetTimingInfo(7), record);
    EXPECT_TRUE(record->IsDescribed());
}

TYPED_TEST(TimingManagerTest, FramesBetweenAnchorsStartFromTheLabelTimes)
{
    // Phoneme 2 is anchored at frame 20: the manager starts there and never decides the rest first.
    std::vector<uint64_t> user(8, kUnfixed);
    user[3] = 20;
    TimingOverwriter overwriter(nullptr);
    TimingDecider decider(&this->durations_, 2, false, &overwriter);
    TypeParam manager(&decider, 2);
    AnalyzedLabel labels = SingingLabels({{"a", nullptr, 0, 0.0}, {"i"}, {"u", nullptr, 0, 20.0}, {"e"}});
    ASSERT_TRUE(manager.Open(labels));
    overwriter.SetTimings(user);
    EXPECT_EQ(manager.GetTimingInfo(21)->phonemeIndex, 2);
    EXPECT_EQ(this->durations_.calls, (std::vector<DurationCall>{{4, 4, kUnfixed}}));
    EXPECT_EQ(manager.GetTimingInfo(9)->phonemeIndex, 0);
    EXPECT_EQ(manager.GetTimingInfo(15)->phonemeIndex, 1);
    EXPECT_EQ(manager.GetTimingInfo(15)->phonemeLength, 10u);
}

// The record fields of every frame, for comparisons.
std::vector<std::array<uint32_t, 7>> Fields(ITimingInfoGetter& getter, uint64_t frames)
{
    std::vector<std::array<uint32_t, 7>> fields;
    for (uint64_t f = 0; f < frames; ++f)
    {
        const TimingInfo* r = getter.GetTimingInfo(f);
        fields.push_back({r->phonemeIndex, r->stateIndex, r->frameInPhoneme, r->frameInState, r->phonemeLength,
                          r->stateLength, r->statesPerPhoneme});
    }
    return fields;
}

TEST(ExclusiveTimingManager, ManyThreadsGetTheSameRecordsAsOne)
{
    constexpr uint64_t kPhonemes = 200;
    constexpr uint64_t kFrames = kPhonemes * 3 * 2 + 10;
    TestLabels labels = TestLabels::OfSize(kPhonemes);
    std::vector<uint64_t> user(kPhonemes * 3, kUnfixed);
    for (uint64_t p = 10; p < kPhonemes; p += 17)
        user[p * 3 + 2] = p * 6 + 4;

    const auto make = [&](auto& manager, TimingOverwriter& overwriter)
    {
        EXPECT_TRUE(manager.Open(labels));
        overwriter.SetTimings(user);
    };
    FakeDurations singleDurations;
    TimingOverwriter singleOverwriter(nullptr);
    TimingDecider singleDecider(&singleDurations, 3, false, &singleOverwriter);
    TimingManager single(&singleDecider, 3);
    make(single, singleOverwriter);
    const auto expected = Fields(single, kFrames);

    for (int round = 0; round < 3; ++round)
    {
        FakeDurations durations;
        TimingOverwriter overwriter(nullptr);
        TimingDecider decider(&durations, 3, false, &overwriter);
        ExclusiveTimingManager shared(&decider, 3);
        make(shared, overwriter);
        std::vector<std::vector<std::array<uint32_t, 7>>> seen(8);
        std::vector<uint64_t> durationsSeen(8);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < 8; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // Each thread starts somewhere else and walks the whole range, wrapping around.
                    std::vector<std::array<uint32_t, 7>> fields(kFrames);
                    for (uint64_t k = 0; k < kFrames; ++k)
                    {
                        const uint64_t f = (k + t * kFrames / 8) % kFrames;
                        const TimingInfo* r = shared.GetTimingInfo(f);
                        fields[f] = {r->phonemeIndex,  r->stateIndex,  r->frameInPhoneme,  r->frameInState,
                                     r->phonemeLength, r->stateLength, r->statesPerPhoneme};
                        if (f % 7 == 0 && f / 6 < kPhonemes)
                            durationsSeen[t] += shared.GetPdfDuration(f / 6, f % 3);
                    }
                    seen[t] = std::move(fields);
                });
        for (std::thread& thread : threads)
            thread.join();
        for (size_t t = 0; t < 8; ++t)
        {
            EXPECT_EQ(seen[t], expected) << "thread " << t;
            EXPECT_EQ(durationsSeen[t], durationsSeen[0]);
        }
    }
}

} // namespace
} // namespace hvsinger2
