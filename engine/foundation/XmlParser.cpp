#include "engine/foundation/XmlParser.h"

#include "engine/foundation/MemoryStream.h"
#include "engine/foundation/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace hvsinger2
{

namespace
{

const char* const kEndOfFile = "GetChar() end of file";
const char* const kEmptyStartTag = "start tag is empty : < />";
const char* const kNeedsQuote = "xml attribute value needs \" or '";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimView(std::string_view text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (end != begin && IsSpace(end[-1]))
        --end;
    while (begin != end && IsSpace(*begin))
        ++begin;
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

size_t FindSpace(std::string_view text, size_t position)
{
    for (size_t i = position; i < text.size(); ++i)
        if (IsSpace(text[i]))
            return i;
    return std::string_view::npos;
}

size_t FindNotSpace(std::string_view text, size_t position)
{
    for (size_t i = position; i < text.size(); ++i)
        if (!IsSpace(text[i]))
            return i;
    return std::string_view::npos;
}

// The bytes that may stand in a plain tag name: no white space, no markup character, no quote.
struct NameBytes
{
    // With `upper` false, capitals are left out too, for documents read lower-cased.
    constexpr explicit NameBytes(bool upper) : plain{}
    {
        for (int c = 0; c < 256; ++c)
            plain[c] = true;
        for (const char c : {' ', '\t', '\r', '\n', '<', '>', '/', '"', '\'', '=', '!', '?'})
            plain[static_cast<unsigned char>(c)] = false;
        if (!upper)
            for (int c = 'A'; c <= 'Z'; ++c)
                plain[c] = false;
    }
    bool plain[256];
};
constexpr NameBytes kNameBytes(true);
constexpr NameBytes kLowerNameBytes(false);

// Walks the document in place: the text before each '<', then the tag up to its '>'.
class TagScanner
{
public:
    TagScanner(const char* data, size_t size) : position_(data), end_(data + size) {}

    // The trimmed text before the next '<', which is passed.
    std::string_view ReadText()
    {
        const char* p = SkipSpace(position_);
        // Texts are short: a plain loop beats a library search here.
        const char* open = p;
        while (open != end_ && *open != '<')
            ++open;
        if (open == end_)
            throw StreamException(kEndOfFile);
        position_ = open + 1;
        return open == p ? std::string_view() : TrimView(std::string_view(p, static_cast<size_t>(open - p)));
    }

    enum class Plain
    {
        kNone,
        kStart,
        kSelfClosing,
        kEnd,
    };
    // Most tags are a bare name, "name/" or "/name": read such a tag at once. Anything else (white
    // space, attributes, markup, capitals to be lowered) is left for ReadTag.
    Plain ReadPlainTag(const NameBytes& bytes, std::string_view& name)
    {
        const char* p = position_;
        Plain kind = Plain::kStart;
        if (p != end_ && *p == '/')
        {
            kind = Plain::kEnd;
            ++p;
        }
        const char* start = p;
        while (p != end_ && bytes.plain[static_cast<unsigned char>(*p)])
            ++p;
        if (p == start || p == end_)
            return Plain::kNone;
        if (*p == '/' && kind == Plain::kStart && p + 1 != end_ && p[1] == '>')
            kind = Plain::kSelfClosing;
        else if (*p != '>')
            return Plain::kNone;
        name = std::string_view(start, static_cast<size_t>(p - start));
        position_ = p + (kind == Plain::kSelfClosing ? 2 : 1);
        return kind;
    }

    // The trimmed content of the tag whose '<' ReadText passed. A quoted attribute value may hold
    // '>'; a comment ends only at "-->".
    std::string_view ReadTag()
    {
        const char* start = SkipSpace(position_);
        const char* p = start;
        char quote = '\0';
        char lastNonSpace = '\0';
        for (;; ++p)
        {
            if (p == end_)
                throw StreamException(kEndOfFile);
            const char c = *p;
            if (quote != '\0')
            {
                if (c == quote)
                    quote = '\0';
            }
            else if (c == '>')
            {
                const size_t length = static_cast<size_t>(p - start);
                const bool comment = length >= 3 && std::memcmp(start, "!--", 3) == 0;
                if (!comment || (length >= 5 && p[-2] == '-' && p[-1] == '-'))
                    break;
            }
            // Markup such as comments or CDATA may hold stray apostrophes; only attribute values are
            // quoted.
            else if ((c == '"' || c == '\'') && p != start && *start != '!' && lastNonSpace == '=')
            {
                quote = c;
            }
            if (!IsSpace(c))
                lastNonSpace = c;
        }
        position_ = p + 1;
        return TrimView(std::string_view(start, static_cast<size_t>(p - start)));
    }

private:
    const char* SkipSpace(const char* p) const
    {
        while (p != end_ && IsSpace(*p))
            ++p;
        if (p == end_)
            throw StreamException(kEndOfFile);
        return p;
    }

    const char* position_;
    const char* end_;
};

// The attributes of a tag's content after its name, each handed to `add` (name, raw value).
template <typename Add>
void ReadAttributes(std::string_view content, size_t position, Add&& add)
{
    position = FindNotSpace(content, position);
    while (position != std::string_view::npos)
    {
        const size_t equals = content.find('=', position);
        if (equals == std::string_view::npos)
            throw StreamException("createXmlData() '=' is not exist");
        if (equals == position)
            throw StreamException("createXmlData() '=' is at the head of tag");
        const std::string_view name = TrimView(content.substr(position, equals - position));

        const size_t open = FindNotSpace(content, equals + 1);
        if (open == std::string_view::npos || (content[open] != '"' && content[open] != '\''))
            throw StreamException(kNeedsQuote);
        const size_t close = content.find(content[open], open + 1);
        if (close == std::string_view::npos)
            throw StreamException(kNeedsQuote);
        add(name, content.substr(open + 1, close - open - 1));
        position = FindNotSpace(content, close + 1);
    }
}

// The name of a tag's content and where its attributes start (npos: none).
std::string_view ReadName(std::string_view content, size_t& attributes)
{
    if (!content.empty() && IsSpace(content[0]))
        throw StreamException("createXmlData() no tag");
    attributes = FindSpace(content, 0);
    return attributes == std::string_view::npos ? content : content.substr(0, attributes);
}

void AddAttributes(XmlData& element, std::string_view content, size_t attributes)
{
    if (attributes == std::string_view::npos)
        return;
    ReadAttributes(content, attributes,
                   [&element](std::string_view name, std::string_view value)
                   { element.addAttribute(std::string(name), DecodeXmlEntities(value)); });
}

// Decodes one reference whose name (between '&' and ';') is `name`; false leaves it as written.
bool DecodeReference(const std::string& name, std::string& output)
{
    static const struct
    {
        const char* name;
        char value;
    } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kEntities)
    {
        if (name == entity.name)
        {
            output += entity.value;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const size_t first = hex ? 2 : 1;
    if (first >= name.size() || name.size() - first > 8)
        return false;
    uint32_t codePoint = 0;
    for (size_t i = first; i < name.size(); ++i)
    {
        const char c = name[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        codePoint = codePoint * (hex ? 16 : 10) + digit;
    }
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    AppendUtf8(output, codePoint);
    return true;
}

} // namespace

std::string DecodeXmlEntities(std::string_view text)
{
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::string output;
    output.reserve(text.size());
    size_t position = 0;
    while (position < text.size())
    {
        const size_t amp = text.find('&', position);
        if (amp == std::string_view::npos)
            break;
        output.append(text, position, amp - position);
        const size_t semicolon = text.find(';', amp + 1);
        if (semicolon != std::string_view::npos &&
            DecodeReference(std::string(text.substr(amp + 1, semicolon - amp - 1)), output))
        {
            position = semicolon + 1;
            continue;
        }
        output += '&';
        position = amp + 1;
    }
    output.append(text.substr(position));
    return output;
}

bool ConvertUtf16ToUtf8(const uint8_t* data, uint64_t size, bool littleEndian, std::string& output)
{
    output.clear();
    output.reserve(size + size / 2);
    const uint64_t units = size / 2;
    auto unitAt = [&](uint64_t i) -> uint32_t
    {
        const uint32_t first = data[2 * i];
        const uint32_t second = data[2 * i + 1];
        return littleEndian ? first + 256 * second : 256 * first + second;
    };
    for (uint64_t i = 0; i < units; ++i)
    {
        uint32_t codePoint = unitAt(i);
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
        {
            if (i + 1 >= units)
                return false;
            const uint32_t low = unitAt(i + 1);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            codePoint = 0x10000 + (((codePoint & 0x3FF) << 10) | (low & 0x3FF));
            ++i;
        }
        AppendUtf8(output, codePoint);
    }
    return true;
}

std::unique_ptr<XmlData> XmlParser::Parse(IInputStream& input, std::string& encoding, bool lower) const
{
    MemoryStream memory;
    memory.FromStream(input);
    return Parse(reinterpret_cast<const char*>(memory.GetData()), memory.GetSize(), encoding, lower);
}

std::unique_ptr<XmlData> XmlParser::Parse(const char* data, uint64_t size, std::string& encoding, bool lower) const
{
    const auto byte = [data, size](uint64_t index) -> uint8_t
    {
        if (index >= size)
            throw StreamException(kEndOfFile);
        return static_cast<uint8_t>(data[index]);
    };
    int utf16 = 0; // 1 little-endian, 2 big-endian
    const uint8_t first = byte(0);
    if (first == 0xFE)
        utf16 = byte(1) == 0xFF ? 2 : 0;
    else if (first == 0xFF)
        utf16 = byte(1) == 0xFE ? 1 : 0;
    else if (first == '<')
        utf16 = byte(1) == 0x00 ? 1 : 0;
    else if (first == 0x00)
        utf16 = byte(1) == '<' ? 2 : 0;

    std::string converted;
    if (utf16 != 0)
    {
        if (!ConvertUtf16ToUtf8(reinterpret_cast<const uint8_t*>(data), size, utf16 == 1, converted))
            throw StreamException("failed to convert to utf-8");
        data = converted.data();
        size = converted.size();
    }
    TagScanner scanner(data, size);

    auto arena = std::make_unique<XmlData::Arena>();
    XmlData::Arena* const elements = arena.get();
    std::unique_ptr<XmlData> root;
    // The open elements, each with where its children start on the stack of children not yet given
    // to their parent: a parent takes them all at its end tag, in one piece.
    struct Open
    {
        XmlData* element;
        size_t firstChild;
    };
    std::vector<Open> open;
    // Elements not yet given to a parent when parsing fails still go with the arena.
    std::vector<XmlData*> children;
    std::string lowered;
    const NameBytes& nameBytes = lower ? kLowerNameBytes : kNameBytes;
    // Closes the open element with the text before its end tag.
    const auto close = [&open, &children](std::string_view text)
    {
        // Most elements hold either a text or children, and a new element has neither.
        XmlData& closed = *open.back().element;
        if (text.empty())
            ;
        else if (text.find('&') == std::string_view::npos)
            closed.setText(text);
        else
            closed.setText(DecodeXmlEntities(text));
        const size_t first = open.back().firstChild;
        if (children.size() > first)
        {
            closed.AdoptChildren(children.data() + first, children.size() - first);
            children.resize(first);
        }
        open.pop_back();
    };
    const auto start = [&](std::string_view name) -> XmlData*
    {
        if (!open.empty())
        {
            XmlData* added = elements->Make(name).release();
            children.push_back(added);
            return added;
        }
        root = std::make_unique<XmlData>(name, std::move(arena));
        return root.get();
    };
    for (;;)
    {
        const std::string_view text = scanner.ReadText();
        std::string_view plainName;
        switch (scanner.ReadPlainTag(nameBytes, plainName))
        {
        case TagScanner::Plain::kStart:
        {
            XmlData* added = start(plainName);
            open.push_back({added, children.size()});
            continue;
        }
        case TagScanner::Plain::kSelfClosing:
        {
            start(plainName);
            if (open.empty())
                return root; // a self-closing root is the whole document
            continue;
        }
        case TagScanner::Plain::kEnd:
            if (open.empty())
                throw StreamException("start tag is needed before end tag");
            if (plainName != open.back().element->getName())
                throw StreamException("start tag and end tag are not match");
            close(text);
            if (open.empty())
                return root;
            continue;
        case TagScanner::Plain::kNone:
            break;
        }

        std::string_view tag = scanner.ReadTag();
        if (lower && std::any_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        {
            lowered.assign(tag.data(), tag.size());
            for (char& c : lowered)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            tag = lowered;
        }

        if (!tag.empty() && tag[0] == '/')
        {
            const std::string_view name = TrimView(tag.substr(1));
            if (name.empty())
                throw StreamException("end tag is empty : </ >");
            if (open.empty())
                throw StreamException("start tag is needed before end tag");
            if (name != open.back().element->getName())
                throw StreamException("start tag and end tag are not match");
            close(text);
            if (open.empty())
                return root;
            continue;
        }
        if (!tag.empty() && tag[0] == '?')
        {
            if (tag.starts_with("?xml"))
            {
                const std::string_view declaration = TrimView(tag.substr(1, tag.size() - 2));
                if (declaration.empty())
                    throw StreamException(kEmptyStartTag);
                size_t attributes = 0;
                ReadName(declaration, attributes);
                // The first value of a repeated name is the one that counts.
                bool seen = false;
                std::string declared;
                if (attributes != std::string_view::npos)
                    ReadAttributes(declaration, attributes,
                                   [&](std::string_view name, std::string_view value)
                                   {
                                       if (name == "encoding" && !seen)
                                       {
                                           declared = DecodeXmlEntities(value);
                                           seen = true;
                                       }
                                   });
                if (!declared.empty())
                    encoding = declared;
            }
            continue;
        }
        if (!tag.empty() && tag[0] == '!')
            continue;

        bool selfClosing = false;
        if (!tag.empty() && tag.back() == '/')
        {
            tag = TrimView(tag.substr(0, tag.size() - 1));
            if (tag.empty())
                throw StreamException(kEmptyStartTag);
            selfClosing = true;
        }
        size_t attributes = 0;
        const std::string_view name = ReadName(tag, attributes);
        XmlData* added = start(name);
        AddAttributes(*added, tag, attributes);
        if (!selfClosing)
            open.push_back({added, children.size()});
        else if (open.empty())
            return root; // a self-closing root is the whole document
    }
}

} // namespace hvsinger2
