// The catalogue of installed voices, read from the records beside them: which records it lists, how a
// saved voice tree is matched against it, and which voice a track without one gets.

#include "services/catalogue/VoiceCatalog.h"

#include "services/catalogue/SpecialSymbolTable.h"
#include "services/diagnostics/SentryWrapper.h"

#include "document/Md5.h"
#include "document/testing/WrapperTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A voices folder of its own, removed at the end.
struct Voices
{
    // The folder member is already set when the body runs, and its random name keeps tests that
    // run side by side out of each other's voices.
    Voices() { folder.createDirectory(); }
    ~Voices() { folder.deleteRecursively(); }

    // Writes the voice file (unless `withFile` is false) and its record, as the build lays voices out.
    void install(const juce::String& speaker, const juce::String& fileName, const juce::String& version,
                 bool withFile = true, const juce::String& language = "ja_JP")
    {
        // InstallVoice lays down the voice file and hands back the record, which still has to get
        // the wanted speaker name.
        juce::ValueTree record = InstallVoice(folder, fileName, version, "voice " + fileName.toStdString(), language);
        record.setProperty("CharacterName", speaker, nullptr);
        // The layout is the file name without its extension, then the version: "Anna.voice" at
        // 1.0.0 lies in Anna/1.0.0.
        const juce::File voiceFolder =
            folder.getChildFile(fileName.upToLastOccurrenceOf(".", false, false)).getChildFile(version);
        writeRecord(voiceFolder, record);
        // Removing the file after the record is written gives a voice that is listed but not
        // installed.
        if (!withFile)
            voiceFolder.getChildFile(fileName).deleteFile();
    }
    // Static and open to the tests, so that a record can also be put into a folder that does not
    // match its contents. ASSERT needs a function that returns void.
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
    // A digest no voice file has. Where it turns up in a result, the value came from the tree and
    // not from the catalogue.
    tree.setProperty("VoiceHash", "forged", nullptr);
    return tree;
}

} // namespace

TEST(VoiceCatalog, TheBuildsDefaultRecordResolvesAndIsTheDefaultVoice)
{
    // This reads the voices folder that comes with the build and not a folder made by the test, so
    // the one speaker and one voice below depend on what the build installs.
    const VoiceCatalog catalog(InstalledVoicesFolder());
    const juce::ValueTree record = DefaultVoiceRecord();
    ASSERT_TRUE(record.isValid());
    ASSERT_EQ(catalog.getSpeakers().size(), 1u);
    const SpeakerInformation_V2& speaker = catalog.getSpeakers().front();
    EXPECT_EQ(speaker.type, 1);
    EXPECT_EQ(speaker.name, record["CharacterName"].toString());
    ASSERT_EQ(speaker.voices.size(), 1u);
    EXPECT_TRUE(speaker.voices.front().isInstalled(1));

    // As a track saves it: without its digest, which the catalogue gives back.
    juce::ValueTree saved = record.createCopy();
    // The tree is a copy, so the record itself keeps its digest for the comparison with the
    // fallback further down.
    saved.removeProperty("VoiceHash", nullptr);
    const juce::ValueTree resolved = catalog.resolveVoiceTree(saved);
    ASSERT_TRUE(isValidVoiceTree(resolved));
    const juce::File voiceFile = InstalledVoicesFolder()
                                     .getChildFile("Default")
                                     .getChildFile(record["VoiceVersion"].toString())
                                     .getChildFile(record["VoiceFileName"].toString());
    // The digest is compared with the MD5 of the actual file, so the record, the catalogue and the
    // file on disk all have to agree.
    EXPECT_EQ(resolved["VoiceHash"].toString(), Md5::OfFile(voiceFile));

    const juce::ValueTree fallback = catalog.createDefaultVoiceTree();
    ASSERT_TRUE(isValidVoiceTree(fallback));
    for (const char* name : {"CharacterName", "VoiceFileName", "Language", "VoiceVersion", "VoiceHash"})
        EXPECT_EQ(fallback[name].toString(), record[name].toString()) << name;
    // Takes the default tree back to a voice record, which has to be the one the catalogue lists.
    EXPECT_EQ(findVoiceInformation(fallback, catalog.getSpeakers()), speaker.voices.front());
}

TEST(VoiceCatalog, ListsOnlyRecordsThatNameTheirOwnSafeFolder)
{
    Voices voices;
    // Installed out of order on purpose. Sorted as text, 1.10.0 would come before 1.2.0; by
    // numbers, 2 comes before 10 and it is last. AnnaSoft.voice has a folder of its own but names
    // the same speaker, so its 1.0.0 joins Anna's voices.
    voices.install("Anna", "Anna.voice", "1.10.0");
    voices.install("Anna", "Anna.voice", "1.2.0");
    voices.install("Anna", "AnnaSoft.voice", "1.0.0");
    voices.install("Bert", "Bert.voice", "2.0");
    // Names that would lead out of a voice's own folder, and a record lying in another voice's folder.
    Voices::writeRecord(voices.folder.getChildFile("x").getChildFile("1.0"), SavedTree("Evil", "../x.voice", "1.0"));
    // The record lies in y/v but gives ".." as its version, so name and version do not lead back
    // to where it was found.
    Voices::writeRecord(voices.folder.getChildFile("y").getChildFile("v"), SavedTree("Evil", "y.voice", ".."));
    // This record names a voice that does exist, Bert 2.0, but lies in z/1.0. Taking it would list
    // the voice again under "Evil", with the digest "forged".
    Voices::writeRecord(voices.folder.getChildFile("z").getChildFile("1.0"), SavedTree("Evil", "Bert.voice", "2.0"));
    // An empty record file, which cannot be parsed, must be passed over without stopping the scan.
    voices.folder.getChildFile("w").getChildFile("1.0").getChildFile("VoiceInformation.xml").create();

    const VoiceCatalog catalog(voices.folder);
    // Anna and Bert alone: no speaker called "Evil" has come from the four odd records.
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
    // Installed in another language, so the case below that asks for 1.0.0 in en_US fails although
    // that version and that language are both present under Anna, just not together.
    voices.install("Anna", "Anna.voice", "1.1.0", true, "en_US");
    const VoiceCatalog catalog(voices.folder);

    juce::ValueTree known = SavedTree("Anna", "Anna.voice", "1.0.0");
    const juce::ValueTree resolved = catalog.resolveVoiceTree(known);
    ASSERT_TRUE(resolved.isValid());
    // The digest has to be that of the listed voice, and the next check rules out that the saved
    // one was simply passed through.
    EXPECT_EQ(resolved["VoiceHash"].toString(), catalog.getSpeakers()[0].voices[0].hash);
    EXPECT_NE(resolved["VoiceHash"].toString(), "forged");

    struct Case
    {
        const char* name;
        juce::ValueTree tree;
    };
    // Each tree differs from an installed voice in one respect: version, file name, speaker,
    // language, or the letter case of the speaker.
    const std::vector<Case> unknown{
        {"a version no longer listed", SavedTree("Anna", "Anna.voice", "0.9")},
        {"an unknown voice", SavedTree("Anna", "Other.voice", "1.0.0")},
        {"an unknown speaker", SavedTree("Nobody", "Anna.voice", "1.0.0")},
        {"the speaker in another language", SavedTree("Anna", "Anna.voice", "1.0.0", "en_US")},
        {"another case", SavedTree("anna", "Anna.voice", "1.0.0")},
    };
    for (const auto& c : unknown)
    {
        // A ValueTree is a handle on shared data, so this is the same tree as the one in the
        // table, and what resolving removes from it can be seen through this handle.
        juce::ValueTree tree = c.tree;
        EXPECT_FALSE(catalog.resolveVoiceTree(tree).isValid()) << c.name;
        // The forged digest is gone from the caller's tree either way.
        EXPECT_FALSE(tree.hasProperty("VoiceHash")) << c.name;
    }
    // A tree that is not valid has nothing to look up and gives an invalid one back.
    EXPECT_FALSE(catalog.resolveVoiceTree({}).isValid());
}

TEST(VoiceCatalog, TheDefaultVoiceIsTheFirstSpeakersNewestInstalledOne)
{
    Voices voices;
    // With no voices at all there is no default, and an invalid tree says so.
    EXPECT_FALSE(VoiceCatalog(voices.folder).createDefaultVoiceTree().isValid());
    voices.install("Anna", "Anna.voice", "1.0.0");
    voices.install("Anna", "Anna.voice", "1.1.0");
    voices.install("Anna", "Anna.voice", "1.2.0", false); // listed, not installed
    voices.install("Bert", "Bert.voice", "9.0");
    // The catalogue is built after the installs, since it lists what the folder holds when it
    // reads it.
    const juce::ValueTree chosen = VoiceCatalog(voices.folder).createDefaultVoiceTree();
    ASSERT_TRUE(isValidVoiceTree(chosen));
    EXPECT_EQ(chosen["CharacterName"].toString(), "Anna");
    // 1.2.0 is newer but has no file, so 1.1.0 is next. Bert's 9.0 does not come into it: the
    // order of speakers goes before the version.
    EXPECT_EQ(chosen["VoiceVersion"].toString(), "1.1.0");

    voices.folder.getChildFile("Anna").getChildFile("1.1.0").getChildFile("Anna.voice").deleteFile();
    // With the file of 1.1.0 gone, the choice falls back within Anna to 1.0.0 before any other
    // speaker is tried.
    EXPECT_EQ(VoiceCatalog(voices.folder).createDefaultVoiceTree()["VoiceVersion"].toString(), "1.0.0");
}

TEST(VoiceCatalog, TreeFunctions)
{
    juce::ValueTree full = SavedTree("Anna", "Anna.voice", "1.0.0");
    EXPECT_TRUE(isValidVoiceTree(full));
    // Each of these four properties is needed by itself: a copy with just that one removed is no
    // longer valid.
    for (const char* name : {"CharacterName", "VoiceFileName", "Language", "VoiceVersion"})
    {
        juce::ValueTree without = full.createCopy();
        without.removeProperty(name, nullptr);
        EXPECT_FALSE(isValidVoiceTree(without)) << name;
    }
    // The same properties under another type name, so it is the type alone that makes the tree
    // invalid.
    juce::ValueTree otherType("Voice");
    otherType.copyPropertiesFrom(full, nullptr);
    EXPECT_FALSE(isValidVoiceTree(otherType));
    EXPECT_FALSE(isValidVoiceTree({}));

    VoiceInformation_V2 voice;
    voice.name = "Anna.voice";
    voice.version = "1.0.0";
    voice.hash = "abc";
    const juce::ValueTree made = createVoiceTree(voice, "Anna", "ja_JP");
    EXPECT_TRUE(isValidVoiceTree(made));
    EXPECT_EQ(made["VoiceHash"].toString(), "abc");

    // Every speaker is searched, whatever its kind; name and language are not compared.
    SpeakerInformation_V2 talker;
    // A type other than 1 marks the speaker as no singer, and resolveVoiceTree would pass it over.
    talker.type = 2;
    talker.voices = {voice};
    // Speaker "Other" and language "xx" match nothing in the list, and the voice is still found by
    // file name and version.
    EXPECT_EQ(findVoiceInformation(SavedTree("Other", "Anna.voice", "1.0.0", "xx"), {talker}), voice);
    EXPECT_FALSE(findVoiceInformation(SavedTree("Anna", "Anna.voice", "2.0"), {talker}).has_value());
    EXPECT_FALSE(findVoiceInformation({}, {talker}).has_value());
}

namespace
{

// A catalogue built in code over a singers' folder of its own, as the service would list it.
struct Listed
{
    Listed() { folder.createDirectory(); }
    ~Listed() { folder.deleteRecursively(); }

    // Builds the record in memory and, when `installed` is set, the matching files on disk. No
    // VoiceInformation.xml is written, so the voice reaches a catalogue just through the list
    // passed to it.
    VoiceInformation_V2 voice(const juce::String& name, const juce::String& version, bool installed,
                              const juce::String& library = {}, bool libraryInstalled = true) const
    {
        VoiceInformation_V2 v(VoiceFolders::forSingers(folder));
        v.name = name;
        v.version = version;
        // The digest is built from name and version, so two versions of one voice can be told
        // apart: "h-A.voice-1.0.0" and "h-A.voice-1.1.0".
        v.hash = "h-" + name + "-" + version;
        v.libraryName = library;
        // Set just along with a library name, because a library digest without a name makes a
        // voice impossible to install.
        if (library.isNotEmpty())
            v.libraryHash = "lh-" + library;
        if (installed)
        {
            const juce::File where =
                folder.getChildFile(name.upToLastOccurrenceOf(".", false, false)).getChildFile(version);
            // An empty file will do: whether a voice counts as installed depends on the file being
            // there, and the made-up digest is not compared with it.
            EXPECT_TRUE(where.getChildFile(name).create().wasOk());
            // With `libraryInstalled` false the record names a library that is missing from disk,
            // which makes the voice not installed although its own file is there.
            if (library.isNotEmpty() && libraryInstalled)
            {
                EXPECT_TRUE(where.getChildFile(library).create().wasOk());
            }
        }
        return v;
    }
    // Type 1 is a singer and the default; tests pass 2 for a talker.
    static SpeakerInformation_V2 speaker(const juce::String& name, std::vector<VoiceInformation_V2> voices,
                                         int type = 1, const juce::String& language = "ja_JP")
    {
        SpeakerInformation_V2 s;
        s.type = type;
        s.name = name;
        s.language = language;
        s.voices = std::move(voices);
        return s;
    }
    VoiceCatalog catalog(std::vector<SpeakerInformation_V2> speakers) const
    {
        // The speakers are handed over as they are, in the given order, so a test can use orders
        // and duplicates that a folder scan might not give.
        return VoiceCatalog(VoiceFolders::forSingers(folder), std::move(speakers));
    }

    juce::File folder =
        TemporaryFolder().getChildFile("voxtrel-listed-" + juce::Uuid().toString()).getChildFile("Singer");
};

// Notes what a tree operation reports.
struct Breadcrumbs : SentryWrapper
{
    // Collects the lines in memory, so a test can count them and read their text.
    void writeLine(const juce::String& line) override { lines.add(line); }
    juce::StringArray lines;
};

// Keeps the order of the children, so comparing the result checks the order as well as the
// presence.
juce::StringArray ChildTypes(const juce::ValueTree& tree)
{
    juce::StringArray types;
    for (const auto& child : tree)
        types.add(child.getType().toString());
    return types;
}

// As with the children, the order counts here.
juce::StringArray PropertyNames(const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add(tree.getPropertyName(i).toString());
    return names;
}

} // namespace

TEST(VoiceCatalog, AVoiceTreeHoldsTheWholeRecord)
{
    VoiceInformation_V2 voice;
    voice.name = "Aoi.voice";
    voice.version = "1.0.0";
    voice.hash = "h";
    voice.activeAfterThisVersion = "1.10";
    voice.libraryName = "libaoi.so";
    voice.libraryVersion = "7";
    voice.libraryHash = "lh";
    // Three emotions but two colours: the colour goes by index, so the third emotion gets none.
    voice.emotions = {"normal", "soft", ""};
    voice.emotionColours = {"#fff", "#000"};
    voice.vocoders.resize(1);
    voice.vocoders[0].name = "nv.onnx";
    voice.vocoders[0].libraryName = "libnv.so";
    voice.vocoders[0].version = "2";
    voice.vocoders[0].hash = "nh";
    voice.vocoders[0].libraryHash = "nlh";
    voice.vocoders[0].label = "main";
    voice.specialSymbols.resize(3);
    voice.specialSymbols[0].name = "Breathy";
    voice.specialSymbols[0].symbols = {"br", "h"};
    // Differs from the table's "Breathy" in letter case alone, which is enough for it to be
    // unknown.
    voice.specialSymbols[1].name = "breathy";
    voice.specialSymbols[2].name = "Whisper";

    Breadcrumbs report;
    const juce::ValueTree tree = createVoiceTree(voice, "Aoi", "ja_JP", &report);
    // The names are compared in order. There are eight, and the library's version "7" is not among
    // them: a voice tree has no property for it.
    EXPECT_EQ(PropertyNames(tree),
              juce::StringArray({"CharacterName", "VoiceFileName", "VoiceLibFileName", "Language", "VoiceVersion",
                                 "VoiceHash", "VoiceLibHash", "ActiveAfterThisVersion"}));
    EXPECT_EQ(tree["VoiceLibFileName"].toString(), "libaoi.so");
    EXPECT_EQ(tree["VoiceLibHash"].toString(), "lh");
    EXPECT_EQ(tree["ActiveAfterThisVersion"].toString(), "1.10");
    EXPECT_EQ(ChildTypes(tree), juce::StringArray({"NeuralVocoderList", "SpecialSymbol", "EmotionList"}));

    const auto vocoder = tree.getChildWithName("NeuralVocoderList").getChild(0);
    // All six vocoder texts are carried over, each under its own property name.
    EXPECT_EQ(PropertyNames(vocoder),
              juce::StringArray({"NVFileName", "NVLibFileName", "NVVersion", "NVHash", "NVLibHash", "NVLabel"}));
    EXPECT_EQ(vocoder["NVLibHash"].toString(), "nlh");

    // An expression the table does not know has no property name: left out, reported once.
    const auto symbols = tree.getChildWithName("SpecialSymbol");
    EXPECT_EQ(PropertyNames(symbols), juce::StringArray({"SpecialSymbolBreathy", "SpecialSymbolWhisper"}));
    // getArray gives a null pointer when the value is not an array, so this must hold before the
    // pointer is followed.
    ASSERT_NE(symbols["SpecialSymbolBreathy"].getArray(), nullptr);
    EXPECT_EQ(*symbols["SpecialSymbolBreathy"].getArray(), (juce::Array<juce::var>{"br", "h"}));
    // An expression without symbols still gets its property, holding an empty array.
    EXPECT_EQ(symbols["SpecialSymbolWhisper"].getArray()->size(), 0);
    // Three expressions went in and one line came out, naming the one that was left out.
    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_TRUE(report.lines[0].contains("\"breathy\"")) << report.lines[0];
    EXPECT_TRUE(createVoiceTree(voice, "Aoi", "ja_JP").isValid()); // without a report, silently

    const auto emotions = tree.getChildWithName("EmotionList");
    ASSERT_EQ(emotions.getNumChildren(), 3);
    EXPECT_EQ(emotions.getChild(1)["Label"].toString(), "soft");
    EXPECT_EQ(emotions.getChild(1)["Color"].toString(), "#000");
    // The property is missing altogether here, not set to an empty text.
    EXPECT_FALSE(emotions.getChild(2).hasProperty("Color"));

    // Every property is set, empty ones included.
    const juce::ValueTree empty = createVoiceTree({}, {}, {});
    // The tree is valid although the texts in it are empty: validity asks whether the properties
    // are there, not what they hold.
    EXPECT_EQ(empty.getNumProperties(), 8);
    EXPECT_TRUE(isValidVoiceTree(empty));
}

TEST(VoiceCatalog, ResolvingRefreshesTheTreeFromTheFirstMatchingSinger)
{
    Listed listed;
    // Not installed, neither voice nor library. Resolving goes by the list alone, so the files may
    // be missing.
    auto aoi = listed.voice("Aoi.voice", "1.0.0", false, "libaoi.so");
    aoi.vocoders.resize(1);
    aoi.vocoders[0].name = "nv.onnx";
    aoi.specialSymbols.resize(1);
    aoi.specialSymbols[0].name = "Soft";
    aoi.specialSymbols[0].symbols = {"s"};
    auto shadow = listed.voice("Aoi.voice", "2.0.0", false);
    auto talkerVoice = listed.voice("Talk.voice", "1", true);
    // The order of these speakers matters. The talker named Aoi is skipped for its type, the
    // second Aoi matches by name and language, and the search ends with that speaker, so version
    // 2.0.0 under the third Aoi is out of reach.
    const VoiceCatalog catalog = listed.catalog({
        Listed::speaker("Aoi", {listed.voice("Old.voice", "1", false)}, 2), // a talker of the same name
        Listed::speaker("Aoi", {aoi}),
        Listed::speaker("Aoi", {shadow}), // the same name and language again: never searched
        Listed::speaker("Tom", {talkerVoice}, 2),
    });

    // As a track saved it: the order of createVoiceTree, with a digest of its own.
    juce::ValueTree saved = createVoiceTree(aoi, "Aoi", "ja_JP");
    saved.setProperty("VoiceHash", "forged", nullptr);
    // Both lists are taken out and put back in a stale form: an empty vocoder list, and an
    // expression whose array has become a text. That also moves them behind "EmotionList".
    saved.removeChild(saved.getChildWithName("SpecialSymbol"), nullptr);
    saved.removeChild(saved.getChildWithName("NeuralVocoderList"), nullptr);
    saved.appendChild(juce::ValueTree("NeuralVocoderList"), nullptr);
    saved.appendChild(juce::ValueTree("SpecialSymbol").setProperty("SpecialSymbolSoft", "[Array]", nullptr), nullptr);
    // The catalogue's voice has no emotions, so this single child shows whether resolving touches
    // the list: replacing it would leave none.
    saved.getChildWithName("EmotionList")
        .appendChild(juce::ValueTree("Emotion").setProperty("Label", "kept", nullptr), nullptr);
    const juce::ValueTree resolved = catalog.resolveVoiceTree(saved);
    ASSERT_TRUE(resolved.isValid());
    // Comparing two ValueTrees asks whether they are the same underlying tree and not whether
    // their contents match, so an equal copy would fail here.
    EXPECT_EQ(resolved, saved) << "the caller's own tree";
    EXPECT_EQ(resolved["VoiceHash"].toString(), aoi.hash);
    EXPECT_EQ(resolved["VoiceLibFileName"].toString(), "libaoi.so");
    EXPECT_EQ(resolved["VoiceLibHash"].toString(), "lh-libaoi.so");
    EXPECT_EQ(ChildTypes(resolved), juce::StringArray({"EmotionList", "NeuralVocoderList", "SpecialSymbol"}));
    EXPECT_EQ(resolved.getChildWithName("EmotionList").getNumChildren(), 1) << "left as it was";
    // The list was put in empty, so its one child has come from the catalogue.
    EXPECT_EQ(resolved.getChildWithName("NeuralVocoderList").getNumChildren(), 1);
    // Expressions a text form lost come back from the catalogue.
    const auto* soft = resolved.getChildWithName("SpecialSymbol")["SpecialSymbolSoft"].getArray();
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(*soft, juce::Array<juce::var>{"s"});

    const struct
    {
        const char* what;
        juce::ValueTree tree;
    } unresolved[]{
        {"a version no longer listed", SavedTree("Aoi", "Aoi.voice", "0.9")},
        {"the second speaker's voice", SavedTree("Aoi", "Aoi.voice", "2.0.0")},
        {"a talker's voice", SavedTree("Tom", "Talk.voice", "1")},
    };
    for (const auto& c : unresolved)
    {
        juce::ValueTree tree = c.tree;
        // SavedTree sets no library properties. They are added so that the checks below can see
        // them being removed along with the digest.
        tree.setProperty("VoiceLibFileName", "lib.so", nullptr).setProperty("VoiceLibHash", "x", nullptr);
        EXPECT_FALSE(catalog.resolveVoiceTree(tree).isValid()) << c.what;
        for (const char* gone : {"VoiceHash", "VoiceLibFileName", "VoiceLibHash"})
            EXPECT_FALSE(tree.hasProperty(gone)) << c.what << " " << gone;
    }
    // findVoiceInformation searches every speaker, talkers and shadowed ones included.
    EXPECT_EQ(findVoiceInformation(SavedTree("x", "Talk.voice", "1"), catalog.getSpeakers()), talkerVoice);
    EXPECT_EQ(findVoiceInformation(SavedTree("x", "Aoi.voice", "2.0.0"), catalog.getSpeakers()), shadow);
}

TEST(VoiceCatalog, TheDefaultIsTheFirstSingersLastUsableInstalledVoice)
{
    // Within the first singer with an installed voice, the search runs from the end of the voices
    // and takes the first one that is usable. The folder's name is the file name up to its last
    // dot: "plain" has no dot and keeps its whole name, so it is found in plain/3, while ".x"
    // leaves nothing to name a folder with and gives no default.
    const struct
    {
        const char* what;
        // A function and not a ready list, because making the records also makes the files, and
        // they have to lie in the folder of the case being run.
        std::function<std::vector<SpeakerInformation_V2>(const Listed&)> speakers;
        const char* file; // nullptr: no default
        const char* version;
    } cases[]{
        {"both installed: the later",
         [](const Listed& l) {
             return std::vector{
                 Listed::speaker("A", {l.voice("A.voice", "1.0.0", true), l.voice("A.voice", "1.1.0", true)})};
         },
         "A.voice", "1.1.0"},
        {"only the earlier installed",
         [](const Listed& l) {
             // 1.1.0 is listed last but has no file, so the search moves back to 1.0.0.
             return std::vector{
                 Listed::speaker("A", {l.voice("A.voice", "1.0.0", true), l.voice("A.voice", "1.1.0", false)})};
         },
         "A.voice", "1.0.0"},
        {"the library file missing",
         [](const Listed& l)
         {
             // The file of version 1.1.0 exists but its library does not, which rules it out in
             // the same way as a missing voice.
             return std::vector{Listed::speaker(
                 "A", {l.voice("A.voice", "1.0.0", true), l.voice("A.voice", "1.1.0", true, "liba.so", false)})};
         },
         "A.voice", "1.0.0"},
        {"the library file present",
         [](const Listed& l)
         { return std::vector{Listed::speaker("A", {l.voice("A.voice", "1.1.0", true, "liba.so")})}; },
         "A.voice", "1.1.0"},
        {"a name without an extension",
         [](const Listed& l) { return std::vector{Listed::speaker("A", {l.voice("plain", "3", true)})}; }, "plain",
         "3"},
        {"a name that is all extension",
         [](const Listed& l) { return std::vector{Listed::speaker("A", {l.voice(".x", "1", true)})}; }, nullptr,
         nullptr},
        {"a talker first",
         [](const Listed& l)
         {
             // The talker's voice is installed and comes first, but its type 2 keeps it from
             // becoming a track's default.
             return std::vector{Listed::speaker("T", {l.voice("T.voice", "1", true)}, 2),
                                Listed::speaker("A", {l.voice("A.voice", "1", true)})};
         },
         "A.voice", "1"},
        {"a newer editor needed",
         [](const Listed& l)
         {
             auto newer = l.voice("A.voice", "2", true);
             // Above the version of the running program, so the voice is not active and the older
             // one is chosen although both are installed.
             newer.activeAfterThisVersion = "99.0";
             return std::vector{Listed::speaker("A", {l.voice("A.voice", "1", true), newer})};
         },
         "A.voice", "1"},
        {"hostile names whose plain joins exist",
         [](const Listed& l)
         {
             // Makes the file that a plain join would reach: x followed by ../x/1 leads back to
             // x/1, where x.voice now exists. The version still has to be refused, for its form
             // and not for want of a file.
             l.folder.getChildFile("x").getChildFile("1").getChildFile("x.voice").create();
             auto climbing = l.voice("x.voice", "1", false);
             climbing.version = "../x/1";
             auto empty = l.voice("e.voice", "1", false);
             empty.name = empty.version = "";
             return std::vector{Listed::speaker("A", {climbing, empty})};
         },
         nullptr, nullptr},
        {"nothing installed",
         [](const Listed& l) { return std::vector{Listed::speaker("A", {l.voice("A.voice", "1", false)})}; }, nullptr,
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so files made for one cannot count as installed in the next.
        Listed listed;
        const auto catalog = listed.catalog(c.speakers(listed));
        const juce::ValueTree chosen = catalog.createDefaultVoiceTree();
        if (c.file == nullptr)
        {
            EXPECT_FALSE(chosen.isValid());
            continue;
        }
        ASSERT_TRUE(isValidVoiceTree(chosen));
        EXPECT_EQ(chosen["VoiceFileName"].toString(), c.file);
        EXPECT_EQ(chosen["VoiceVersion"].toString(), c.version);
        // The tree has to lead back to a record in the same list, and that record has to be
        // installed with its file where getVoiceFolder says.
        const auto found = findVoiceInformation(chosen, catalog.getSpeakers());
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(found->isInstalled(1));
        EXPECT_EQ(found->getVoiceFolder(listed.folder).getChildFile(found->name).existsAsFile(), true);
    }
}

TEST(VoiceCatalog, TheSpecialSymbolTableLooksUpBothWays)
{
    const auto table = getSpecialSymbolTable();
    ASSERT_EQ(table.size(), 14u);
    EXPECT_EQ(table.front().first.toString(), "SpecialSymbolBreathy");
    EXPECT_EQ(table.back().second, "Whisper");
    // Since each pair is found from both sides, no name and no identifier can stand in the table
    // twice with different partners.
    for (const auto& [id, name] : table)
    {
        EXPECT_EQ(getSpecialSymbolIdentifier(name), id);
        EXPECT_EQ(getSpecialSymbolName(id), name);
    }
    // The lookup minds letter case, and a name that is not in the table gives a null identifier
    // instead of a made-up one.
    EXPECT_TRUE(getSpecialSymbolIdentifier("breathy").isNull());
    EXPECT_TRUE(getSpecialSymbolIdentifier("").isNull());
    EXPECT_TRUE(getSpecialSymbolName("SpecialSymbolUnknown").isEmpty());
}

TEST(VoiceCatalog, TheServiceListComesFirstAndInstalledVoicesJoinIt)
{
    Voices voices;
    // Anna 1.0.0 is also in the reply below, while 0.5 and Bert are known from disk alone, which
    // covers a shared voice, an extra voice and an extra speaker.
    voices.install("Anna", "Anna.voice", "1.0.0");
    voices.install("Anna", "Anna.voice", "0.5");
    voices.install("Bert", "Bert.voice", "2.0");
    const VoiceFolders folders = VoiceFolders::forSingers(voices.folder);
    const auto reply = juce::JSON::parse(R"([
        {"voices": {"speaker": {"name": "Zoe"}, "type": {"id": 1}, "language": {"name": "ja_JP"},
                    "voicefiles": [{"name": "Zoe.voice", "version": "1", "hash": "z"}]}},
        {"voices": {"speaker": {"name": "Anna"}, "type": {"id": 1}, "language": {"name": "ja_JP"},
                    "voicefiles": [{"name": "Anna.voice", "version": "1.0.0", "hash": "service"},
                                   {"name": "Anna.voice", "version": "2.0.0", "hash": "new"}]}}])");
    const auto service = readCatalogueReply(reply, folders);
    ASSERT_EQ(service.size(), 2u);
    // A reply that is not an array gives no speakers.
    EXPECT_TRUE(readCatalogueReply(juce::var("x"), folders).empty());
    EXPECT_EQ(service[0].voices[0].folders.singingVoices, voices.folder.getFullPathName());

    // The service's list comes first and keeps its order. Anna 1.0.0 is in both and appears once,
    // 0.5 is added behind 2.0.0 without sorting by version, and Bert follows as a new speaker at
    // the end.
    const VoiceCatalog catalog(folders, mergeSpeakers(service, readInstalledSpeakers(folders)));
    std::vector<juce::String> listed;
    for (const auto& speaker : catalog.getSpeakers())
        for (const auto& voice : speaker.voices)
            listed.push_back(speaker.name + " " + voice.version + " " + (voice.isInstalled(1) ? "installed" : "-"));
    // The service's digest wins for a voice both list; an installed voice it does not list joins its speaker.
    EXPECT_EQ(listed, (std::vector<juce::String>{"Zoe 1 -", "Anna 1.0.0 installed", "Anna 2.0.0 -",
                                                 "Anna 0.5 installed", "Bert 2.0 installed"}));
    // The installed file has a digest of its own, so this value shows which of the two records was
    // kept.
    EXPECT_EQ(catalog.getSpeakers()[1].voices[0].hash, "service");
    // Installed Anna 1.0.0 resolves; the service-only voice resolves too, its files are not looked for.
    juce::ValueTree tree = SavedTree("Anna", "Anna.voice", "2.0.0");
    EXPECT_EQ(catalog.resolveVoiceTree(tree)["VoiceHash"].toString(), "new");
    // Zoe is first in the list but has nothing installed, so the search goes on to Anna.
    EXPECT_EQ(catalog.createDefaultVoiceTree()["CharacterName"].toString(), "Anna");
}
