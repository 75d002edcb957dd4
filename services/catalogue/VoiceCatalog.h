#pragma once
// The program's voice catalogue: its speakers in the order their source lists them and the folders its
// voices live in, and the "VoiceInformation" trees a song track loads its voice with.
//
// A tree is built from a catalogue voice by createVoiceTree: the texts "CharacterName",
// "VoiceFileName", "VoiceLibFileName", "Language", "VoiceVersion", "VoiceHash", "VoiceLibHash" and
// "ActiveAfterThisVersion" in that order, then the children "NeuralVocoderList" (one
// "NeuralVocoderInformation" per vocoder), "SpecialSymbol" (one array of symbol texts per singing
// expression, under the expression's identifier) and "EmotionList" (one "Emotion" per emotion).
//
// The speakers come from the service's catalogue (readCatalogueReply) merged with the records that
// lie beside the installed voices (readInstalledSpeakers), so an offline start still lists both. A
// voice whose names are not safe (VoiceInformation_V2::isInstallable) is listed but never resolved
// nor chosen as the default.
//
// The list is set by the constructor and replaced only by setSpeakers, on the message thread; the
// const members may be called from any thread while no replacement can run (the standalone program
// reads and replaces it on the message thread alone).

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

class SentryWrapper;

class VoiceCatalog
{
public:
    // The installed voices of the singers' folder alone (the vocoders in its "vocoder" folder).
    // Message thread; reads the folder.
    explicit VoiceCatalog(const juce::File& singerFolder);
    // Any thread.
    VoiceCatalog(VoiceFolders folders, std::vector<SpeakerInformation_V2> speakers);

    // Where a tree built from an expression the special-symbol table does not know is reported: the
    // holder is read at each use and may hold null. Message thread, before the catalogue is shared.
    void setReport(SentryWrapper* const* holder) { report = holder; }

    // The singers' folder. Any thread.
    juce::File getVoicesFolder() const;
    const VoiceFolders& getFolders() const { return folders; }
    // The list object itself outlives every replacement, so a reference to it stays valid.
    const std::vector<SpeakerInformation_V2>& getSpeakers() const;
    // Replaces the list (a newer catalogue arrived). Message thread.
    void setSpeakers(std::vector<SpeakerInformation_V2> list);

    // The given tree refreshed from the catalogue voice it names: the first singing speaker with its
    // "CharacterName" and "Language", and that speaker's first installable voice with its
    // "VoiceFileName" and "VoiceVersion". Invalid when nothing matches. The caller's tree loses
    // "VoiceHash", "VoiceLibFileName" and "VoiceLibHash" in either case (trees are shared handles):
    // only the catalogue's digests are trusted. The voice's files are not looked for. Any thread.
    juce::ValueTree resolveVoiceTree(const juce::ValueTree& voiceTree) const;
    // A new tree of the first singing speaker's last listed voice that is installed and that this
    // program may use; invalid when there is none. Any thread; reads the disk.
    juce::ValueTree createDefaultVoiceTree() const;

private:
    SentryWrapper* reporter() const { return report != nullptr ? *report : nullptr; }

    VoiceFolders folders;
    std::vector<SpeakerInformation_V2> speakers;
    SentryWrapper* const* report = nullptr;
};

// The speakers of the service's catalogue reply, an array of speaker entries, in its order; none when
// the reply is not an array. Any thread.
std::vector<SpeakerInformation_V2> readCatalogueReply(const juce::var& reply, const VoiceFolders& folders);

// The voices whose "VoiceInformation.xml" record lies in their own folder under the singers' folder,
// as speakers of kind 1 by name and language, each with its voices oldest first. A record whose names
// have no safe folder, or that lies in another voice's folder, is left out. Any thread; reads the disk.
std::vector<SpeakerInformation_V2> readInstalledSpeakers(const VoiceFolders& folders);

// The service's speakers in its order, then each installed voice the service does not list: beside
// the service's speaker of the same kind, name and language, or under a speaker of its own. Any thread.
std::vector<SpeakerInformation_V2> mergeSpeakers(std::vector<SpeakerInformation_V2> service,
                                                 const std::vector<SpeakerInformation_V2>& installed);

// The tree has the type "VoiceInformation" and all of "CharacterName", "VoiceFileName", "Language" and
// "VoiceVersion", whatever their values. Any thread.
bool isValidVoiceTree(const juce::ValueTree& tree);

// A copy of the first voice, over every speaker of any kind, whose name and version equal the tree's
// "VoiceFileName" and "VoiceVersion"; nothing for an invalid tree or when none does. Any thread.
std::optional<VoiceInformation_V2> findVoiceInformation(const juce::ValueTree& tree,
                                                        const std::vector<SpeakerInformation_V2>& speakers);

// A new "VoiceInformation" tree of the voice, with `characterName` and `language` (normally the
// speaker's). An expression the special-symbol table does not know is left out, with one breadcrumb to
// `report` when given. Any thread.
juce::ValueTree createVoiceTree(const VoiceInformation_V2& voice, const juce::String& characterName,
                                const juce::String& language, SentryWrapper* report = nullptr);
