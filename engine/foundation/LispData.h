#pragma once
// One node of an s-expression tree: an atom (text, no child) or a list (empty text, child = first
// element); elements of a list are chained through `next`. Destruction frees the whole tree without
// recursion, so deeply nested input cannot exhaust the stack.

#include <memory>
#include <string>

namespace hvsinger2
{

class LispData
{
public:
    LispData() = default;
    explicit LispData(std::string atom) : text(std::move(atom)) {}
    virtual ~LispData();

    LispData(const LispData&) = delete;
    LispData& operator=(const LispData&) = delete;

    bool IsList() const { return child != nullptr; }
    // The last element of the chain that starts at this node.
    const LispData* Last() const;

    std::string text;
    std::unique_ptr<LispData> child;
    std::unique_ptr<LispData> next;
};

} // namespace hvsinger2
