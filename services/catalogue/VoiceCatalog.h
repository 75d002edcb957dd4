#pragma once
// The program's list of installed voices and their folder, and the "VoiceInformation" trees a song
// track loads its voice with. Until the web catalogue exists the list is read from the
// "VoiceInformation.xml" records that lie beside the installed voices (<voices>/<stem>/<version>/):
// each record is one voice of a singing speaker (kind 1) named by its "CharacterName", and its
// "VoiceHash" is the trusted digest. A record whose names have no safe folder (CatalogueFolders.h),
// or that does not lie in the folder it names, is not listed.
//
// The list is read once by the constructor (message thread) and never changes afterwards, so every
// const member may be called from any thread.

#include "services/catalogue/SpeakerInformation_V2.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

class VoiceCatalog
{
public:
    // Message thread; reads the folder.
    explicit VoiceCatalog(juce::File voicesFolder);

    // Any thread.
    juce::File getVoicesFolder() const;
    // Speakers in name order, each with its voices oldest first. Any thread.
    const std::vector<SpeakerInformation_V2>& getSpeakers() const;

    // The given tree refreshed from the catalogue voice it names (same "CharacterName" and
    // "Language" of a singing speaker, same "VoiceFileName" and "VoiceVersion"): its digest comes from
    // the catalogue. Invalid when nothing matches. The caller's tree loses "VoiceHash",
    // "VoiceLibFileName" and "VoiceLibHash" in either case (trees are shared handles). The voice's
    // files are not looked for. Any thread.
    juce::ValueTree resolveVoiceTree(const juce::ValueTree& voiceTree) const;
    // A new tree of the first singing speaker's newest voice whose file exists; invalid when no voice
    // is installed. Any thread; reads the disk.
    juce::ValueTree createDefaultVoiceTree() const;

private:
    juce::File voicesFolder;
    std::vector<SpeakerInformation_V2> speakers;
};

// The tree has the type "VoiceInformation" and all of "CharacterName", "VoiceFileName", "Language" and
// "VoiceVersion", whatever their values. Any thread.
bool isValidVoiceTree(const juce::ValueTree& tree);

// A copy of the first voice, over every speaker of any kind, whose name and version equal the tree's
// "VoiceFileName" and "VoiceVersion"; nothing for an invalid tree or when none does. Any thread.
std::optional<VoiceInformation_V2> findVoiceInformation(const juce::ValueTree& tree,
                                                        const std::vector<SpeakerInformation_V2>& speakers);

// A new "VoiceInformation" tree of the voice, with the speaker's name and language; invalid when the
// voice has no name or version. Any thread.
juce::ValueTree makeVoiceInformationTree(const VoiceInformation_V2& voice, const juce::String& speakerName,
                                         const juce::String& speakerLanguage);
