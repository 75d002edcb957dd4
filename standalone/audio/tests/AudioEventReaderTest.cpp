/*
 * Checks how an event's file reader treats frames that have not been read from disk yet. The same
 * reader is first run with its reading thread stopped, then with the thread running and waiting
 * switched on, and finally across the end of the file. The missed-frame count carries through all
 * three stages, so each later check also shows that nothing more was missed.
 */
#include "standalone/audio/AudioEventReader.h"

#include "standalone/testing/TestWav.h"

#include <gtest/gtest.h>

TEST(AudioEventReader, RealTimeRenderingPlaysUnreadFramesAsSilenceAndAnExportWaitsForThem)
{
    const auto wav = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("voxtrel-reader.wav");
    ASSERT_TRUE(WriteTestWav(wav, 48000.0, 2, 48000, RampSample));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> file{formats.createReaderFor(wav)};
    ASSERT_NE(file, nullptr);

    // Not started yet: nothing is read ahead.
    juce::TimeSliceThread thread("reading");
    // Takes over the file reader but not the thread, which is declared earlier and so outlives it.
    AudioEventReader reader(std::move(file), thread);
    juce::AudioBuffer<float> block(2, 512);
    reader.Seek(-100);
    reader.getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512));
    EXPECT_EQ(block.getMagnitude(0, 512), 0.0f);
    // The 100 frames before the file are silence by right, not missed.
    EXPECT_EQ(reader.GetMissedFrames(), 412);

    thread.startThread();
    reader.SetWaitForData(true);
    reader.getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512));
    // The silent block still used up its 512 frames, 100 before the file and 412 in it, so this
    // one starts at file frame 412: late data is skipped, not delayed.
    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(block.getSample(c, i), RampSample(c, 412 + i)) << i;
    EXPECT_EQ(reader.GetMissedFrames(), 412);

    // Past the end: silence, nothing missed.
    reader.Seek(48000 - 12);
    // From frame 47988 the block holds the file's last 12 frames and then 500 of silence.
    reader.getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512));
    EXPECT_EQ(block.getSample(0, 11), RampSample(0, 47999));
    EXPECT_EQ(block.getMagnitude(12, 500), 0.0f);
    EXPECT_EQ(reader.GetMissedFrames(), 412);
    thread.stopThread(2000);
}
