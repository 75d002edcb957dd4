/*
 * Drives the offline render from a background thread. run prepares the two resamplers once, then
 * renderOutput takes the outputs in turn: it opens a writer, has the message thread connect the
 * tracks, moves the play head and passes graph blocks to writeBlock. The render thread posts the
 * track step and waits for it with a way out on exit. The writer, buffers and resamplers are
 * members reused between outputs, so each output starts by renewing them.
 */
#include "standalone/app/ExportWAVProcess.h"

#include "standalone/app/AtomicFileWriter.h"
#include "standalone/tracks/AudioController.h"

#include <cmath>
#include <mutex>

// Keeps the window's bar on the message thread: the render thread only publishes an atomic, which
// this poll copies into the window every 100 ms.
class ExportWAVProcess::ProgressPoll : public juce::Timer
{
public:
    explicit ProgressPoll(ExportWAVProcess& process) : process(process) { startTimer(100); }
    // Message thread.
    void timerCallback() override { process.setProgress(process.getRenderedProgress()); }

private:
    ExportWAVProcess& process;
};

// One function run on the message thread for the render thread, which waits for it but can give up
// when it is asked to exit (the message thread may itself be waiting for the render thread then).
class ExportWAVProcess::MessageThreadCall
{
public:
    explicit MessageThreadCall(std::function<void()> body) : body(std::move(body)) {}

    // Render thread: false when `shouldGiveUp` held before the function ran; it never runs then.
    static bool run(std::function<void()> body, const std::function<bool()>& shouldGiveUp)
    {
        // Shared ownership keeps the call alive for the posted lambda, which can still be
        // delivered after this function has given up and returned.
        auto call = std::make_shared<MessageThreadCall>(std::move(body));
        juce::MessageManager::callAsync(
            [call]
            {
                // The lock is held for the whole body, so the render thread cannot mark the call
                // abandoned halfway through: it either gets in first or waits until the body has
                // finished.
                const std::lock_guard<std::mutex> hold(call->mutex);
                if (call->abandoned)
                    return;
                call->body();
                call->done.signal();
            });
        while (!call->done.wait(5))
            if (shouldGiveUp())
            {
                const std::lock_guard<std::mutex> hold(call->mutex);
                // The body may have finished between the timed-out wait and taking the lock; it
                // then counts as run. The event is manual-reset, so it still reads as signalled
                // here.
                if (call->done.wait(0))
                    return true;
                call->abandoned = true;
                return false;
            }
        return true;
    }

private:
    std::function<void()> body;
    std::mutex mutex;
    bool abandoned = false;
    juce::WaitableEvent done{true};
};

namespace
{
std::function<void(int, int)>& testBlockHook()
{
    // Set and copied on the message thread only; each process keeps its own copy in beforeBlock,
    // so a later change leaves a running export alone.
    static std::function<void(int, int)> hook;
    return hook;
}

void connectEveryTrack(AudioController& controller)
{
    for (int i = 0; i < controller.GetNumTracks(); ++i)
        controller.ConnectTrack(i, false);
}
} // namespace

ExportWAVProcess::ExportWAVProcess(AudioController* owner, HostAudioPlayHead& head, const ExportWAVSettings& given,
                                   juce::Component* centreAround)
    : juce::ThreadWithProgressWindow(TRANS("Exporting") + "...", true, true, kCancelTimeOutMs, TRANS("Cancel"),
                                     centreAround),
      controller(owner), playHead(head), settings(given), beforeBlock(testBlockHook())
{
    JUCE_ASSERT_MESSAGE_THREAD
    progressPoll = std::make_unique<ProgressPoll>(*this);
}

void ExportWAVProcess::setTestBlockHook(std::function<void(int, int)> hook)
{
    JUCE_ASSERT_MESSAGE_THREAD
    testBlockHook() = std::move(hook);
}

ExportWAVProcess::~ExportWAVProcess()
{
    JUCE_ASSERT_MESSAGE_THREAD
    progressPoll.reset();
    // The render thread uses members of this class, so it has to end before they are destroyed.
    stopThread(kCancelTimeOutMs);
}

void ExportWAVProcess::threadComplete(bool userPressedCancel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    progressPoll.reset();
    if (controller != nullptr)
        connectEveryTrack(*controller);
    if (onComplete)
        onComplete(userPressedCancel);
}

bool ExportWAVProcess::routeOnMessageThread(int trackIndex)
{
    // Only the pointer and the index are captured, not this: the posted function sits in the
    // message queue and can outlive the wait.
    AudioController* const target = controller;
    return MessageThreadCall::run(
        [target, trackIndex]
        {
            if (trackIndex < 0)
                connectEveryTrack(*target);
            else
                target->ConnectTrack(trackIndex, true);
        },
        [this] { return threadShouldExit(); });
}

void ExportWAVProcess::run()
{
    if (controller == nullptr)
        return;
    const double renderRate = playHead.getSampleRate();
    // Length in samples at the graph's rate, not the file's: 2 s at 48000 Hz gives 96000.
    const double span = (settings.endTime - settings.startTime) * renderRate;
    const auto inputRate = static_cast<uint64_t>(renderRate);
    const auto outputRate = static_cast<uint64_t>(settings.sampleRate);
    bool resamplersReady = true;
    // Initialize stands left of && so that the second resampler is set up even when the first one
    // failed.
    for (auto& resampler : resamplers)
        resamplersReady = resampler.Initialize(inputRate, outputRate) && resamplersReady;
    // Without a converter only an export at the graph's own rate can be written.
    if (!resamplersReady && settings.sampleRate != renderRate)
    {
        if (!settings.outputs.empty())
            failedOutput = settings.outputs.front().file;
        return;
    }

    // An output that failed can still return true, and the next one is then tried; false ends the
    // whole export.
    for (size_t k = 0; k < settings.outputs.size() && !threadShouldExit(); ++k)
        if (!renderOutput(k, renderRate, span))
            break;

    for (auto& resampler : resamplers)
        resampler.Clear();
    renderBuffer.setSize(0, 0);
}

bool ExportWAVProcess::renderOutput(size_t k, double renderRate, double span)
{
    AudioController& owner = *controller;
    const auto& output = settings.outputs[k];
    AtomicFileWriter file(output.file);
    const auto fail = [this, &output]
    {
        if (failedOutput == juce::File())
            failedOutput = output.file;
    };
    if (!file.isOpen())
    {
        fail();
        return false;
    }

    const int channels = settings.mono ? 1 : 2;
    auto stream = file.createForwardingStream();
    juce::WavAudioFormat wav;
    // On null the stream still belongs to the unique_ptr, so ownership is released only after the
    // check below.
    writer.reset(wav.createWriterFor(stream.get(), settings.sampleRate, static_cast<unsigned int>(channels),
                                     settings.bitDepth, {}, 0));
    if (writer == nullptr)
    {
        fail();
        return true; // this output only; the temporary file goes with `file`
    }
    stream.release(); // the writer owns it now

    if (!routeOnMessageThread(output.trackIndex))
    {
        // The writer is a member and would outlive the local `file` whose stream it writes to, so
        // it is dropped before returning.
        writer.reset();
        return false;
    }

    playHead.SetPosition(Samples{static_cast<std::int64_t>(renderRate * settings.startTime)});
    auto& graph = owner.GetGraph();
    const int blockSize = graph.getBlockSize() > 0 ? graph.getBlockSize() : kFallbackBlockSize;
    renderBuffer.setSize(2, blockSize);
    // Drops what the previous output left in the resamplers, so that its tail does not run into
    // the start of this file.
    for (auto& resampler : resamplers)
        resampler.Reset();

    const auto outputCount = static_cast<double>(settings.outputs.size());
    bool failed = false;
    if (span >= 0.0)
    {
        double rendered = 0.0;
        int block = 0;
        do
        {
            if (threadShouldExit())
                break;
            if (beforeBlock)
                beforeBlock(static_cast<int>(k), block);
            renderBuffer.clear();
            midi.clear();
            graph.processBlock(renderBuffer, midi);
            if (!writeBlock(renderBuffer, blockSize))
            {
                failed = true;
                break;
            }
            playHead.Advance(Samples{blockSize});
            rendered += blockSize;
            ++block;
            // Finished outputs plus the share of this one: halfway through the second of two, with
            // a span of 96000, it is (96000 + 48000) / 192000 = 0.75. The cap at span keeps a last
            // block that overshoots from exceeding this output's share.
            renderedBlocks.fetch_add(1);
            // A range of no length still renders its one block.
            renderedProgress.store(span > 0.0 ? (static_cast<double>(k) * span + juce::jmin(rendered, span)) /
                                                    (outputCount * span)
                                              : (static_cast<double>(k) + 1.0) / outputCount);
        } while (rendered <= span);
    }

    if (!failed && !threadShouldExit() && settings.sampleRate != renderRate)
    {
        // The resamplers still hold the last samples of the range; feeding as many zeros as their
        // latency pushes them out into the file.
        const auto latency = static_cast<int>(resamplers[0].GetLatency());
        if (latency > 0)
        {
            juce::AudioBuffer<float> zeros(2, latency);
            zeros.clear();
            failed = !writeBlock(zeros, latency);
        }
    }

    // Flushed while the writer still exists, then destroyed before commit or abandon, because it
    // owns the stream into the temporary file.
    const bool flushed = writer != nullptr && writer->flush();
    writer.reset();
    // A cut-off or cancelled output never replaces the target.
    if (failed || !flushed || threadShouldExit())
    {
        file.abandon();
        if (!threadShouldExit())
            fail();
    }
    else if (!file.commit())
    {
        fail();
    }
    return true;
}

bool ExportWAVProcess::writeBlock(const juce::AudioBuffer<float>& block, int n)
{
    if (writer == nullptr || n <= 0)
        return false;
    const double renderRate = playHead.getSampleRate();
    const bool resample = settings.sampleRate != renderRate;
    // Upper bound for the resampled block, rounded up: 512 samples from 48000 to 44100 Hz need
    // 470.4, so 471 are reserved.
    const int capacity = static_cast<int>(std::ceil(n * settings.sampleRate / renderRate));
    outputBuffer.setSize(2, capacity, false, false, true);
    outputBuffer.clear();

    int produced = n;
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* input = block.getReadPointer(juce::jmin(channel, block.getNumChannels() - 1));
        float* out = outputBuffer.getWritePointer(channel);
        if (resample)
        {
            uint64_t consumed = 0;
            uint64_t made = 0;
            // Input left unconsumed would be lost between blocks, so it counts as a failure;
            // producing less than the capacity does not.
            if (!resamplers[channel].Process(input, static_cast<uint64_t>(n), out, static_cast<uint64_t>(capacity),
                                             consumed, made) ||
                consumed != static_cast<uint64_t>(n))
                return false;
            produced = static_cast<int>(made);
        }
        else
        {
            juce::FloatVectorOperations::copy(out, input, n);
            produced = n;
        }
    }

    const int count = juce::jmin(produced, capacity);
    if (count == 0)
        return true;
    if (writer->getNumChannels() == 1)
    {
        float* left = outputBuffer.getWritePointer(0);
        const float* right = outputBuffer.getReadPointer(1);
        // Average rather than sum, so two full-scale channels stay in range: 0.8 and 0.4 give 0.6.
        for (int i = 0; i < capacity; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;
        const float* mono[] = {left, nullptr};
        return writer->writeFromFloatArrays(mono, 1, count);
    }
    const float* both[] = {outputBuffer.getReadPointer(0), outputBuffer.getReadPointer(1), nullptr};
    return writer->writeFromFloatArrays(both, 2, count);
}
