// The checked reader of binary property trees: it reads back every tree juce::ValueTree::writeToStream
// writes, exactly as JUCE's own reader does, and refuses corrupt bytes before they can ask for memory
// or depth that no input of their size could hold.

#include "document/BinaryTreeReader.h"

#include "document/EventTrees.h"
#include "document/ParameterTrees.h"
#include "document/TempoTrack.h"
#include "document/testing/StoredSong.h"
#include "document/testing/TreeBytes.h"

#include "engine/testing/AllocationCounting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Leaves out the optional used-size output, so the tests that call this see just a tree or, for
// refused input, an invalid one.
juce::ValueTree Read(const std::string& bytes)
{
    return readBinaryTree(bytes.data(), bytes.size());
}

// A song-track state as a track writes it, with every kind of value a property can hold (the
// stored song makes it some 30 KB).
juce::ValueTree TrackState(bool withSong = true)
{
    juce::ValueTree root("StateInformation");
    root.setProperty("VersionOfAppFileSaved", "1.12.2.1", nullptr);
    juce::ValueTree voice("VoiceInformation");
    voice.setProperty("CharacterName", juce::String::fromUTF8("さくら"), nullptr);
    voice.setProperty("VoiceFileName", "Default.voice", nullptr);
    juce::ValueTree symbols("SpecialSymbol");
    juce::Array<juce::var> inner;
    // The inner array goes into the outer one below, so reading the property back needs the array
    // code to call itself.
    inner.add(1, 2.5, juce::var());
    juce::Array<juce::var> texts;
    texts.add("h", inner);
    symbols.setProperty("SpecialSymbolBreathy", texts, nullptr);
    symbols.setProperty("Empty", juce::Array<juce::var>(), nullptr);
    voice.appendChild(symbols, nullptr);
    root.appendChild(voice, nullptr);
    juce::ValueTree values("Values");
    values.setProperty("Int", -7, nullptr);
    values.setProperty("MinInt", std::numeric_limits<int>::min() + 1, nullptr);
    // 2^40 does not fit in 32 bits, so the value must keep its 64-bit type; the test checks that
    // with isInt64.
    values.setProperty("Int64", juce::int64{1} << 40, nullptr);
    values.setProperty("Double", 1.0 / 3.0, nullptr);
    values.setProperty("NaN", std::numeric_limits<double>::quiet_NaN(), nullptr);
    values.setProperty("True", true, nullptr);
    values.setProperty("False", false, nullptr);
    values.setProperty("Void", juce::var(), nullptr);
    values.setProperty("EmptyText", juce::String(), nullptr);
    // Zero bytes at the start and in the middle show that binary values are carried by length and
    // not ended at a terminator.
    const char raw[] = {0, 1, 2, 0, static_cast<char>(0xff)};
    values.setProperty("Binary", juce::MemoryBlock(raw, sizeof raw), nullptr);
    values.setProperty("EmptyBinary", juce::MemoryBlock(), nullptr);
    root.appendChild(values, nullptr);
    // The test that cuts the tree at every length reads it once per byte, so its work grows with
    // the square of the size; it leaves the song out to stay short.
    if (withSong)
        root.appendChild(StoredSong(), nullptr);
    TempoTrack tempo;
    EditedParameters edited;
    edited.vocoderLogF0 = 0.02;
    edited.ticks[1] = {kUneditedValue, 5.5, 5.6, kUneditedValue};
    root.appendChild(CreateParameterStateTree(tempo, edited), nullptr);
    root.appendChild(juce::ValueTree("SignerConfig"), nullptr);
    return root;
}

// The root counts as the first level: Nested(1) is a lone tree, and Nested(3) adds two descendants
// below it.
juce::ValueTree Nested(int depth)
{
    juce::ValueTree top("Level");
    juce::ValueTree at = top;
    for (int i = 1; i < depth; ++i)
    {
        juce::ValueTree child("Level");
        at.appendChild(child, nullptr);
        // A ValueTree is a handle to shared data, so this moves the handle one level down while
        // top still refers to the root.
        at = child;
    }
    return top;
}

} // namespace

TEST(BinaryTreeReader, ReadsWhatWriteToStreamWritesAsJuceDoes)
{
    const std::vector<juce::ValueTree> trees{TrackState(), juce::ValueTree("Alone"), Nested(kMaxBinaryTreeDepth)};
    for (const auto& tree : trees)
    {
        const std::string bytes = TreeBytes(tree);
        const juce::ValueTree read = Read(bytes);
        ASSERT_TRUE(read.isValid()) << tree.getType().toString();
        // Byte equality, not isEquivalentTo: NaN never equals itself.
        EXPECT_EQ(TreeBytes(read), bytes) << tree.getType().toString();
        // JUCE's reader serves as the reference, so both readers must give trees that write the
        // same bytes.
        EXPECT_EQ(TreeBytes(juce::ValueTree::readFromData(bytes.data(), bytes.size())), bytes);
        // Bytes after the tree are not part of it, and the reader says where the tree ended.
        const std::string longer = bytes + "trailing";
        // Starts at zero, so the check below passes only if the reader stores the length of the
        // tree, without the eight trailing bytes.
        size_t used = 0;
        EXPECT_EQ(TreeBytes(readBinaryTree(longer.data(), longer.size(), &used)), bytes);
        EXPECT_EQ(used, bytes.size());
    }
    // Equal bytes cannot show that a caller gets the right types and text, so a few values are
    // also looked up in the tree that was read.
    const juce::ValueTree state = Read(TreeBytes(TrackState()));
    EXPECT_EQ(state.getChildWithName("VoiceInformation")["CharacterName"].toString(), juce::String::fromUTF8("さくら"));
    EXPECT_TRUE(state.getChildWithName("Values")["Int64"].isInt64());
    EXPECT_TRUE(std::isnan(static_cast<double>(state.getChildWithName("Values")["NaN"])));
    EXPECT_EQ(state.getChildWithName("Song").getNumChildren(), StoredSong().getNumChildren());

    // An undefined value reads back as void, as JUCE reads it.
    juce::ValueTree undefined("T");
    // The result is compared with JUCE's reading and not with the bytes written, because the value
    // changes from undefined to void on the way.
    undefined.setProperty("u", juce::var::undefined(), nullptr);
    const std::string bytes = TreeBytes(undefined);
    const juce::ValueTree read = Read(bytes);
    EXPECT_TRUE(read.hasProperty("u") && read["u"].isVoid());
    EXPECT_EQ(TreeBytes(read), TreeBytes(juce::ValueTree::readFromData(bytes.data(), bytes.size())));
}

TEST(BinaryTreeReader, EveryCutOfATreeIsRefused)
{
    const std::string bytes = TreeBytes(TrackState(false));
    // Covers each proper prefix, from no bytes at all to one byte short of the tree.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        // Starts at one, so the zero expected below proves that a refusal resets the output
        // instead of leaving it alone.
        size_t used = 1;
        ASSERT_FALSE(readBinaryTree(bytes.data(), size, &used).isValid()) << size << " of " << bytes.size();
        ASSERT_EQ(used, 0u) << size;
    }
    EXPECT_FALSE(readBinaryTree(nullptr, 0).isValid());
}

TEST(BinaryTreeReader, RefusesCorruptCountsAndValues)
{
    using namespace std::string_literals;
    // Counts use JUCE's compressed integers: a length byte, whose top bit marks a negative number,
    // then that many bytes with the lowest first. So 04 ff ff ff 7f is 2^31 - 1. A value's size is
    // such a count too and includes the type byte in front of the data.
    struct Case
    {
        const char* name;
        // The literals need the s suffix, because a plain C string would end at the first zero
        // byte.
        std::string bytes;
    };
    // "T\0", property count, ..., child count: the bytes of one tree as writeToStream lays them out.
    const std::vector<Case> cases{
        {"2^31 - 1 children, 20 bytes", "T\0\0\x04\xff\xff\xff\x7f"s + std::string(12, 'x')},
        {"2^31 children as a negative count", "T\0\0\x84\0\0\0\x80"s + std::string(12, 'x')},
        {"2^31 - 1 properties", "T\0\x04\xff\xff\xff\x7f"s + std::string(13, 'x')},
        {"more children than bytes", "T\0\0\x01\x05"
                                     "C\0\0\0"
                                     "C\0\0\0"s},
        {"a count of five bytes", "T\0\x05\x01\0\0\0\0\0"s},
        {"an empty type", "\0\0\0"s},
        {"an empty child type", "T\0\0\x01\x01\0\0\0\0"s},
        {"an empty property name", "T\0\x01\x01\0\x01\x02\0"s},
        {"a type without terminator", "T"s},
        {"a value longer than the input", "T\0\x01\x01p\0\x01\x40\x05"
                                          "abc\0\0"s},
        {"an int of three bytes", "T\0\x01\x01p\0\x01\x04\x01\x01\x02\x03\0"s},
        {"a double of four bytes", "T\0\x01\x01p\0\x01\x05\x04\0\0\0\0\0"s},
        {"an array of 2^31 - 1 values", "T\0\x01\x01p\0\x01\x06\x07\x04\xff\xff\xff\x7f\0"s},
        {"a property named twice", "T\0\x01\x02p\0\x01\x01\x08p\0\x01\x01\x08\0"s},
        {"a type that is not UTF-8", "T\x80\0\0\0"s},
        {"an overlong name", "T\0\x01\x01\xc1\x81\0\x01\x01\x02\0"s},
        {"a surrogate in a text", "T\0\x01\x01p\0\x01\x05\x05\xed\xa0\x80\0\0"s},
        {"a cut sequence in a text", "T\0\x01\x01p\0\x01\x04\x05"
                                     "a\xe3\x81\0\0"s},
        {"an array longer than its value", "T\0\x01\x01p\0\x01\x03\x07\x01\x01\x01\x01\x02\0"s},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, so that allocations of one case are not counted against the
        // next.
        hvsinger2::test::CountedAllocations counted;
        EXPECT_FALSE(Read(c.bytes).isValid()) << c.name;
        // The inputs are a few dozen bytes at most. Storage sized from a claimed count of 2^31 - 1
        // would go far beyond this limit, even if the read failed afterwards.
        EXPECT_LT(counted.Bytes(), 64u * 1024u) << c.name;
    }
    // The smallest well-formed neighbours of the cases above are read.
    EXPECT_TRUE(Read("T\0\0\x01\x01"
                     "C\0\0\0"s)
                    .getChildWithName("C")
                    .isValid());
    // The size 5 covers one type byte and four data bytes; 01 02 03 04 with the lowest byte first
    // gives 0x04030201.
    EXPECT_EQ(static_cast<int>(Read("T\0\x01\x01p\0\x01\x05\x01\x01\x02\x03\x04\0"s)["p"]), 0x04030201);
    // A four-byte UTF-8 sequence is valid text, so the checks that refuse surrogates and cut
    // sequences must let it through.
    EXPECT_EQ(Read("T\0\x01\x01p\0\x01\x05\x05\xf0\x9f\x8e\xb5\0\0"s)["p"].toString(),
              juce::String::fromUTF8("\xf0\x9f\x8e\xb5"));
}

TEST(BinaryTreeReader, DeepNestingIsRefusedAtItsLimitWithBoundedWork)
{
    // The two depths lie on either side of the limit: the limit itself is still read and one level
    // more is refused.
    EXPECT_TRUE(Read(TreeBytes(Nested(kMaxBinaryTreeDepth))).isValid());
    EXPECT_FALSE(Read(TreeBytes(Nested(kMaxBinaryTreeDepth + 1))).isValid());

    // 100,000 levels of "L\0" 0 1 ... as a corrupt file could hold them, and arrays inside arrays.
    std::string deep;
    // Each level takes five bytes and announces one child, so this makes 500,000 bytes. The
    // explicit length in the string constructor keeps the zero bytes.
    for (int i = 0; i < 100000; ++i)
        deep += std::string("L\0\0\x01\x01", 5);
    std::string arrays = std::string("T\0\x01\x01p\0", 6);
    for (int i = 0; i < 100000; ++i)
        arrays += std::string("\x03\xff\xff\x07\x01\x01", 6);
    for (const std::string* bytes : {&deep, &arrays})
    {
        hvsinger2::test::CountedAllocations counted;
        EXPECT_FALSE(Read(*bytes).isValid());
        // Refused after the limit's levels, not after reading the whole input.
        EXPECT_LT(counted.Bytes(), 1024u * 1024u);
        // The input ends without its last child and would be refused at its end anyway, so only
        // the allocation limits show that the reader stopped early.
        EXPECT_LT(counted.Count(), 20u * kMaxBinaryTreeDepth);
    }
}
