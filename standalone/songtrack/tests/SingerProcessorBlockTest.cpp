// One song track's blocks over the wrapper's recording engine: scaling, clamping, silence where the
// song ends or no sample is finite, the bus layouts, and the commands that follow the host transport.

#include "FakeSongTrack.h"

#include <cmath>
#include <limits>

namespace
{

// Every channel holds `value` from `from` to `to` and 0 elsewhere.
void ExpectChannel(const juce::AudioBuffer<float>& buffer, int channel, float value, int from, int to)
{
    // The range is half-open, so passing equal bounds such as 0 and 0 demands a channel that is
    // zero throughout.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float expected = i >= from && i < to ? value : 0.0f;
        // The comparison is exact, with no tolerance, so a caller's expected level must round to
        // the very float the processor writes. A NaN differs from everything and therefore fails
        // here too.
        if (buffer.getSample(channel, i) != expected)
        {
            ADD_FAILURE() << "channel " << channel << " sample " << i << ": " << buffer.getSample(channel, i)
                          << " instead of " << expected;
            // Stopping at the first wrong sample keeps a bad channel to one failure instead of one
            // per sample.
            return;
        }
    }
}

} // namespace

TEST(SingerProcessorBlock, SamplesAreScaledClampedAndNotFiniteOnesSilenced)
{
    FakeSongTrack track;
    struct Case
    {
        double sung;
        float expected;
        bool finite;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Full scale is 32768, so 16384 gives 0.5 and 1.0e6 (about 30.5) is clamped to 1. -1.0e300 is
    // finite as a double but beyond a float's range: it must be clamped to -1 and not counted as
    // non-finite. The three non-finite values stay next to each other at the end, because the
    // single report checked below depends on their forming one run.
    const Case cases[] = {
        {16384.0, 0.5f, true}, {32768.0, 1.0f, true},   {-32768.0, -1.0f, true},
        {1.0e6, 1.0f, true},   {-1.0e300, -1.0f, true}, {std::numeric_limits<double>::quiet_NaN(), 0.0f, false},
        {inf, 0.0f, false},    {-inf, 0.0f, false},
    };
    juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
    std::int64_t at = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sung);
        track.SetSample(c.sung);
        track.head.Set(true, at);
        // The counter runs on across the cases, so only the difference counts. It rises by one for
        // a bad block, not once per sample or channel.
        const auto before = track.processor->GetNonFiniteBlockCount();
        track.Process(buffer);
        ExpectChannel(buffer, 0, c.expected, 0, FakeSongTrack::kBlock);
        ExpectChannel(buffer, 1, c.expected, 0, FakeSongTrack::kBlock);
        EXPECT_EQ(track.processor->GetNonFiniteBlockCount() - before, c.finite ? 0u : 1u);
        at += FakeSongTrack::kBlock;
    }
    // The three blocks that were not finite are one run: one breadcrumb, written on the message thread.
    const auto reported = [&track]
    {
        const auto problems = track.log.Problems();
        return std::count(problems.begin(), problems.end(),
                          "Synthesized samples that are not finite were replaced by silence.");
    };
    track.messages.PumpUntil([&reported] { return reported() > 0; }, 5000);
    // Waiting on after the first report gives a wrongly repeated one time to arrive; counting at
    // once could miss it.
    track.messages.PumpFor(100);
    const auto problems = track.log.Problems();
    EXPECT_EQ(std::count(problems.begin(), problems.end(),
                         "Synthesized samples that are not finite were replaced by silence."),
              1)
        << ::testing::PrintToString(problems);
}

TEST(SingerProcessorBlock, LayoutsRatesAndTheSongsEndShapeTheBlock)
{
    FakeSongTrack track;
    const auto end = static_cast<std::int64_t>(track.processor->GetSinger()->GetLengthInSamples());
    // The song must be longer than a block for the cases at position 0 to sound to their last
    // sample, and for end - 100 to be a valid position.
    ASSERT_GT(end, 1024);
    struct Case
    {
        const char* name;
        int channels;
        std::int64_t position;
        std::int64_t extra; // samples the engine delivers beyond the window
        int soundUntil;     // samples of channel 0 that sound
    };
    // In the short case the window starts 100 samples before the end, so 100 samples sound and the
    // remaining 412 must be zero.
    const Case cases[] = {
        {"stereo", 2, 0, 0, 512},
        {"mono bus: channel 0 only", 1, 0, 0, 512},
        {"three channels: only channel 1 gets the copy", 3, 0, 0, 512},
        {"short result: the rest is zero", 2, end - 100, 0, 100},
        {"long result: cut to the block", 2, 0, 300, 512},
        {"past the end", 2, end, 0, 0},
    };
    const float level = static_cast<float>(RecordingSingerEngine::kSample / 32768.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The inner scope releases the lock before Process renders the block.
            std::lock_guard guard(track.record->mutex);
            track.record->extraSamples = c.extra;
        }
        juce::AudioBuffer<float> buffer(c.channels, FakeSongTrack::kBlock);
        // The buffer starts out non-zero, so a channel or tail that the processor leaves unwritten
        // shows up as 0.25 where silence is expected.
        for (int ch = 0; ch < c.channels; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.25f, FakeSongTrack::kBlock);
        track.head.Set(true, c.position);
        track.Process(buffer);
        ExpectChannel(buffer, 0, level, 0, c.soundUntil);
        if (c.channels > 1)
            ExpectChannel(buffer, 1, level, 0, c.soundUntil);
        if (c.channels > 2)
            ExpectChannel(buffer, 2, 0.0f, 0, 0);
    }

    // Before any rate is known the block comes back as it came.
    track.commands.Take();
    track.processor->setRateAndBufferSizeDetails(0.0, FakeSongTrack::kBlock);
    juce::AudioBuffer<float> untouched(2, FakeSongTrack::kBlock);
    untouched.clear();
    // One marked sample in a cleared buffer reveals both clearing and rendering.
    untouched.setSample(0, 7, 0.5f);
    track.head.Set(true, 4096);
    track.Process(untouched);
    EXPECT_EQ(untouched.getSample(0, 7), 0.5f);
    EXPECT_TRUE(track.commands.Take().empty());
}

TEST(SingerProcessorBlock, ABlockLargerThanAnnouncedIsRenderedInPieces)
{
    FakeSongTrack track;
    // That is 2148 samples: four full blocks and a remainder of 100, so the short last piece is
    // covered as well.
    const int length = 4 * FakeSongTrack::kBlock + 100;
    juce::AudioBuffer<float> buffer(2, length);
    track.head.Set(true, 0);
    track.Process(buffer);
    const float level = static_cast<float>(RecordingSingerEngine::kSample / 32768.0);
    ExpectChannel(buffer, 0, level, 0, length);
    ExpectChannel(buffer, 1, level, 0, length);
    // The cursor equals the whole length only if the pieces follow each other without a gap or a
    // repeat.
    EXPECT_EQ(track.processor->GetSinger()->GetPlayCursor(), length);
}

TEST(SingerProcessorTransport, CommandsFollowTheHostTransport)
{
    // The steps below build on each other: each expected list depends on the play state and
    // position left by the step before, and Take empties the list for the next one.
    FakeSongTrack track;
    juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
    using Ids = std::vector<int>;

    // The first look at the play head sees a new position.
    track.head.Set(false, 0);
    track.Process(buffer);
    track.commands.Take();
    track.Process(buffer);
    EXPECT_EQ(track.commands.Take(), Ids{}) << "an unchanged position sends nothing";

    // The position is still 0, as in the block before, yet the start sends a 1 along with the 5.
    track.head.Set(true, 0);
    track.Process(buffer);
    EXPECT_EQ(track.commands.Take(), (Ids{5, 1})) << "a start sends 5 before 1";
    // These blocks start at 512, 1024 and 1536. With the starting block at 0 that makes four,
    // which leaves the cursor at 2048.
    for (int block = 1; block <= 3; ++block)
    {
        track.head.Set(true, block * FakeSongTrack::kBlock);
        track.Process(buffer);
    }
    EXPECT_EQ(track.commands.Take(), (Ids{1, 1, 1})) << "a moving position sends 1 once per block";
    // A start is re-sent by the message thread, never by the audio thread.
    EXPECT_EQ(track.processor->GetSinger()->GetPlayCursor(), 4 * FakeSongTrack::kBlock);

    // Bypassed: silence, and the transport is still followed.
    track.processor->getBypassParameter()->setValueNotifyingHost(0.5f);
    // This is a stop and a move from 1536 to 2048 in one block, hence both commands.
    track.head.Set(false, 4 * FakeSongTrack::kBlock);
    buffer.setSample(0, 0, 0.5f);
    track.Process(buffer);
    EXPECT_EQ(buffer.getMagnitude(0, FakeSongTrack::kBlock), 0.0f);
    EXPECT_EQ(track.commands.Take(), (Ids{5, 1}));
    track.head.Set(true, 0);
    track.Process(buffer);
    EXPECT_EQ(track.commands.Take(), (Ids{5, 1}));
    track.processor->getBypassParameter()->setValueNotifyingHost(0.0f);

    // Playing already: a second start sends no 5.
    track.head.Set(true, 10);
    track.Process(buffer);
    EXPECT_EQ(track.commands.Take(), (Ids{1}));

    // A negative position is silence, not a failure.
    track.head.Set(true, -4096);
    buffer.setSample(0, 0, 0.5f);
    track.Process(buffer);
    EXPECT_EQ(buffer.getMagnitude(0, FakeSongTrack::kBlock), 0.0f);
    // The missing 12 is what tells this silence from a refused synthesis.
    EXPECT_EQ(track.commands.Take(), (Ids{1}));

    // An engine that refuses gives 12 after the position's 1.
    {
        std::lock_guard guard(track.record->mutex);
        track.record->failures["Synthesize"] = 3;
    }
    // Returning from -4096 to 0 is a move, which accounts for the 1 ahead of the 12.
    track.head.Set(true, 0);
    track.Process(buffer);
    EXPECT_EQ(track.commands.Take(), (Ids{1, 12}));
}

TEST(SingerProcessorTransport, AStartResendsTheCurvesOnTheMessageThread)
{
    FakeSongTrack track;
    juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
    // Calls recorded while the track was being set up would otherwise be counted as sent by the
    // start.
    track.record->Clear();
    track.head.Set(true, 0);
    track.Process(buffer);
    // The message loop has not been pumped since Process, so whatever is recorded here was called
    // during the block itself.
    const auto sentOnStart = track.record->Calls();
    EXPECT_EQ(std::count_if(sentOnStart.begin(), sentOnStart.end(),
                            [](const std::string& call) { return call.rfind("SetParameter", 0) == 0; }),
              0);
    const auto resent = [&track]
    {
        const auto calls = track.record->Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call)
                             { return call.rfind("SetParameter", 0) == 0 || call.rfind("UnsetParameter", 0) == 0; });
    };
    track.messages.PumpUntil([&resent] { return resent() > 0; }, 5000);
    // The wait's result is not checked; after a timeout the expectation below fails and prints the
    // calls that were made.
    const auto sent = track.record->Calls();
    EXPECT_GT(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& call)
                            { return call.rfind("SetParameter", 0) == 0 || call.rfind("UnsetParameter", 0) == 0; }),
              0)
        << ::testing::PrintToString(sent);
}

TEST(SingerProcessorTransport, APositionBeyond32BitsReachesTheWrapperUnchanged)
{
    // At the highest rate 2^31 samples are 3.1 hours, so the song (16 phonemes of 750 s, 3.3 hours)
    // and the curves the wrapper keeps for it stay small enough for a unit test.
    FakeSongTrack track(8, 750.0);
    constexpr double rate = 192000.0;
    // JUCE's prepareToPlay does not itself change what getSampleRate returns, so the rate is set
    // first.
    track.processor->setRateAndBufferSizeDetails(rate, FakeSongTrack::kBlock);
    track.processor->prepareToPlay(rate, FakeSongTrack::kBlock);
    juce::AudioBuffer<float> buffer(2, FakeSongTrack::kBlock);
    // This is 2^31 + 48000. Cut to a signed 32-bit integer it would turn negative and play
    // silence; held in a float, whose steps are 256 here, it would shift by 128 samples and the
    // cursor would be off. The song has 12000 s * 192000 = 2304000000 samples, so the position
    // still lies inside it.
    const std::int64_t position = 2147531648;
    track.head.Set(true, position);
    track.Process(buffer);
    EXPECT_EQ(track.processor->GetSinger()->GetPlayCursor(), position + FakeSongTrack::kBlock);
    EXPECT_GT(buffer.getMagnitude(0, FakeSongTrack::kBlock), 0.0f);
}
