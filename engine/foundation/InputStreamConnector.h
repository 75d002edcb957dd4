#pragma once
// Joins several input streams end to end; each is read once, in order.

#include "engine/foundation/Stream.h"

#include <vector>

namespace hvsinger2
{

class InputStreamConnector : public IInputStream, public IStreamSizeHint
{
public:
    InputStreamConnector() = default;
    // Streams are appended before the first Read; they are not owned.
    void Add(IInputStream& stream) { streams_.push_back(&stream); }
    uint64_t Read(void* buffer, uint64_t count) override;
    uint64_t GetRemainingBytes() override;

private:
    std::vector<IInputStream*> streams_;
    uint64_t index_ = 0;
};

} // namespace hvsinger2
