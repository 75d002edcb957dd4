/*
 * Runs the test device through a real AudioDeviceManager in both pacings, with a callback that is
 * sometimes too slow, and checks the device's counts against the callback's own.
 */
#include "standalone/testing/TestAudioDevice.h"

#include "document/testing/TestMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

// Every tenth callback takes 15 ms, longer than one 512-sample period at 48 kHz (10.7 ms).
struct SlowEveryTenth : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* out, int numOut, int samples,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOut; ++c)
            juce::FloatVectorOperations::fill(out[c], 0.25f, samples);
        // Calls 10, 20, 30 and so on sleep; the count rises before the sleep.
        if (++calls % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override
    {
        rate = device->getCurrentSampleRate();
        block = device->getCurrentBufferSizeSamples();
    }
    void audioDeviceStopped() override {}

    // Atomic because the device's thread counts while the test polls.
    std::atomic<int> calls{0};
    double rate = 0.0;
    int block = 0;
};

} // namespace

TEST(TestAudioDevice, RunsTheCallbackAtItsRateAndCountsLongCallbacksAsXruns)
{
    for (const auto pacing : {TestAudioDevice::Pacing::Paced, TestAudioDevice::Pacing::FreeRunning})
    {
        TestMessageThread messages;
        juce::AudioDeviceManager devices;
        AddTestDeviceType(devices, pacing);
        // 256 samples at 44100 Hz last 5.8 ms, so a 15 ms callback is longer than the period here
        // too.
        ASSERT_EQ(OpenTestDevice(devices, 44100.0, 256), "");
        auto* device = dynamic_cast<TestAudioDevice*>(devices.getCurrentAudioDevice());
        ASSERT_NE(device, nullptr);
        SlowEveryTenth callback;
        // The manager calls audioDeviceAboutToStart within this call, so rate and block can be
        // read right after it.
        devices.addAudioCallback(&callback);
        EXPECT_EQ(callback.rate, 44100.0);
        EXPECT_EQ(callback.block, 256);
        ASSERT_TRUE(messages.PumpUntil([&] { return callback.calls.load() >= 40; }, 20000));
        devices.removeAudioCallback(&callback);
        // The durations may only be read once the device's thread has stopped.
        device->stop();
        const int slow = callback.calls.load() / 10;
        // Every slow one is an xrun; on a loaded machine a fast one may be too.
        EXPECT_GE(device->getXRunCount(), slow);
        EXPECT_EQ(static_cast<int>(device->GetCallbackDurations().size()), device->GetCallbackCount());
        // The device may run further blocks after the callback is removed, so its count can be
        // higher.
        EXPECT_GE(device->GetCallbackCount(), callback.calls.load());
        devices.closeAudioDevice();
    }
}
