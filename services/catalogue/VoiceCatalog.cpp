#include "services/catalogue/VoiceCatalog.h"

#include "services/catalogue/CatalogueFolders.h"

#include <algorithm>
#include <tuple>

namespace
{

const juce::Identifier kVoiceInformation{"VoiceInformation"};
const juce::Identifier kCharacterName{"CharacterName"};
const juce::Identifier kVoiceFileName{"VoiceFileName"};
const juce::Identifier kVoiceLibFileName{"VoiceLibFileName"};
const juce::Identifier kLanguage{"Language"};
const juce::Identifier kVoiceVersion{"VoiceVersion"};
const juce::Identifier kVoiceHash{"VoiceHash"};
const juce::Identifier kVoiceLibHash{"VoiceLibHash"};
const juce::Identifier kActiveAfterThisVersion{"ActiveAfterThisVersion"};
const juce::Identifier kNeuralVocoderList{"NeuralVocoderList"};
const juce::Identifier kSpecialSymbol{"SpecialSymbol"};

const char* const kRecordFileName = "VoiceInformation.xml";
// A record is a handful of attributes; anything far larger is not one.
constexpr juce::int64 kMaxRecordBytes = 64 * 1024;

// The record's vocoders and expressions: the records carry none yet, so both children stay empty.
// A child the tree already has is emptied where it stands, so that a stored tree read back keeps its
// children's order and writes the same bytes again.
void AppendCatalogueChildren(juce::ValueTree& tree)
{
    for (const auto& type : {kNeuralVocoderList, kSpecialSymbol})
    {
        juce::ValueTree existing = tree.getChildWithName(type);
        if (existing.isValid())
        {
            existing.removeAllChildren(nullptr);
            existing.removeAllProperties(nullptr);
        }
        else
            tree.appendChild(juce::ValueTree(type), nullptr);
    }
}

struct Record
{
    juce::String speaker;
    juce::String language;
    VoiceInformation_V2 voice;
};

// The record in `versionFolder`, when it is one and names that very folder.
std::optional<Record> ReadRecord(const juce::File& versionFolder, const juce::File& voicesFolder)
{
    const juce::File file = versionFolder.getChildFile(kRecordFileName);
    if (!file.existsAsFile() || file.getSize() > kMaxRecordBytes)
        return std::nullopt;
    const juce::ValueTree tree = juce::ValueTree::fromXml(file.loadFileAsString());
    if (!tree.hasType(kVoiceInformation))
        return std::nullopt;
    Record record;
    record.speaker = tree[kCharacterName].toString();
    record.language = tree[kLanguage].toString();
    record.voice.name = tree[kVoiceFileName].toString();
    record.voice.version = tree[kVoiceVersion].toString();
    record.voice.hash = tree[kVoiceHash].toString();
    record.voice.active_after_this_version = tree[kActiveAfterThisVersion].toString();
    if (record.speaker.isEmpty())
        return std::nullopt;
    const auto folder = CatalogueFolders::voiceFolder(record.voice, voicesFolder);
    if (!folder || !CatalogueFolders::voiceFile(record.voice, voicesFolder) || *folder != versionFolder)
        return std::nullopt;
    return record;
}

std::vector<SpeakerInformation_V2> ReadSpeakers(const juce::File& voicesFolder)
{
    std::vector<Record> records;
    for (const auto& stem : voicesFolder.findChildFiles(juce::File::findDirectories, false))
        for (const auto& version : stem.findChildFiles(juce::File::findDirectories, false))
            if (auto record = ReadRecord(version, voicesFolder))
                records.push_back(std::move(*record));

    // The folder walk has no order of its own: speakers by name and language, voices oldest first.
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b)
              {
                  return std::make_tuple(a.speaker, a.language) < std::make_tuple(b.speaker, b.language) ||
                         (a.speaker == b.speaker && a.language == b.language &&
                          (a.voice.version.compareNatural(b.voice.version) < 0 ||
                           (a.voice.version == b.voice.version && a.voice.name < b.voice.name)));
              });
    std::vector<SpeakerInformation_V2> speakers;
    for (auto& record : records)
    {
        if (speakers.empty() || speakers.back().name != record.speaker ||
            speakers.back().languageName != record.language)
        {
            SpeakerInformation_V2 speaker;
            speaker.is_valid = true;
            speaker.kind = 1;
            speaker.name = record.speaker;
            speaker.languageName = record.language;
            speakers.push_back(std::move(speaker));
        }
        speakers.back().voices.push_back(std::move(record.voice));
    }
    return speakers;
}

} // namespace

VoiceCatalog::VoiceCatalog(juce::File folder) : voicesFolder(std::move(folder)), speakers(ReadSpeakers(voicesFolder)) {}

juce::File VoiceCatalog::getVoicesFolder() const
{
    return voicesFolder;
}

const std::vector<SpeakerInformation_V2>& VoiceCatalog::getSpeakers() const
{
    return speakers;
}

juce::ValueTree VoiceCatalog::resolveVoiceTree(const juce::ValueTree& voiceTree) const
{
    if (!voiceTree.isValid())
        return {};
    juce::ValueTree tree = voiceTree;
    // A digest from a saved state is never trusted: only the catalogue's is.
    for (const auto& name : {kVoiceHash, kVoiceLibFileName, kVoiceLibHash})
        tree.removeProperty(name, nullptr);

    const juce::String speakerName = tree[kCharacterName].toString();
    const juce::String language = tree[kLanguage].toString();
    const auto speaker =
        std::find_if(speakers.begin(), speakers.end(),
                     [&](const SpeakerInformation_V2& s) {
                         return s.kind == 1 && !s.voices.empty() && s.name == speakerName && s.languageName == language;
                     });
    if (speaker == speakers.end())
        return {};
    const juce::String fileName = tree[kVoiceFileName].toString();
    const juce::String version = tree[kVoiceVersion].toString();
    for (const auto& voice : speaker->voices)
    {
        if (voice.name != fileName || voice.version != version)
            continue;
        tree.setProperty(kVoiceHash, voice.hash, nullptr);
        tree.setProperty(kVoiceLibFileName, juce::String(), nullptr);
        tree.setProperty(kVoiceLibHash, juce::String(), nullptr);
        tree.setProperty(kActiveAfterThisVersion, voice.active_after_this_version, nullptr);
        AppendCatalogueChildren(tree);
        return tree;
    }
    return {};
}

juce::ValueTree VoiceCatalog::createDefaultVoiceTree() const
{
    for (const auto& speaker : speakers)
    {
        if (speaker.kind != 1)
            continue;
        for (auto voice = speaker.voices.rbegin(); voice != speaker.voices.rend(); ++voice)
        {
            const auto file = CatalogueFolders::voiceFile(*voice, voicesFolder);
            if (file && file->existsAsFile())
                return makeVoiceInformationTree(*voice, speaker.name, speaker.languageName);
        }
    }
    return {};
}

bool isValidVoiceTree(const juce::ValueTree& tree)
{
    return tree.isValid() && tree.hasType(kVoiceInformation) && tree.hasProperty(kCharacterName) &&
           tree.hasProperty(kVoiceFileName) && tree.hasProperty(kLanguage) && tree.hasProperty(kVoiceVersion);
}

std::optional<VoiceInformation_V2> findVoiceInformation(const juce::ValueTree& tree,
                                                        const std::vector<SpeakerInformation_V2>& speakers)
{
    if (!tree.isValid())
        return std::nullopt;
    const juce::String fileName = tree[kVoiceFileName].toString();
    const juce::String version = tree[kVoiceVersion].toString();
    for (const auto& speaker : speakers)
        for (const auto& voice : speaker.voices)
            if (voice.name == fileName && voice.version == version)
                return voice;
    return std::nullopt;
}

juce::ValueTree makeVoiceInformationTree(const VoiceInformation_V2& voice, const juce::String& speakerName,
                                         const juce::String& speakerLanguage)
{
    if (voice.name.isEmpty() || voice.version.isEmpty())
        return {};
    juce::ValueTree tree(kVoiceInformation);
    tree.setProperty(kCharacterName, speakerName, nullptr);
    tree.setProperty(kVoiceFileName, voice.name, nullptr);
    tree.setProperty(kVoiceLibFileName, juce::String(), nullptr);
    tree.setProperty(kLanguage, speakerLanguage, nullptr);
    tree.setProperty(kVoiceVersion, voice.version, nullptr);
    tree.setProperty(kVoiceHash, voice.hash, nullptr);
    tree.setProperty(kVoiceLibHash, juce::String(), nullptr);
    tree.setProperty(kActiveAfterThisVersion, voice.active_after_this_version, nullptr);
    AppendCatalogueChildren(tree);
    return tree;
}
