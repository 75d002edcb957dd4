#pragma once
// The voice file in use by every engine wrapper of the process, keyed by the wrapper's 16-byte id.
// One map per process, held by a std::shared_ptr in every wrapper: the first creates it, it goes
// away with the last. Its listener list has the notes map's shape; nobody joins it yet.
//
// Threads: Set, Remove and GetAll run on any thread; listeners are added, removed and called on
// the message thread only (TrackKeyedMap.h).

#include "document/TrackKeyedMap.h"

class AllSelectedVoicesMapListener
{
public:
    virtual ~AllSelectedVoicesMapListener() = default;
    // Message thread: the entry of the wrapper changed or went away.
    virtual void selectedVoiceChanged(juce::Uuid wrapperId) = 0;
};

class AllSelectedVoicesMap : public TrackKeyedMap<juce::String, AllSelectedVoicesMapListener,
                                                  &AllSelectedVoicesMapListener::selectedVoiceChanged>
{
public:
    using Listener = AllSelectedVoicesMapListener;

    // Any thread: the process-wide map, created when no wrapper holds one.
    static std::shared_ptr<AllSelectedVoicesMap> GetSharedInstance();

    // Any thread: inserts or replaces the entry, then tells the listeners the id.
    void Set(const juce::Uuid& wrapperId, const juce::String& voiceFilePath);
    // Any thread: erases the entry, if any, and tells the listeners the id in both cases.
    void Remove(const juce::Uuid& wrapperId);

private:
    friend class TrackKeyedMap;
    AllSelectedVoicesMap() = default;
};
