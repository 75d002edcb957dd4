#include "engine/foundation/XmlData.h"

#include <stdexcept>

namespace hvsinger2
{

namespace
{

class AttributeOutputter
{
public:
    explicit AttributeOutputter(std::ostream& output) : output_(output) {}
    void operator()(const XmlData::AttributeMap::value_type& attribute) const
    {
        output_ << ' ' << attribute.first << "=\"" << EscapeXmlText(attribute.second) << '"';
    }

private:
    std::ostream& output_;
};

class StringOutputter
{
public:
    explicit StringOutputter(std::ostream& output) : output_(output) {}
    void operator()(const std::unique_ptr<XmlData>& child) const { child->Write(output_); }

private:
    std::ostream& output_;
};

} // namespace

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

XmlData::XmlData(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}

XmlData::~XmlData()
{
    // Tear the subtree down without recursion: a parsed document may nest arbitrarily deep.
    ChildList pending = std::move(children_);
    while (!pending.empty())
    {
        std::unique_ptr<XmlData> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

bool XmlData::addAttribute(const std::string& name, const std::string& value)
{
    return attributes_.emplace(name, value).second;
}

XmlData* XmlData::addChild(std::unique_ptr<XmlData> child)
{
    if (!child)
        throw std::invalid_argument("XmlData::addChild() nullptr");
    children_.push_back(std::move(child));
    return children_.back().get();
}

const std::string& XmlData::getAttribute(const std::string& name) const
{
    static const std::string kEmpty;
    const auto found = attributes_.find(name);
    return found == attributes_.end() ? kEmpty : found->second;
}

std::ostream& XmlData::Write(std::ostream& output) const
{
    output << '<' << name_;
    const AttributeOutputter printAttribute(output);
    for (const auto& attribute : attributes_)
        printAttribute(attribute);
    if (text_.empty() && children_.empty())
    {
        output << " />\n";
        return output;
    }
    output << '>' << EscapeXmlText(text_);
    if (!children_.empty())
    {
        output << '\n';
        const StringOutputter printChild(output);
        for (const auto& child : children_)
            printChild(child);
    }
    output << "</" << name_ << ">\n";
    return output;
}

} // namespace hvsinger2
