#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/StringIdMap.h"
#include "engine/foundation/WfstDecoder.h"
#include "engine/foundation/WfstNetwork.h"
#include "engine/testing/ExceptionMessage.h"
#include "engine/testing/ImageBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace hvsinger2
{
namespace
{

using test::ImageOf;
using test::Le64;
using test::MessageOf;

class Wfst : public ::testing::Test
{
protected:
    bool Load(const std::string& text)
    {
        ConverterFromStringToInputStream input(text);
        return network.LoadText(input, inputs, outputs);
    }
    // Feeds the symbols; the output spelled out (or "fails at <symbol>" / "not final") and the score.
    std::string Transduce(WfstDecoder& decoder, const std::vector<std::string>& symbols, double* score = nullptr)
    {
        for (const std::string& symbol : symbols)
        {
            if (!decoder.Input(inputs.GetId(symbol)))
                return "fails at " + symbol;
        }
        if (!decoder.Finish())
            return "not final";
        std::vector<uint64_t> labels;
        const double s = decoder.GetResult(0, labels);
        if (score != nullptr)
            *score = s;
        std::string out;
        for (const uint64_t label : labels)
            out += outputs.GetString(label);
        return out;
    }

    WfstNetwork network;
    StringIdMap inputs;
    StringIdMap outputs;
};

TEST_F(Wfst, TransducesAlongArcsIntoAFinalState)
{
    ASSERT_TRUE(Load("0 1 a x\n1 2 b y\n2\n"));
    EXPECT_EQ(network.GetStateCount(), 3u);
    WfstDecoder decoder(network);
    double score = -1;
    EXPECT_EQ(Transduce(decoder, {"a", "b"}, &score), "xy");
    EXPECT_EQ(score, 0.0);
    EXPECT_EQ(decoder.GetResultCount(), 1u);

    WfstDecoder other(network);
    inputs.Add("c");
    EXPECT_EQ(Transduce(other, {"a", "c"}), "fails at c");
    // After a failure the next input starts again from state 0.
    EXPECT_EQ(Transduce(other, {"a", "b"}), "xy");
    WfstDecoder partial(network);
    EXPECT_EQ(Transduce(partial, {"a"}), "not final");
    EXPECT_FALSE(partial.Input(0));
}

TEST_F(Wfst, PolicyChoosesBetweenCompetingArcs)
{
    // The tie on state 2 goes to the arc that sorts first, the lower output label p.
    ASSERT_TRUE(Load("0 1 a x 1\n0 1 a y 3\n0 2 b p 2\n0 2 b q 2\n1\n2\n"));
    for (const uint8_t policy : {0, 1})
    {
        WfstDecoder decoder(network);
        decoder.SetPolicy(policy);
        double score = 0;
        EXPECT_EQ(Transduce(decoder, {"a"}, &score), policy == 0 ? "y" : "x");
        EXPECT_EQ(score, policy == 0 ? 3.0 : 1.0);
        WfstDecoder tie(network);
        tie.SetPolicy(policy);
        EXPECT_EQ(Transduce(tie, {"b"}), "p");
    }
}

TEST_F(Wfst, EpsilonArcsAndFinalWeights)
{
    ASSERT_TRUE(Load("0 1 a x 0.5\n1 2 <eps> <epsilon> 0.25\n2 0.125\n"));
    WfstDecoder decoder(network);
    ASSERT_TRUE(decoder.Input(inputs.GetId("a")));
    // Both state 1 and, through the epsilon arc, state 2 are reached; the final weight is not yet added.
    ASSERT_EQ(decoder.GetResultCount(), 2u);
    std::vector<uint64_t> labels;
    EXPECT_EQ(decoder.GetResult(1, labels), 0.75);
    EXPECT_EQ(labels, std::vector<uint64_t>{outputs.GetId("x")});
    ASSERT_TRUE(decoder.Finish());
    ASSERT_EQ(decoder.GetResultCount(), 1u);
    EXPECT_EQ(decoder.GetResult(0, labels), 0.875);
    EXPECT_EQ(labels, std::vector<uint64_t>{outputs.GetId("x")});
    EXPECT_EQ(MessageOf<std::logic_error>([&] { decoder.GetResult(1, labels); }),
              "Failed to get WFST result. Hypothesis index is too large.");
}

TEST_F(Wfst, BandWidthKeepsTheBestByPolicy)
{
    ASSERT_TRUE(Load("0 1 a x 1\n0 2 a y 2\n0 3 a z 3\n1\n2\n3\n"));
    for (const uint8_t policy : {0, 1})
    {
        WfstDecoder decoder(network);
        decoder.SetPolicy(policy);
        decoder.SetSearchBandWidth(1);
        ASSERT_TRUE(decoder.Input(inputs.GetId("a")));
        ASSERT_EQ(decoder.GetResultCount(), 1u);
        std::vector<uint64_t> labels;
        EXPECT_EQ(decoder.GetResult(0, labels), policy == 0 ? 3.0 : 1.0);
    }
}

TEST_F(Wfst, SettingsRejectBadValues)
{
    ASSERT_TRUE(Load("0 1 a x\n1\n"));
    WfstDecoder decoder(network);
    EXPECT_EQ(MessageOf<std::logic_error>([&] { decoder.SetPolicy(2); }), "WfstDecoder::SetPolicy() Unknown policy.");
    EXPECT_EQ(MessageOf<std::logic_error>([&] { decoder.SetSearchBandWidth(0); }),
              "WfstDecoder::SetSearchBandWidth(). Zero is not allowed.");
    EXPECT_EQ(Transduce(decoder, {"a"}), "x");
}

TEST_F(Wfst, TextFormFieldsAndSymbols)
{
    const struct
    {
        const char* text;
        bool loads;
    } cases[] = {
        {"0 1 a\n1\n", false},          // three fields
        {"0 1 a x 1 2\n", false},       // six fields
        {"0  1 a x\n", true},           // a doubled blank is an empty field: five fields, weight "x" reads 0
        {"\n  0 1 a x  \n\n1\n", true}, // blank lines and surrounding whitespace
        {"0 1 a x\n", true},
        {"0 1000000000000 a x\n", false}, // a state number far beyond what the text describes
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Load(c.text), c.loads) << c.text;
        if (!c.loads)
        {
            EXPECT_EQ(network.GetStateCount(), 0u) << c.text;
        }
    }

    ASSERT_TRUE(Load("0 1 0x20 0x41 \n1 2 <EPS> <EPSILON>\n0 3 0xg0 0X41\n2\n"));
    EXPECT_NE(inputs.GetId(" "), 0u);
    EXPECT_NE(outputs.GetId("A"), 0u);
    EXPECT_NE(inputs.GetId("0xg0"), 0u);
    EXPECT_NE(outputs.GetId("0X41"), 0u);
    EXPECT_EQ(network.GetStateCount(), 4u); // state 3 is only reached
    EXPECT_EQ(network.GetArcList(3).GetCount(), 0u);
    WfstDecoder decoder(network);
    EXPECT_EQ(Transduce(decoder, {" "}), "A");
}

TEST_F(Wfst, ImprovingEpsilonCycleFailsTheInputInsteadOfHanging)
{
    ASSERT_TRUE(Load("0 1 a x\n1 2 <eps> <eps> 1\n2 1 <eps> <eps> 1\n2\n"));
    WfstDecoder decoder(network);
    EXPECT_FALSE(decoder.Input(inputs.GetId("a")));
    EXPECT_FALSE(decoder.Finish());
    // The same from the start state, before any symbol is read.
    ASSERT_TRUE(Load("0 1 <eps> <eps> 1\n1 0 <eps> <eps> 1\n0 2 a x\n2\n"));
    WfstDecoder first(network);
    EXPECT_FALSE(first.Input(inputs.GetId("a")));
    // Under the other policy the same cycle only makes things worse and is harmless.
    WfstDecoder low(network);
    low.SetPolicy(1);
    EXPECT_EQ(Transduce(low, {"a"}), "x");
    // The cycle is seen as soon as it closes, however many states the network has: going round it
    // until the path outgrew a million states would copy that path at every step. (The blank line
    // buys the text its allowance of state numbers.)
    ASSERT_TRUE(Load(std::string(62500, ' ') + "\n0 1 a x\n1 2 <eps> <eps> 1\n2 1 <eps> <eps> 1\n3 999999 b y\n2\n"));
    ASSERT_EQ(network.GetStateCount(), 1000000u);
    WfstDecoder large(network);
    EXPECT_FALSE(large.Input(inputs.GetId("a")));
}

// A chain of gadgets: from each entry a cheap arc to a middle state that goes on dearly, and a dearer
// arc straight on that is better overall by more than everything after it. Depth first then explores
// the rest of the chain twice per gadget.
std::string GadgetChain(int gadgets)
{
    std::string text;
    for (int k = 0; k < gadgets; ++k)
    {
        const std::string entry = std::to_string(2 * k), middle = std::to_string(2 * k + 1),
                          exit = std::to_string(2 * k + 2);
        text += entry + " " + middle + " <eps> a 0\n" + entry + " " + exit + " <eps> b 1\n";
        text += middle + " " + exit + " <eps> c " + std::to_string((uint64_t{1} << (gadgets - k)) + 1) + "\n";
    }
    const std::string last = std::to_string(2 * gadgets);
    return text + last + " " + std::to_string(2 * gadgets + 1) + " z z\n" + std::to_string(2 * gadgets + 1) + "\n";
}

TEST_F(Wfst, EpsilonPathsExploredExponentiallyOftenFailTheInputInsteadOfHanging)
{
    ASSERT_TRUE(Load(GadgetChain(8)));
    WfstDecoder small(network);
    small.SetPolicy(WfstDecoder::kLowScoreFirst);
    double score = 0;
    EXPECT_EQ(Transduce(small, {"z"}, &score), "bbbbbbbbz");
    EXPECT_EQ(score, 8.0);
    // 2^48 rounds otherwise.
    ASSERT_TRUE(Load(GadgetChain(48)));
    WfstDecoder large(network);
    large.SetPolicy(WfstDecoder::kLowScoreFirst);
    EXPECT_EQ(Transduce(large, {"z"}), "fails at z");
}

TEST_F(Wfst, ImagesRoundTrip)
{
    const auto roundTrip = [](const WfstNetwork& source)
    {
        const std::string image = ImageOf(source);
        WfstNetwork copy;
        ConverterFromStringToInputStream input(image);
        copy.FromStream(input);
        EXPECT_EQ(ImageOf(copy), image);
        return image;
    };
    EXPECT_EQ(roundTrip(WfstNetwork()), std::string(24, '\0'));
    ASSERT_TRUE(Load("0 1 a x 0.5\n1 0 b y\n"));
    EXPECT_EQ(roundTrip(network).size(), 24u + 2 * 12 + 2 * 32); // no final blocks
    ASSERT_TRUE(Load("0 1 a x 0.5\n1 2 <eps> y\n2 -1.5\n"));
    const std::string image = roundTrip(network);

    WfstNetwork copy;
    ConverterFromStringToInputStream input(image);
    copy.FromStream(input);
    WfstDecoder decoder(copy);
    double score = 0;
    ASSERT_TRUE(decoder.Input(inputs.GetId("a")));
    ASSERT_TRUE(decoder.Finish());
    std::vector<uint64_t> labels;
    score = decoder.GetResult(0, labels);
    EXPECT_EQ(score, -1.0);
    EXPECT_EQ(labels, (std::vector<uint64_t>{outputs.GetId("x"), outputs.GetId("y")}));
}

TEST_F(Wfst, ImagesWithBadCountsOrIndexesAreRefused)
{
    ASSERT_TRUE(Load("0 1 a x\n1\n"));
    const std::string good = ImageOf(network);
    std::string badNext = good;
    badNext.replace(24 + 2 * 8 + 2 * 4 + 2 * 8, 8, Le64(7)); // the arc's next state
    std::string badRange = good;
    badRange.replace(24, 8, Le64(5)); // state 0's first arc
    const std::pair<std::string, const char*> cases[] = {
        {Le64(0) + Le64(1) + Le64(0), "WfstNetwork::FromStream() Invalid format."},
        {badNext, "WfstNetwork::FromStream() Invalid format."},
        {badRange, "WfstNetwork::FromStream() Invalid format."},
        {Le64(uint64_t{1} << 40) + Le64(0) + Le64(0) + "x", "ByteArrayReader::FromStream() end of stream"},
        {good.substr(0, good.size() - 1), "ByteArrayReader::FromStream() end of stream"},
    };
    for (const auto& [image, message] : cases)
    {
        WfstNetwork copy;
        ASSERT_TRUE(Load("0 1 a x\n1\n"));
        ConverterFromStringToInputStream input(image);
        EXPECT_EQ(MessageOf<StreamException>([&] { network.FromStream(input); }), message);
        EXPECT_EQ(network.GetStateCount(), 0u);
        EXPECT_EQ(network.GetArcCount(), 0u);
    }
}

} // namespace
} // namespace hvsinger2
