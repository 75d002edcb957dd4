#include "engine/foundation/LispReader.h"

#include "engine/foundation/StringUtil.h"

#include <vector>

namespace hvsinger2
{

namespace
{

char GetChar(IInputStream& input)
{
    char c = 0;
    if (input.Read(&c, 1) == 0)
        throw StreamException("GetChar() End of file.");
    return c;
}

// One list being read; nesting is kept on an explicit stack rather than the call stack.
struct ListFrame
{
    LispData* owner = nullptr; // the node whose child chain this list is
    LispData* last = nullptr;
    std::string pending;
    char previous = 0;
    bool quoting = false;

    LispData* Append(std::string text)
    {
        auto node = std::make_unique<LispData>(std::move(text));
        LispData* raw = node.get();
        if (last != nullptr)
            last->next = std::move(node);
        else
            owner->child = std::move(node);
        last = raw;
        return raw;
    }
};

} // namespace

std::unique_ptr<LispData> LispReader::Read(IInputStream& input)
{
    try
    {
        char c = 0;
        do
        {
            if (input.Read(&c, 1) == 0)
                return nullptr;
        } while (IsWhitespaceCharacter(c));
        if (c != '(')
            return nullptr;

        LispData root;
        std::vector<ListFrame> stack(1);
        stack.back().owner = &root;
        while (!stack.empty())
        {
            c = GetChar(input);
            ListFrame& frame = stack.back();
            if (!frame.quoting && c == '(')
            {
                // A pending atom is not ended here: it continues after the sublist.
                LispData* sublist = frame.Append({});
                frame.previous = c;
                ListFrame inner;
                inner.owner = sublist;
                stack.push_back(std::move(inner));
                continue;
            }
            if (!frame.quoting && c == ')')
            {
                if (!frame.pending.empty())
                    frame.Append(std::move(frame.pending));
                else if (frame.last == nullptr)
                    frame.Append({});
                stack.pop_back();
                continue;
            }
            if (!frame.quoting && IsWhitespaceCharacter(c))
            {
                if (!frame.pending.empty())
                {
                    frame.Append(std::move(frame.pending));
                    frame.pending.clear();
                }
            }
            else if (c == '"')
            {
                if (frame.previous == '\\')
                    frame.pending += '"';
                else
                    frame.quoting = !frame.quoting;
            }
            else
            {
                frame.pending += c;
            }
            frame.previous = c;
        }
        return std::move(root.child);
    }
    catch (const StreamException&)
    {
        return nullptr;
    }
}

} // namespace hvsinger2
