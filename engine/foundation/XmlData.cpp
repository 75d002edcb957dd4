#include "engine/foundation/XmlData.h"

#include <stdexcept>
#include <vector>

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
    // Depth first on an explicit stack: a parsed document may nest deeper than the call stack allows.
    struct Frame
    {
        const XmlData* element;
        size_t nextChild;
    };
    std::vector<Frame> pending{{this, 0}};
    const AttributeOutputter printAttribute(output);
    while (!pending.empty())
    {
        Frame& frame = pending.back();
        const XmlData& element = *frame.element;
        if (frame.nextChild == 0)
        {
            output << '<' << element.name_;
            for (const auto& attribute : element.attributes_)
                printAttribute(attribute);
            if (element.text_.empty() && element.children_.empty())
            {
                output << " />\n";
                pending.pop_back();
                continue;
            }
            output << '>' << EscapeXmlText(element.text_);
            if (!element.children_.empty())
                output << '\n';
        }
        if (frame.nextChild < element.children_.size())
        {
            const XmlData* child = element.children_[frame.nextChild++].get();
            pending.push_back({child, 0});
            continue;
        }
        output << "</" << element.name_ << ">\n";
        pending.pop_back();
    }
    return output;
}

} // namespace hvsinger2
