#pragma once
// A device type for tests, "Voxtrel Test", with one stereo output device that calls its callback
// from its own thread at a fixed rate and block size: paced (one block per block period, like a
// sound card) or free-running (the next block at once). It records every callback's duration and
// counts a callback longer than one block period as an xrun.
//
// Add it with AddTestDeviceType after the manager's getAvailableDeviceTypes() has run (the manager
// creates its own types there), then open it with OpenTestDevice.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

class TestAudioDevice : public juce::AudioIODevice, private juce::Thread
{
public:
    enum class Pacing
    {
        Paced,
        FreeRunning,
    };

    TestAudioDevice(const juce::String& name, Pacing pacing);
    ~TestAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return {"Left", "Right"}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0, 96000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {64, 128, 256, 512, 1024, 2048}; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                      int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    // The thread that calls `callback` starts here (after its audioDeviceAboutToStart).
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return juce::BigInteger(3); }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    int getXRunCount() const noexcept override { return xruns.load(); }

    // Any thread.
    int GetCallbackCount() const { return callbacks.load(); }
    // After stop: every callback's duration in seconds, in order (the first two million).
    const std::vector<double>& GetCallbackDurations() const { return durations; }

private:
    void run() override;

    const Pacing pacing;
    bool opened = false;
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::AudioBuffer<float> outputs;
    std::vector<double> durations;
    std::atomic<juce::AudioIODeviceCallback*> callback{nullptr};
    std::atomic<int> xruns{0};
    std::atomic<int> callbacks{0};
};

class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* kTypeName = "Voxtrel Test";
    static constexpr const char* kDeviceName = "Voxtrel Test Output";

    explicit TestAudioDeviceType(TestAudioDevice::Pacing pacing) : juce::AudioIODeviceType(kTypeName), pacing(pacing) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray{} : juce::StringArray{kDeviceName};
    }
    int getDefaultDeviceIndex(bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && !asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

private:
    const TestAudioDevice::Pacing pacing;
};

// Message thread: adds the type to `manager` (once per manager; its own types must exist already).
void AddTestDeviceType(juce::AudioDeviceManager& manager, TestAudioDevice::Pacing pacing);
// Message thread: opens the test device at the rate and block size; an error text, empty on success.
juce::String OpenTestDevice(juce::AudioDeviceManager& manager, double sampleRate, int blockSize);
