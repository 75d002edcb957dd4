#include "services/catalogue/VoiceCatalog.h"

#include "services/catalogue/CatalogueFolders.h"
#include "services/catalogue/SpecialSymbolTable.h"
#include "services/diagnostics/SentryWrapper.h"

#include <voxtrel/BuildConstants.h>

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
const juce::Identifier kNeuralVocoderInformation{"NeuralVocoderInformation"};
const juce::Identifier kSpecialSymbol{"SpecialSymbol"};
const juce::Identifier kEmotionList{"EmotionList"};
const juce::Identifier kEmotion{"Emotion"};

const char* const kRecordFileName = "VoiceInformation.xml";
// A record is a handful of attributes; anything far larger is not one.
constexpr juce::int64 kMaxRecordBytes = 64 * 1024;

juce::ValueTree VocoderList(const VoiceInformation_V2& voice)
{
    juce::ValueTree list(kNeuralVocoderList);
    for (const auto& vocoder : voice.vocoders)
    {
        juce::ValueTree child(kNeuralVocoderInformation);
        child.setProperty("NVFileName", vocoder.name, nullptr);
        child.setProperty("NVLibFileName", vocoder.libraryName, nullptr);
        child.setProperty("NVVersion", vocoder.version, nullptr);
        child.setProperty("NVHash", vocoder.hash, nullptr);
        child.setProperty("NVLibHash", vocoder.libraryHash, nullptr);
        child.setProperty("NVLabel", vocoder.label, nullptr);
        list.appendChild(child, nullptr);
    }
    return list;
}

// An expression without an identifier has no property name to be stored under (an empty name is no
// property and no XML attribute): it is left out and reported once per tree.
juce::ValueTree SpecialSymbols(const VoiceInformation_V2& voice, SentryWrapper* report)
{
    juce::ValueTree symbols(kSpecialSymbol);
    juce::StringArray unknown;
    for (const auto& expression : voice.specialSymbols)
    {
        const juce::Identifier id = getSpecialSymbolIdentifier(expression.name);
        if (id.isNull())
        {
            unknown.add(expression.name.quoted());
            continue;
        }
        juce::Array<juce::var> texts;
        for (const auto& symbol : expression.symbols)
            texts.add(symbol);
        symbols.setProperty(id, texts, nullptr);
    }
    if (!unknown.isEmpty() && report != nullptr)
        report->addBreadcrumb(SentryWrapper::Problem, "Unknown singing expressions of " + voice.name +
                                                          " left out: " + unknown.joinIntoString(", "));
    return symbols;
}

juce::ValueTree Emotions(const VoiceInformation_V2& voice)
{
    juce::ValueTree list(kEmotionList);
    for (size_t i = 0; i < voice.emotions.size(); ++i)
    {
        juce::ValueTree emotion(kEmotion);
        emotion.setProperty("Label", voice.emotions[i], nullptr);
        if (i < voice.emotionColours.size())
            emotion.setProperty("Color", voice.emotionColours[i], nullptr);
        list.appendChild(emotion, nullptr);
    }
    return list;
}

void ReplaceChild(juce::ValueTree& tree, juce::ValueTree child)
{
    const juce::ValueTree existing = tree.getChildWithName(child.getType());
    if (existing.isValid())
        tree.removeChild(existing, nullptr);
    tree.appendChild(child, nullptr);
}

struct Record
{
    juce::String speaker;
    juce::String language;
    VoiceInformation_V2 voice;
};

// What a record tree carries besides the names: its library, vocoders, expressions and emotions.
void ReadRecordChildren(const juce::ValueTree& tree, VoiceInformation_V2& voice)
{
    voice.libraryName = tree[kVoiceLibFileName].toString();
    voice.libraryHash = tree[kVoiceLibHash].toString();
    for (const auto& child : tree.getChildWithName(kNeuralVocoderList))
    {
        VocoderInformation_V2 vocoder;
        vocoder.name = child["NVFileName"].toString();
        vocoder.libraryName = child["NVLibFileName"].toString();
        vocoder.version = child["NVVersion"].toString();
        vocoder.hash = child["NVHash"].toString();
        vocoder.libraryHash = child["NVLibHash"].toString();
        vocoder.label = child["NVLabel"].toString();
        voice.vocoders.push_back(std::move(vocoder));
    }
    const juce::ValueTree symbols = tree.getChildWithName(kSpecialSymbol);
    for (int i = 0; i < symbols.getNumProperties(); ++i)
    {
        const juce::Identifier id = symbols.getPropertyName(i);
        SpecialSymbolInformation expression;
        expression.name = getSpecialSymbolName(id);
        if (expression.name.isEmpty())
            continue;
        // The XML form holds no arrays: the texts are known only from a binary tree.
        if (const auto* texts = symbols[id].getArray())
            for (const auto& text : *texts)
                expression.symbols.add(text.toString());
        voice.specialSymbols.push_back(std::move(expression));
    }
    for (const auto& emotion : tree.getChildWithName(kEmotionList))
    {
        voice.emotions.push_back(emotion["Label"].toString());
        if (emotion.hasProperty("Color") && voice.emotionColours.size() + 1 == voice.emotions.size())
            voice.emotionColours.push_back(emotion["Color"].toString());
    }
}

// The record in `versionFolder`, when it is one and names that very folder.
std::optional<Record> ReadRecord(const juce::File& versionFolder, const VoiceFolders& folders)
{
    const juce::File voicesFolder = folders.voicesOfKind(1);
    const juce::File file = versionFolder.getChildFile(kRecordFileName);
    if (!file.existsAsFile() || file.getSize() > kMaxRecordBytes)
        return std::nullopt;
    const juce::ValueTree tree = juce::ValueTree::fromXml(file.loadFileAsString());
    if (!tree.hasType(kVoiceInformation))
        return std::nullopt;
    Record record{tree[kCharacterName].toString(), tree[kLanguage].toString(), VoiceInformation_V2(folders)};
    record.voice.name = tree[kVoiceFileName].toString();
    record.voice.version = tree[kVoiceVersion].toString();
    record.voice.hash = tree[kVoiceHash].toString();
    record.voice.activeAfterThisVersion = tree[kActiveAfterThisVersion].toString();
    ReadRecordChildren(tree, record.voice);
    if (record.speaker.isEmpty())
        return std::nullopt;
    const auto folder = CatalogueFolders::voiceFolder(record.voice, voicesFolder);
    if (!folder || !CatalogueFolders::isInstallable(record.voice, voicesFolder) || *folder != versionFolder)
        return std::nullopt;
    return record;
}

bool SameVoice(const VoiceInformation_V2& a, const VoiceInformation_V2& b)
{
    return a.name == b.name && a.version == b.version;
}

} // namespace

std::vector<SpeakerInformation_V2> readCatalogueReply(const juce::var& reply, const VoiceFolders& folders)
{
    std::vector<SpeakerInformation_V2> speakers;
    if (const auto* entries = reply.getArray())
        for (const auto& entry : *entries)
            speakers.push_back(SpeakerInformation_V2::readFromJson(entry, folders));
    return speakers;
}

std::vector<SpeakerInformation_V2> readInstalledSpeakers(const VoiceFolders& folders)
{
    const juce::File voicesFolder = folders.voicesOfKind(1);
    if (voicesFolder == juce::File() || !voicesFolder.isDirectory())
        return {};
    std::vector<Record> records;
    for (const auto& stem : voicesFolder.findChildFiles(juce::File::findDirectories, false))
        for (const auto& version : stem.findChildFiles(juce::File::findDirectories, false))
            if (auto record = ReadRecord(version, folders))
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
        if (speakers.empty() || speakers.back().name != record.speaker || speakers.back().language != record.language)
        {
            SpeakerInformation_V2 speaker;
            speaker.type = 1;
            speaker.name = record.speaker;
            speaker.language = record.language;
            speakers.push_back(std::move(speaker));
        }
        speakers.back().voices.push_back(std::move(record.voice));
    }
    return speakers;
}

std::vector<SpeakerInformation_V2> mergeSpeakers(std::vector<SpeakerInformation_V2> merged,
                                                 const std::vector<SpeakerInformation_V2>& installed)
{
    const auto listed = [&merged](const VoiceInformation_V2& voice)
    {
        return std::any_of(merged.begin(), merged.end(),
                           [&voice](const SpeakerInformation_V2& speaker)
                           {
                               return std::any_of(speaker.voices.begin(), speaker.voices.end(),
                                                  [&voice](const auto& other) { return SameVoice(voice, other); });
                           });
    };
    for (const auto& speaker : installed)
    {
        std::vector<VoiceInformation_V2> missing;
        for (const auto& voice : speaker.voices)
            if (!listed(voice))
                missing.push_back(voice);
        if (missing.empty())
            continue;
        auto same =
            std::find_if(merged.begin(), merged.end(),
                         [&speaker](const SpeakerInformation_V2& s) {
                             return s.type == speaker.type && s.name == speaker.name && s.language == speaker.language;
                         });
        if (same == merged.end())
        {
            SpeakerInformation_V2 own = speaker;
            own.voices = std::move(missing);
            merged.push_back(std::move(own));
        }
        else
            same->voices.insert(same->voices.end(), missing.begin(), missing.end());
    }
    return merged;
}

VoiceCatalog::VoiceCatalog(const juce::File& singerFolder)
    : folders(VoiceFolders::forSingers(singerFolder)), speakers(readInstalledSpeakers(folders))
{
}

VoiceCatalog::VoiceCatalog(VoiceFolders voiceFolders, std::vector<SpeakerInformation_V2> list)
    : folders(std::move(voiceFolders)), speakers(std::move(list))
{
}

juce::File VoiceCatalog::getVoicesFolder() const
{
    return folders.voicesOfKind(1);
}

const std::vector<SpeakerInformation_V2>& VoiceCatalog::getSpeakers() const
{
    return speakers;
}

void VoiceCatalog::setSpeakers(std::vector<SpeakerInformation_V2> list)
{
    speakers = std::move(list);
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
                     [&](const SpeakerInformation_V2& s)
                     { return s.type == 1 && !s.voices.empty() && s.name == speakerName && s.language == language; });
    if (speaker == speakers.end())
        return {};
    const juce::String fileName = tree[kVoiceFileName].toString();
    const juce::String version = tree[kVoiceVersion].toString();
    const juce::File base = getVoicesFolder();
    for (const auto& voice : speaker->voices)
    {
        if (voice.name != fileName || voice.version != version || !CatalogueFolders::isInstallable(voice, base))
            continue;
        voice.updateVoiceTree(tree, reporter());
        return tree;
    }
    return {};
}

juce::ValueTree VoiceCatalog::createDefaultVoiceTree() const
{
    const juce::File base = getVoicesFolder();
    for (const auto& speaker : speakers)
    {
        if (speaker.type != 1)
            continue;
        for (auto voice = speaker.voices.rbegin(); voice != speaker.voices.rend(); ++voice)
        {
            // A voice this program may not use would only be refused when it loads.
            if (!voice->isActive(voxtrel::build::editorVersion) || !CatalogueFolders::isInstallable(*voice, base))
                continue;
            const auto file = CatalogueFolders::voiceFile(*voice, base);
            const auto library = CatalogueFolders::libraryFile(*voice, base);
            if (file && file->existsAsFile() && (voice->libraryName.isEmpty() || (library && library->existsAsFile())))
                return createVoiceTree(*voice, speaker.name, speaker.language, reporter());
        }
    }
    return {};
}

void VoiceInformation_V2::updateVoiceTree(juce::ValueTree& tree, SentryWrapper* report) const
{
    tree.setProperty(kVoiceHash, hash, nullptr);
    tree.setProperty(kVoiceLibFileName, libraryName, nullptr);
    tree.setProperty(kVoiceLibHash, libraryHash, nullptr);
    tree.setProperty(kActiveAfterThisVersion, activeAfterThisVersion, nullptr);
    ReplaceChild(tree, VocoderList(*this));
    ReplaceChild(tree, SpecialSymbols(*this, report));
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

juce::ValueTree createVoiceTree(const VoiceInformation_V2& voice, const juce::String& characterName,
                                const juce::String& language, SentryWrapper* report)
{
    juce::ValueTree tree(kVoiceInformation);
    tree.setProperty(kCharacterName, characterName, nullptr);
    tree.setProperty(kVoiceFileName, voice.name, nullptr);
    tree.setProperty(kVoiceLibFileName, voice.libraryName, nullptr);
    tree.setProperty(kLanguage, language, nullptr);
    tree.setProperty(kVoiceVersion, voice.version, nullptr);
    tree.setProperty(kVoiceHash, voice.hash, nullptr);
    tree.setProperty(kVoiceLibHash, voice.libraryHash, nullptr);
    tree.setProperty(kActiveAfterThisVersion, voice.activeAfterThisVersion, nullptr);
    tree.appendChild(VocoderList(voice), nullptr);
    tree.appendChild(SpecialSymbols(voice, report), nullptr);
    tree.appendChild(Emotions(voice), nullptr);
    return tree;
}
