#pragma once
// Reads an XML document (8-bit text, or UTF-16 with or without a byte-order mark) into an XmlData
// tree. It knows elements, attributes, text before end tags, the declared encoding, and skips
// comments and other markup; predefined entities and character references are decoded.

#include "engine/foundation/Stream.h"
#include "engine/foundation/XmlData.h"

#include <memory>
#include <string>
#include <string_view>

namespace hvsinger2
{

class XmlParser
{
public:
    virtual ~XmlParser() = default;

    // Returns the root element. `encoding` receives the declaration's encoding when it names one.
    // With `lower` set, tag names, attribute names and values are lower-cased (texts are not).
    // Every failure raises StreamException and returns no tree.
    std::unique_ptr<XmlData> Parse(IInputStream& input, std::string& encoding, bool lower) const;
    // The same over a document already in memory, which is read in place.
    std::unique_ptr<XmlData> Parse(const char* data, uint64_t size, std::string& encoding, bool lower) const;
};

// Decodes &amp; &lt; &gt; &quot; &apos; and &#N; / &#xH; references; anything else stays as written.
std::string DecodeXmlEntities(std::string_view text);

// UTF-16 bytes (an odd last byte ignored) to UTF-8. False on an unpaired high surrogate; `output`
// then holds what was converted before it.
bool ConvertUtf16ToUtf8(const uint8_t* data, uint64_t size, bool littleEndian, std::string& output);

} // namespace hvsinger2
