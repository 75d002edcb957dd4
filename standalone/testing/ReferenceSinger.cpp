/*
 * Loads a track state into a Singer of its own, runs the message loop until that singer is ready,
 * then copies its samples block by block into a stereo buffer. Wait for readiness before asking
 * for the length or the samples, as neither method checks it.
 */
#include "standalone/testing/ReferenceSinger.h"

#include <algorithm>
#include <vector>

ReferenceSinger::ReferenceSinger(juce::ValueTree state, const juce::ValueTree& voiceRecord)
{
    singer.SetRealtime(false);
    loaded = state.isValid() && singer.LoadProject(state, voiceRecord, false, false, false);
}

bool ReferenceSinger::waitUntilReady(juce::RelativeTime limit)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limit.inMilliseconds();
    // A failed load skips the loop and gives false at once instead of using up the limit.
    while (loaded && !(singer.IsReady() && !singer.IsVoiceHashCheckRunning()))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return loaded;
}

double ReferenceSinger::songLength()
{
    if (singer.GetSynthesizedLength() <= 0.0)
        singer.UpdateSynthesizedLength();
    return singer.GetSynthesizedLength();
}

bool ReferenceSinger::render(juce::AudioBuffer<float>& out, int length, double rate, int block)
{
    out.setSize(2, length);
    std::vector<double> samples;
    for (int start = 0; start < length; start += block)
    {
        // The last block is requested whole and its surplus dropped: with length 1000 and block
        // 512, the second read keeps 488 samples.
        if (!singer.GetSamples(start, block, rate, false, samples))
            return false;
        for (int i = 0; i < block && start + i < length; ++i)
        {
            // A read that returns fewer samples than asked is filled up with silence.
            const double raw = i < static_cast<int>(samples.size()) ? samples[static_cast<size_t>(i)] : 0.0;
            const auto value = static_cast<float>(std::clamp(raw / 32768.0, -1.0, 1.0));
            out.setSample(0, start + i, value);
            out.setSample(1, start + i, value);
        }
    }
    return true;
}
