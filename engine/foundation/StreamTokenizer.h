#pragma once
// Reads delimiter-separated tokens from a stream one byte at a time (put a BufferedInputStream in
// front of files). The owner sets the public settings between calls and reads the public results.

#include "engine/foundation/Stream.h"

#include <cstdint>
#include <limits>
#include <string>

namespace hvsinger2
{

class StreamTokenizer
{
public:
    explicit StreamTokenizer(IInputStream& input);
    virtual ~StreamTokenizer() = default;

    // Reads the next token; false at the end of the stream with nothing read, or when the
    // maximum length was reached.
    bool Next();

    IInputStream& input;
    std::string token;
    std::string delimiters = " \n\t\r";
    char lastDelimiter = 0;
    bool end = false;
    bool skipLeading = true;
    uint64_t maxLength = std::numeric_limits<uint64_t>::max();
};

} // namespace hvsinger2
