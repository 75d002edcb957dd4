/*
 * Plays one file against the play head and draws its waveform. The constructor opens the file;
 * without a usable one, source stays null and processBlock gives silence. If file and device rates
 * differ, prepareToPlay puts a resampler in front of source, and SeekTo converts positions by the
 * same ratio. processBlock seeks when the play head's time is not expectedNextPosition or when the
 * parameter listener has set seekPending.
 */
#include "standalone/audio/AudioFileProcessor.h"

#include <sys/stat.h>

#include <cmath>

namespace
{

// stat follows links: only what is finally a regular file is opened.
bool IsRegularFile(const juce::String& path)
{
    struct stat status = {};
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &status) == 0 && S_ISREG(status.st_mode);
}

int ToMilliseconds(Seconds offset)
{
    // Fractions are cut off, so 1.2345 s gives 1234; an infinite offset gives the largest int.
    const double ms = std::max(0.0, offset.value) * 1000.0;
    if (!std::isfinite(ms) || ms >= 2147483647.0)
        return std::isnan(ms) ? 0 : 2147483647;
    return static_cast<int>(ms);
}

} // namespace

AudioFileProcessor::AudioFileProcessor(const juce::String& filePath, Seconds offset, AudioEventServices& services)
    : PlainAudioProcessor("AudioFileProcessor"), thumbnail(512, formats, services.GetThumbnailCache()), path(filePath)
{
    formats.registerBasicFormats();
    auto parameter = std::make_unique<juce::AudioParameterInt>(juce::ParameterID{"Position", 1}, "Position", 0,
                                                               2147483647, ToMilliseconds(offset));
    // The raw pointer stays valid because addParameter hands the parameter to the processor, which
    // keeps it for its lifetime.
    position = parameter.get();
    addParameter(parameter.release());

    if (IsRegularFile(path))
    {
        const juce::File file(path);
        if (std::unique_ptr<juce::AudioFormatReader> reader{formats.createReaderFor(file)};
            reader != nullptr && reader->sampleRate > 0.0 && reader->numChannels > 0)
        {
            length = Seconds{static_cast<double>(reader->lengthInSamples) / reader->sampleRate};
            source = std::make_unique<AudioEventReader>(std::move(reader), services.GetReadThread());
            thumbnail.setSource(new juce::FileInputSource(file));
        }
    }
    addListener(this);
}

AudioFileProcessor::~AudioFileProcessor()
{
    removeListener(this);
    thumbnail.clear();
}

Seconds AudioFileProcessor::GetOffset() const
{
    return Seconds{static_cast<double>(position->get()) / 1000.0};
}

void AudioFileProcessor::SeekTo(juce::int64 time, double sampleRate)
{
    if (source == nullptr)
        return;
    // At 48000 Hz, an offset of 2 s and time 144000 give device frame 48000, which is frame 44100
    // of a 44100 Hz file. Before the offset the result is negative, which the reader plays as
    // silence.
    const auto offsetSamples = static_cast<juce::int64>(GetOffset().value * sampleRate);
    const auto deviceFrame = time - offsetSamples;
    if (resampler != nullptr)
    {
        const double ratio = source->GetFileSampleRate() / sampleRate;
        source->Seek(static_cast<juce::int64>(std::llround(static_cast<double>(deviceFrame) * ratio)));
        // Drops input the resampler fetched before the jump, which would otherwise sound at the
        // new position.
        resampler->flushBuffers();
    }
    else
        source->Seek(deviceFrame);
}

void AudioFileProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    jassert(juce::MessageManager::existsAndIsCurrentThread());
    if (source == nullptr)
        return;
    if (source->GetFileSampleRate() != sampleRate)
    {
        // The false leaves ownership with source, which is declared before resampler and so is
        // destroyed after it.
        if (resampler == nullptr)
            resampler = std::make_unique<juce::ResamplingAudioSource>(source.get(), false, 2);
        resampler->setResamplingRatio(source->GetFileSampleRate() / sampleRate);
        resampler->prepareToPlay(maximumExpectedSamplesPerBlock, sampleRate);
    }
    else
        resampler.reset();
    // Comes after the resampler is created or dropped, because SeekTo chooses file or device
    // frames by its presence.
    SeekTo(expectedNextPosition, sampleRate);
}

void AudioFileProcessor::releaseResources()
{
    if (resampler != nullptr)
        resampler->releaseResources();
}

void AudioFileProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
    if (source == nullptr)
        return;
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto info = playHead->getPosition();
    if (!info.hasValue() || !info->getIsPlaying())
        return;

    source->SetWaitForData(isNonRealtime());
    const double sampleRate = getSampleRate();
    if (const auto time = info->getTimeInSamples())
    {
        // The exchange stands first so that the flag is consumed even when the time has jumped as
        // well; otherwise the next block would seek again.
        if (seekPending.exchange(false) || *time != expectedNextPosition)
        {
            SeekTo(*time, sampleRate);
            expectedNextPosition = *time;
        }
    }
    const juce::AudioSourceChannelInfo channels(&buffer, 0, buffer.getNumSamples());
    if (resampler != nullptr)
        resampler->getNextAudioBlock(channels);
    else
        source->getNextAudioBlock(channels);
    // A 512-sample block at time 1000 leaves 1512 here, so a following block at 1512 reads on
    // without a seek. A stopped play head returns earlier and leaves the value unchanged.
    expectedNextPosition += buffer.getNumSamples();
}

void AudioFileProcessor::audioProcessorParameterChanged(juce::AudioProcessor* processor, int index, float)
{
    // Only sets a flag, so that the read position and the resampler are changed by the rendering
    // thread alone.
    if (processor == this && index == 0)
        seekPending.store(true);
}

AudioFileProcessor::EventInfo AudioFileProcessor::GetEventInfo() const
{
    return {path, GetOffset(), length};
}

bool AudioFileProcessor::IsLoaded() const
{
    return thumbnail.isFullyLoaded();
}

void AudioFileProcessor::DrawEvent(juce::Graphics& g, juce::Rectangle<int> area, Seconds start, Seconds end)
{
    const double offset = GetOffset().value;
    thumbnail.drawChannels(g, area, start.value - offset, end.value - offset, 1.0f);
}
