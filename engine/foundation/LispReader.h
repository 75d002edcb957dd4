#pragma once
// Reads one parenthesised s-expression from a stream into a LispData tree. The stream is consumed
// byte by byte up to the ")" that closes the first top-level list and no further.

#include "engine/foundation/LispData.h"
#include "engine/foundation/Stream.h"

#include <memory>

namespace hvsinger2
{

class LispReader
{
public:
    virtual ~LispReader() = default;

    // The first element of the first top-level list (the rest follow through `next`), or null when
    // the stream holds no list or ends inside it. Double quotes switch quoting on and off.
    std::unique_ptr<LispData> Read(IInputStream& input);
};

} // namespace hvsinger2
