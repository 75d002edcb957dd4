#pragma once
// Where the program's voice catalogue comes from: the web service's list of speakers, asked for with
// the client's signed request frame (GET <base>/speakers/HVSinger/). Its digests are what the voice
// check trusts, so only a whole reply that the service signed replaces the copy kept as
// "voice_catalogue.json" in the settings folder; anything else keeps the copy there. An offline start
// lists that copy merged with the records beside the installed voices.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class CorvelApiClient;

namespace CatalogueService
{
inline constexpr const char* cacheFileName = "voice_catalogue.json";
// A catalogue far larger than this is not one.
inline constexpr std::size_t maxCatalogueBytes = std::size_t{8} << 20;

// Worker thread (blocks within the client's deadlines). Asks the service for the catalogue and, when
// the reply is signed, whole and a JSON array, writes it atomically into `settingsFolder`. The
// client's code; CorvelApiClient::notJson for a reply that is not an array; CorvelApiClient::readFailed
// when the copy could not be written. The copy already there is kept on any failure.
int fetch(CorvelApiClient& client, const juce::File& settingsFolder);

// Any thread: the kept reply, parsed with the same bounds; nothing when there is none or it is not an
// array.
std::optional<juce::var> readCache(const juce::File& settingsFolder);

// Any thread: the kept catalogue's speakers, then the installed voices it does not list
// (mergeSpeakers).
std::vector<SpeakerInformation_V2> loadSpeakers(const juce::File& settingsFolder, const VoiceFolders& folders);
} // namespace CatalogueService
