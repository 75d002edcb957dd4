// Where catalogue records live under a voices folder, and what is refused: names and versions from the
// web service that would reach outside a voice's own folder, links leading out, and picture addresses
// whose last segment is not a plain picture file name.
#include "services/catalogue/CatalogueFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{

// A fresh folder under ${TMPDIR:-/tmp} holding "voices" and a sentinel beside it; removed at the end.
struct VoicesFolder
{
    VoicesFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        root = juce::File(tmp != nullptr && *tmp != 0 ? tmp : "/tmp")
                   .getChildFile("voxtrel-catalogue-" + juce::Uuid().toString());
        voices = root.getChildFile("voices");
        EXPECT_TRUE(voices.createDirectory());
    }
    ~VoicesFolder() { root.deleteRecursively(); }

    // The file at the plain joined path, whatever the parts hold, as a careless reader would look.
    juce::File plainPath(const juce::String& name, const juce::String& version) const
    {
        const auto stem = name.upToLastOccurrenceOf(".", false, false);
        return juce::File(voices.getFullPathName() + "/" + stem + "/" + version + "/" + name);
    }

    juce::File root, voices;
};

// A record whose singers and talkers both live in `voices`.
VoiceInformation_V2 voice(const char* name, const char* version, const juce::File& voices = {})
{
    VoiceFolders folders;
    folders.singingVoices = folders.speakingVoices = voices.getFullPathName();
    VoiceInformation_V2 v(folders);
    v.name = name;
    v.version = version;
    return v;
}

} // namespace

TEST(CatalogueFolders, VoiceFoldersAndInstallation)
{
    VoicesFolder folder;
    const auto good = voice("Aoi.voice", "1.0.0", folder.voices);
    EXPECT_FALSE(good.isInstalled(1));
    const auto file = folder.voices.getChildFile("Aoi/1.0.0/Aoi.voice");
    ASSERT_TRUE(file.create());
    EXPECT_EQ(CatalogueFolders::voiceFolder(good, folder.voices), folder.voices.getChildFile("Aoi/1.0.0"));
    EXPECT_EQ(CatalogueFolders::voiceFile(good, folder.voices), file);
    EXPECT_TRUE(good.isInstalled(1));
    EXPECT_TRUE(good.isInstalled(2));
    EXPECT_FALSE(good.isInstalled(0));
    EXPECT_FALSE(good.isInstalled(3));
    // A folder of the voice's name is not its file.
    ASSERT_TRUE(file.deleteFile() && file.createDirectory());
    EXPECT_FALSE(good.isInstalled(1));
}

TEST(CatalogueFolders, HostileNamesAndVersionsHaveNoFolder)
{
    VoicesFolder folder;
    const struct
    {
        const char* name;
        const char* version;
    } cases[]{{"../x.voice", "1"}, {"a/b.voice", "1"},  {".voice", "1"},  {"x.voice", ".."},
              {"x.voice", ""},     {"x.voice", "1\\2"}, {"x.voice", "."}, {"x\n.voice", "1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " / " + c.version);
        const auto v = voice(c.name, c.version, folder.voices);
        // The file a careless join would find exists, so only the rule keeps the record out.
        const auto plain = folder.plainPath(c.name, c.version);
        if (!plain.existsAsFile())
            plain.create();
        EXPECT_FALSE(CatalogueFolders::voiceFolder(v, folder.voices).has_value());
        EXPECT_FALSE(CatalogueFolders::voiceFile(v, folder.voices).has_value());
        EXPECT_FALSE(v.isInstalled(1));
    }
}

TEST(CatalogueFolders, FolderLinkedOutsideIsRefused)
{
    VoicesFolder folder;
    const auto outside = folder.root.getChildFile("elsewhere");
    ASSERT_TRUE(outside.getChildFile("1/Evil.voice").create());
    ASSERT_TRUE(outside.createSymbolicLink(folder.voices.getChildFile("Evil"), true));
    const auto v = voice("Evil.voice", "1", folder.voices);
    EXPECT_FALSE(CatalogueFolders::voiceFolder(v, folder.voices).has_value());
    EXPECT_FALSE(v.isInstalled(1));
    // The voices folder itself is never inside itself.
    EXPECT_FALSE(CatalogueFolders::liesStrictlyInside(folder.voices, folder.voices));
    EXPECT_TRUE(CatalogueFolders::liesStrictlyInside(folder.voices.getChildFile("a"), folder.voices));
}

TEST(CatalogueFolders, PictureFileIsTheAddressLastPlainSegment)
{
    VoicesFolder folder;
    SpeakerInformation_V2 speaker;
    speaker.voices = {voice("Old.voice", "1"), voice("Aoi.voice", "2")};
    const struct
    {
        const char* address;
        const char* file; // under voices/Aoi, or nullptr for none
    } cases[]{{"https://example.com/img/aoi.png?sig=1/2", "aoi.png"},
              {"https://example.com/img/a%20b.JPG", "a b.JPG"},
              {"https://example.com/p.jpeg", "p.jpeg"},
              {"https://example.com/p.svg", "p.svg"},
              {"https://example.com/img/..", nullptr},
              {"https://example.com/img/%2e%2e", nullptr},
              {"https://example.com/img/a%2Fb.png", nullptr},
              {"https://example.com/img/a%5Cb.png", nullptr},
              {"https://example.com/img/pic.exe", nullptr},
              {"https://example.com/img/", nullptr},
              {"", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        speaker.image = c.address;
        const auto file = CatalogueFolders::speakerPictureFile(speaker, folder.voices);
        if (c.file == nullptr)
            EXPECT_FALSE(file.has_value());
        else
            EXPECT_EQ(file, folder.voices.getChildFile("Aoi").getChildFile(c.file));
    }
    speaker.image = "https://example.com/p.png";
    speaker.voices = {voice("../x.voice", "1")};
    EXPECT_FALSE(CatalogueFolders::speakerPictureFile(speaker, folder.voices).has_value());
    speaker.voices.clear();
    EXPECT_FALSE(CatalogueFolders::speakerPictureFile(speaker, folder.voices).has_value());
}

TEST(CatalogueFolders, LibrariesAndVocodersMustBeWholeAndPlain)
{
    VoicesFolder folder;
    auto base = voice("Aoi.voice", "1.0.0", folder.voices);
    ASSERT_TRUE(folder.voices.getChildFile("Aoi/1.0.0/Aoi.voice").create());
    EXPECT_TRUE(base.isInstalled(1));
    const struct
    {
        const char* what;
        std::function<void(VoiceInformation_V2&)> change;
        bool installable;
    } cases[]{
        {"a library beside the voice", [](auto& v) { v.libraryName = "libaoi.so"; }, true},
        {"a library climbing out", [](auto& v) { v.libraryName = "../libaoi.so"; }, false},
        {"a digest without a library name", [](auto& v) { v.libraryHash = "abc"; }, false},
        {"a version without a library name", [](auto& v) { v.libraryVersion = "1"; }, false},
        {"a plain vocoder",
         [](auto& v)
         {
             v.vocoders.resize(1);
             v.vocoders[0].name = "nv.onnx";
         },
         true},
        {"a vocoder without a name", [](auto& v) { v.vocoders.resize(1); }, false},
        {"a vocoder climbing out",
         [](auto& v)
         {
             v.vocoders.resize(1);
             v.vocoders[0].name = "..";
         },
         false},
        {"a vocoder library digest without a name",
         [](auto& v)
         {
             v.vocoders.resize(1);
             v.vocoders[0].name = "nv.onnx";
             v.vocoders[0].libraryHash = "abc";
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto v = base;
        c.change(v);
        EXPECT_EQ(v.isInstallable(1), c.installable);
        EXPECT_EQ(v.getVoiceFolder(folder.voices) != juce::File(), c.installable);
    }
    // The library's file counts: missing, the voice is not installed.
    auto withLibrary = base;
    withLibrary.libraryName = "libaoi.so";
    EXPECT_FALSE(withLibrary.isInstalled(1));
    ASSERT_TRUE(folder.voices.getChildFile("Aoi/1.0.0/libaoi.so").create());
    EXPECT_TRUE(withLibrary.isInstalled(1));
    EXPECT_FALSE(withLibrary.isInstalled(3));
    // A record without folders is installed nowhere.
    EXPECT_FALSE(voice("Aoi.voice", "1.0.0").isInstalled(1));
}
