/*
 * Supplies the process-wide instance and passes each change on to the TrackKeyedMap base.
 */
#include "document/AllSelectedVoicesMap.h"

namespace
{
// Weak, so this global doesn't keep the map alive after its last holder lets go.
std::weak_ptr<AllSelectedVoicesMap> sharedMap;
std::atomic<bool> sharedMapBusy{false};
} // namespace

std::shared_ptr<AllSelectedVoicesMap> AllSelectedVoicesMap::GetSharedInstance()
{
    return GetSharedInstanceOf(sharedMap, sharedMapBusy);
}

void AllSelectedVoicesMap::Set(const juce::Uuid& wrapperId, const juce::String& voiceFilePath)
{
    SetEntry(wrapperId, voiceFilePath, [](const juce::String& path) { return path; });
}

void AllSelectedVoicesMap::Remove(const juce::Uuid& wrapperId)
{
    RemoveEntry(wrapperId);
}
