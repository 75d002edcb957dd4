/*
 * Tests a play head that keeps position, loop range and sample rate together. Each case builds a
 * fresh head at its default rate, which the expected numbers put at 48000 Hz, sets it up in
 * seconds or samples and reads the result back in samples. The cases cover wrapping block by
 * block, odd ranges and rates, and what an audio callback sees through getPosition().
 */
#include "standalone/audio/HostAudioPlayHead.h"

#include <gtest/gtest.h>

#include <limits>

TEST(HostAudioPlayHead, AdvanceWrapsAtTheLoopEndOnlyForARangeThatIsNotEmpty)
{
    HostAudioPlayHead head;
    head.transportPlay(true);
    head.setLooping(true);
    head.SetLoopRange({Seconds{1.0}, Seconds{2.0}});
    std::vector<juce::int64> positions{head.GetPosition().value};
    // Entry n is the position after n blocks: 187 * 512 = 95744 and 188 * 512 = 96256. The loop
    // end is 96000, and the wrap lands on exactly 48000, so the 256 samples of overshoot are
    // dropped. A block without a value would show as -1.
    while (positions.size() < 190)
        positions.push_back(head.AdvanceBlock(Samples{512}) ? head.GetPosition().value : -1);
    // The block that starts at 95744 crosses the end, the one at 96256 starts past it; then back.
    ASSERT_EQ(positions[187], 95744);
    EXPECT_EQ(positions[188], 96256);
    EXPECT_EQ(positions[189], 48000);

    // Empty range at 0 (as after a reset): the transport moves on as if not looping.
    head.SetLoopRange({Seconds{0.0}, Seconds{0.0}});
    head.SetPosition(Samples{0});
    for (int block = 1; block <= 4; ++block)
        EXPECT_EQ(head.AdvanceBlock(Samples{512}), Seconds{512.0 * block / 48000.0});
    EXPECT_TRUE(head.isLooping());

    head.transportPlay(false);
    EXPECT_FALSE(head.AdvanceBlock(Samples{512}).has_value());
}

TEST(HostAudioPlayHead, LoopRangeCollapsesOntoTheEndAndRatesRescaleEverything)
{
    HostAudioPlayHead head;
    head.SetLoopRange({Seconds{4.0}, Seconds{2.0}});
    EXPECT_EQ(head.GetLoopStart(), Samples{96000});
    EXPECT_EQ(head.GetLoopEnd(), Samples{96000});

    head.SetLoopRange({Seconds{1.0}, Seconds{3.0}});
    head.SetPosition(Samples{72000});
    // Positions keep their time, not their sample count: 72000 at 48 kHz is 1.5 s, which is 144000
    // at 96 kHz.
    head.setSampleRate(96000.0);
    EXPECT_EQ(head.GetPosition(), Samples{144000});
    EXPECT_EQ(head.GetLoopStart(), Samples{96000});
    EXPECT_EQ(head.GetLoopEnd(), Samples{288000});
    head.setSampleRate(0.0);
    EXPECT_EQ(head.getSampleRate(), 96000.0);

    // Not finite: nothing changes.
    head.SetLoopRange({Seconds{std::numeric_limits<double>::quiet_NaN()}, Seconds{5.0}});
    EXPECT_EQ(head.GetLoopStart(), Samples{96000});
    // Far beyond the song: clamped, never undefined.
    head.SetLoopRange({Seconds{1e300}, Seconds{1e300}});
    EXPECT_EQ(head.GetLoopEnd(), Samples{juce::int64{1} << 62});
    head.SetPosition(head.GetLoopEnd());
    // Adding 2^62 to 2^62 would overflow a signed 64-bit count, so the position has to stay at the
    // limit.
    head.Advance(head.GetLoopEnd());
    EXPECT_EQ(head.GetPosition(), Samples{juce::int64{1} << 62});
}

TEST(HostAudioPlayHead, ReportsAFixedTempoAndTheTransportFlags)
{
    HostAudioPlayHead head;
    head.SetPosition(Samples{72000});
    head.transportPlay(true);
    head.setLooping(true);
    const auto info = head.getPosition();
    ASSERT_TRUE(info.hasValue());
    EXPECT_EQ(*info->getTimeInSamples(), 72000);
    EXPECT_DOUBLE_EQ(*info->getTimeInSeconds(), 1.5);
    EXPECT_EQ(*info->getBpm(), 120.0);
    EXPECT_FALSE(info->getTimeSignature().hasValue());
    EXPECT_FALSE(info->getPpqPosition().hasValue());
    EXPECT_TRUE(info->getIsPlaying());
    EXPECT_TRUE(info->getIsLooping());
}
