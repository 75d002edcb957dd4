#include "engine/hmm/HmmModel.h"

#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/MemoryStream.h"
#include "engine/score/ScoreLabelData.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/HmmVoiceFixture.h"

#include <gtest/gtest.h>

namespace hvsinger2
{
namespace
{

using test::MessageOf;
using test::PdfTable;
using test::PhonemeLabel;

// Records of one float each (vector length 1, one window, MSD: 2 x 1 x 1 + 1 = 3 floats), tagged by
// their first value.
std::vector<float> Tagged(float tag)
{
    return {tag, 0.0f, 1.0f};
}

class HmmModelTest : public ::testing::Test
{
protected:
    // Tree text, then the PDF table, in one stream.
    bool Load(const std::string& trees, const std::string& pdf)
    {
        ConverterFromStringToInputStream stream(trees + pdf);
        const ByteRange treeRange{0, trees.empty() ? 0 : trees.size() - 1};
        const ByteRange pdfRange{trees.size(), trees.size() + pdf.size() - 1};
        return model_.Load(stream, pdfRange, trees.empty() ? nullptr : &treeRange, 1, 1, true);
    }

    float Tag(const std::string& phoneme, uint64_t state) const
    {
        const float* record = model_.GetPdfIndex(PhonemeLabel(phoneme), state);
        return record == nullptr ? -1.0f : record[0];
    }

    LabelAnalyzer analyzer_{kSingingLabelFormat};
    LabelPatternPool pool_{&analyzer_};
    HmmModel model_{&pool_};
};

const char kTrees[] = "QS \"C-a\" {*-a+*}\n"
                      "QS \"C-i\" {*-i+*}\n"
                      "{*-a+*,*-i+*}[2]\n"
                      "{\n"
                      "   0 \"C-a\" -1 \"s2_3\"\n"
                      "  -1 \"C-i\" \"s2_1\" \"s2_2\"\n"
                      "}\n"
                      "not_a_tree\n"
                      "{(*-u+*)}[3] \"s3_1\"\n"
                      "{*}[1] \"s1_1\"\n";

TEST_F(HmmModelTest, TreesChooseRecordsByStateAndPattern)
{
    ASSERT_TRUE(Load(kTrees, PdfTable({{Tagged(1), Tagged(2), Tagged(3)}, {Tagged(4)}, {Tagged(5)}})));
    ASSERT_EQ(model_.GetTrees().size(), 3u);
    EXPECT_EQ(model_.GetTrees()[2]->GetStateIndex(), -1);
    EXPECT_EQ(model_.GetRecordLength(), 3u);
    EXPECT_EQ(model_.GetTreeOffsets(), (std::vector<uint32_t>{0, 3, 4}));

    const struct
    {
        const char* phoneme;
        uint64_t state;
        float tag;
    } cases[] = {
        {"a", 0, 3}, {"i", 0, 2}, // the walk of tree 0
        {"u", 1, 4},              // a single leaf numbered 1 is record 0 of its tree
        {"o", 0, 1},              // no tree matches its state: tree 0 answers
        {"u", 0, 1}, {"a", 1, 3}, // a matching pattern for another state only
        {"a", 7, 3},              // no tree for the state at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tag(c.phoneme, c.state), c.tag) << c.phoneme << " " << c.state;

    // The timing stages ask through the selector face.
    PdfInfo query;
    query.context = PhonemeLabel("i");
    const IPdfSelector& selector = model_;
    EXPECT_EQ(selector.GetPdfIndex(query)[0], 2);
    query.stateIndex = 1;
    query.context = PhonemeLabel("u");
    EXPECT_EQ(selector.GetPdfIndex(query)[0], 4);
}

TEST_F(HmmModelTest, WithoutTreesEveryLabelGetsTheFirstRecord)
{
    ASSERT_TRUE(Load("", PdfTable({{Tagged(7), Tagged(8)}})));
    EXPECT_EQ(Tag("a", 0), 7);
    EXPECT_EQ(Tag("i", 4), 7);
}

TEST_F(HmmModelTest, AQuestionlessNodeFailsWhenTheWalkReachesIt)
{
    // Node 1 is never defined; the root's "no" child leads there.
    ASSERT_TRUE(Load("QS q {*-a+*}\n{*}[2] { 0 q -1 -2\n -2 q x_1 x_2 }\n", PdfTable({{Tagged(1), Tagged(2)}})));
    EXPECT_EQ(Tag("a", 0), 2);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { (void)Tag("i", 0); }), "HmmTree::SearchNode() Question is invalid.");
}

TEST_F(HmmModelTest, TreeTextThatDoesNotLoad)
{
    const std::string pdf = PdfTable({{Tagged(1), Tagged(2)}});
    // Failures of the text itself: the load returns false and the model is empty.
    for (const char* trees : {
             "{*}[2] { 0 unknown x_1 x_2 }\n",     // question never defined
             "QS q {*-a+*}\n{*}[2] { 0 q x_1 }\n", // node with a missing token
             "QS q {*-a+*}\nQS q {*-i+*}\n",       // question defined twice
             "QS q *-a+*\n",                       // no "{"
             "{*-a+*[2] x_1\n",                    // header "{" without "}"
             "QS q {*-a+*}\nQS r {nofield}\n",     // pattern that does not fit the label format
         })
    {
        EXPECT_FALSE(Load(trees, pdf)) << trees;
        EXPECT_TRUE(model_.IsEmpty()) << trees;
    }
    // Indices that would send a walk or a lookup astray.
    for (const char* trees : {
             "QS q {*-a+*}\n{*}[2] { 0 q x_1 x_3 }\n",              // leaf beyond the tree's records
             "QS q {*-a+*}\n{*}[2] { 1 q x_1 x_2 }\n",              // node index above 0
             "QS q {*-a+*}\n{*}[2] { 0 q 2 x_2 }\n",                // child index above 0
             "QS q {*-a+*}\n{*}[2] { 0 q 0 x_2 }\n",                // child naming the root
             "QS q {*-a+*}\n{*}[2] { 0 q x x_2 }\n",                // PDF name without digits
             "QS q {*-a+*}\n{*}[2] { 0 q x_0 x_2 }\n",              // PDF number 0
             "QS q {*-a+*}\n{*}[2] { 0 q -1 x_2 }\n",               // child beyond the nodes
             "QS q {*-a+*}\n{*}[2] { 0 q -1 -1\n -1 q x_1 x_2 }\n", // one node reached twice
             "QS q {*-a+*}\n{*}[2] { 0 q -1 x_1\n -1 q -1 x_2 }\n", // a node below itself
             "QS q {*-a+*}\n{*}[2] { -99999999 q x_1 x_2 }\n",      // node far beyond the text
             "QS q {*-a+*}\n{*}[2147483650] x_1\n",                 // state beyond 32 bits
         })
        EXPECT_EQ(MessageOf<StreamException>([&] { Load(trees, pdf); }), "Failed to load voice file.") << trees;
}

TEST_F(HmmModelTest, PdfTablesMustHoldTheirRecords)
{
    const std::string table = PdfTable({{Tagged(1), Tagged(2)}});
    EXPECT_EQ(MessageOf<StreamException>([&] { Load("", table.substr(0, table.size() - 4)); }),
              "Failed to load voice file.");
    // No count at all is a short read of the stream layer.
    EXPECT_EQ(MessageOf<StreamException>([&] { Load("", "ab"); }), "cannot read from IInputStream");
    // A forged count is refused before anything is sized for it.
    EXPECT_EQ(MessageOf<StreamException>([&] { Load("", PdfTable({{}}).replace(0, 4, "\xff\xff\xff\x7f")); }),
              "Failed to load voice file.");
    // An empty table leaves nothing for a model without trees to answer.
    EXPECT_EQ(MessageOf<StreamException>([&] { Load("", PdfTable({{}})); }), "Failed to load voice file.");
    // Bytes after the last record are ignored.
    EXPECT_TRUE(Load("", table + "tail"));
    EXPECT_EQ(model_.GetRecordCount(), 2u);
}

TEST_F(HmmModelTest, ShapesThatCannotBeLoaded)
{
    ConverterFromStringToInputStream stream(PdfTable({{Tagged(1)}}));
    EXPECT_FALSE(model_.Load(stream, {0, 15}, nullptr, 0, 1, false));
    EXPECT_FALSE(model_.Load(stream, {0, 15}, nullptr, 1, 0, false));
    // Offsets the stream's 32-bit seeks cannot reach.
    EXPECT_FALSE(model_.Load(stream, {uint64_t{1} << 40, (uint64_t{1} << 40) + 4}, nullptr, 1, 1, false));
}

TEST_F(HmmModelTest, ImagesRoundTripAndAnswerAlike)
{
    // The single-leaf tree needs its own mark in the image.
    ASSERT_TRUE(Load(kTrees, PdfTable({{Tagged(1), Tagged(2), Tagged(3)}, {Tagged(4)}, {Tagged(5)}})));
    MemoryStream image;
    model_.ToStream(image);
    image.Rewind();
    HmmModel copy(&pool_);
    copy.FromStream(image);
    for (const char* phoneme : {"a", "i", "u", "o"})
        for (uint64_t state : {0, 1, 2})
            EXPECT_EQ(copy.GetPdfIndex(PhonemeLabel(phoneme), state)[0], Tag(phoneme, state)) << phoneme << state;
    MemoryStream again;
    copy.ToStream(again);
    EXPECT_EQ(std::string(again.GetData(), again.GetData() + again.GetSize()),
              std::string(image.GetData(), image.GetData() + image.GetSize()));

    // A cleared model has an image too.
    model_.Clear();
    MemoryStream empty;
    model_.ToStream(empty);
    empty.Rewind();
    copy.FromStream(empty);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetPdfIndex(PhonemeLabel("a"), 0), nullptr);
}

TEST_F(HmmModelTest, BrokenImagesAreRefused)
{
    ASSERT_TRUE(Load(kTrees, PdfTable({{Tagged(1), Tagged(2), Tagged(3)}, {Tagged(4)}, {Tagged(5)}})));
    MemoryStream image;
    model_.ToStream(image);
    const std::string bytes(image.GetData(), image.GetData() + image.GetSize());
    // Drop the last record: the single-leaf tree at the end would address past the table.
    std::string shortTable = bytes;
    shortTable.replace(9, 4, std::string("\x0c\x00\x00\x00", 4));
    shortTable.erase(21 + 12 * 4, 12);
    HmmModel copy(&pool_);
    ConverterFromStringToInputStream input(shortTable);
    EXPECT_EQ(MessageOf<StreamException>([&] { copy.FromStream(input); }),
              "HmmModel::FromStream() Trees do not fit the PDF table.");
    EXPECT_TRUE(copy.IsEmpty());
    // Every prefix of the image fails cleanly.
    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        ConverterFromStringToInputStream prefix(bytes.substr(0, length));
        EXPECT_THROW(copy.FromStream(prefix), StreamException) << length;
    }
}

} // namespace
} // namespace hvsinger2
