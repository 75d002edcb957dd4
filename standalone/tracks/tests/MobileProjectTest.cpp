// Mobile projects both ways: the tree's identifiers and content, the audio carried as 16-bit FLAC and
// unpacked beside the solution under a fresh name, the offset through the tempo map, and imports that
// fail rolled back whole, with forged byte counts refused before anything is reserved.

// The paced-playback test replaces the allocation functions for this executable; here only the counters.
#define VOXTREL_ALLOCATION_COUNTING_SHARED

#include "standalone/tracks/MobileProject.h"
#include "document/testing/MonoWav.h"
#include "engine/testing/AllocationCounting.h"
#include "standalone/tracks/tests/ImportFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace mp = mobile_project;

// The 4800 samples last 0.1 s at 48000 Hz. The phase comes from i * i % 977, so for i = 32 it is
// 1024 % 977 = 47 and the sample is 12000 * sin(0.47), about 5434. The 12000 peak stays inside the
// 16-bit range, and the result is the same on each call, so tests can call this again to get the
// expected samples.
std::vector<std::int16_t> SourceSamples()
{
    std::vector<std::int16_t> samples(4800);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(std::lround(12000.0 * std::sin(0.01 * static_cast<double>(i * i % 977))));
    return samples;
}

// The samples of a FLAC file at 16 bits; empty when it cannot be read as such.
std::vector<std::int16_t> FlacSamples(const juce::File& file)
{
    juce::FlacAudioFormat format;
    // The reader takes over the released stream, and the true argument has the format delete it if
    // opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr || reader->bitsPerSample != 16 || reader->numChannels != 1)
        return {};
    // JUCE hands fixed-point samples over as 32-bit integers scaled to the full range, whatever
    // the file's depth. A stored 12000 arrives as 12000 * 65536, and the shift by 16 below brings
    // it back exactly.
    std::vector<int> wide(static_cast<size_t>(reader->lengthInSamples));
    int* channels[] = {wide.data()};
    reader->read(channels, 1, 0, static_cast<int>(wide.size()), false);
    std::vector<std::int16_t> samples;
    for (const int sample : wide)
        samples.push_back(static_cast<std::int16_t>(sample >> 16));
    return samples;
}

struct MobileFixture : ImportFixture
{
    MobileFixture()
    {
        // Non-fatal checks here, because GoogleTest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(root.createDirectory());
        wav = root.getChildFile("source.wav");
        EXPECT_TRUE(document_testing::WriteMonoWav16(wav.getFullPathName().toStdString(), SourceSamples(), 48000));
        // Stands for the folder of the solution being imported into; unpacked audio is looked for
        // in a "<name>_Audio" folder inside it.
        solution = root.getChildFile("D");
        solution.createDirectory();
    }
    ~MobileFixture() { root.deleteRecursively(); }

    // A song track of two notes and an audio track at -3.3 dB with the WAV at `offset` seconds.
    void AddSongAndAudio(double offset)
    {
        // The song becomes track 0 and the audio track 1, the indices that Export and its callers
        // rely on. A fatal check below leaves this helper but not the test that called it.
        AddSong({60, 62});
        TrackRecord audio;
        audio.type = TrackRecord::AudioTrack;
        audio.volume = -3.3;
        ASSERT_TRUE(controller->AddTrackToGraph(1, audio));
        ASSERT_TRUE(controller->GetAudioTrackProcessor(1)->AddEvent(wav.getFullPathName(), Seconds{offset}));
    }
    // Exports song track 0 together with one event of an audio track; passing -1 for both leaves
    // the audio out.
    juce::ValueTree Export(int audioTrack, int event)
    {
        juce::ValueTree tree;
        controller->ExportMobileProjectData(0, audioTrack, event, tree);
        return tree;
    }
    // Empty when the folder is missing as well as when it holds no files, so a test for "nothing
    // left behind" accepts either.
    juce::Array<juce::File> AudioFiles(const juce::String& name) const
    {
        return solution.getChildFile(name + "_Audio").findChildFiles(juce::File::findFiles, false);
    }

    // The random part keeps the folders of separate fixtures apart, so the destructor's recursive
    // delete removes nothing of another's.
    juce::File root = TemporaryFolder().getChildFile("mobile-" + juce::Uuid().toString());
    juce::File wav, solution;
};

} // namespace

TEST(MobileProject, AudioTextsWithAForgedCountAreRefusedBeforeAnythingIsReserved)
{
    juce::MemoryBlock bytes("fLaC and some bytes", 19);
    // JUCE writes the byte count in decimal, a dot, then 6 bits per character: 19 bytes are 152
    // bits, so "19." is followed by 26 characters.
    const juce::String good = bytes.toBase64Encoding();
    juce::MemoryBlock decoded;
    ASSERT_TRUE(mp::DecodeAudioText(good, decoded));
    EXPECT_EQ(decoded, bytes);

    // The characters without their count, so that a forged count can be put in front of a genuine
    // payload. "99.ABCDEFGH" is the plain shortage: eight characters carry 48 bits, six bytes,
    // nowhere near 99.
    const juce::String after = good.fromFirstOccurrenceOf(".", false, false);
    for (const juce::String& text : {"-1." + after, "2000000000." + after, juce::String("99.ABCDEFGH"), "0." + after,
                                     "+19." + after, "1 9." + after, "." + after, after, juce::String()})
    {
        // Lives for one text, so the bytes counted belong to that single refusal.
        hvsinger2::test::CountedAllocations counted;
        EXPECT_FALSE(mp::DecodeAudioText(text, decoded)) << text;
        // The limit grows with the text and not with the count it claims. "2000000000." plus 26
        // characters is 37 long, which allows 4 * 37 + 1024 = 1172 bytes; reserving the claimed
        // two billion would fail at once.
        EXPECT_LE(counted.Bytes(), static_cast<std::uint64_t>(4 * text.length() + 1024)) << text;
    }
    // The largest count the characters allow.
    EXPECT_TRUE(mp::DecodeAudioText("9.ABCDEFGH", decoded));
    // The same eight characters were refused above with 99. Here the block takes the size that the
    // text declares.
    EXPECT_EQ(decoded.getSize(), 9u);
}

TEST(MobileProject, TheExportedTreeHasExactlyTheMobileEditionsIdentifiers)
{
    MobileFixture f;
    f.AddSongAndAudio(2.0);
    const juce::ValueTree tree = f.Export(1, 0);
    EXPECT_EQ(tree.getType().toString(), "MobileSongEditor");
    ASSERT_EQ(tree.getNumChildren(), 2);
    const juce::ValueTree singer = tree.getChild(0);
    const juce::ValueTree audio = tree.getChild(1);
    EXPECT_EQ(singer.getType().toString(), "MobileSinger");
    ASSERT_EQ(singer.getNumProperties(), 1);
    // Names are compared as literal text and by position, the "Modile" spelling included; renaming
    // or reordering a property in the exporter fails here.
    EXPECT_EQ(singer.getPropertyName(0).toString(), "ModileSingerData");
    ASSERT_NE(singer["ModileSingerData"].getBinaryData(), nullptr);
    EXPECT_TRUE(ImportFixture::Read(*singer["ModileSingerData"].getBinaryData()).hasType("StateInformation"));
    EXPECT_EQ(audio.getType().toString(), "MobileAudio");
    ASSERT_EQ(audio.getNumProperties(), 3);
    EXPECT_EQ(audio.getPropertyName(0).toString(), "ModileOffset");
    EXPECT_EQ(audio.getPropertyName(1).toString(), "ModileVolume");
    EXPECT_EQ(audio.getPropertyName(2).toString(), "ModileAudioData");
    EXPECT_TRUE(audio["ModileOffset"].isInt());
    // Ticks, not seconds: at 120 BPM two seconds are 4 quarter notes of 960 ticks, 3840.
    EXPECT_EQ(static_cast<int>(audio["ModileOffset"]), 3840);
    // The volume passes through a float on its way out, so the stored double is the widened -3.3f,
    // about -3.29999995, and would not equal the double -3.3.
    EXPECT_EQ(static_cast<double>(audio["ModileVolume"]), static_cast<double>(-3.3f));
    EXPECT_TRUE(audio["ModileAudioData"].isString());
}

TEST(MobileProject, WithoutAnEventOrItsFileOnlyTheSongTravels)
{
    MobileFixture f;
    f.AddSongAndAudio(1.0);
    const juce::ValueTree songOnly = f.Export(-1, -1);
    ASSERT_EQ(songOnly.getNumChildren(), 1);
    EXPECT_EQ(songOnly.getChild(0).getType().toString(), "MobileSinger");
    // The event still names the old path, so the file is gone when the second export runs.
    ASSERT_TRUE(f.wav.moveFileTo(f.root.getChildFile("moved.wav")));
    const juce::ValueTree moved = f.Export(1, 0);
    const juce::ValueTree audio = moved.getChildWithName("MobileAudio");
    ASSERT_TRUE(audio.isValid());
    // Offset and volume come from the track and survive the missing file: 1 s at 120 BPM is 1920
    // ticks. The audio text alone is left out.
    EXPECT_EQ(static_cast<int>(audio["ModileOffset"]), 1920);
    EXPECT_TRUE(audio.hasProperty("ModileVolume"));
    EXPECT_FALSE(audio.hasProperty("ModileAudioData"));

    // Both shapes import alike: a MobileAudio child without audio data makes no track, just as no
    // child at all.
    for (const juce::ValueTree& project : {songOnly, moved})
    {
        ImportFixture g;
        g.controller->ImportMobileProjectData(project, "demo", f.solution, false);
        ASSERT_EQ(g.Tracks(), 1);
        EXPECT_EQ(g.controller->GetTrackRecords()[0].name, "demo");
        EXPECT_EQ(g.controller->GetTrackRecords()[0].type, TrackRecord::SongTrack);
        EXPECT_EQ(g.Notes(0), 2);
        EXPECT_EQ(g.controller->GetUndoManager().getUndoDescription(), "Load hvmsln");
    }
}

TEST(MobileProject, ImportedAudioIsUnpackedBesideTheSolutionUnderAFreshNameAsTheSourceSamples)
{
    MobileFixture f;
    f.AddSongAndAudio(2.0);
    const juce::ValueTree project = f.Export(1, 0);
    ImportFixture g;
    g.controller->ImportMobileProjectData(project, "demo", f.solution, false);
    // The same project and name again: the second import must add its own file and not reuse or
    // overwrite the first.
    g.controller->ImportMobileProjectData(project, "demo", f.solution, false);
    ASSERT_EQ(g.Tracks(), 4);
    const juce::Array<juce::File> files = f.AudioFiles("demo");
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);
    for (int k = 0; k < 2; ++k)
    {
        // Each import adds the song and then its audio, so the audio tracks are 1 and 3.
        const TrackRecord& record = g.controller->GetTrackRecords()[static_cast<size_t>(2 * k + 1)];
        EXPECT_EQ(record.type, TrackRecord::AudioTrack);
        EXPECT_EQ(record.name, "demo");
        EXPECT_EQ(record.volume, static_cast<double>(-3.3f));
        const auto event = g.controller->GetAudioTrackProcessor(2 * k + 1)->GetEventInfo(0);
        ASSERT_TRUE(event.has_value());
        const juce::File file(event->path);
        EXPECT_EQ(file.getParentDirectory(), f.solution.getChildFile("demo_Audio"));
        EXPECT_TRUE(file.getFileName().matchesWildcard("????????????????????????????????.flac", false));
        EXPECT_TRUE(file.getFileNameWithoutExtension().containsOnly("0123456789abcdef")) << file.getFileName();
        // FLAC is lossless, so the comparison is exact, sample by sample.
        EXPECT_EQ(FlacSamples(file), SourceSamples());
        EXPECT_DOUBLE_EQ(event->offset.value, 2.0);
    }
}

TEST(MobileProject, TheOffsetFollowsTheImportedTempoOrTheCurrentOneWhenSkipped)
{
    MobileFixture f;
    f.AddSongAndAudio(2.0);
    const juce::ValueTree project = f.Export(1, 0);
    ASSERT_EQ(static_cast<int>(project.getChildWithName("MobileAudio")["ModileOffset"]), 3840);
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip);
        ImportFixture g;
        // The receiving project runs at 60 BPM before the import, to tell its tempo from the
        // imported 120.
        ASSERT_TRUE(g.controller->GetTempoTrack().ChangeEvent(0, CreateTempoTree(0, 60.0), nullptr));
        g.controller->ImportMobileProjectData(project, "tempo", f.solution, skip);
        ASSERT_EQ(g.Tracks(), 2);
        // The 3840 ticks are 4 quarter notes. With the imported 120 BPM they last 2 s; when the
        // tempo is skipped the 60 BPM stays and they last 4 s.
        EXPECT_DOUBLE_EQ(g.controller->GetAudioTrackProcessor(1)->GetEventInfo(0)->offset.value, skip ? 4.0 : 2.0);
    }
}

TEST(MobileProject, AFailedAudioImportRollsBackBothTracksAndKeepsTheRedoSteps)
{
    MobileFixture f;
    f.AddSongAndAudio(0.5);
    const juce::ValueTree project = f.Export(1, 0);
    const juce::String good = project.getChildWithName("MobileAudio")["ModileAudioData"].toString();
    // Used for the forged counts and for the length of the corrupt text: length / 2 + 1 pairs are
    // always at least one character longer than the original, so that text is not short for its
    // count and has to fail later, as audio.
    const juce::String after = good.fromFirstOccurrenceOf(".", false, false);
    // The right length, but the bytes are no FLAC stream.
    const juce::String corrupt =
        good.upToFirstOccurrenceOf(".", true, false) + juce::String::repeatedString("Zz", after.length() / 2 + 1);
    // One controller takes all the failures in turn, so anything a failed import leaves behind
    // shows up in the next round too.
    ImportFixture g;
    juce::UndoManager& undo = g.controller->GetUndoManager();
    MakeHistory(undo);
    for (const juce::String& text :
         {corrupt, "-1." + after, "2000000000." + after, juce::String("99.ABCDEFGH"), juce::String("12.")})
    {
        SCOPED_TRACE(text.substring(0, 24));
        // A ValueTree is a handle to shared data; without the deep copy the first bad text would
        // stay in the project used by later rounds.
        juce::ValueTree broken = project.createCopy();
        broken.getChildWithName("MobileAudio").setProperty("ModileAudioData", text, nullptr);
        g.controller->ImportMobileProjectData(broken, "broken", f.solution, false);
        EXPECT_EQ(g.Tracks(), 0);
        EXPECT_EQ(History(undo), "First | Second");
    }
    EXPECT_TRUE(f.AudioFiles("broken").isEmpty());
}
