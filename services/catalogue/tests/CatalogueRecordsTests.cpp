// The catalogue records as the web service's JSON gives them: which keys and types are taken, how
// texts split, which voice library is chosen, how ranges are built, what compares equal, and that
// names from the service that would leave a voice's own folder make the voice not installable.
#include "services/catalogue/CatalogueFolders.h"
#include "services/catalogue/SpeakerInformation_V2.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// JSON literals go through the readFromJson functions of the speaker, voice, vocoder and
// expression records, and the resulting fields are compared with expected values. The helpers
// below wrap a fragment of JSON so that a test writes just the keys it is about: Voice reads one
// entry of "voicefiles", Speaker reads the inside of one "voices" object, and both hand on the
// same Folders. Later tests change or build records in memory to pin down equality and the version
// check. The last test makes a real temporary folder, feeds in names that climb out of it, and
// expects the folder to stay empty.
juce::var Json(const char* text)
{
    // The two-argument parse returns a Result, so a mistyped literal shows up as a failure with
    // its text instead of as an empty record. It takes an object or an array at the top level; a
    // bare null or string needs JSON::fromString.
    juce::var parsed;
    const auto result = juce::JSON::parse(juce::String::fromUTF8(text), parsed);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns a var.
    EXPECT_TRUE(result.wasOk()) << text;
    return parsed;
}

VoiceFolders Folders()
{
    // The path is not created by these tests. It is a known text that the records carry along,
    // compared again where a whole speaker is read.
    return VoiceFolders::forSingers(juce::File("/tmp/voxtrel-records/Singer"));
}

VoiceInformation_V2 Voice(const char* json)
{
    // Reads one "voicefiles" element by itself, so no speaker with a name is needed around it.
    return VoiceInformation_V2::readFromJson(Json(json), Folders());
}

// A speaker entry around the given text of its "voices" object.
SpeakerInformation_V2 Speaker(const juce::String& voices)
{
    // The caller passes the members without the outer braces and places the commas itself. The
    // joined string is a temporary that lives until the end of the full expression, so the raw
    // pointer stays valid while Json copies and parses the text.
    return SpeakerInformation_V2::readFromJson(Json(("{\"voices\": {" + voices + "}}").toRawUTF8()), Folders());
}

std::vector<juce::String> Strings(std::initializer_list<const char*> texts)
{
    // Turns each literal into a juce::String, so both sides of a comparison are the same vector
    // type.
    return {texts.begin(), texts.end()};
}

} // namespace

TEST(CatalogueRecords, AWholeSpeakerEntryIsReadWithItsVoicesVocodersAndExpressions)
{
    // One entry holding an example of each nested part, together with elements that are to be
    // dropped: an unknown key, descriptions with parts missing, a library with another suffix, and
    // a voice that is a plain string.
    const auto speaker = SpeakerInformation_V2::readFromJson(Json(R"({"voices": {
        "speaker": {"name": "Aoi", "speakerinformations": [
            {"language": {"name": "ja"}, "name": "AoiJ", "description": "d-ja"},
            {"language": {"name": "en"}, "name": "Aoi"},
            {"language": {}, "name": "x", "description": "y"},
            {"language": {"name": 7}, "name": 8, "description": true}]},
        "lower_note_number": 48, "upper_note_number": 72, "lower_bpm": 60, "upper_bpm": 180,
        "image": "https://example.com/aoi.png", "language": {"name": "ja_JP"}, "type": {"id": 1},
        "ignored": [1, 2],
        "voicefiles": [{"name": "Aoi.voice", "version": "1.0.0", "hash": "h1", "emotions": "normal;soft",
            "emotion_colors": "#fff", "active_after_this_version": "1.10",
            "voicelibraries": [{"name": "aoi.dylib", "version": "1", "hash": "x"},
                               {"name": "libaoi.so", "version": "2", "hash": "lh"}],
            "vocoderfiles": [{"name": "nv.onnx", "version": "3", "hash": "vh", "label": "main",
                              "vocoderlibraries": {"name": "nv.bin", "version": "4", "hash": "vlh"}}],
            "special_symbols": [{"name": "Breathy", "symbol_group": {"symbols": "br,,h"},
                                 "special_symbol_information": [
                                     {"language": {"name": "en"}, "name": "B", "description": "airy"}]}]},
            "not an object"]}})"),
                                                             Folders());
    EXPECT_EQ(speaker.type, 1);
    EXPECT_EQ(speaker.name, "Aoi");
    EXPECT_EQ(speaker.language, "ja_JP");
    EXPECT_EQ(speaker.image, "https://example.com/aoi.png");
    // Both limits are whole numbers, so they become the start and end of the range unchanged.
    EXPECT_EQ(speaker.noteRange, juce::Range<int>(48, 72));
    EXPECT_EQ(speaker.tempoRange, juce::Range<int>(60, 180));
    // Elements missing a text are skipped; present ones become text whatever their type.
    ASSERT_EQ(speaker.descriptions.size(), 2u);
    EXPECT_EQ(speaker.descriptions[0].language, "ja");
    EXPECT_EQ(speaker.descriptions[0].name, "AoiJ");
    EXPECT_EQ(speaker.descriptions[0].description, "d-ja");
    // This is the fourth element of the list at index 1: the second has no description and the
    // third has no language name, so both were dropped. The numbers 7 and 8 became the texts "7"
    // and "8", unlike the fields of a voice, which stay empty when the value is a number.
    EXPECT_EQ(speaker.descriptions[1].language, "7");
    EXPECT_EQ(speaker.descriptions[1].name, "8");

    // One voice from the object and one from the string after it; the string still takes up a
    // place in the list.
    ASSERT_EQ(speaker.voices.size(), 2u);
    const auto& voice = speaker.voices[0];
    EXPECT_EQ(voice.name, "Aoi.voice");
    EXPECT_EQ(voice.version, "1.0.0");
    EXPECT_EQ(voice.hash, "h1");
    EXPECT_EQ(voice.activeAfterThisVersion, "1.10");
    // The list starts with aoi.dylib, which is passed over for its suffix, and all three library
    // fields come from the second element.
    EXPECT_EQ(voice.libraryName, "libaoi.so");
    EXPECT_EQ(voice.libraryVersion, "2");
    EXPECT_EQ(voice.libraryHash, "lh");
    EXPECT_EQ(voice.emotions, Strings({"normal", "soft"}));
    EXPECT_EQ(voice.emotionColours, Strings({"#fff"}));
    // The folders come from the caller and not from the JSON, so the service has no say in where a
    // voice is kept.
    EXPECT_EQ(voice.folders.singingVoices, Folders().singingVoices);
    ASSERT_EQ(voice.vocoders.size(), 1u);
    EXPECT_EQ(voice.vocoders[0].name, "nv.onnx");
    EXPECT_EQ(voice.vocoders[0].label, "main");
    // Here "vocoderlibraries" is a single object and not a list, and then the name's suffix is not
    // looked at: nv.bin is taken as it is.
    EXPECT_EQ(voice.vocoders[0].libraryName, "nv.bin");
    EXPECT_EQ(voice.vocoders[0].libraryHash, "vlh");
    ASSERT_EQ(voice.specialSymbols.size(), 1u);
    EXPECT_EQ(voice.specialSymbols[0].name, "Breathy");
    // Symbols split at commas, and the gap in "br,,h" stays as an empty second piece.
    EXPECT_EQ(voice.specialSymbols[0].symbols, juce::StringArray({"br", "", "h"}));
    ASSERT_EQ(voice.specialSymbols[0].descriptions.size(), 1u);
    EXPECT_EQ(voice.specialSymbols[0].descriptions[0].description, "airy");
    // An element that is not an object is still a voice, with empty fields.
    EXPECT_TRUE(speaker.voices[1].name.isEmpty());
    EXPECT_TRUE(speaker.voices[1].version.isEmpty());
}

TEST(CatalogueRecords, TextListsKeepEveryPiece)
{
    // Emotions split at semicolons. "a;;b;" gives four pieces, as the separator at the end opens
    // one more empty piece, while a wholly empty text gives no pieces. Spaces and quotes stay in
    // the pieces. Dropping empty pieces would shift the later ones, and colours are matched to
    // emotions by index. A value that is not text, such as 5 or an array, gives an empty list.
    const struct
    {
        const char* json;
        std::vector<juce::String> emotions;
        std::vector<juce::String> colours;
    } cases[]{
        {R"({"emotions": "a;;b;"})", Strings({"a", "", "b", ""}), {}},
        {R"({"emotions": ""})", {}, {}},
        {R"({"emotions": " a ; \"b\""})", Strings({" a ", " \"b\""}), {}},
        {R"({"emotions": 5, "emotion_colors": ["#f00"]})", {}, {}},
        // Fewer colours than emotions stay as they are.
        {R"({"emotions": "a;b;c", "emotion_colors": "#f00"})", Strings({"a", "b", "c"}), Strings({"#f00"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        const auto voice = Voice(c.json);
        EXPECT_EQ(voice.emotions, c.emotions);
        EXPECT_EQ(voice.emotionColours, c.colours);
    }
    // The same rules with a comma as separator. When "symbol_group" is itself a text and not an
    // object, there is nowhere to look for "symbols" and the list stays empty.
    const struct
    {
        const char* json;
        juce::StringArray symbols;
    } symbolCases[]{{R"({"symbol_group": {"symbols": "a,,b,"}})", {"a", "", "b", ""}},
                    {R"({"symbol_group": {"symbols": ""}})", {}},
                    {R"({"symbol_group": {"symbols": 3}})", {}},
                    {R"({"symbol_group": "a,b"})", {}}};
    for (const auto& c : symbolCases)
        EXPECT_EQ(SpecialSymbolInformation::readFromJson(Json(c.json)).symbols, c.symbols) << c.json;
}

TEST(CatalogueRecords, TheLibraryIsTheFirstWholeSharedObject)
{
    // In a list, an element counts when it has all of name, version and hash and its name ends in
    // ".so" in lower case; "a.SO", "a.so.1" and "so" do not match. An element that lacks its hash
    // is passed over, so b.so is found after an incomplete a.so. A single object needs the same
    // three keys but may have another suffix, as a.dylib shows.
    const struct
    {
        const char* libraries;
        const char* name;
        const char* version;
        const char* hash;
    } cases[]{
        {R"([{"name": "a.dylib", "version": "1", "hash": "h1"}, {"name": "a.so", "version": "2", "hash": "h2"}])",
         "a.so", "2", "h2"},
        {R"([{"name": "a.SO", "version": "1", "hash": "h1"}])", "", "", ""},
        {R"([{"name": "a.dll", "version": "1", "hash": "h1"}])", "", "", ""},
        {R"([{"name": "a.so.1", "version": "1", "hash": "h1"}])", "", "", ""},
        {R"([{"name": "so", "version": "1", "hash": "h1"}])", "", "", ""},
        {R"([{"name": "a.so", "version": "1"}, {"name": "b.so", "version": "2", "hash": "h2"}])", "b.so", "2", "h2"},
        // A name that is not text ends the walk with its version and digest and no name.
        {R"([{"name": 5, "version": "1", "hash": "h1"}, {"name": "b.so", "version": "2", "hash": "h2"}])", "", "1",
         "h1"},
        {R"({"name": "a.dylib", "version": "1", "hash": "h1"})", "a.dylib", "1", "h1"},
        {R"({"name": "a.so", "version": "1"})", "", "", ""},
        {R"("a.so")", "", "", ""},
        {R"([])", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.libraries);
        const auto voice =
            Voice((juce::String(R"({"name": "A.voice", "version": "1", "voicelibraries": )") + c.libraries + "}")
                      .toRawUTF8());
        EXPECT_EQ(voice.libraryName, c.name);
        EXPECT_EQ(voice.libraryVersion, c.version);
        EXPECT_EQ(voice.libraryHash, c.hash);
        // Vocoders choose their library by the same rule, so the same table is run through their
        // reader under the key "vocoderlibraries".
        const auto vocoder = VocoderInformation_V2::readFromJson(
            Json((juce::String(R"({"name": "nv", "vocoderlibraries": )") + c.libraries + "}").toRawUTF8()));
        EXPECT_EQ(vocoder.libraryName, c.name);
        EXPECT_EQ(vocoder.libraryHash, c.hash);
    }
    // A digest without a name is no library the voice could load: the voice is unusable.
    EXPECT_FALSE(
        Voice(R"({"name": "A.voice", "version": "1", "voicelibraries": [{"name": 5, "version": "1", "hash": "h"}]})")
            .isInstallable(1));
}

TEST(CatalogueRecords, RangesTypeAndNameFollowTheirTypes)
{
    // A range needs both limits as whole numbers that fit an int. 60.5, "40", true and 5000000000
    // each leave the range at its default of 0 to 0, even though the other limit is usable. With
    // 40 and 30, juce::Range lifts the end to the start, which gives the empty range 40 to 40. The
    // type id follows the same strictness: 1.0 and "1" leave it at 0.
    const struct
    {
        const char* voices;
        juce::Range<int> notes;
        juce::Range<int> tempo;
        int type;
    } cases[]{
        {R"("lower_note_number": 40, "upper_note_number": 30, "lower_bpm": 60, "upper_bpm": 120)",
         {40, 40},
         {60, 120},
         0},
        {R"("lower_bpm": 60.5, "upper_bpm": 120)", {}, {}, 0},
        {R"("lower_bpm": 60)", {}, {}, 0},
        {R"("lower_note_number": "40", "upper_note_number": 50)", {}, {}, 0},
        {R"("lower_note_number": 40, "upper_note_number": 5000000000)", {}, {}, 0},
        {R"("lower_note_number": true, "upper_note_number": 50)", {}, {}, 0},
        {R"("type": {"id": 1})", {}, {}, 1},
        {R"("type": {"id": 2})", {}, {}, 2},
        {R"("type": {"id": "1"})", {}, {}, 0},
        {R"("type": {"id": 1.0})", {}, {}, 0},
        {R"("type": 1)", {}, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.voices);
        // The named speaker is put in front because an entry without one is not read at all, and
        // each case would then compare defaults with defaults.
        const auto speaker = Speaker(juce::String(R"("speaker": {"name": "A"}, )") + c.voices);
        EXPECT_EQ(speaker.noteRange, c.notes);
        EXPECT_EQ(speaker.tempoRange, c.tempo);
        EXPECT_EQ(speaker.type, c.type);
    }

    const char* const voiceFiles = R"("voicefiles": [{"name": "A.voice", "version": "1"}])";
    EXPECT_EQ(Speaker(juce::String(R"("speaker": {"name": "A"}, )") + voiceFiles).voices.size(), 1u);
    // Without a "speaker" that has a "name", nothing is read, not even the voices.
    for (const char* speakerText : {R"("speaker": {}, )", R"("speaker": "A", )", ""})
    {
        // A valid type goes in along with the voice file, so the check for 0 below shows that
        // reading stopped before either was taken.
        const auto speaker = Speaker(juce::String(speakerText) + R"("type": {"id": 1}, )" + voiceFiles);
        EXPECT_TRUE(speaker.voices.empty()) << speakerText;
        EXPECT_EQ(speaker.type, 0) << speakerText;
    }
    // A name that is not text leaves the name empty but reads the rest.
    EXPECT_EQ(Speaker(juce::String(R"("speaker": {"name": 3}, )") + voiceFiles).voices.size(), 1u);
    for (const char* entry : {"null", "[]", "\"x\"", "{}", R"({"voices": null})"})
    {
        // JSON::fromString accepts bare values such as null and "x", which the Json helper would
        // report as a parse failure.
        const auto speaker = SpeakerInformation_V2::readFromJson(juce::JSON::fromString(entry), Folders());
        EXPECT_TRUE(speaker.name.isEmpty() && speaker.voices.empty() && speaker.type == 0) << entry;
    }
    // Texts only as texts: a number leaves the field empty.
    const auto voice = Voice(R"({"name": 1, "version": 2.5, "hash": true, "active_after_this_version": {}})");
    // Numbers, a bool and an object are not turned into text here: a version of 2.5 must not pass
    // for "2.5".
    EXPECT_TRUE(voice.name.isEmpty() && voice.version.isEmpty() && voice.hash.isEmpty() &&
                voice.activeAfterThisVersion.isEmpty());
}

TEST(CatalogueRecords, VoicesCompareByTheirSevenTexts)
{
    // The seven texts are name, version, hash, activeAfterThisVersion and the library's name,
    // version and hash. All seven are filled in, so that changing any one of them makes a
    // difference.
    auto base = Voice(R"({"name": "Aoi.voice", "version": "1.0.0", "hash": "abc", "active_after_this_version": "1.12",
                          "voicelibraries": {"name": "libaoi.so", "version": "1", "hash": "lh"}})");
    auto decorated = base;
    // Emotions, colours, vocoders, expressions and folders differ from here on, and the two
    // records must still be equal.
    decorated.emotions = Strings({"happy"});
    decorated.emotionColours = Strings({"#fff"});
    decorated.vocoders.resize(2);
    decorated.specialSymbols.resize(1);
    decorated.folders = {};
    EXPECT_TRUE(base == decorated);

    // One change for each compared text. The two digests change in letter case alone, which shows
    // that they are compared exactly.
    const std::vector<std::function<void(VoiceInformation_V2&)>> changes{[](auto& v) { v.name = "Aoi2.voice"; },
                                                                         [](auto& v) { v.version = "1.0.1"; },
                                                                         [](auto& v) { v.hash = "ABC"; },
                                                                         [](auto& v) { v.activeAfterThisVersion = ""; },
                                                                         [](auto& v) { v.libraryName = "libaoi2.so"; },
                                                                         [](auto& v) { v.libraryVersion = "2"; },
                                                                         [](auto& v) { v.libraryHash = "LH"; }};
    for (size_t i = 0; i < changes.size(); ++i)
    {
        // A fresh copy for each change; otherwise the first difference would hide whether the
        // later ones count.
        auto other = base;
        changes[i](other);
        EXPECT_FALSE(base == other) << i;
        EXPECT_TRUE(base != other) << i;
    }
}

TEST(CatalogueRecords, IsActiveComparesWithTheProgramVersion)
{
    const struct
    {
        const char* after;
        bool active;
    } cases[]{{"1.12.3", false},   {"1.12", true},   {"1.12.2.1", true}, {"", true},
              {"1.12.2.2", false}, {"1.11.9", true}, {"2", false}};
    for (const auto& c : cases)
    {
        VoiceInformation_V2 voice;
        voice.activeAfterThisVersion = c.after;
        EXPECT_EQ(voice.isActive("1.12.2.1"), c.active) << c.after;
    }
}

TEST(CatalogueRecords, HostileNamesHaveNoFolderAndAreNotInstallable)
{
    // The voices folder sits inside a folder with a random name, so a path that climbs one level
    // still ends in a place that belongs to this test.
    const juce::File voices = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("voxtrel-hostile-" + juce::Uuid().toString())
                                  .getChildFile("Singer");
    ASSERT_TRUE(voices.createDirectory());
    const struct
    {
        const char* name;
        const char* version;
    } cases[]{{"../x.voice", "1"}, {"a/b.voice", "1"}, {"..", "1"}, {"", "1"}, {"", ""}, {"x.voice", "../../.."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " / " + c.version);
        // JSON::toString puts the quotes and escapes around name and version, so any text can be
        // spliced into the literal. The picture address ends in a segment whose slashes are
        // percent-encoded.
        const auto speaker = SpeakerInformation_V2::readFromJson(
            Json((juce::String(R"({"voices": {"speaker": {"name": "Evil"}, "type": {"id": 1},
                   "image": "https://h/..%2F..%2Fx.png", "voicefiles": [{"name": )") +
                  juce::JSON::toString(c.name) + R"(, "version": )" + juce::JSON::toString(c.version) + "}]}}")
                     .toRawUTF8()),
            VoiceFolders::forSingers(voices));
        // Reading does not filter: the voice is in the list with its odd name, and the refusal
        // comes when a folder is asked for.
        ASSERT_EQ(speaker.voices.size(), 1u);
        const auto& voice = speaker.voices[0];
        EXPECT_FALSE(voice.isInstallable(1));
        EXPECT_FALSE(voice.isInstalled(1));
        // getVoiceFolder answers a refusal with an empty File, where CatalogueFolders answers with
        // no value.
        EXPECT_EQ(voice.getVoiceFolder(voices), juce::File());
        EXPECT_FALSE(CatalogueFolders::voiceFolder(voice, voices).has_value());
        EXPECT_FALSE(CatalogueFolders::speakerFolder(speaker, voices).has_value());
        EXPECT_FALSE(CatalogueFolders::speakerPictureFile(speaker, voices).has_value());
    }
    // Nothing was created while asking.
    EXPECT_EQ(voices.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // The parent goes, and not just "Singer", since the parent is the folder with the random name.
    voices.getParentDirectory().deleteRecursively();
}
