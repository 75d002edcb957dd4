#include "engine/foundation/LispData.h"

namespace hvsinger2
{

LispData::~LispData()
{
    // Flatten: every child chain is moved to the end of the one chain that starts here, so the whole
    // tree ends up as a single list that is then freed link by link.
    LispData* tail = this;
    for (LispData* node = this; node != nullptr; node = node->next.get())
    {
        if (node->child == nullptr)
            continue;
        while (tail->next != nullptr)
            tail = tail->next.get();
        tail->next = std::move(node->child);
    }
    std::unique_ptr<LispData> link = std::move(next);
    while (link != nullptr)
        link = std::move(link->next);
    text.clear();
}

const LispData* LispData::Last() const
{
    const LispData* node = this;
    while (node->next != nullptr)
        node = node->next.get();
    return node;
}

} // namespace hvsinger2
