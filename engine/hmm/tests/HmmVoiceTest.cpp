/*
 * Builds complete voice files in memory, loads them and checks the resulting models, rules,
 * streams and options. A test starts from a small valid file description and edits it before
 * building the bytes; the fixture loads them into a single voice object, so repeated loads within
 * a test also show that nothing is left over from the previous one. Malformed headers are expected
 * to make the load return false, while data blocks that do not fit the header throw a
 * StreamException. The last test sends a loaded voice through its binary image and back, then
 * feeds truncated images to the reader.
 */
#include "engine/hmm/HmmVoice.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/HmmVoiceFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace hvsinger2
{
namespace
{

using test::HmmVoiceFile;
using test::MessageOf;
using test::PdfTable;
using test::PhonemeLabel;
using test::SmallVoice;

// The small voice with a second stream: one MSD dimension, one window, no trees.
HmmVoiceFile TwoStreamVoice()
{
    // The two global lines are overwritten by index, so this depends on the order in which
    // SmallVoice lists them. The doubled comma in STREAM_TYPE is deliberate input: the voice still
    // has two streams, because the empty item does not count.
    HmmVoiceFile voice = SmallVoice();
    voice.global[4] = "NUM_STREAMS:2";
    voice.global[5] = "STREAM_TYPE:MCP,,LF0";
    // These lines go in front of the MCP lines, yet LF0 is expected as the second stream. Stream
    // order therefore comes from STREAM_TYPE and not from the order of the stream lines.
    voice.stream.insert(voice.stream.begin(), {"VECTOR_LENGTH[LF0]:1", "NUM_WINDOWS[LF0]:1", "IS_MSD[LF0]:true"});
    voice.Put("STREAM_WIN[LF0]", {"1 1.0"});
    // A single record of three floats: one mean, one variance and one more value because the
    // stream is MSD.
    voice.Put("STREAM_PDF[LF0]", {PdfTable({{{5.0f, 0.5f, 0.9f}}})});
    return voice;
}

class HmmVoiceTest : public ::testing::Test
{
protected:
    // The stream is passed on just as writing left it, without a Rewind, so a successful load does
    // not depend on the caller rewinding first.
    bool Load(const std::string& bytes)
    {
        MemoryStream stream;
        stream.Write(bytes.data(), bytes.size());
        return voice_.Load(stream);
    }

    // A missing record is reported as -1, which none of the expected values equals, so a failed
    // lookup shows up as a mismatch and not as a null dereference.
    float First(const HmmModel& model, const std::string& phoneme, uint64_t state = 0) const
    {
        const float* record = model.GetPdfIndex(PhonemeLabel(phoneme), state);
        return record == nullptr ? -1.0f : record[0];
    }

    // The string is built from a pointer range, so zero bytes inside the image are kept and two
    // images can be compared byte for byte.
    std::string Image() const
    {
        MemoryStream image;
        voice_.ToStream(image);
        return std::string(image.GetData(), image.GetData() + image.GetSize());
    }

    // The analyzer has to stay declared before the voice, which receives its address: members are
    // constructed in this order and destroyed in reverse.
    LabelAnalyzer analyzer_{kSingingLabelFormat};
    HmmVoice voice_{&analyzer_};
};

TEST_F(HmmVoiceTest, AGeneratedVoiceLoads)
{
    ASSERT_TRUE(Load(SmallVoice().Build()));
    const HmmVoice::GlobalOptions& options = voice_.GetGlobalOptions();
    EXPECT_EQ(options.samplingFrequency, 48000u);
    EXPECT_EQ(options.framePeriod, 240u);
    EXPECT_EQ(voice_.GetStatesPerPhoneme(), 3u);
    EXPECT_EQ(options.comment, "small voice");

    const HmmModel& durations = voice_.GetStateDurationModel();
    // Three states with a mean and a variance each give 2 * 3 = 6 values.
    EXPECT_EQ(durations.GetRecordLength(), 6u);
    EXPECT_EQ(First(durations, "a"), 10);
    EXPECT_EQ(First(durations, "i"), 7);
    // Both "i" and "e" end in the record that starts with 7, so two phonemes can share a leaf.
    EXPECT_EQ(First(durations, "e"), 7);
    EXPECT_EQ(First(durations, "o"), 4);
    EXPECT_EQ(First(voice_.GetPhonemeDurationModel(), "a"), 20);
    EXPECT_TRUE(voice_.GetRealignmentCoreModel().IsEmpty());
    EXPECT_TRUE(voice_.GetRealignmentShiftModel().IsEmpty());

    ASSERT_EQ(voice_.GetStateDurationRules().size(), 1u);
    std::vector<double> record = {1, 2, 3, 4, 5, 6};
    voice_.GetStateDurationRules()[0]->Modify(PhonemeLabel("a"), 0, 0, record.data(), record.size());
    // The rule doubles the means 1, 2, 3 and leaves the variances 4, 5, 6 as they were.
    EXPECT_EQ(record, (std::vector<double>{2, 4, 6, 4, 5, 6}));
    ASSERT_EQ(voice_.GetPhonemeDurationRules().size(), 1u);
    EXPECT_EQ(voice_.GetPhonemeDurationRules()[0]->GetFirstElement(), 1u);

    ASSERT_EQ(voice_.GetStreams().size(), 1u);
    const HmmStream& mcp = *voice_.GetStreams()[0];
    EXPECT_EQ(mcp.GetName(), "MCP");
    EXPECT_EQ(mcp.GetVectorLength(), 2u);
    EXPECT_EQ(mcp.GetWindowCount(), 3u);
    EXPECT_FALSE(mcp.IsMsd());
    EXPECT_EQ(mcp.GetWindows().GetBandWidth(), 3u);
    // Two dimensions times three windows, each with a mean and a variance: 2 * 3 * 2 = 12.
    EXPECT_EQ(mcp.GetPdfModel().GetRecordLength(), 12u);
    EXPECT_EQ(mcp.GetPdfModel().GetTrees().size(), 2u);
    EXPECT_EQ(mcp.GetModifiers().size(), 1u);
    EXPECT_EQ(mcp.GetOptions(), (StringMap{{"ALPHA", "0.42"}, {"GAMMA", "0"}}));
    EXPECT_EQ(voice_.GetSlurSmoothingPatterns().GetIndices().size(), 2u);
    EXPECT_EQ(voice_.GetSmoothingType(), 2);

    // A voice object loads again from scratch.
    ASSERT_TRUE(Load(SmallVoice().Build()));
    // One stream and not two: the second load replaces the stream list and does not append to it.
    EXPECT_EQ(voice_.GetStreams().size(), 1u);
    EXPECT_EQ(First(voice_.GetStateDurationModel(), "a"), 10);
}

// Oddities the loader has to tolerate. Each is applied to a fresh description, so one variant
// cannot hide or cause the failure of another.
TEST_F(HmmVoiceTest, HeaderVariantsThatLoad)
{
    const std::function<void(HmmVoiceFile&)> variants[] = {
        [](HmmVoiceFile& v) { v.global.push_back("FORCED_SHIFT:anything at all"); },
        [](HmmVoiceFile& v) { v.global.push_back("NUM_STATES:3"); }, // a later line overwrites
        [](HmmVoiceFile& v) { v.stream.push_back("VECTOR_LENGTH[XX]:5"); },
        [](HmmVoiceFile& v) { v.stream.push_back("VECTOR_LENGTH[MCP]:"); },
        [](HmmVoiceFile& v) { v.stream.push_back("USE_VOICE_MODIFICATION[XX][2-][-][0-][MEAN][ADD]:*,1"); },
        [](HmmVoiceFile& v) { v.stream.push_back("USE_VOICE_MODIFICATION[DUR]:ignored"); },
        [](HmmVoiceFile& v) { v.stream.push_back("SLUR_SMOOTHING_PATTERNS:notalabel"); },
        [](HmmVoiceFile& v) {
            // Blank lines, blanks around a range, a trailing carriage return and an unknown key
            // are all accepted among the positions. The range 5-5 is valid too, whereas an end
            // below its start, as in 9-8, makes the load fail.
            v.extraPositions = {"   ", "UNUSED: 5-5 ,7-9\r"};
        },
        [](HmmVoiceFile& v)
        {
            // Table and tree go together. Dropping only DURATION_TREE is one of the failing
            // headers below.
            v.Drop("DURATION_PDF");
            v.Drop("DURATION_TREE");
        },
    };
    for (size_t k = 0; k < std::size(variants); ++k)
    {
        HmmVoiceFile file = SmallVoice();
        variants[k](file);
        EXPECT_TRUE(Load(file.Build())) << "variant " << k;
    }
    // This inspects the voice left by the last pass of the loop, so the variant without duration
    // blocks must stay at the end of the array. It also shows that the model from the earlier
    // passes is gone.
    EXPECT_TRUE(voice_.GetStateDurationModel().IsEmpty());
}

TEST_F(HmmVoiceTest, TwoStreamsAndTreeRangesWithoutTrees)
{
    HmmVoiceFile file = TwoStreamVoice();
    // The key is present but lists no range at all, which is accepted and means a stream without
    // trees.
    file.extraPositions = {"STREAM_TREE[LF0]:"};
    ASSERT_TRUE(Load(file.Build()));
    ASSERT_EQ(voice_.GetStreams().size(), 2u);
    const HmmStream& lf0 = *voice_.GetStreams()[1];
    EXPECT_EQ(lf0.GetName(), "LF0");
    EXPECT_TRUE(lf0.IsMsd());
    EXPECT_EQ(lf0.GetPdfModel().GetRecordLength(), 3u);
    // Without trees there is nothing to choose between, so even state 2 gets the only record in
    // the table.
    EXPECT_EQ(First(lf0.GetPdfModel(), "a", 2), 5);

    // A tree range whose offsets are equal holds no trees.
    file.extraPositions = {"STREAM_TREE[LF0]:0-0"};
    ASSERT_TRUE(Load(file.Build()));
    EXPECT_TRUE(voice_.GetStreams()[1]->GetPdfModel().GetTrees().empty());
}

// Each edit on its own must turn a loadable file into one for which the load returns false without
// throwing. Several are close relatives of accepted variants: an unknown key fails in the global
// and stream sections, for example, but not among the positions.
TEST_F(HmmVoiceTest, HeadersThatFail)
{
    const std::function<void(HmmVoiceFile&)> variants[] = {
        [](HmmVoiceFile& v) { v.global.push_back("UNKNOWN_KEY:1"); },
        [](HmmVoiceFile& v) { v.global.push_back("NO COLON"); },
        [](HmmVoiceFile& v) { v.global.push_back("NUM_STATES:0"); },
        [](HmmVoiceFile& v) { v.global[1] = "SAMPLING_FREQUENCY:none"; },
        [](HmmVoiceFile& v) { v.global[5] = "STREAM_TYPE:MCP,LF0"; },
        [](HmmVoiceFile& v) { v.stream.push_back("UNKNOWN[MCP]:1"); },
        [](HmmVoiceFile& v) { v.stream.push_back("VECTOR_LENGTH[MCP:2"); },
        [](HmmVoiceFile& v) { v.stream.push_back("VECTOR_LENGTH"); },
        [](HmmVoiceFile& v) { v.stream.push_back("[MCP]:2"); },
        [](HmmVoiceFile& v) { v.stream.push_back("OPTION[MCP]:ALPHA=1"); }, // key already present
        [](HmmVoiceFile& v) { v.stream.push_back("OPTION[MCP]:A=1=2"); },
        [](HmmVoiceFile& v) { v.stream.push_back("USE_VOICE_MODIFICATION:x"); },
        [](HmmVoiceFile& v) { v.stream.push_back("USE_VOICE_MODIFICATION[DUR][2-][-][0-][MEAN]:*,1"); },
        // Before its VECTOR_LENGTH line a stream has no positions for a rule to change.
        [](HmmVoiceFile& v)
        { v.stream.insert(v.stream.begin(), "USE_VOICE_MODIFICATION[MCP][2][-][0][MEAN][ADD]:*,1"); },
        [](HmmVoiceFile& v) { v.extraPositions = {"DURATION_PDF:0-3"}; }, // given twice
        [](HmmVoiceFile& v) { v.extraPositions = {"UNUSED:9-8"}; },
        [](HmmVoiceFile& v) { v.extraPositions = {"UNUSED:9"}; },
        [](HmmVoiceFile& v) { v.extraPositions = {"UNUSED:1-2,,3-4"}; },
        [](HmmVoiceFile& v) { v.extraPositions = {"UNUSED:1-2:3-4"}; },
        [](HmmVoiceFile& v) { v.Drop("DURATION_TREE"); },
        [](HmmVoiceFile& v) { v.extraPositions = {"REALIGNMENT_S_TREE:0-1"}; },
        [](HmmVoiceFile& v) { v.Drop("STREAM_PDF[MCP]"); },
        [](HmmVoiceFile& v) { v.Drop("STREAM_WIN[MCP]"); },
        [](HmmVoiceFile& v)
        {
            v.Drop("STREAM_WIN[MCP]");
            // Two window texts where the stream declares three, so the number of ranges no longer
            // agrees with the header.
            v.Put("STREAM_WIN[MCP]", {"1 1.0\n", "3 -0.5 0.0 0.5\n"});
        },
    };
    for (size_t k = 0; k < std::size(variants); ++k)
    {
        HmmVoiceFile file = SmallVoice();
        variants[k](file);
        EXPECT_FALSE(Load(file.Build())) << "variant " << k;
    }

    const std::string good = SmallVoice().Build();
    // Changes the first occurrence in a copy, leaving the good text intact for the next case. The
    // searched text must occur, since replacing at npos throws std::out_of_range.
    const auto replaced = [&good](const std::string& from, const std::string& to)
    {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    // These cases cut or change the built text itself, because they concern the section titles and
    // not the lines within a section.
    for (const std::string& text : {
             replaced("[GLOBAL]\n", "[GLOBAL]\r\n"), // a carriage return is part of its line
             replaced("[STREAM]\n", "[STREAM] \n"),  // so is a trailing blank
             good.substr(0, good.find("[STREAM]")),  // the file ends inside a section
             good.substr(0, good.find("[POSITION]")),
             good.substr(0, good.find("[DATA]")),
             std::string(),
         })
        EXPECT_FALSE(Load(text)) << text.substr(0, 20);
}

TEST_F(HmmVoiceTest, DataThatDoesNotHoldWhatTheHeaderPromises)
{
    HmmVoiceFile file = SmallVoice();
    std::string table =
        PdfTable({{std::vector<float>(12, 0.0f), std::vector<float>(12, 0.0f)}, {std::vector<float>(12, 0.0f)}});
    // Removes the last float, so the final record has 11 of its 12 values while the header remains
    // well formed.
    table.resize(table.size() - sizeof(float));
    file.Drop("STREAM_PDF[MCP]");
    file.Put("STREAM_PDF[MCP]", {table});
    // The same general message is expected for a short table here and for a bad leaf below, so
    // callers cannot tell the causes apart by the text.
    EXPECT_EQ(MessageOf<StreamException>([&] { Load(file.Build()); }), "Failed to load voice file.");

    // A leaf of the duration tree beyond its three records.
    file = SmallVoice();
    file.Drop("DURATION_PDF");
    // Only the records starting with 4 and 7 remain. The one starting with 10, which the tree
    // selects for "a", has no counterpart in the table any more.
    file.Put("DURATION_PDF", {PdfTable({{test::DurationRecord(4, 5, 6), test::DurationRecord(7, 8, 9)}})});
    EXPECT_EQ(MessageOf<StreamException>([&] { Load(file.Build()); }), "Failed to load voice file.");

    // Ranges past the end of the file read what is there.
    file = SmallVoice();
    // Tree and table are given as a pair because a tree range alone is already refused as a header
    // error, and the load would return false before reading any data.
    file.extraPositions = {"REALIGNMENT_C_TREE:100000-100010", "REALIGNMENT_C_PDF:100000-100010"};
    EXPECT_THROW(Load(file.Build()), StreamException);
}

TEST_F(HmmVoiceTest, ImagesRoundTrip)
{
    ASSERT_TRUE(Load(TwoStreamVoice().Build()));
    const std::string image = Image();
    // The copy shares only the analyzer; its label patterns have to come out of the image.
    HmmVoice copy(&analyzer_);
    ConverterFromStringToInputStream input(image);
    copy.FromStream(input);
    EXPECT_EQ(First(copy.GetStateDurationModel(), "a"), 10);
    EXPECT_EQ(First(copy.GetStateDurationModel(), "o"), 4);
    ASSERT_EQ(copy.GetStreams().size(), 2u);
    EXPECT_EQ(copy.GetStreams()[0]->GetWindows().GetCoefficients(),
              voice_.GetStreams()[0]->GetWindows().GetCoefficients());
    EXPECT_EQ(copy.GetSmoothingType(), 2);

    MemoryStream again;
    copy.ToStream(again);
    // Comparing the bytes also covers whatever the image holds that no getter above looks at.
    EXPECT_EQ(std::string(again.GetData(), again.GetData() + again.GetSize()), image);

    // Every cut of the image fails cleanly and leaves nothing.
    for (size_t length = 0; length < image.size(); length += 13)
    {
        // Prefixes of 0, 13, 26 and so on bytes, always shorter than the whole image. On the first
        // pass the copy still holds the two streams read above, so the checks below also prove
        // that a failed read discards earlier content.
        ConverterFromStringToInputStream prefix(image.substr(0, length));
        EXPECT_THROW(copy.FromStream(prefix), StreamException) << length;
        EXPECT_TRUE(copy.GetStreams().empty());
        EXPECT_EQ(copy.GetPatternPool().GetPatternCount(), 0u);
    }
}

} // namespace
} // namespace hvsinger2
