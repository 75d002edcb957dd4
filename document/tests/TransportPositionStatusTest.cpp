/*
 * Checks the transport status first on one thread and then on two. The first test walks a single
 * status through start, play, rate change, advance and stop, so its steps rely on the state left
 * by the ones before. The second lets one thread write numbered records while the test thread
 * copies them, and recomputes the expected record from the number found in the copy.
 */
#include "document/TransportPositionStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

TEST(TransportPositionStatus, StartsStoppedAtZeroAndFollowsTheHost)
{
    TransportPositionStatus status;
    const auto initial = status.GetSnapshot();
    EXPECT_EQ(initial.playingState, TransportPositionStatus::kStopped);
    EXPECT_EQ(initial.sampleRate, 48000.0);
    EXPECT_EQ(*initial.position.getTimeInSeconds(), 0.0);
    EXPECT_EQ(*initial.position.getTimeInSamples(), 0);
    EXPECT_EQ(*initial.position.getPpqPosition(), 0.0);
    EXPECT_EQ(*initial.position.getBpm(), 120.0);
    EXPECT_EQ(initial.position.getTimeSignature()->numerator, 4);
    EXPECT_FALSE(initial.position.getLoopPoints().hasValue());
    EXPECT_FALSE(initial.position.getIsPlaying());

    PositionInfo playing;
    playing.setIsPlaying(true);
    playing.setTimeInSeconds(1.5);
    // Update answers whether the playing state changed: the first playing record flips it from
    // stopped, the same record again does not, and the stopped one further down flips it back.
    EXPECT_TRUE(status.Update(playing));
    EXPECT_FALSE(status.Update(playing));
    EXPECT_EQ(status.GetSnapshot().playingState, TransportPositionStatus::kPlaying);

    // The record has seconds but no sample time, so setting the rate derives it: 1.5 s * 44100 =
    // 66150. Advancing by 44100 samples then moves both times on by one second.
    status.SetSampleRate(44100.0);
    EXPECT_EQ(*status.GetSnapshot().position.getTimeInSamples(), 66150);
    status.Advance(44100);
    const auto advanced = status.GetSnapshot();
    EXPECT_EQ(*advanced.position.getTimeInSamples(), 110250);
    EXPECT_DOUBLE_EQ(*advanced.position.getTimeInSeconds(), 2.5);

    PositionInfo stopped;
    EXPECT_TRUE(status.Update(stopped));
    status.Advance(100); // no time in samples: nothing to move
    status.SetSampleRate(48000.0);
    EXPECT_FALSE(status.GetSnapshot().position.getTimeInSamples().hasValue());
    EXPECT_EQ(status.GetSnapshot().playingState, TransportPositionStatus::kStopped);
}

// The record written for step i: every field follows from i, so a copy mixed from two writes shows.
PositionInfo Written(juce::int64 i)
{
    PositionInfo position;
    position.setTimeInSamples(i * 480);
    position.setTimeInSeconds(static_cast<double>(i) / 100.0);
    position.setPpqPosition(static_cast<double>(i) / 50.0);
    position.setBpm(100.0 + static_cast<double>(i % 50));
    position.setIsPlaying(i % 2 == 1);
    // Carries i itself, so the reader can tell which record it got and rebuild it.
    position.setBarCount(i);
    return position;
}

TEST(TransportPositionStatus, CopiesAreWholeRecordsWhileTheAudioThreadWrites)
{
    TransportPositionStatus status;
    std::atomic<bool> writing{true};
    std::atomic<int> written{0};
    std::thread audio(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            for (juce::int64 i = 1; std::chrono::steady_clock::now() - start < std::chrono::seconds(2); ++i)
            {
                status.Update(Written(i));
                ++written;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            writing = false;
        });
    int copies = 0;
    int mixed = 0;
    while (writing)
    {
        const auto copy = status.GetSnapshot();
        ++copies;
        if (!copy.position.getBarCount().hasValue())
            continue; // the initial record
        const juce::int64 i = *copy.position.getBarCount();
        if (!(copy.position == Written(i)) || copy.playingState != (i % 2 == 1 ? 1 : 0))
            ++mixed;
    }
    audio.join();
    EXPECT_EQ(mixed, 0);
    // Without these two, zero mixed copies would prove little: the writer must have stored over
    // 100 records, and the reader must have copied more often than that.
    EXPECT_GT(written.load(), 100);
    EXPECT_GT(copies, written.load());
}

} // namespace
