/*
 * Ties the keyed base map to note trees and holds the process-wide instance.
 */
#include "document/AllTrackNotesMap.h"

namespace
{
std::weak_ptr<AllTrackNotesMap> sharedMap;
std::atomic<bool> sharedMapBusy{false};
} // namespace

std::shared_ptr<AllTrackNotesMap> AllTrackNotesMap::getSharedInstance()
{
    return GetSharedInstanceOf(sharedMap, sharedMapBusy);
}

void AllTrackNotesMap::setTrackNotes(const juce::Uuid& trackId, const juce::ValueTree& notes)
{
    // Copying a ValueTree only shares its node; createCopy detaches the entry from the caller's
    // later edits.
    SetEntry(trackId, notes, [](const juce::ValueTree& tree) { return tree.createCopy(); });
}

void AllTrackNotesMap::removeTrack(const juce::Uuid& trackId)
{
    RemoveEntry(trackId);
}
