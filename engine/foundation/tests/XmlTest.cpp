/*
 * Tests the XML element tree and its parser from both ends: trees built in code are printed and
 * compared as text, and literal documents are parsed and compared as trees. Small helpers wrap a
 * string in an input stream, run a fresh parser on it and print a tree back, so some tests compare
 * two trees by their printed form alone. Text outside ASCII is mostly given as raw UTF-8 or UTF-16
 * bytes, to pin down the exact bytes. Bad input has to raise an exception whose message is matched
 * word for word. The tests share no state and can run in any order.
 */
#include "engine/foundation/ConverterFromStringToInputStream.h"
#include "engine/foundation/XmlData.h"
#include "engine/foundation/XmlParser.h"
#include "engine/testing/TestStreams.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace hvsinger2
{
namespace
{

std::string Print(const XmlData& element)
{
    std::ostringstream out;
    element.Write(out);
    return out.str();
}

// The encoding argument works both ways: the parser overwrites it when the declaration names an
// encoding and leaves it alone otherwise. Pass a std::string variable, because a string literal in
// second place would convert to bool and select the other overload.
std::unique_ptr<XmlData> ParseText(const std::string& text, std::string& encoding, bool lower = false)
{
    ConverterFromStringToInputStream input(text);
    return XmlParser().Parse(input, encoding, lower);
}

std::unique_ptr<XmlData> ParseText(const std::string& text, bool lower = false)
{
    std::string encoding;
    return ParseText(text, encoding, lower);
}

// Writes each 16-bit unit on its own, without checking surrogates, so tests can also build broken
// UTF-16. U+3042 gives 42 30 in little-endian order and 30 42 in big-endian. The mark goes through
// the same lambda and so comes out as FF FE or FE FF.
std::string Utf16Bytes(const std::u16string& text, bool littleEndian, bool mark)
{
    std::string bytes;
    auto put = [&](char16_t unit)
    {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    };
    if (mark)
        put(0xFEFF);
    for (const char16_t unit : text)
        put(unit);
    return bytes;
}

// The four shapes an element can print in: text with children, children only, neither (closed in
// place), and text only, which stays on one line. The attributes are added as version, then id, to
// show that the order of adding does not matter.
TEST(XmlData, WritesAttributesInNameOrderAndOneLinePerElement)
{
    XmlData root("score", "");
    root.addAttribute("version", "2.0");
    root.addAttribute("id", "P1");
    XmlData* part = root.addChild(std::make_unique<XmlData>("part", "hello"));
    part->addChild(std::make_unique<XmlData>("rest"));
    // addChild takes over the element and returns a plain pointer to it, which allows the
    // attribute to be added in the same statement.
    root.addChild(std::make_unique<XmlData>("empty"))->addAttribute("b", "1");

    EXPECT_EQ(Print(root), "<score id=\"P1\" version=\"2.0\">\n"
                           "<part>hello\n"
                           "<rest />\n"
                           "</part>\n"
                           "<empty b=\"1\" />\n"
                           "</score>\n");
    EXPECT_EQ(Print(XmlData("step", "C")), "<step>C</step>\n");
}

TEST(XmlData, FirstAttributeValueWinsAndMissingNamesReadEmpty)
{
    XmlData element("a");
    EXPECT_TRUE(element.addAttribute("x", "first"));
    EXPECT_FALSE(element.addAttribute("x", "second"));
    EXPECT_EQ(element.getAttribute("x"), "first");
    // A missing name reads as an empty string and does not raise.
    EXPECT_EQ(element.getAttribute("missing"), "");
    EXPECT_EQ(element.getAttributes().size(), 1u);
}

TEST(XmlData, AddingNoChildRaises)
{
    XmlData element("a");
    try
    {
        element.addChild(nullptr);
        FAIL() << "expected an error";
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), "XmlData::addChild() nullptr");
    }
    // The refused call must not leave a null entry behind in the list of children.
    EXPECT_TRUE(element.getChildren().empty());
}

TEST(XmlData, EscapesTextAndAttributeValuesAndParsesThemBack)
{
    // Holds all five characters that have a predefined entity, so the one string checks every
    // escape, both in the text and in the attribute value.
    const std::string lyric = "a&b<c>\"d'e";
    XmlData root("lyric", lyric);
    root.addAttribute("title", lyric);
    const std::string printed = Print(root);
    EXPECT_EQ(printed, "<lyric title=\"a&amp;b&lt;c&gt;&quot;d&apos;e\">a&amp;b&lt;c&gt;&quot;d&apos;e</lyric>\n");

    const auto parsed = ParseText(printed);
    EXPECT_EQ(parsed->getText(), lyric);
    EXPECT_EQ(parsed->getAttribute("title"), lyric);
}

TEST(XmlData, DeepTreeIsPrintedAndDestroyedWithoutExhaustingTheStack)
{
    std::string text;
    // Deep enough that printing or destroying with one nested call per level would be likely to
    // overflow the stack.
    constexpr int kDepth = 100000;
    for (int i = 0; i < kDepth; ++i)
        text += "<a>";
    for (int i = 0; i < kDepth; ++i)
        text += "</a>";
    auto root = ParseText(text);
    ASSERT_NE(root, nullptr);
    const std::string printed = Print(*root);
    // Each of the 99999 outer elements prints 9 characters, "<a>" and "</a>" with their line
    // breaks, and the innermost prints the 6 of "<a />" and its line break: 899997 in total.
    EXPECT_EQ(printed.size(), (kDepth - 1) * std::string("<a>\n</a>\n").size() + std::string("<a />\n").size());
    // Every opening tag, the innermost element closed in place, then every closing tag.
    EXPECT_EQ(printed.find("<a />\n"), (kDepth - 1) * std::string("<a>\n").size());
    // Destroying the tree is half of the test, so it is done here explicitly.
    root.reset();
}

TEST(XmlParser, ReadsElementsAttributesAndTexts)
{
    // Starts with a value that the document does not contain, to prove that the parser wrote the
    // name it found.
    std::string encoding = "unchanged";
    // The declared encoding is only reported: the bytes 82 A0 must come back unconverted. Parsing
    // stops at the end tag of the root, otherwise the unfinished "<garbage" would raise an
    // end-of-file error.
    const auto root = ParseText("<?xml version=\"1.0\" encoding='Shift_JIS'?>\n"
                                "<!DOCTYPE score-partwise PUBLIC \"-//x//EN\" \"http://x/y.dtd\">\n"
                                "<!-- a comment with > and <tags> inside -->\n"
                                "<root a = \"1\" b='two words'>\n"
                                "  <child>  \x82\xa0 text  </child>\n"
                                "  <empty/>\n"
                                "  <?other instruction?>\n"
                                "</root>trailing <garbage",
                                encoding);
    EXPECT_EQ(encoding, "Shift_JIS");
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getAttribute("a"), "1");
    EXPECT_EQ(root->getAttribute("b"), "two words");
    ASSERT_EQ(root->getChildren().size(), 2u);
    // Blanks are trimmed at both ends of a text, while the one inside it stays.
    EXPECT_EQ(root->getChildren()[0]->getText(), "\x82\xa0 text");
    EXPECT_EQ(root->getChildren()[1]->getName(), "empty");
    // The line breaks and indents between the children leave no text on the root.
    EXPECT_EQ(root->getText(), "");
}

TEST(XmlParser, DeclarationWithoutEncodingLeavesTheCallersString)
{
    std::string encoding = "utf-16";
    ParseText("<?xml version=\"1.0\"?><a/>", encoding);
    EXPECT_EQ(encoding, "utf-16");
}

TEST(XmlParser, MixedContentKeepsOnlyTheTextBeforeTheEndTag)
{
    // "hello" is dropped when <b> starts; only "world", which stands directly before </a>, becomes
    // the text.
    const auto root = ParseText("<a>hello<b>inner</b>world</a>");
    EXPECT_EQ(root->getText(), "world");
    EXPECT_EQ(root->getChildren()[0]->getText(), "inner");
}

TEST(XmlParser, LowerCasesTagsButNotTexts)
{
    // Start and end tags that differ only in case match here, as <Text> and </TEXT> do.
    // Lower-casing covers everything inside a tag, so the attribute value "FOO" changes as well as
    // its name.
    const auto root = ParseText("<Note Type=\"FOO\"><Text>ABC</TEXT></NOTE>", true);
    EXPECT_EQ(root->getName(), "note");
    EXPECT_EQ(root->getAttribute("type"), "foo");
    EXPECT_EQ(root->getChildren()[0]->getText(), "ABC");
}

TEST(XmlParser, DecodesEntitiesAndCharacterReferences)
{
    // Decoding makes a single pass, so "&amp;amp;" gives "&amp;" and not "&". Whatever is no valid
    // reference stays as written: an unknown name, code point 0, a surrogate, digits that are not
    // hexadecimal, or a bare ampersand.
    const struct
    {
        const char* written;
        const char* decoded;
    } cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&#x3042;&#x1F600;", "\xe3\x81\x82\xf0\x9f\x98\x80"},
        {"&amp;amp;", "&amp;"},
        {"a & b &unknown; &#0; &#xD800; &#xZZ; &", "a & b &unknown; &#0; &#xD800; &#xZZ; &"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        // Every spelling is tried as attribute value and as text. None of them may contain a raw
        // double quote or "<", which would break the document around it.
        const auto root = ParseText(std::string("<a v=\"") + c.written + "\">" + c.written + "</a>");
        EXPECT_EQ(root->getText(), c.decoded);
        EXPECT_EQ(root->getAttribute("v"), c.decoded);
    }
}

TEST(XmlParser, QuotedValueMayHoldGreaterThanAndOtherQuote)
{
    const auto root = ParseText("<a x=\"1 > 0\" y='say \"hi\"'><b z='a>b'/></a>");
    EXPECT_EQ(root->getAttribute("x"), "1 > 0");
    EXPECT_EQ(root->getAttribute("y"), "say \"hi\"");
    EXPECT_EQ(root->getChildren()[0]->getAttribute("z"), "a>b");
}

TEST(XmlParser, SelfClosingRootIsAWholeDocument)
{
    // The root has no end tag to wait for, so the parser has to return at "/>" instead of reading
    // on into the end of the input.
    const auto root = ParseText("<?xml version=\"1.0\"?>\n<score-partwise version=\"2.0\"/>");
    EXPECT_EQ(root->getName(), "score-partwise");
    EXPECT_EQ(root->getAttribute("version"), "2.0");
}

TEST(XmlParser, CommentsEndOnlyAtTwoDashesAndGreaterThan)
{
    EXPECT_EQ(ParseText("<!-- x > y --><a>t</a>")->getText(), "t");
    // The shortest complete comment: the opening and the closing dashes are four separate
    // characters and may not overlap.
    EXPECT_EQ(ParseText("<!----><a>t</a>")->getText(), "t");
    // "<!--->" is not closed yet: the comment runs on to the next "-->".
    EXPECT_EQ(ParseText("<!---><b>hidden</b>--><a>t</a>")->getName(), "a");
    // An apostrophe in a comment must not open a quoted value, which would hide the closing "-->".
    EXPECT_EQ(ParseText("<!-- it's --><a>t</a>")->getName(), "a");
}

TEST(XmlParser, MalformedDocumentsRaiseTheirMessages)
{
    // Input that stops too early reports the end of the file. That includes the value with no
    // closing quote, since it swallows the rest of the document, tags and all. The last case shows
    // that the declaration follows the same quoting rule as ordinary tags.
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "GetChar() end of file"},
        {"   ", "GetChar() end of file"},
        {"<a>text", "GetChar() end of file"},
        {"<a><b>", "GetChar() end of file"},
        {"<a b=\"1></a>", "GetChar() end of file"},
        {"<a></ >", "end tag is empty : </ >"},
        {"</a>", "start tag is needed before end tag"},
        {"<a></b>", "start tag and end tag are not match"},
        {"<a><b></a>", "start tag and end tag are not match"},
        {"<a b></a>", "createXmlData() '=' is not exist"},
        {"<a x=\"1\" y></a>", "createXmlData() '=' is not exist"},
        {"<a =\"1\"></a>", "createXmlData() '=' is at the head of tag"},
        {"<a b=1></a>", "xml attribute value needs \" or '"},
        {"<a b=></a>", "xml attribute value needs \" or '"},
        {"<?xml version=1?><a/>", "xml attribute value needs \" or '"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            ParseText(c.text);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "expected " << c.message;
        }
        catch (const StreamException& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(XmlParser, ReadsUtf16InBothByteOrders)
{
    // The second character of the text lies above U+FFFF and takes a surrogate pair, which must be
    // joined into one four-byte UTF-8 sequence.
    const std::u16string text = u"<a t=\"\u3042\">\u3044\U0001F600</a>";
    const std::string expected = "\xe3\x81\x84\xf0\x9f\x98\x80";
    for (const bool littleEndian : {true, false})
    {
        // Without a mark, the byte order has to be recognised from the leading "<" itself: 3C 00
        // or 00 3C.
        for (const bool mark : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "little " << littleEndian << " mark " << mark);
            const auto root = ParseText(Utf16Bytes(text, littleEndian, mark));
            EXPECT_EQ(root->getText(), expected);
            EXPECT_EQ(root->getAttribute("t"), "\xe3\x81\x82");
        }
    }
}

TEST(XmlParser, Utf16ConversionGrowsBeyondTheInputSize)
{
    std::u16string kana(3000, u'\u3042');
    std::string utf8;
    const std::string bytes = Utf16Bytes(kana, true, false);
    ASSERT_TRUE(ConvertUtf16ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, utf8));
    // Each kana takes 2 bytes in UTF-16 and 3 in UTF-8, so 6000 bytes become 9000. An output
    // buffer sized like the input would be too small.
    EXPECT_EQ(utf8.size(), bytes.size() * 3 / 2);

    // A byte-order mark becomes the UTF-8 mark; a lone low surrogate passes through.
    const std::string marked = Utf16Bytes(u"<\xDC00", false, true) + "x"; // odd last byte ignored
    ASSERT_TRUE(ConvertUtf16ToUtf8(reinterpret_cast<const uint8_t*>(marked.data()), marked.size(), false, utf8));
    // The string still held the 9000 bytes of the first conversion, so this also shows that the
    // result replaces the old contents.
    EXPECT_EQ(utf8, "\xef\xbb\xbf<\xed\xb0\x80");

    const auto root = ParseText(Utf16Bytes(u"<a>\u3042</a>", true, true));
    EXPECT_EQ(root->getText(), "\xe3\x81\x82");
}

TEST(XmlParser, UnpairedHighSurrogateFailsConversion)
{
    // The high surrogate is followed once by an ordinary character and once by the end of the
    // input. Both must fail, unlike the lone low surrogate, which is let through.
    for (const std::u16string& text : {std::u16string(u"<a>\xD800</a>"), std::u16string(u"<a>\xD800")})
    {
        try
        {
            ParseText(Utf16Bytes(text, true, true));
            ADD_FAILURE() << "expected a conversion failure";
        }
        catch (const StreamException& error)
        {
            EXPECT_STREQ(error.what(), "failed to convert to utf-8");
        }
    }
}

TEST(XmlParser, FirstBytesThatOnlyLookLikeUtf16AreEightBitText)
{
    // 0xFE or 0xFF not followed by its partner, and a NUL not followed by '<', stay 8-bit text.
    EXPECT_EQ(ParseText(std::string("\xfe\x41<a>t</a>"))->getText(), "t");
    // A UTF-8 mark before the root is skipped and does not end up in the name.
    EXPECT_EQ(ParseText(std::string("\xef\xbb\xbf<a>t</a>"))->getName(), "a");
}

// Tags of a bare name are read by a short cut; spelled with spaces, capitals or odd characters they
// take the long way. Both ways must give the same tree.
TEST(XmlParser, PlainAndSpelledOutTagsReadAlike)
{
    // A slash ends a tag only when it comes last: in "<a/b>" it belongs to the name.
    const struct
    {
        const char* plain;
        const char* spelled;
        bool lower;
    } cases[] = {
        {"<r><a/></r>", "<r><a/ ></r>", false},
        {"<r><a/></r>", "<r><a />\n</r>", false},
        {"<r><a>x</a></r>", "<r>< a\n>x</a ></r>", false},
        {"<r><a>x</a></r>", "<R><A>x</a></r>", true},
        {"<r><a>x</a></r>", "<r><!-- a > b --><a><?pi?>x</a></r>", false},
        {"<r><a/b>x</a/b></r>", "<r>< a/b >x</ a/b></r>", false},
        {"<r><\xe9\x9f\xb3>x</\xe9\x9f\xb3></r>", "<r>< \xe9\x9f\xb3>x</\xe9\x9f\xb3 ></r>", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spelled);
        // Comparing the printed trees checks names, texts and nesting in one step.
        EXPECT_EQ(Print(*ParseText(c.spelled, c.lower)), Print(*ParseText(c.plain, c.lower)));
    }
}

// Names of one length that begin and end alike are looked up in the same place first: each element
// must still get its own name.
TEST(XmlParser, NamesThatBeginAndEndAlikeStayApart)
{
    // "abc" and "axc" alternate, so a second lookup must find the right name after the other one
    // was used. "ac" and "abbc" begin and end alike too but differ in length.
    const auto root = ParseText("<r><abc/><axc/><abc>t</abc><axc/><ac/><abbc/></r>");
    std::vector<std::string> names;
    for (const auto& child : root->getChildren())
        names.push_back(child->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"abc", "axc", "abc", "axc", "ac", "abbc"}));
    EXPECT_EQ(root->getChildren()[2]->getText(), "t");
}

// A parsed tree keeps its elements in an arena; long names and texts, attributes, texts set later
// and children added in code all go with it (the sanitizer's leak check watches this test).
TEST(XmlData, ParsedTreesFreeEverythingTheyHold)
{
    const std::string longName(40, 'n');
    const std::string longText(300, 't');
    auto root = ParseText("<root k=\"v\"><" + longName + " a=\"" + longText + "\">" + longText + "</" + longName +
                          "><" + longName + "/></root>");
    ASSERT_EQ(root->getChildren().size(), 2u);
    EXPECT_EQ(root->getChildren()[0]->getName(), longName);
    EXPECT_EQ(root->getChildren()[1]->getName(), longName);
    EXPECT_EQ(root->getChildren()[0]->getText(), longText);
    EXPECT_EQ(root->getChildren()[0]->getAttribute("a"), longText);

    XmlData& parsed = *root->getChildren()[1];
    parsed.setText(longText + "later");
    parsed.addAttribute("added", longText);
    // This element and its leaf are allocated one by one and hang below a parsed element, so the
    // tree now mixes both kinds of storage.
    XmlData* added = parsed.addChild(std::make_unique<XmlData>(longName, longText));
    added->addChild(std::make_unique<XmlData>("leaf", longText));
    root->setText(longText);
    EXPECT_NE(Print(*root).find("<leaf>" + longText + "</leaf>"), std::string::npos);
    EXPECT_EQ(parsed.getText(), longText + "later");
    EXPECT_EQ(added->getChildren()[0]->getText(), longText);
    // Frees parsed and added along with the root; neither may be used after this.
    root.reset();
}

} // namespace
} // namespace hvsinger2
