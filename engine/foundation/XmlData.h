#pragma once
// The engine's small XML element tree: a name, the text before the end tag, attributes in name
// order and owned children. Write prints a tree without indentation, one element per line.
// A parsed tree keeps all its elements, their texts and one copy of each element name in an arena
// that its root owns, so reading and freeing a document costs no allocation per element.

#include <array>
#include <map>
#include <memory>
#include <memory_resource>
#include <ostream>
#include <string>
#include <string_view>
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
    // Deletes a child made on the heap; a child of an arena is left to the arena, which destroys
    // all its elements at once.
    struct ChildDeleter
    {
        void operator()(XmlData* element) const;
    };
    using ChildPointer = std::unique_ptr<XmlData, ChildDeleter>;
    using AttributeMap = std::pmr::map<std::string, std::string>;
    using ChildList = std::pmr::vector<ChildPointer>;

    // The elements of one parsed document, made in blocks and destroyed in one pass.
    class Arena
    {
    public:
        Arena() = default;
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;
        ~Arena();

        // An element whose name, text, attributes and children live in the arena too.
        ChildPointer Make(std::string_view name);
        std::pmr::memory_resource* GetResource() { return &memory_; }
        // The one copy of a name that every element of that name refers to.
        const std::string* Intern(std::string_view name);

    private:
        // Hands out memory from chunks of one modest size and frees it all at once. Chunks that grew
        // with the document would soon be mapped afresh for every document, page by page.
        class Memory : public std::pmr::memory_resource
        {
        public:
            Memory() = default;
            Memory(const Memory&) = delete;
            Memory& operator=(const Memory&) = delete;
            ~Memory() override;

        private:
            static constexpr size_t kChunkSize = 32 * 1024;

            void* do_allocate(size_t bytes, size_t alignment) override;
            void do_deallocate(void*, size_t, size_t) override {}
            bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

            std::vector<void*> chunks_;
            char* next_ = nullptr;
            size_t left_ = 0;
        };
        static constexpr size_t kBlockElements = 256;
        struct Block
        {
            std::unique_ptr<unsigned char[]> memory;
            size_t count = 0;
        };

        Memory memory_;
        std::vector<Block> blocks_;
        static size_t RecentSlot(std::string_view name);
        const std::string* InternInTable(std::string_view name);

        // Open addressing over the names, half full at most.
        std::vector<std::string*> names_ = std::vector<std::string*>(64, nullptr);
        size_t nameCount_ = 0;
        static constexpr size_t kRecentSlots = 64;
        std::array<const std::string*, kRecentSlots> recent_{};
    };

    explicit XmlData(std::string name = std::string(), std::string text = std::string());
    // The root of a parsed document, owning the arena its descendants live in.
    XmlData(std::string_view name, std::unique_ptr<Arena> arena);
    ~XmlData() override;
    XmlData(const XmlData&) = delete;
    XmlData& operator=(const XmlData&) = delete;

    // False, and nothing changes, when the name is already there: the first value wins.
    bool addAttribute(const std::string& name, const std::string& value);
    // Takes ownership and appends; raises "XmlData::addChild() nullptr" without a child.
    XmlData* addChild(std::unique_ptr<XmlData> child);
    // A shared empty string when the name is absent.
    const std::string& getAttribute(const std::string& name) const;

    const std::string& getName() const { return *name_; }
    const std::string& getText() const;
    void setText(std::string text);
    void setText(std::string_view text);
    const AttributeMap& getAttributes() const;
    const ChildList& getChildren() const { return children_; }

    // Texts and attribute values are escaped, so user text such as lyrics cannot break the document.
    std::ostream& Write(std::ostream& output) const override;

private:
    friend class XmlParser;

    XmlData(const std::string* name, std::pmr::memory_resource* resource);
    XmlData* Append(ChildPointer child);
    // Takes children made by the parser, in order, for an element that has none yet.
    void AdoptChildren(XmlData* const* children, size_t count);
    // Where the text, the attributes and the children of this element live.
    std::pmr::memory_resource* GetResource() const { return children_.get_allocator().resource(); }
    // Whether the element holds memory outside its arena, and so must be destroyed.
    bool HoldsOwnMemory() const;

    // Declared first so that it goes last, after every element that lives in it.
    std::unique_ptr<Arena> arena_;
    // Owned by an element made in code; the arena's copy for a parsed one.
    const std::string* name_;
    // None while the text is empty; owned like the name, or placed in the arena.
    std::string* text_ = nullptr;
    // Made at the first attribute: most elements have none.
    AttributeMap* attributes_ = nullptr;
    ChildList children_;
    // Made by an arena, which frees the memory.
    bool inArena_ = false;
    // The name and the text are the element's own (made in code, not parsed).
    bool ownsStrings_ = false;
    // Some children were made on the heap and must be deleted with this element.
    bool hasHeapChildren_ = false;
};

inline std::ostream& operator<<(std::ostream& output, const IStringWritable& writable)
{
    return writable.Write(output);
}

// The five predefined entities for & < > " and '.
std::string EscapeXmlText(const std::string& text);

} // namespace hvsinger2
