/*
 * Mixes a track's audio events with its input in a processor graph. The input runs straight to the
 * output, and Wire connects each event node beside that path, so the graph sums them. The events
 * vector gives the nodes their order and index, and must change together with the graph. The
 * editing methods suspend processing around a change and then send a change message, which
 * listeners can use to refresh.
 */
#include "standalone/audio/AudioTrackProcessor.h"

#include <cmath>

namespace
{
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
}

AudioTrackProcessor::AudioTrackProcessor(AudioEventServices& eventServices) : services(eventServices)
{
    // Stereo in and out.
    enableAllBuses();
    inputNode = addNode(std::make_unique<IO>(IO::audioInputNode));
    outputNode = addNode(std::make_unique<IO>(IO::audioOutputNode));
    for (int channel = 0; channel < 2; ++channel)
        addConnection({{inputNode->nodeID, channel}, {outputNode->nodeID, channel}});
}

AudioTrackProcessor::~AudioTrackProcessor()
{
    // The vector holds references to the nodes, so it is emptied first; clear() can then let go of
    // the events while the services they use still exist.
    events.clear();
    clear();
}

void AudioTrackProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    jassert(juce::MessageManager::existsAndIsCurrentThread());
    juce::AudioProcessorGraph::prepareToPlay(sampleRate, maximumExpectedSamplesPerBlock);
}

// An event clears its buffer before it renders, so the track's input is heard through the direct
// connection and not a second time through each event.
void AudioTrackProcessor::Wire(const Node::Ptr& event)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const Connection in{{inputNode->nodeID, channel}, {event->nodeID, channel}};
        const Connection out{{event->nodeID, channel}, {outputNode->nodeID, channel}};
        if (!isConnected(in) && canConnect(in))
            addConnection(in);
        if (!isConnected(out) && canConnect(out))
            addConnection(out);
    }
}

bool AudioTrackProcessor::AddEvent(const juce::String& path, Seconds offset)
{
    return InsertEvent(GetNumEvents(), path, offset);
}

bool AudioTrackProcessor::InsertEvent(int index, const juce::String& path, Seconds offset)
{
    // An index equal to the number of events is allowed and appends, which is how AddEvent uses
    // it.
    if (index < 0 || index > GetNumEvents())
        return false;
    // The file is opened before the track falls silent.
    auto processor = std::make_unique<AudioFileProcessor>(path, Seconds{std::max(0.0, offset.value)}, services);
    // Passed on before the node joins the graph, so an event added during non-real-time rendering
    // waits for its data from its first block.
    processor->setNonRealtime(isNonRealtime());
    suspendProcessing(true);
    auto node = addNode(std::move(processor));
    if (node != nullptr)
    {
        Wire(node);
        events.insert(events.begin() + index, node);
    }
    suspendProcessing(false);
    sendChangeMessage();
    return node != nullptr;
}

bool AudioTrackProcessor::RemoveEvent(int index)
{
    if (index < 0 || index >= GetNumEvents())
        return false;
    suspendProcessing(true);
    // The vector's reference keeps the node alive until the erase below; later events then move
    // down by one index.
    removeNode(events[static_cast<size_t>(index)]->nodeID);
    events.erase(events.begin() + index);
    suspendProcessing(false);
    sendChangeMessage();
    return true;
}

bool AudioTrackProcessor::SetEventOffset(int index, Seconds offset)
{
    auto* event = GetEventProcessor(index);
    if (event == nullptr)
        return false;
    const double ms = std::max(0.0, offset.value) * 1000.0;
    const int value = std::isnan(ms) ? 0 : static_cast<int>(std::min(ms, 2147483647.0));
    auto& parameter = event->GetPositionParameter();
    // Compares whole milliseconds: moving an event from 1.2341 s to 1.2345 s gives 1234 both
    // times, so it returns false and sends no message.
    if (parameter.get() == value)
        return false;
    suspendProcessing(true);
    // The assignment notifies the event's parameter listener, which makes its next playing block
    // seek to the new place.
    parameter = value;
    suspendProcessing(false);
    sendChangeMessage();
    return true;
}

AudioFileProcessor* AudioTrackProcessor::GetEventProcessor(int index) const
{
    if (index < 0 || index >= GetNumEvents())
        return nullptr;
    return dynamic_cast<AudioFileProcessor*>(events[static_cast<size_t>(index)]->getProcessor());
}

std::optional<AudioFileProcessor::EventInfo> AudioTrackProcessor::GetEventInfo(int index) const
{
    if (auto* event = GetEventProcessor(index))
        return event->GetEventInfo();
    return std::nullopt;
}

Seconds AudioTrackProcessor::GetEndTime() const
{
    // The latest end counts, not the last event's: 3 s placed at 1 s and 1 s placed at 2 s give 4
    // s. A track without events gives 0.
    double end = 0.0;
    for (int i = 0; i < GetNumEvents(); ++i)
    {
        const auto info = GetEventProcessor(i)->GetEventInfo();
        end = std::max(end, info.offset.value + info.length.value);
    }
    return Seconds{end};
}

bool AudioTrackProcessor::IsEventLoaded(int index) const
{
    auto* event = GetEventProcessor(index);
    // An index without an event counts as loaded, so a caller waiting for overviews is not held up
    // by it.
    return event == nullptr || event->IsLoaded();
}

void AudioTrackProcessor::DrawEvent(int index, juce::Graphics& g, juce::Rectangle<int> area, Seconds start, Seconds end)
{
    if (auto* event = GetEventProcessor(index))
        event->DrawEvent(g, area, start, end);
}
