#pragma once
// Renders the program's audio graph offline into WAV files, one output after the other (the mixdown
// of every track, or one track alone), behind a progress window with a Cancel button. Each output is
// resampled from the graph's rate to the chosen one and written into a temporary file beside its
// target, which replaces the target only when the whole output was written and not cancelled.
//
// The caller makes the graph non-real-time, waits out the device block in flight, installs the play
// head to drive and then calls launchThread; when the render thread has ended, threadComplete puts
// every track back on the output and calls onComplete on the message thread, where the caller undoes
// its switch. While the render runs the device leaves the graph alone, and the render thread takes no
// lock that the device waits on, so only one thread is ever inside the graph.

#include "document/SampleRateConverter.h"
#include "standalone/audio/HostAudioPlayHead.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class AudioController;
class AtomicFileWriter;

struct ExportWAVOutput
{
    juce::File file;
    // Negative: the mixdown of every track; otherwise the index of one track.
    int trackIndex = -1;
};

struct ExportWAVSettings
{
    int bitDepth = 16;
    double startTime = 0.0;
    double endTime = 0.0;
    std::vector<ExportWAVOutput> outputs;
    double sampleRate = 48000.0;
    bool mono = false;
};

class ExportWAVProcess : public juce::ThreadWithProgressWindow
{
public:
    static constexpr int kFallbackBlockSize = 512;
    static constexpr int kCancelTimeOutMs = 10000;

    // Message thread. `controller` and `playHead` must outlive the process (its owner deletes it, which
    // ends the render thread, before either).
    ExportWAVProcess(AudioController* controller, HostAudioPlayHead& playHead, const ExportWAVSettings& settings,
                     juce::Component* centreAround = nullptr);
    // Message thread: asks the render thread to end and waits for it.
    ~ExportWAVProcess() override;

    // Render thread.
    void run() override;
    // Message thread: every track back on the output, then onComplete.
    void threadComplete(bool userPressedCancel) override;
    // Message thread: called once the render thread has ended, with whether Cancel ended it.
    std::function<void(bool cancelled)> onComplete;
    // Message thread, once the render thread has ended: the first output that could not be written
    // (its target kept as it was), else an empty file.
    juce::File getFailedOutput() const { return failedOutput; }

    // Render thread: resamples the first `n` samples of both channels of `block` and writes them to the
    // current output. False when the resampler fell short or the writer failed.
    bool writeBlock(const juce::AudioBuffer<float>& block, int n);

    // Any thread: the render thread's progress (0 to 1) and blocks rendered so far.
    double getRenderedProgress() const { return renderedProgress.load(); }
    int getRenderedBlocks() const { return renderedBlocks.load(); }
    // Message thread, tests: every process created from now on calls `hook` on its render thread before
    // each block, with the output and block index (empty: none).
    static void setTestBlockHook(std::function<void(int output, int block)> hook);

private:
    class ProgressPoll;
    class MessageThreadCall;

    // Render thread: connects the graph for `trackIndex` on the message thread and waits; false when
    // the thread was asked to exit first.
    bool routeOnMessageThread(int trackIndex);
    // Render thread: one whole output; false when the export must stop here.
    bool renderOutput(size_t k, double renderRate, double spanSamples);

    AudioController* const controller;
    HostAudioPlayHead& playHead;
    const ExportWAVSettings settings;
    const std::function<void(int, int)> beforeBlock;

    SampleRateConverter resamplers[2];
    juce::AudioBuffer<float> renderBuffer;
    juce::AudioBuffer<float> outputBuffer;
    juce::MidiBuffer midi;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // Written by the render thread only, read once it has ended.
    juce::File failedOutput;
    std::atomic<double> renderedProgress{0.0};
    std::atomic<int> renderedBlocks{0};
    std::unique_ptr<ProgressPoll> progressPoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExportWAVProcess)
};
