#pragma once
// The engine's small XML element tree: a name, the text before the end tag, attributes in name
// order and owned children. Write prints a tree without indentation, one element per line.

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hvsinger2
{

class IStringWritable
{
public:
    virtual ~IStringWritable() = default;
    virtual std::ostream& Write(std::ostream& output) const = 0;
};

class XmlData : public IStringWritable
{
public:
    using AttributeMap = std::map<std::string, std::string>;
    using ChildList = std::vector<std::unique_ptr<XmlData>>;

    explicit XmlData(std::string name = std::string(), std::string text = std::string());
    ~XmlData() override;
    XmlData(const XmlData&) = delete;
    XmlData& operator=(const XmlData&) = delete;

    // False, and nothing changes, when the name is already there: the first value wins.
    bool addAttribute(const std::string& name, const std::string& value);
    // Takes ownership and appends; raises "XmlData::addChild() nullptr" without a child.
    XmlData* addChild(std::unique_ptr<XmlData> child);
    // A shared empty string when the name is absent.
    const std::string& getAttribute(const std::string& name) const;

    const std::string& getName() const { return name_; }
    const std::string& getText() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const AttributeMap& getAttributes() const { return attributes_; }
    const ChildList& getChildren() const { return children_; }

    // Texts and attribute values are escaped, so user text such as lyrics cannot break the document.
    std::ostream& Write(std::ostream& output) const override;

private:
    std::string name_;
    std::string text_;
    AttributeMap attributes_;
    ChildList children_;
};

inline std::ostream& operator<<(std::ostream& output, const IStringWritable& writable)
{
    return writable.Write(output);
}

// The five predefined entities for & < > " and '.
std::string EscapeXmlText(const std::string& text);

} // namespace hvsinger2
