// The catalogue of installed voices, read from the records beside them: which records it lists, how a
// saved voice tree is matched against it, and which voice a track without one gets.

#include "services/catalogue/VoiceCatalog.h"

#include "document/Md5.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// A voices folder of its own, removed at the end.
struct Voices
{
    Voices() { folder.createDirectory(); }
    ~Voices() { folder.deleteRecursively(); }

    // Writes the voice file (unless `withFile` is false) and its record, as the build lays voices out.
    void install(const juce::String& speaker, const juce::String& fileName, const juce::String& version,
                 bool withFile = true, const juce::String& language = "ja_JP")
    {
        juce::ValueTree record = InstallVoice(folder, fileName, version, "voice " + fileName.toStdString(), language);
        record.setProperty("CharacterName", speaker, nullptr);
        const juce::File voiceFolder =
            folder.getChildFile(fileName.upToLastOccurrenceOf(".", false, false)).getChildFile(version);
        writeRecord(voiceFolder, record);
        if (!withFile)
            voiceFolder.getChildFile(fileName).deleteFile();
    }
    static void writeRecord(const juce::File& where, const juce::ValueTree& record)
    {
        where.createDirectory();
        ASSERT_TRUE(where.getChildFile("VoiceInformation.xml").replaceWithText(record.toXmlString()));
    }

    juce::File folder = TemporaryFolder().getChildFile("voxtrel-voices-" + juce::Uuid().toString());
};

juce::ValueTree SavedTree(const juce::String& speaker, const juce::String& fileName, const juce::String& version,
                          const juce::String& language = "ja_JP")
{
    juce::ValueTree tree("VoiceInformation");
    tree.setProperty("CharacterName", speaker, nullptr);
    tree.setProperty("VoiceFileName", fileName, nullptr);
    tree.setProperty("Language", language, nullptr);
    tree.setProperty("VoiceVersion", version, nullptr);
    tree.setProperty("VoiceHash", "forged", nullptr);
    return tree;
}

} // namespace

TEST(VoiceCatalog, TheBuildsDefaultRecordResolvesAndIsTheDefaultVoice)
{
    const VoiceCatalog catalog(InstalledVoicesFolder());
    const juce::ValueTree record = DefaultVoiceRecord();
    ASSERT_TRUE(record.isValid());
    ASSERT_EQ(catalog.getSpeakers().size(), 1u);
    const SpeakerInformation_V2& speaker = catalog.getSpeakers().front();
    EXPECT_EQ(speaker.kind, 1);
    EXPECT_EQ(speaker.name, record["CharacterName"].toString());
    ASSERT_EQ(speaker.voices.size(), 1u);
    EXPECT_TRUE(speaker.voices.front().isInstalled(1, catalog.getVoicesFolder()));

    // As a track saves it: without its digest, which the catalogue gives back.
    juce::ValueTree saved = record.createCopy();
    saved.removeProperty("VoiceHash", nullptr);
    const juce::ValueTree resolved = catalog.resolveVoiceTree(saved);
    ASSERT_TRUE(isValidVoiceTree(resolved));
    const juce::File voiceFile = InstalledVoicesFolder()
                                     .getChildFile("Default")
                                     .getChildFile(record["VoiceVersion"].toString())
                                     .getChildFile(record["VoiceFileName"].toString());
    EXPECT_EQ(resolved["VoiceHash"].toString(), Md5::OfFile(voiceFile));

    const juce::ValueTree fallback = catalog.createDefaultVoiceTree();
    ASSERT_TRUE(isValidVoiceTree(fallback));
    for (const char* name : {"CharacterName", "VoiceFileName", "Language", "VoiceVersion", "VoiceHash"})
        EXPECT_EQ(fallback[name].toString(), record[name].toString()) << name;
    EXPECT_EQ(findVoiceInformation(fallback, catalog.getSpeakers()), speaker.voices.front());
}

TEST(VoiceCatalog, ListsOnlyRecordsThatNameTheirOwnSafeFolder)
{
    Voices voices;
    voices.install("Anna", "Anna.voice", "1.10.0");
    voices.install("Anna", "Anna.voice", "1.2.0");
    voices.install("Anna", "AnnaSoft.voice", "1.0.0");
    voices.install("Bert", "Bert.voice", "2.0");
    // Names that would lead out of a voice's own folder, and a record lying in another voice's folder.
    Voices::writeRecord(voices.folder.getChildFile("x").getChildFile("1.0"), SavedTree("Evil", "../x.voice", "1.0"));
    Voices::writeRecord(voices.folder.getChildFile("y").getChildFile("v"), SavedTree("Evil", "y.voice", ".."));
    Voices::writeRecord(voices.folder.getChildFile("z").getChildFile("1.0"), SavedTree("Evil", "Bert.voice", "2.0"));
    voices.folder.getChildFile("w").getChildFile("1.0").getChildFile("VoiceInformation.xml").create();

    const VoiceCatalog catalog(voices.folder);
    ASSERT_EQ(catalog.getSpeakers().size(), 2u);
    const auto& anna = catalog.getSpeakers()[0];
    EXPECT_EQ(anna.name, "Anna");
    std::vector<juce::String> versions;
    for (const auto& voice : anna.voices)
        versions.push_back(voice.version);
    // Oldest first, by the numbers in the version.
    EXPECT_EQ(versions, (std::vector<juce::String>{"1.0.0", "1.2.0", "1.10.0"}));
    EXPECT_EQ(catalog.getSpeakers()[1].name, "Bert");
    ASSERT_EQ(catalog.getSpeakers()[1].voices.size(), 1u);
    EXPECT_NE(catalog.getSpeakers()[1].voices[0].hash, "forged");
}

TEST(VoiceCatalog, ResolvesOnlyTheVoiceATreeNames)
{
    Voices voices;
    voices.install("Anna", "Anna.voice", "1.0.0");
    voices.install("Anna", "Anna.voice", "1.1.0", true, "en_US");
    const VoiceCatalog catalog(voices.folder);

    juce::ValueTree known = SavedTree("Anna", "Anna.voice", "1.0.0");
    const juce::ValueTree resolved = catalog.resolveVoiceTree(known);
    ASSERT_TRUE(resolved.isValid());
    EXPECT_EQ(resolved["VoiceHash"].toString(), catalog.getSpeakers()[0].voices[0].hash);
    EXPECT_NE(resolved["VoiceHash"].toString(), "forged");

    struct Case
    {
        const char* name;
        juce::ValueTree tree;
    };
    const std::vector<Case> unknown{
        {"a version no longer listed", SavedTree("Anna", "Anna.voice", "0.9")},
        {"an unknown voice", SavedTree("Anna", "Other.voice", "1.0.0")},
        {"an unknown speaker", SavedTree("Nobody", "Anna.voice", "1.0.0")},
        {"the speaker in another language", SavedTree("Anna", "Anna.voice", "1.0.0", "en_US")},
        {"another case", SavedTree("anna", "Anna.voice", "1.0.0")},
    };
    for (const auto& c : unknown)
    {
        juce::ValueTree tree = c.tree;
        EXPECT_FALSE(catalog.resolveVoiceTree(tree).isValid()) << c.name;
        // The forged digest is gone from the caller's tree either way.
        EXPECT_FALSE(tree.hasProperty("VoiceHash")) << c.name;
    }
    EXPECT_FALSE(catalog.resolveVoiceTree({}).isValid());
}

TEST(VoiceCatalog, TheDefaultVoiceIsTheFirstSpeakersNewestInstalledOne)
{
    Voices voices;
    EXPECT_FALSE(VoiceCatalog(voices.folder).createDefaultVoiceTree().isValid());
    voices.install("Anna", "Anna.voice", "1.0.0");
    voices.install("Anna", "Anna.voice", "1.1.0");
    voices.install("Anna", "Anna.voice", "1.2.0", false); // listed, not installed
    voices.install("Bert", "Bert.voice", "9.0");
    const juce::ValueTree chosen = VoiceCatalog(voices.folder).createDefaultVoiceTree();
    ASSERT_TRUE(isValidVoiceTree(chosen));
    EXPECT_EQ(chosen["CharacterName"].toString(), "Anna");
    EXPECT_EQ(chosen["VoiceVersion"].toString(), "1.1.0");

    voices.folder.getChildFile("Anna").getChildFile("1.1.0").getChildFile("Anna.voice").deleteFile();
    EXPECT_EQ(VoiceCatalog(voices.folder).createDefaultVoiceTree()["VoiceVersion"].toString(), "1.0.0");
}

TEST(VoiceCatalog, TreeFunctions)
{
    juce::ValueTree full = SavedTree("Anna", "Anna.voice", "1.0.0");
    EXPECT_TRUE(isValidVoiceTree(full));
    for (const char* name : {"CharacterName", "VoiceFileName", "Language", "VoiceVersion"})
    {
        juce::ValueTree without = full.createCopy();
        without.removeProperty(name, nullptr);
        EXPECT_FALSE(isValidVoiceTree(without)) << name;
    }
    juce::ValueTree otherType("Voice");
    otherType.copyPropertiesFrom(full, nullptr);
    EXPECT_FALSE(isValidVoiceTree(otherType));
    EXPECT_FALSE(isValidVoiceTree({}));

    VoiceInformation_V2 voice;
    voice.name = "Anna.voice";
    voice.version = "1.0.0";
    voice.hash = "abc";
    const juce::ValueTree made = makeVoiceInformationTree(voice, "Anna", "ja_JP");
    EXPECT_TRUE(isValidVoiceTree(made));
    EXPECT_EQ(made["VoiceHash"].toString(), "abc");
    EXPECT_FALSE(makeVoiceInformationTree({}, "Anna", "ja_JP").isValid());

    // Every speaker is searched, whatever its kind; name and language are not compared.
    SpeakerInformation_V2 talker;
    talker.kind = 2;
    talker.voices = {voice};
    EXPECT_EQ(findVoiceInformation(SavedTree("Other", "Anna.voice", "1.0.0", "xx"), {talker}), voice);
    EXPECT_FALSE(findVoiceInformation(SavedTree("Anna", "Anna.voice", "2.0"), {talker}).has_value());
    EXPECT_FALSE(findVoiceInformation({}, {talker}).has_value());
}
