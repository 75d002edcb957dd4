#include "engine/foundation/StreamTokenizer.h"

namespace hvsinger2
{

StreamTokenizer::StreamTokenizer(IInputStream& inputStream) : input(inputStream)
{
    token.reserve(1024);
}

bool StreamTokenizer::Next()
{
    token.clear();
    const auto isDelimiter = [this](char c) { return delimiters.find(c) != std::string::npos; };
    try
    {
        char c = 0;
        if (skipLeading)
        {
            for (;;)
            {
                if (input.Read(&c, 1) == 0)
                {
                    end = true;
                    return false;
                }
                end = false;
                if (!isDelimiter(c))
                    break;
            }
            token += c;
        }
        for (uint64_t count = 0; count < maxLength; ++count)
        {
            if (input.Read(&c, 1) == 0)
            {
                end = true;
                return !token.empty();
            }
            end = false;
            if (isDelimiter(c))
            {
                lastDelimiter = c;
                return true;
            }
            token += c;
        }
        return false;
    }
    catch (const StreamException&)
    {
        return !token.empty();
    }
}

} // namespace hvsinger2
