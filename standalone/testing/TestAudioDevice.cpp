/*
 * Stands in for a sound card: a thread calls the audio callback block after block, either at the
 * pace of real time or as fast as it can, and records how long each call took. The device type
 * creates the device, and the two functions at the end register that type with a device manager
 * and open it. The order is open, start, stop, close; opening again closes first.
 */
#include "standalone/testing/TestAudioDevice.h"

#include <chrono>
#include <thread>

namespace
{
// At 480 frames and 48 kHz a block lasts 10 ms, so this covers about five and a half hours of
// paced running, in 16 MB of doubles.
constexpr size_t kRecordedDurations = 2'000'000;
}

TestAudioDevice::TestAudioDevice(const juce::String& name, Pacing devicePacing)
    : juce::AudioIODevice(name, TestAudioDeviceType::kTypeName), juce::Thread("Voxtrel test device"),
      pacing(devicePacing)
{
}

TestAudioDevice::~TestAudioDevice()
{
    close();
}

juce::String TestAudioDevice::open(const juce::BigInteger&, const juce::BigInteger&, double rate, int bufferSize)
{
    // Ends a running thread before the buffer and the counters that it uses are reset.
    close();
    sampleRate = rate > 0.0 ? rate : 48000.0;
    blockSize = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
    outputs.setSize(2, blockSize);
    durations.clear();
    // Reserved here, so that the device thread never allocates.
    durations.reserve(kRecordedDurations);
    xruns = 0;
    callbacks = 0;
    opened = true;
    return {};
}

void TestAudioDevice::close()
{
    stop();
    opened = false;
}

void TestAudioDevice::start(juce::AudioIODeviceCallback* newCallback)
{
    if (!opened || newCallback == nullptr || callback != nullptr)
        return;
    // The callback prepares itself before the thread exists, and the pointer is stored before the
    // thread starts, because run uses it without a null check.
    newCallback->audioDeviceAboutToStart(this);
    callback = newCallback;
    startThread(juce::Thread::Priority::highest);
}

void TestAudioDevice::stop()
{
    auto* old = callback.load();
    if (old == nullptr)
        return;
    // The thread has to end before the pointer is cleared, since it loads the pointer for every
    // block; only then is the callback told that the device stopped.
    stopThread(10000);
    callback = nullptr;
    old->audioDeviceStopped();
}

void TestAudioDevice::run()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(blockSize / sampleRate);
    const auto step = std::chrono::duration_cast<Clock::duration>(period);
    auto next = Clock::now();
    float* const channels[2] = {outputs.getWritePointer(0), outputs.getWritePointer(1)};
    while (!threadShouldExit())
    {
        const auto begin = Clock::now();
        callback.load()->audioDeviceIOCallbackWithContext(nullptr, 0, channels, 2, blockSize, {});
        const std::chrono::duration<double> took = Clock::now() - begin;
        // A block counts as an xrun when its callback outlasts the block's own length, e.g. over
        // 10 ms for 480 frames at 48 kHz. This holds without pacing too.
        if (took > period)
            ++xruns;
        // Once the reserve is full, durations are no longer kept while the counters go on; another
        // push_back would allocate on this thread.
        if (durations.size() < durations.capacity())
            durations.push_back(took.count());
        ++callbacks;
        if (pacing == Pacing::Paced)
        {
            // With a 10 ms step, a first block that takes 25 ms moves the due time from 10 to 25:
            // the second block starts at once and the third is due at 35.
            next += step;
            // A late block does not make the next ones come faster, as with a sound card.
            if (next < Clock::now())
                next = Clock::now();
            std::this_thread::sleep_until(next);
        }
    }
}

juce::AudioIODevice* TestAudioDeviceType::createDevice(const juce::String& outputDeviceName, const juce::String&)
{
    // An empty name means the default device; any other unknown name gives none. The caller owns
    // the device returned.
    if (outputDeviceName.isNotEmpty() && outputDeviceName != kDeviceName)
        return nullptr;
    return new TestAudioDevice(kDeviceName, pacing);
}

void AddTestDeviceType(juce::AudioDeviceManager& manager, TestAudioDevice::Pacing pacing)
{
    // Makes the manager create the platform's own types first. It does so only while its list is
    // empty, so adding the test type earlier would leave them out.
    manager.getAvailableDeviceTypes();
    manager.addAudioDeviceType(std::make_unique<TestAudioDeviceType>(pacing));
}

juce::String OpenTestDevice(juce::AudioDeviceManager& manager, double sampleRate, int blockSize)
{
    // The type is chosen first, as the setup's device name is looked up within the current type.
    manager.setCurrentAudioDeviceType(TestAudioDeviceType::kTypeName, true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = TestAudioDeviceType::kDeviceName;
    setup.inputDeviceName = {};
    setup.sampleRate = sampleRate;
    setup.bufferSize = blockSize;
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = true;
    auto error = manager.setAudioDeviceSetup(setup, true);
    // An empty error does not prove that a device is open, so its absence is reported as a failure
    // too.
    if (error.isEmpty() && manager.getCurrentAudioDevice() == nullptr)
        error = "no test device";
    return error;
}
