#include "engine/foundation/XmlData.h"

#include <algorithm>
#include <cstdint>
#include <new>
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

// Prints one element up to its children: its start tag with the attributes and its text, or the whole
// element when it has neither text nor children (then it returns true).
class StringOutputter
{
public:
    explicit StringOutputter(std::ostream& output) : output_(output), printAttribute_(output) {}
    bool operator()(const XmlData& element) const
    {
        output_ << '<' << element.getName();
        for (const auto& attribute : element.getAttributes())
            printAttribute_(attribute);
        if (element.getText().empty() && element.getChildren().empty())
        {
            output_ << " />\n";
            return true;
        }
        output_ << '>' << EscapeXmlText(element.getText());
        if (!element.getChildren().empty())
            output_ << '\n';
        return false;
    }

private:
    std::ostream& output_;
    AttributeOutputter printAttribute_;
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

void XmlData::ChildDeleter::operator()(XmlData* element) const
{
    if (!element->inArena_)
        delete element;
}

XmlData::Arena::Memory::~Memory()
{
    for (void* chunk : chunks_)
        ::operator delete(chunk);
}

void* XmlData::Arena::Memory::do_allocate(size_t bytes, size_t alignment)
{
    // Alignments are powers of two.
    const size_t skip = (alignment - (reinterpret_cast<uintptr_t>(next_) & (alignment - 1))) & (alignment - 1);
    if (next_ == nullptr || skip + bytes > left_)
    {
        // A request too large for a chunk gets a chunk of its own.
        const size_t size = std::max(kChunkSize, bytes + alignment);
        chunks_.reserve(chunks_.size() + 1);
        next_ = static_cast<char*>(::operator new(size));
        chunks_.push_back(next_);
        left_ = size;
        return do_allocate(bytes, alignment);
    }
    void* memory = next_ + skip;
    next_ += skip + bytes;
    left_ -= skip + bytes;
    return memory;
}

namespace
{

const size_t kLocalText = std::string().capacity();

// A string placed in memory of the resource; it is destroyed, not freed.
std::string* MakeString(std::pmr::memory_resource* resource, std::string_view text)
{
    void* memory = resource->allocate(sizeof(std::string), alignof(std::string));
    return new (memory) std::string(text);
}

uint64_t HashName(std::string_view name)
{
    uint64_t hash = 14695981039346656037u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return hash;
}

} // namespace

XmlData::Arena::~Arena()
{
    // An element holds memory of its own only in a long text, in attributes or in children made on
    // the heap; the rest of it lives in the arena. Only such elements are destroyed, in one pass:
    // their children of the arena are left alone, so nothing recurses.
    for (Block& block : blocks_)
    {
        for (size_t i = 0; i < block.count; ++i)
        {
            XmlData* element = std::launder(reinterpret_cast<XmlData*>(block.memory.get() + i * sizeof(XmlData)));
            if (element->HoldsOwnMemory())
                element->~XmlData();
        }
    }
    for (std::string* name : names_)
        if (name != nullptr && name->capacity() > kLocalText)
            name->~basic_string();
}

const std::string* XmlData::Arena::Intern(std::string_view name)
{
    // A document repeats a few names over and over: the name last seen in the same recent slot is
    // tried before the table.
    const std::string*& recent = recent_[RecentSlot(name)];
    if (recent != nullptr && *recent == name)
        return recent;
    recent = InternInTable(name);
    return recent;
}

size_t XmlData::Arena::RecentSlot(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return (first * 31u + last * 7u + name.size()) % kRecentSlots;
}

const std::string* XmlData::Arena::InternInTable(std::string_view name)
{
    size_t mask = names_.size() - 1;
    size_t slot = HashName(name) & mask;
    for (; names_[slot] != nullptr; slot = (slot + 1) & mask)
        if (*names_[slot] == name)
            return names_[slot];
    std::string* added = MakeString(&memory_, name);
    names_[slot] = added;
    if (++nameCount_ * 2 > names_.size())
    {
        std::vector<std::string*> larger(names_.size() * 2, nullptr);
        mask = larger.size() - 1;
        for (std::string* entry : names_)
        {
            if (entry == nullptr)
                continue;
            size_t position = HashName(*entry) & mask;
            while (larger[position] != nullptr)
                position = (position + 1) & mask;
            larger[position] = entry;
        }
        names_ = std::move(larger);
    }
    return added;
}

XmlData::ChildPointer XmlData::Arena::Make(std::string_view name)
{
    static_assert(alignof(XmlData) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const std::string* interned = Intern(name);
    if (blocks_.empty() || blocks_.back().count == kBlockElements)
        blocks_.push_back(
            Block{std::unique_ptr<unsigned char[]>(new unsigned char[kBlockElements * sizeof(XmlData)]), 0});
    Block& block = blocks_.back();
    auto* element = new (block.memory.get() + block.count * sizeof(XmlData)) XmlData(interned, &memory_);
    ++block.count;
    return ChildPointer(element);
}

XmlData::XmlData(std::string name, std::string text)
    : name_(new std::string(std::move(name))), text_(text.empty() ? nullptr : new std::string(std::move(text))),
      ownsStrings_(true)
{
}

XmlData::XmlData(std::string_view name, std::unique_ptr<Arena> arena)
    : arena_(std::move(arena)), name_(arena_->Intern(name)), children_(arena_->GetResource())
{
}

XmlData::XmlData(const std::string* name, std::pmr::memory_resource* resource)
    : name_(name), children_(resource), inArena_(true)
{
}

bool XmlData::HoldsOwnMemory() const
{
    return (text_ != nullptr && text_->capacity() > kLocalText) || attributes_ != nullptr || hasHeapChildren_;
}

const XmlData::AttributeMap& XmlData::getAttributes() const
{
    static const AttributeMap kNone;
    return attributes_ != nullptr ? *attributes_ : kNone;
}

const std::string& XmlData::getText() const
{
    static const std::string kNone;
    return text_ != nullptr ? *text_ : kNone;
}

void XmlData::setText(std::string text)
{
    if (text_ != nullptr)
        *text_ = std::move(text);
    else if (!text.empty())
        text_ = ownsStrings_ ? new std::string(std::move(text)) : MakeString(GetResource(), text);
}

void XmlData::setText(std::string_view text)
{
    if (text_ != nullptr)
        text_->assign(text.data(), text.size());
    else if (!text.empty())
        text_ = ownsStrings_ ? new std::string(text) : MakeString(GetResource(), text);
}

XmlData::~XmlData()
{
    if (ownsStrings_)
    {
        delete name_;
        delete text_;
    }
    else if (text_ != nullptr)
    {
        text_->~basic_string();
    }
    if (attributes_ != nullptr)
    {
        attributes_->~AttributeMap();
        GetResource()->deallocate(attributes_, sizeof(AttributeMap), alignof(AttributeMap));
    }
    // Tear heap subtrees down without recursion: a document built in code may nest arbitrarily deep.
    // Children of an arena are left to it.
    if (!hasHeapChildren_)
    {
        for (ChildPointer& child : children_)
            (void)child.release();
        return;
    }
    std::vector<ChildPointer> pending;
    for (ChildPointer& child : children_)
        if (!child->inArena_)
            pending.push_back(std::move(child));
    while (!pending.empty())
    {
        ChildPointer node = std::move(pending.back());
        pending.pop_back();
        if (node->hasHeapChildren_)
            for (ChildPointer& child : node->children_)
                if (!child->inArena_)
                    pending.push_back(std::move(child));
        node->children_.clear();
    }
}

bool XmlData::addAttribute(const std::string& name, const std::string& value)
{
    if (attributes_ == nullptr)
    {
        // Next to the children: in the arena for a parsed element, on the heap otherwise.
        void* memory = GetResource()->allocate(sizeof(AttributeMap), alignof(AttributeMap));
        attributes_ = new (memory) AttributeMap(GetResource());
    }
    return attributes_->emplace(name, value).second;
}

XmlData* XmlData::addChild(std::unique_ptr<XmlData> child)
{
    if (!child)
        throw std::invalid_argument("XmlData::addChild() nullptr");
    return Append(ChildPointer(child.release()));
}

void XmlData::AdoptChildren(XmlData* const* children, size_t count)
{
    children_.reserve(count);
    for (size_t i = 0; i < count; ++i)
        children_.emplace_back(children[i]);
}

XmlData* XmlData::Append(ChildPointer child)
{
    if (!child->inArena_)
        hasHeapChildren_ = true;
    children_.push_back(std::move(child));
    return children_.back().get();
}

const std::string& XmlData::getAttribute(const std::string& name) const
{
    static const std::string kEmpty;
    if (attributes_ == nullptr)
        return kEmpty;
    const auto found = attributes_->find(name);
    return found == attributes_->end() ? kEmpty : found->second;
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
    const StringOutputter printElement(output);
    while (!pending.empty())
    {
        Frame& frame = pending.back();
        const XmlData& element = *frame.element;
        if (frame.nextChild == 0 && printElement(element))
        {
            pending.pop_back();
            continue;
        }
        if (frame.nextChild < element.children_.size())
        {
            const XmlData* child = element.children_[frame.nextChild++].get();
            pending.push_back({child, 0});
            continue;
        }
        output << "</" << element.getName() << ">\n";
        pending.pop_back();
    }
    return output;
}

} // namespace hvsinger2
